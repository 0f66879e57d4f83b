#include "document/save_layer_as.h"

#include <cstdio>
#include <cstring>

#include "basalt/dcluster.h"
#include "core/active_document.h"
#include "core/alerts.h"
#include "core/cursors.h"
#include "core/file_calls.h"
#include "core/memory.h"
#include "core/record_store.h"
#include "core/tool_messages.h"
#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/file_commands.h"
#include "document/file_commands_internal.h"
#include "document/file_dialogs.h"
#include "document/file_replacement.h"
#include "document/font_table.h"
#include "document/layer_list_dialog.h"
#include "document/layer_transfer.h"
#include "document/layer_lists.h"
#include "document/native_writer.h"
#include "document/object_bookkeeping.h"
#include "document/selection.h"
#include "document/undo_record.h"
#include "paint/paint_mode.h"
#include "shell/app/interface_drawing.h"
#include "shell/document/document_window.h"
#include "shell/frame/frame_window.h"
#include "shell/palettes/pattern_brushes.h"
#include "text/text_edit.h"
#include "win/global_memory.h"
#include "win/user.h"

namespace {

constexpr UINT kOutOfMemoryString = 7000;
constexpr UINT kLayerString = 7001;
constexpr UINT kNotSavedLowMemoryString = 7002;
constexpr UINT kWriteNativeFailedString = 7004;
constexpr UINT kSaveLayersTitleString = 7005;
constexpr UINT kCannotWriteString = 7032;
constexpr UINT kWriteFailedString = 7034;
constexpr UINT kLayerQuoteString = 7038;
constexpr UINT kQuoteNotSavedString = 7040;

constexpr int32_t kErrorNoMemory = -108;
constexpr int32_t kLocationScratch = 0;
constexpr int32_t kLocationTakeOut = 1;

constexpr int32_t kMsgBeforeLayerSave = 170;
constexpr int32_t kMsgAfterLayerSave = 171;
constexpr int16_t kLayerSaveCapability = 2;
constexpr uint32_t kLayerSaveMask = 0x20;

constexpr int32_t kDocumentBlockBytes = 96;
constexpr int32_t kArrowheadEntryBytes = 34;

// The dialog's result list while it runs (the dialog is modal).
std::vector<int16_t>* g_dialogChoice = nullptr;

void AlertOutOfLayerMemory(int32_t location)
{
    char text[64];
    LoadProgramString(kOutOfMemoryString, text, sizeof text);
    AlertWithText(text, kErrorNoMemory, location);
}

Handle CopyOfBytes(Handle source, int32_t size)
{
    if (size < 0)
        return 0;
    Handle copy = NewHandle(size, GMEM_MOVEABLE);
    if (copy == 0 || size == 0)
        return copy;
    const void* from = source != 0 ? HLock(source) : nullptr;
    void* to = HLock(copy);
    if (from == nullptr || to == nullptr || GetHandleSize(source) < size) {
        DisposeHandle(copy);
        return 0;
    }
    std::memcpy(to, from, static_cast<size_t>(size));
    return copy;
}

// The document-level tables the objects of any layer may refer to.
struct DocumentTables {
    Handle dashes = 0;
    Handle namedColors = 0;
    Handle colorPairs = 0;
    Handle fonts = 0;
    Handle arrowheads = 0;
    int16_t arrowheadCount = 0;
    Handle storeIndex = 0;
    Handle storeHeap = 0;
    int16_t storeLive = 0;
    int16_t storeAllocated = 0;
    uint8_t documentBlock[kDocumentBlockBytes] = {};
    uint8_t dashTable[kSavedBlockBytes] = {};
};

void FreeDocumentTables(DocumentTables& tables)
{
    for (Handle* handle : {&tables.dashes, &tables.namedColors, &tables.colorPairs, &tables.fonts, &tables.arrowheads,
                           &tables.storeIndex, &tables.storeHeap}) {
        if (*handle != 0)
            DisposeHandle(*handle);
        *handle = 0;
    }
}

// A copy of a registry's elements in the registry's own layout; true also
// for a document without that registry.
bool CopyCluster(void* cluster, Handle* out)
{
    *out = 0;
    if (cluster == nullptr)
        return true;
    auto* registry = static_cast<DCluster*>(cluster);
    *out = CopyOfBytes(static_cast<Handle>(registry->GetData()), registry->GetDataSize());
    return *out != 0;
}

// The cached handles of a copied record index belong to the original
// store: the copy must not free them when its document goes.
void ForgetCachedRecordHandles(Handle index)
{
    auto* bytes = static_cast<uint8_t*>(HLock(index));
    int32_t count = GetHandleSize(index) / kRecordStoreEntrySize;
    for (int32_t i = 0; bytes != nullptr && i < count; ++i) {
        RecordStoreEntry entry{};
        ReadRecordStoreEntry(bytes + i * kRecordStoreEntrySize, &entry);
        entry.cachedHandle = 0;
        WriteRecordStoreEntry(entry, bytes + i * kRecordStoreEntrySize);
    }
}

// Copies the active document's tables; false when memory ran out.
bool CopyDocumentTables(DocumentTables& tables)
{
    ActiveDocumentBlock& active = ActiveDocument();
    DocumentState& doc = active.state;
    bool ok = CopyCluster(active.dashRegistry, &tables.dashes) && CopyCluster(active.namedColorRegistry, &tables.namedColors)
              && CopyCluster(active.colorPairRegistry, &tables.colorPairs) && CopyCluster(active.fontTable, &tables.fonts);
    if (ok && doc.arrowheadTable != 0 && doc.arrowheadCount > 0) {
        tables.arrowheads = CopyOfBytes(doc.arrowheadTable, doc.arrowheadCount * kArrowheadEntryBytes);
        tables.arrowheadCount = doc.arrowheadCount;
        ok = tables.arrowheads != 0;
    }
    const DocRecordStore& store = TheDocRecordStore();
    if (ok && store.index != 0) {
        tables.storeIndex = CopyOfBytes(store.index, GetHandleSize(store.index));
        ok = tables.storeIndex != 0;
        if (ok)
            ForgetCachedRecordHandles(tables.storeIndex);
    }
    if (ok && store.heap != 0) {
        tables.storeHeap = CopyOfBytes(store.heap, GetHandleSize(store.heap));
        ok = tables.storeHeap != 0;
    }
    tables.storeLive = store.live;
    tables.storeAllocated = store.allocated;
    if (doc.documentBlock != 0 && GetHandleSize(doc.documentBlock) >= kDocumentBlockBytes)
        std::memcpy(tables.documentBlock, HLock(doc.documentBlock), kDocumentBlockBytes);
    std::memcpy(tables.dashTable, reinterpret_cast<const uint8_t*>(&doc) + offsetof(DocumentState, savedBlockWord),
                kSavedBlockBytes);
    if (!ok)
        FreeDocumentTables(tables);
    return ok;
}

void InstallCluster(void* cluster, Handle* copy)
{
    if (*copy == 0)
        return;
    if (cluster != nullptr)
        static_cast<DCluster*>(cluster)->SetCluster(-1, static_cast<int32_t>(*copy), 0);
    else
        DisposeHandle(*copy);
    *copy = 0;
}

// The copies replace the active (scratch) document's own tables; the tables
// give up their handles.
void InstallDocumentTables(DocumentTables& tables)
{
    ActiveDocumentBlock& active = ActiveDocument();
    DocumentState& doc = active.state;
    InstallCluster(active.dashRegistry, &tables.dashes);
    InstallCluster(active.namedColorRegistry, &tables.namedColors);
    InstallCluster(active.colorPairRegistry, &tables.colorPairs);
    if (tables.fonts != 0) {
        LoadDocumentFonts(tables.fonts, 0);
        tables.fonts = 0;
    }
    DisposeStateHandle(offsetof(DocumentState, arrowheadTable));
    doc.arrowheadTable = tables.arrowheads;
    doc.arrowheadCount = tables.arrowheadCount;
    tables.arrowheads = 0;
    DocRecordStore& store = TheDocRecordStore();
    for (Handle old : {store.index, store.heap}) {
        if (old != 0)
            DisposeHandle(old);
    }
    store.index = tables.storeIndex;
    store.heap = tables.storeHeap;
    store.live = tables.storeLive;
    store.allocated = tables.storeAllocated;
    tables.storeIndex = 0;
    tables.storeHeap = 0;
    SaveDocRecordStoreToState();
    if (doc.documentBlock != 0 && GetHandleSize(doc.documentBlock) >= kDocumentBlockBytes)
        std::memcpy(HLock(doc.documentBlock), tables.documentBlock, kDocumentBlockBytes);
    std::memcpy(reinterpret_cast<uint8_t*>(&doc) + offsetof(DocumentState, savedBlockWord), tables.dashTable,
                kSavedBlockBytes);
}

} // namespace

BOOL SELLAYERDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    SaveLayerObjectList(CurrentLayer());
    Handle table = LayerTableHandle();
    int16_t count = LayerCount();
    bool fits = table != 0 && GetHandleSize(table) >= count * static_cast<int32_t>(sizeof(LayerRecord));
    return RunLayerListMessage(dialog, message, wParam, lParam,
                               fits ? static_cast<const LayerRecord*>(HLock(table)) : nullptr, count, g_dialogChoice);
}

int16_t RunSaveLayerDialog(std::vector<int16_t>* chosen)
{
    if (chosen == nullptr)
        return -1;
    chosen->clear();
    g_dialogChoice = chosen;
    // The standard dialog class: the framework's own dialog class is not part
    // of this program, and nothing in this dialog needs its extras.
    int result = DialogBox(ProgramResourceInstance(), "SAVELAYER", GetActiveDocWindow(), SELLAYERDLGPROC);
    g_dialogChoice = nullptr;
    if (result == 1 && chosen->empty())
        return 0;
    return static_cast<int16_t>(result == 1 ? 1 : result == 0 ? 0 : -1);
}

int16_t ChooseSaveLayersFile(char* path, FileReplacement* replacement)
{
    if (path == nullptr || replacement == nullptr)
        return 0;
    *replacement = FileReplacement{};
    replacement->file = -1;
    Handle filters = BuildSaveFilterList();
    if (filters == 0)
        return 0;
    int32_t type = TheDocumentState().fileTypeIndex;
    if (type < 0)
        type = FindExportTypeByExtension("mrs");
    char title[64];
    LoadProgramString(kSaveLayersTitleString, title, sizeof title);
    SetFileDialogTitle(title);
    CopyCString(path, kFileDialogPathBytes, "*.mrs");
    // Written beside the chosen name and moved over it only when whole, as
    // Save does, so that a file of that name is never left half-written.
    int16_t chosen = ChooseFileToReplace(GetActiveDocWindow(), path, static_cast<const char*>(HLock(filters)), &type,
                                         replacement);
    SetFileDialogTitle("");
    DisposeHandle(filters);
    if (chosen == kChooseFailed || chosen == kChooseSetupFailed) {
        char text[96];
        char caption[64];
        LoadProgramString(kCannotWriteString, text, sizeof text);
        LoadProgramString(kProgramNameString, caption, sizeof caption);
        MessageBox(FrameWindow(), text, caption, MB_OK);
        return 0;
    }
    if (chosen < 0)
        return 0;
    TheDocumentState().fileTypeIndex = type;
    return replacement->file;
}

int16_t WriteLayerDocument(FileReplacement* replacement)
{
    if (replacement == nullptr || replacement->file < 0)
        return 0;
    const char* path = replacement->path;
    ClearUndo();
    int32_t exported = ExportWithTool(path, replacement->file, static_cast<int16_t>(TheDocumentState().fileTypeIndex));
    UINT failure = 0;
    if (exported == kExportBuiltIn) {
        ClearSelection();
        uint8_t scratch[80];
        if (WriteDocument(replacement->file, scratch) != 0)
            failure = kWriteNativeFailedString;
    } else if (exported != 0) {
        failure = kWriteFailedString;
    }
    // A file that cannot be put in place whole is a failed write.
    if (failure == 0 && CommitFileReplacement(replacement) != kReplaced)
        failure = exported == kExportBuiltIn ? kWriteNativeFailedString : kWriteFailedString;
    if (failure == 0)
        return 1;
    AbandonFileReplacement(replacement);
    char text[64];
    LoadProgramString(failure, text, sizeof text);
    AlertWithText(text, kErrorNoMemory, 0);
    return 0;
}

int16_t SaveLayerAsCommand()
{
    HWND window = GetActiveDocWindow();
    if (window == 0)
        return 0;
    DeselectAll();
    const int16_t originalLayer = CurrentLayer();
    int16_t changes = TheDocumentState().changeCount;
    SaveLayerObjectList(originalLayer);
    SaveDocumentState(window);

    // The dialog answers the chosen layers as a list and leaves the live layer
    // table alone, so there is nothing to put back afterwards.
    std::vector<int16_t> chosen;
    int16_t answer = RunSaveLayerDialog(&chosen);
    if (answer < 0) {
        AlertOutOfLayerMemory(kLocationScratch);
        return 0;
    }
    if (answer == 0)
        return 0;
    // What the dialog uncovered is painted while the window's own document
    // is still loaded.
    if (HWND view = GetActiveView())
        UpdateWindow(view);
    SpinBusyCursor();

    // The scratch document gets the active document's tables before any
    // object arrives, so that the font numbers of the rebuilt objects are
    // mapped onto the same table and stay right.
    DocumentTables tables;
    if (!CopyDocumentTables(tables)) {
        AlertOutOfLayerMemory(kLocationScratch);
        return 0;
    }
    void* scratch = NewPtr(DocumentStateCopySize());
    ClearDocumentGlobals();
    bool ready = scratch != nullptr && InitDocumentDefaults(kMakeNewStorage) == 0;
    if (ready) {
        LoadPatternTable();
        InstallDocumentTables(tables);
        TheDocumentState().fileTypeIndex = -1;
        StoreActiveBlock(scratch);
    }
    FreeDocumentTables(tables);
    auto finish = [&](int32_t alertLocation) -> int16_t {
        if (scratch != nullptr) {
            DisposeDocumentData(0);
            DisposePtr(scratch);
        }
        LoadDocumentState(window);
        SelectLayer(originalLayer);
        SaveDocumentState(window);
        // What the file dialog or a box uncovered may have been painted from
        // the scratch document, which has none of the window's objects.
        if (HWND view = GetActiveView())
            InvalidateRect(view, nullptr, TRUE);
        if (alertLocation >= 0)
            AlertOutOfLayerMemory(alertLocation);
        return 0;
    };
    if (!ready)
        return finish(kLocationScratch);

    char path[kFileDialogPathBytes] = "";
    FileReplacement replacement;
    if (ChooseSaveLayersFile(path, &replacement) <= 0)
        return finish(-1);
    snprintf(TheDocumentState().filePath, sizeof TheDocumentState().filePath, "%s", path);
    StoreActiveBlock(scratch);
    // The layers are copied from the active document's objects, so a paint
    // or text edit going on there ends first, as it does before Save.
    LoadDocumentState(window);
    LeavePaintMode();
    EndTextEdit();
    changes = TheDocumentState().changeCount;
    SaveDocumentState(window);

    bool first = true;
    for (int16_t layer : chosen) {
        SpinBusyCursor();
        LoadDocumentState(window);
        LayerRecord record{};
        uint16_t block = FlattenLayer(layer, &record);
        // Objects taken out and put back where they were are no change.
        TheDocumentState().changeCount = changes;
        SaveDocumentState(window);
        LoadActiveBlock(scratch);
        if (block == 0) {
            AbandonFileReplacement(&replacement);
            return finish(kLocationTakeOut);
        }
        if (block == kLayerNotFlattened) {
            LayerBox(kLayerQuoteString, record.layerName, kQuoteNotSavedString);
            continue;
        }
        bool added = AddLayerOnTop(record, first);
        if (added) {
            first = false;
            if (PutLayerObjects(block) != 1)
                LayerBox(kLayerString, record.layerName, kNotSavedLowMemoryString);
        }
        DisposeHandle(block);
        StoreActiveBlock(scratch);
        if (!added) {
            AbandonFileReplacement(&replacement);
            return finish(kLocationScratch);
        }
    }

    LoadActiveBlock(scratch);
    BroadcastToolMessage(kMsgBeforeLayerSave, kLayerSaveCapability, kLayerSaveMask, nullptr, 0);
    WriteLayerDocument(&replacement);
    BroadcastToolMessage(kMsgAfterLayerSave, kLayerSaveCapability, kLayerSaveMask, nullptr, 0);
    return finish(-1);
}
