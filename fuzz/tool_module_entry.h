// Fuzz entry of tool modules: what the host reads from a tool module's
// resources when it registers its tools, and the data blocks tools keep in a
// document. The input is a list of records, each a kind byte, a 16-bit number
// and a 16-bit length of bytes (cut at the end of the input):
//   kind 0  "TLST" descriptor resource `number` of the module
//   kind 1  string table block `number` (tool names and menu texts)
//   kind 2  bitmap `number` (tool icons)
//   kind 3  an external object of the document: a 32-bit tool code, then its data
//   kind 4  a tool's private data object: a 32-bit tool code, then its data
// The module is made from these resources; every descriptor is an entry of a
// stand-in tool that reads each object it is offered whole and refuses those
// whose first byte is odd. The host registers the tools, offers them the
// document's objects, parks the refused ones, gives parked ones back and hands
// each tool its stored data; every block, bitmap and module load is given
// back once the tools are unloaded and the document is disposed.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/active_document.h"
#include "core/record_store.h"
#include "core/services.h"
#include "core/tool_interface.h"
#include "core/tool_loading.h"
#include "core/tool_private_data.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/layer_lists.h"
#include "document/native_reader.h"
#include "document/native_reader_tools.h"
#include "document/object_data.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "fuzz/fuzz_support.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/testing/dialog.h"
#include "win/testing/module.h"
#include "win/user.h"

namespace fuzz {

constexpr size_t kMostModuleRecords = 32;
constexpr WORD kStandInEntries = 16;

// Reads the whole object it is offered, as a tool reads its data.
inline void StandInToolEntry(int32_t message, ToolParamBlock* block, int32_t* result)
{
    if (message != kToolMsgObjectRead && message != kToolMsgToolDataRead)
        return;
    const int16_t object = static_cast<int16_t>(block->argument);
    Check(IsObjectIdInUse(object), "a tool was offered no object");
    const uint32_t size = GetObjectRecord(object)->dataSize;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    Check(size == 0 || data != nullptr, "an object without its data");
    uint32_t sum = 0;
    for (uint32_t i = 0; i < size; ++i)
        sum += data[i];
    (void)sum;
    *result = size > 0 && (data[0] & 1) ? -1 : 0;
}

inline const WinplatOrdinalTable* StandInToolExports()
{
    static WinplatExport entries[kStandInEntries];
    static const WinplatOrdinalTable table = {WINPLAT_ORDINAL_TABLE_MAGIC, WINPLAT_MODULE_ABI, "FUZZTOOL",
                                              kStandInEntries, entries};
    for (WORD i = 0; i < kStandInEntries; ++i)
        entries[i] = WinplatExport{static_cast<WORD>(i + 1), "ToolEntry",
                                   reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&StandInToolEntry))};
    return &table;
}

struct ModuleRecordBytes {
    uint8_t kind = 0;
    uint16_t number = 0;
    std::vector<uint8_t> bytes;
};

inline std::vector<ModuleRecordBytes> CutModuleRecords(const uint8_t* data, size_t size)
{
    std::vector<ModuleRecordBytes> records;
    while (size >= 5 && records.size() < kMostModuleRecords) {
        ModuleRecordBytes record;
        record.kind = data[0] % 5;
        std::memcpy(&record.number, data + 1, 2);
        uint16_t length = 0;
        std::memcpy(&length, data + 3, 2);
        data += 5;
        size -= 5;
        size_t take = length < size ? length : size;
        record.bytes.assign(data, data + take);
        data += take;
        size -= take;
        records.push_back(std::move(record));
    }
    return records;
}

inline WinplatResourceKey ResourceTypeOf(uint8_t kind)
{
    switch (kind) {
    case 0:
        return WinplatResourceKey{0, "TLST"};
    case 1:
        return WinplatResourceKey{6, nullptr};
    default:
        return WinplatResourceKey{2, nullptr};
    }
}

// The document's object of a kind-3 or kind-4 record, outside every layer as
// a read leaves it before its tool has seen it.
inline void AddToolObject(const ModuleRecordBytes& record)
{
    if (record.bytes.size() < 4)
        return;
    uint32_t code = 0;
    std::memcpy(&code, record.bytes.data(), 4);
    const int16_t id = NewObjectId();
    if (id < 2)
        return;
    RemoveObjectFromLayer(id);
    SetObjectKind(id, record.kind == 3 ? kKindExternal : kKindToolPrivate);
    SetObjectToolCode(id, code);
    const int32_t size = static_cast<int32_t>(record.bytes.size() - 4);
    if (size > 0 && AllocObjectData(id, size) == 1)
        std::memcpy(GetObjectDataPtr(id), record.bytes.data() + 4, static_cast<size_t>(size));
}

inline void CheckToolRecords()
{
    for (int16_t i = 0; i < ToolCount(); ++i) {
        const ToolRecord* record = ToolRecordAt(i);
        Check(record != nullptr, "a registered tool without its record");
        Check(std::memchr(record->name, 0, sizeof record->name) != nullptr, "tool name not terminated");
        Check(std::memchr(record->menuText, 0, sizeof record->menuText) != nullptr, "menu text not terminated");
        Check(std::memchr(record->fileName, 0, sizeof record->fileName) != nullptr, "file name not terminated");
        Check(FindToolIndex(record->descriptor.code) == i, "two tools of one code");
    }
}

// Each tool's stored data, as the data service hands it over.
inline void TakeToolData()
{
    for (int16_t i = 0; i < ToolCount(); ++i) {
        const uint32_t code = ToolRecordAt(i)->descriptor.code;
        Handle held = NewHandle(0, GMEM_MOVEABLE);
        Check(held != 0, "no handle");
        const int16_t object = FindToolDataObject(code);
        if (GetToolDataHandle(code, &held, 0) == 0)
            Check(object >= 0 && GetHandleSize(held) == static_cast<int32_t>(GetObjectRecord(object)->dataSize),
                  "the tool's data came back cut");
        DisposeHandle(held);
    }
}

// What the last run came to: the tools registered, the objects left parked.
struct ToolModuleRun {
    int16_t tools = 0;
    int parked = 0;
};

inline ToolModuleRun& LastToolModuleRun()
{
    static ToolModuleRun run;
    return run;
}

// One module of the records, registered, offered the document's objects and
// unloaded again.
inline void LoadToolModuleRecords(const std::vector<ModuleRecordBytes>& records)
{
    // A damaged descriptor and a code already registered are alerted.
    while (WinplatTestPendingDialogPresses() < static_cast<int>(kMostModuleRecords) + 1)
        WinplatTestPressInNextDialog(IDOK);
    std::vector<WinplatResource> resources;
    for (const ModuleRecordBytes& record : records) {
        if (record.kind > 2 || record.number == 0)
            continue;
        WinplatResource resource{};
        resource.type = ResourceTypeOf(record.kind);
        resource.name = WinplatResourceKey{record.number, nullptr};
        resource.data = record.bytes.empty() ? nullptr : record.bytes.data();
        resource.size = static_cast<DWORD>(record.bytes.size());
        resources.push_back(resource);
    }
    const WinplatResourceDirectory directory = {WINPLAT_RESOURCE_DIRECTORY_MAGIC, WINPLAT_MODULE_ABI,
                                                static_cast<DWORD>(resources.size()),
                                                resources.empty() ? nullptr : resources.data()};

    std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
    TheDocRecordStore() = DocRecordStore{};
    Check(InitDocumentDefaults(kMakeNewStorage) == 0, "no new document");
    ClearToolCapabilityMask();
    Check(CreateToolTable() != FALSE, "no tool table");
    HINSTANCE module = WinplatTestLoadModuleTables("FUZZTOOL.MRT", StandInToolExports(), &directory);
    Check(module >= 32, "the module was not made");
    char fileName[] = "FUZZTOOL.MRT";
    LoadToolsFromModule(module, 0, fileName, 1);
    CheckToolRecords();

    for (const ModuleRecordBytes& record : records) {
        if (record.kind > 2)
            AddToolObject(record);
    }
    for (int16_t object = 2; object < TheDocumentState().objectCount; ++object)
        OfferReadToolObject(object);
    ReattachParkedToolObjects();
    AnnounceReadToolObjects();
    LastToolModuleRun() = ToolModuleRun{ToolCount(), 0};
    for (int16_t object = 2; object < TheDocumentState().objectCount; ++object) {
        if (IsObjectIdInUse(object) && GetObjectRecord(object)->toolCode == kParkedToolCode)
            ++LastToolModuleRun().parked;
    }
    TakeToolData();

    // The module's load went to the host with it; unloading the tools frees it.
    UnloadTools();
    Check(GetModuleUsage(module) == 0, "the module stays loaded");
    DisposeDocumentData(0);
}

// What the first alert of a run keeps for good (its dialog's resources) is
// made before anything is counted: a module with a damaged descriptor and a
// code registered twice.
inline void WarmUpToolModules()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MakeServiceThunk();
    ModuleRecordBytes damaged{0, 1, std::vector<uint8_t>(20, 0)};
    ModuleRecordBytes first{0, 2, std::vector<uint8_t>(sizeof(ToolDescriptor), 1)};
    ModuleRecordBytes again{0, 3, std::vector<uint8_t>(sizeof(ToolDescriptor), 1)};
    LoadToolModuleRecords({damaged, first, again});
}

inline int RunToolModule(const uint8_t* data, size_t size)
{
    WarmUpToolModules();
    std::vector<ModuleRecordBytes> records = CutModuleRecords(data, size);
    NoLeakedBlocks noLeaks;
    NoLeakedGdiObjects noGdiLeaks;
    LoadToolModuleRecords(records);
    return 0;
}

} // namespace fuzz
