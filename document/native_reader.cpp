#include "document/native_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "basalt/dcluster.h"
#include "core/active_document.h"
#include "core/alerts.h"
#include "core/byte_order.h"
#include "core/compressed_stream.h"
#include "core/file_calls.h"
#include "core/record_store.h"
#include "document/byte_order_conversion.h"
#include "document/document_state.h"
#include "document/font_table.h"
#include "document/heap_check.h"
#include "document/layer_lists.h"
#include "document/mac_charset.h"
#include "document/native_format.h"
#include "document/native_macintosh.h"
#include "document/native_reader_tools.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "paint/brush_shapes.h"
#include "paint/screen_palette.h"
#include "render/draw_port.h"
#include "shell/app/interface_drawing.h"
#include "shell/palettes/color_sets.h"
#include "win/global_memory.h"
#include "win/resource.h"

namespace {

// A packed section never decodes to more than this many times its bytes in
// the file (a piece of 120 bytes takes at least one byte); longer claims are
// cut short before anything is allocated for them.
constexpr int64_t kPackedExpansionLimit = 128;
constexpr int32_t kEmptyBlockBytes = 10;
constexpr int32_t kFontNameLimit = 31;
constexpr int32_t kLayerListLimit = kHandleSizeCeiling;
constexpr uint8_t kLayerNameLimit = 19;
constexpr int32_t kPatternListLimit = (kHandleSizeCeiling - 2) / 8;

struct Reader {
    int16_t file = -1;
    NativeHeader header = {};
    bool mac = false;
    bool packed = false;
    uint8_t version = 0;
    int32_t fileLength = 0;
    int32_t thumbnailLength = 0;
    uint32_t brushTable[kTableBrushSlots] = {};
    int32_t blockCount = 0;
    int32_t layerCount = 0;
    uint32_t spraySizes[kSprayShapeSlots] = {};
    uint32_t optionalSizes[kOptionalBlockSlots] = {};
    Handle optional[kOptionalBlockSlots] = {};
    // Words of the settings block that name records of the object table; they
    // reach the state only once the table they describe is read and checked.
    int16_t objectCapacity = 0;
    int16_t objectCount = 0;
    int16_t hiddenContainer = -1;
    int16_t paintObject = -1;
};

Reader* gReader = nullptr; // the read in progress, for RecoverDamagedDocument

uint8_t* StateBytes()
{
    return ActiveDocumentState();
}

size_t BrushSlot(int32_t i)
{
    return offsetof(DocumentState, brushShapes) + 4 * static_cast<size_t>(i);
}

size_t SpraySlot(int32_t i)
{
    return offsetof(DocumentState, sprayShapes) + 4 * static_cast<size_t>(i);
}

int32_t Remaining(const Reader& r)
{
    int32_t position = 0;
    if (GetFPos(r.file, &position) != 0)
        return 0;
    return r.fileLength > position ? r.fileLength - position : 0;
}

// Maps a file-call or block result to the reader's: a short file, or a failed
// read.
int16_t ReadResult(int16_t result)
{
    if (result == 0)
        return 0;
    return result == eofErr ? kNativeFileTooShort : kNativeReadFailed;
}

// Checks that the file can still hold a section of `length` bytes.
int16_t CheckRoom(const Reader& r, int64_t length, bool packable)
{
    if (length < 0)
        return kNotNativeDocument;
    const int64_t room = Remaining(r) * (packable && r.packed ? kPackedExpansionLimit : 1);
    return length <= room ? 0 : kNativeFileTooShort;
}

int16_t ReadPlain(const Reader& r, void* destination, int32_t length)
{
    if (length <= 0)
        return 0;
    int32_t count = length;
    int16_t result = FSRead(r.file, &count, destination);
    if (result == 0 && count != length)
        result = eofErr;
    return ReadResult(result);
}

// One section, plain or packed as the header says.
int16_t ReadSection(const Reader& r, void* destination, int32_t length)
{
    if (length <= 0)
        return 0;
    if (int16_t room = CheckRoom(r, length, true); room != 0)
        return room;
    if (!r.packed)
        return ReadPlain(r, destination, length);
    return ReadResult(TransferCompressedBlock(r.file, length, destination, 0, kTransferRead, r.version));
}

// A section that is only stepped over.
int16_t SkipSection(const Reader& r, int32_t length)
{
    if (length <= 0)
        return 0;
    if (int16_t room = CheckRoom(r, length, true); room != 0)
        return room;
    std::vector<uint8_t> scratch(static_cast<size_t>(length));
    return ReadSection(r, scratch.data(), length);
}

// A new moveable handle of `length` bytes read from a section; 0 in *out for a
// length of 0.
int16_t ReadNewHandle(const Reader& r, int32_t length, int32_t prefix, Handle* out)
{
    *out = 0;
    if (length <= 0)
        return 0;
    if (int16_t room = CheckRoom(r, length, true); room != 0)
        return room;
    Handle handle = NewHandleMoveable(length + prefix);
    uint8_t* bytes = static_cast<uint8_t*>(HLock(handle));
    if (bytes == nullptr) {
        if (handle != 0)
            DisposeHandle(handle);
        return kNativeReadFailed;
    }
    std::memset(bytes, 0, static_cast<size_t>(prefix));
    int16_t result = ReadSection(r, bytes + prefix, length);
    if (result != 0) {
        DisposeHandle(handle);
        return result;
    }
    *out = handle;
    return 0;
}

// ---- Header and settings ----

int16_t ReadHeader(Reader& r)
{
    uint8_t bytes[kNativeHeaderBytes];
    if (int16_t result = ReadPlain(r, bytes, kNativeHeaderBytes); result != 0)
        return result;
    if (bytes[52] == kMacintoshByteOrder
        && ConvertRecordByteOrder(bytes, GetRecordTemplate(RecordTemplate::DocumentHeader)) != kNativeHeaderBytes)
        return kNativeReadFailed;
    DecodeNativeHeader(bytes, &r.header);
    const NativeHeader& h = r.header;
    if ((h.byteOrder != kIntelByteOrder && h.byteOrder != kMacintoshByteOrder) || h.version < kLowestNativeVersion
        || h.version > kHighestNativeVersion || h.objectTableBytes > static_cast<uint32_t>(kObjectTableSectionLimit))
        return kNotNativeDocument;
    r.mac = h.byteOrder == kMacintoshByteOrder;
    r.packed = h.compressed != 0;
    r.version = h.version;
    return 0;
}

int16_t ReadFront(Reader& r)
{
    if (r.mac)
        return 0;
    if (r.version >= kThumbnailVersion) {
        uint8_t length[4];
        if (int16_t result = ReadPlain(r, length, 4); result != 0)
            return result;
        const uint32_t l = ReadLE32(length);
        if (l > static_cast<uint32_t>(Remaining(r)))
            return kNativeFileTooShort;
        r.thumbnailLength = static_cast<int32_t>(l);
        if (l != 0 && SetFPos(r.file, fsFromStart, 60 + r.thumbnailLength) != 0)
            return kNativeReadFailed;
    }
    uint8_t table[kBrushSizeTableBytes];
    if (int16_t result = ReadPlain(r, table, kBrushSizeTableBytes); result != 0)
        return result;
    for (int32_t i = 0; i < kTableBrushSlots; ++i)
        r.brushTable[i] = ReadLE32(table + 4 * i);
    return 0;
}

// Frees what the new document owns in the places the settings block and the
// tables about to be read will overwrite.
void ReleaseNewDocumentContents()
{
    DocumentState& doc = TheDocumentState();
    for (int32_t i = 0; i < kSprayShapeSlots; ++i)
        DisposeStateHandle(SpraySlot(i));
    for (int32_t i = 0; i < doc.objectDataBlockCount; ++i) {
        HandleTableEntry* entry = DataBlockEntry(i);
        if (entry != nullptr && entry->block != 0) {
            DisposeHandle(entry->block);
            entry->block = 0;
        }
    }
    doc.objectDataBlockCount = 0;
}

void MacSettingsFixes()
{
    DocumentState& doc = TheDocumentState();
    if (doc.mode == 30)
        doc.mode = 29;
    doc.paintObject = 0;
    doc.dashScaling = 0;
    if (doc.penMode < 8)
        doc.penMode = static_cast<int16_t>(doc.penMode + 8);
    // 32 twenty-byte names at +288 become NUL-terminated strings.
    for (int32_t i = 0; i < 32; ++i) {
        uint8_t* name = StateBytes() + 288 + 20 * i;
        const uint8_t length = name[0] < 19 ? name[0] : 19;
        std::memmove(name, name + 1, length);
        std::memset(name + length, 0, static_cast<size_t>(20 - length));
    }
}

// The new document's table bookkeeping, as InitDocumentDefaults left it.
struct TableWords {
    int16_t capacity;
    int16_t count;
};

// Until the object table is read, the state keeps describing the new
// document's table, and holds no free chain, undo copy or other id of the
// file: a read that fails part way is disposed by code that trusts them.
void KeepTableWords(Reader& r, const TableWords& fresh)
{
    DocumentState& doc = TheDocumentState();
    r.objectCapacity = doc.objectCapacity;
    r.objectCount = doc.objectCount;
    r.hiddenContainer = doc.hiddenContainer;
    r.paintObject = doc.paintObject;
    doc.objectCapacity = fresh.capacity;
    doc.objectCount = fresh.count;
    doc.freeObjectHead = 0;
    doc.freeObjectCount = 0;
    doc.hiddenContainer = -1;
    doc.paintObject = -1;
    doc.undoCopyObject = -1;
    doc.undoSavedState = 0;
}

int16_t ReadSettings(Reader& r)
{
    DocumentState& doc = TheDocumentState();
    const TableWords fresh = {doc.objectCapacity, doc.objectCount};
    Handle firstList;
    std::memcpy(&firstList, doc.currentLayerRecord, sizeof firstList);
    ReleaseNewDocumentContents();
    uint8_t settings[kSettingsRestoredSize];
    if (int16_t result = ReadPlain(r, settings, kSettingsRestoredSize); result != 0)
        return result;
    if (r.mac && ConvertRecordByteOrder(settings, GetRecordTemplate(RecordTemplate::SettingsBlock))
                     != kSettingsRestoredSize)
        return kNativeReadFailed;
    std::memcpy(StateBytes() + kSettingsBlockOffset, settings, sizeof settings);
    // The new document's handles that the block overlays stay the state's.
    std::memcpy(doc.currentLayerRecord, &firstList, sizeof firstList);
    for (int32_t i = 0; i < kSprayShapeSlots; ++i) {
        r.spraySizes[i] = LoadStateHandle(SpraySlot(i));
        StoreStateHandle(SpraySlot(i), 0);
    }
    r.blockCount = doc.objectDataBlockCount;
    r.layerCount = doc.layerCount;
    doc.objectDataBlockCount = 0;
    doc.layerCount = 0;
    doc.recordStoreLong = r.mac ? 0 : doc.recordStoreLong;
    doc.viewBackingStore = 0;
    if (r.mac)
        MacSettingsFixes();
    KeepTableWords(r, fresh);
    const int32_t tableAt = r.mac ? kMacintoshTableOffset
                            : r.version >= kThumbnailVersion ? kIntelTableOffset + r.thumbnailLength
                                                             : kOldIntelTableOffset;
    if (SetFPos(r.file, fsFromStart, tableAt) != 0)
        return kNativeReadFailed;
    return 0;
}

// The counts of the settings block against the sections that hold them.
int16_t CheckCounts(const Reader& r)
{
    const DocumentState& doc = TheDocumentState();
    const NativeHeader& h = r.header;
    if (r.objectCapacity < 2 || r.objectCapacity > kObjectTableLimit || r.objectCount < 2
        || r.objectCount > r.objectCapacity)
        return kNotNativeDocument;
    const uint32_t recordsNeeded = r.mac ? static_cast<uint32_t>(r.objectCount) * sizeof(ObjectRecord)
                                         : static_cast<uint32_t>(ObjectTableBytes(r.objectCount));
    if (h.objectTableBytes < recordsNeeded)
        return kNotNativeDocument;
    if (r.blockCount < 0 || r.blockCount > 0xFFFF
        || (!r.mac && static_cast<uint64_t>(r.blockCount) * kBlockTableEntryBytes > h.blockTableBytes)
        || (!r.mac && h.blockTableBytes > 0x10000u * kBlockTableEntryBytes))
        return kNotNativeDocument;
    if (r.layerCount < 1 || static_cast<uint64_t>(r.layerCount) * kLayerRecordBytes > h.layerTableBytes
        || h.layerTableBytes > static_cast<uint32_t>(kHandleSizeCeiling) || doc.currentLayer < 0
        || doc.currentLayer >= r.layerCount)
        return kNotNativeDocument;
    return 0;
}

// ---- Object table, data and layers ----

// The table now has room for the file's records: the state describes it.
void TakeTableWords(const Reader& r)
{
    DocumentState& doc = TheDocumentState();
    doc.objectCapacity = r.objectCapacity;
    doc.objectCount = r.objectCount;
}

int16_t ReadIntelObjectTable(const Reader& r)
{
    DocumentState& doc = TheDocumentState();
    const int32_t inFile = static_cast<int32_t>(r.header.objectTableBytes);
    const int32_t full = ObjectTableBytes(r.objectCapacity);
    const int32_t size = full > inFile ? full : inFile;
    if (int16_t room = CheckRoom(r, inFile, true); room != 0)
        return room;
    const int16_t resized = ResizeStateHandle(offsetof(DocumentState, objectTable), size);
    MakeCurrentObjectTable();  // the table may have moved, whatever the outcome
    if (resized != 0)
        return kNativeReadFailed;
    TakeTableWords(r);
    uint8_t* table = static_cast<uint8_t*>(HLock(doc.objectTable));
    if (table == nullptr)
        return kNativeReadFailed;
    std::memset(table + inFile, 0, static_cast<size_t>(size - inFile));
    int16_t result = ReadSection(r, table, inFile);
    MakeCurrentObjectTable();
    return result;
}

// Records that hold no object name no bytes, whatever the file says. The
// scratch record is a copy of whichever record was last repainted, its data
// place included: bytes of another record as they lay then, which may have
// moved or gone since, as the store never updates the copy. A free record's
// place is left from the object it held.
void ForgetUnownedDataPlaces()
{
    const int16_t count = TheDocumentState().objectCount;
    for (int16_t id = 0; id < count; ++id) {
        ObjectRecord* r = GetObjectRecord(id);
        if (id != kScratchObject && r->kind != kKindFree)
            continue;
        r->dataOffset = 0;
        r->dataBlock = 0;
        r->dataSize = 0;
    }
}

int16_t ReadObjectRecords(const Reader& r)
{
    if (!r.mac)
        return ReadIntelObjectTable(r);
    DocumentState& doc = TheDocumentState();
    const int32_t inFile = static_cast<int32_t>(r.header.objectTableBytes);
    std::vector<uint8_t> records;
    if (int16_t room = CheckRoom(r, inFile, true); room != 0)
        return room;
    records.resize(static_cast<size_t>(inFile));
    if (int16_t result = ReadSection(r, records.data(), inFile); result != 0)
        return result;
    const int32_t capacity = r.objectCapacity;
    const int16_t resized = ResizeStateHandle(offsetof(DocumentState, objectTable), ObjectTableBytes(capacity));
    MakeCurrentObjectTable();
    if (resized != 0)
        return kNativeReadFailed;
    TakeTableWords(r);
    uint8_t* table = static_cast<uint8_t*>(HLock(doc.objectTable));
    if (table == nullptr)
        return kNativeReadFailed;
    std::memset(table, 0, static_cast<size_t>(ObjectTableBytes(capacity)));
    const int32_t inUse = doc.objectCount;
    for (int32_t id = 0; id < inUse; ++id)
        std::memcpy(table + ObjectTableBytes(id), records.data() + id * sizeof(ObjectRecord), sizeof(ObjectRecord));
    MakeCurrentObjectTable();
    ConvertMacObjectRecords(inUse);
    return 0;
}

int16_t ReadObjectTable(const Reader& r)
{
    const int16_t result = ReadObjectRecords(r);
    if (result == 0)
        ForgetUnownedDataPlaces();
    return result;
}

HGLOBAL NewDataBlockMemory(uint32_t bytes)
{
    return GlobalAlloc(GMEM_MOVEABLE, bytes != 0 ? bytes : kEmptyBlockBytes);
}

int16_t ReadIntelObjectData(const Reader& r)
{
    DocumentState& doc = TheDocumentState();
    const int32_t tableBytes = static_cast<int32_t>(r.header.blockTableBytes);
    if (int16_t room = CheckRoom(r, tableBytes, true); room != 0)
        return room;
    if (ResizeStateHandle(offsetof(DocumentState, objectDataBlockTable), tableBytes) != 0)
        return kNativeReadFailed;
    uint8_t* table = static_cast<uint8_t*>(HLock(doc.objectDataBlockTable));
    if (tableBytes > 0 && table == nullptr)
        return kNativeReadFailed;
    if (int16_t result = ReadSection(r, table, tableBytes); result != 0) {
        std::memset(table, 0, static_cast<size_t>(tableBytes));
        return result;
    }
    // Handles and lock counts of another run mean nothing here.
    const int32_t entries = tableBytes / kBlockTableEntryBytes;
    for (int32_t i = 0; i < entries; ++i) {
        auto* entry = reinterpret_cast<HandleTableEntry*>(table + i * kBlockTableEntryBytes);
        entry->block = 0;
        entry->blockFlags &= ~kBlockLockMask;
    }
    for (int32_t i = 0; i < r.blockCount; ++i) {
        auto* entry = static_cast<HandleTableEntry*>(HLock(doc.objectDataBlockTable)) + i;
        const uint32_t used = entry->usedBytes;
        if (used > static_cast<uint32_t>(INT32_MAX))
            return kNotNativeDocument;
        if (int16_t room = CheckRoom(r, used, true); room != 0)
            return room;
        HGLOBAL block = NewDataBlockMemory(used);
        if (block == 0)
            return kNativeReadFailed;
        entry->block = block;
        doc.objectDataBlockCount = i + 1;
        void* bytes = GlobalLock(block);
        int16_t result = bytes != nullptr ? ReadSection(r, bytes, static_cast<int32_t>(used)) : kNativeReadFailed;
        GlobalUnlock(block);
        if (result != 0)
            return result;
    }
    return 0;
}

int16_t ReadObjectData(const Reader& r)
{
    if (!r.mac)
        return ReadIntelObjectData(r);
    TheDocumentState().objectDataBlockCount = 0;
    if (r.header.blockTableBytes == 0)
        return 0;
    const int32_t length = static_cast<int32_t>(r.header.blockTableBytes);
    if (r.header.blockTableBytes > static_cast<uint32_t>(INT32_MAX))
        return kNotNativeDocument;
    if (int16_t room = CheckRoom(r, length, true); room != 0)
        return room;
    std::vector<uint8_t> whole(static_cast<size_t>(length));
    if (int16_t result = ReadSection(r, whole.data(), length); result != 0)
        return result;
    return SpreadMacObjectData(whole.data(), static_cast<uint32_t>(length)) == 0 ? 0 : kNativeReadFailed;
}

int16_t ReadLayers(const Reader& r)
{
    DocumentState& doc = TheDocumentState();
    Handle firstList;
    std::memcpy(&firstList, doc.currentLayerRecord, sizeof firstList);
    if (firstList != 0)
        DisposeHandle(firstList);
    std::memset(doc.currentLayerRecord, 0, sizeof firstList);
    // The new document's table names that list too.
    if (doc.layerTable != 0 && GetHandleSize(doc.layerTable) >= 4)
        std::memset(HLock(doc.layerTable), 0, 4);

    const int32_t tableBytes = static_cast<int32_t>(r.header.layerTableBytes);
    if (int16_t room = CheckRoom(r, tableBytes, true); room != 0)
        return room;
    if (ResizeStateHandle(offsetof(DocumentState, layerTable), tableBytes) != 0)
        return kNativeReadFailed;
    uint8_t* table = static_cast<uint8_t*>(HLock(doc.layerTable));
    if (table == nullptr)
        return kNativeReadFailed;
    int16_t result = ReadSection(r, table, tableBytes);
    std::vector<uint32_t> lengths(static_cast<size_t>(r.layerCount));
    for (int32_t i = 0; i < r.layerCount; ++i) {
        uint8_t* record = table + i * kLayerRecordBytes;
        if (r.mac)
            ConvertRecordByteOrder(record, GetRecordTemplate(RecordTemplate::LayerRecord));
        lengths[static_cast<size_t>(i)] = result == 0 ? ReadLE32(record) : 0;
        std::memset(record, 0, 4);
    }
    if (result != 0)
        return result;
    for (int32_t i = 0; i < r.layerCount; ++i) {
        const uint32_t length = lengths[static_cast<size_t>(i)];
        LayerRecord copy;
        std::memcpy(&copy, table + i * kLayerRecordBytes, sizeof copy);
        // A name is at most 19 characters: a longer count is damage.
        if ((length & 1) != 0 || length > static_cast<uint32_t>(kLayerListLimit) || copy.entries < 1
            || copy.entries * 2u > length || copy.layerName[0] > kLayerNameLimit)
            return kNotNativeDocument;
        if (int16_t room = CheckRoom(r, length, true); room != 0)
            return room;
        Handle list = NewHandle(static_cast<int32_t>(length), GMEM_MOVEABLE);
        uint8_t* ids = static_cast<uint8_t*>(HLock(list));
        if (ids == nullptr) {
            if (list != 0)
                DisposeHandle(list);
            return kNativeReadFailed;
        }
        std::memcpy(table + i * kLayerRecordBytes, &list, sizeof list);
        doc.layerCount = static_cast<int16_t>(i + 1);
        if (int16_t read = ReadSection(r, ids, static_cast<int32_t>(length)); read != 0)
            return read;
        if (r.mac) {
            for (uint32_t at = 0; at + 2 <= length; at += 2)
                WriteLE16(ids + at, ReadBE16(ids + at));
        }
    }
    return 0;
}

// ---- Checks of what the tables say about each other ----

bool IdInRange(int16_t id, int16_t count)
{
    return id >= 0 && id < count;
}

// A link field: none (0 or negative) or an object of the table.
bool LinkInRange(int16_t id, int16_t count)
{
    return id <= 0 || id < count;
}

// The bytes in use of each data block the table holds, below `blocks`: read
// once, so checking every object does not look its block up again.
std::vector<uint32_t> UsedBytesOfBlocks(int32_t blocks)
{
    const int32_t held = DataBlockCount();
    const int32_t count = blocks < held ? blocks : held;
    std::vector<uint32_t> used;
    used.reserve(count > 0 ? static_cast<size_t>(count) : 0);
    for (int32_t i = 0; i < count; ++i) {
        const HandleTableEntry* entry = DataBlockEntry(i);
        if (entry == nullptr)
            break;
        used.push_back(entry->usedBytes);
    }
    return used;
}

bool ObjectDataFits(const ObjectRecord& record, const std::vector<uint32_t>& usedBytes)
{
    if (record.dataSize == 0)
        return true;
    if (record.dataBlock >= usedBytes.size())
        return false;
    const uint64_t end = static_cast<uint64_t>(record.dataOffset) + record.dataSize;
    return end <= usedBytes[record.dataBlock];
}

// Each object lies in at most one container, and no container holds itself
// however deep: tree walks trust both.
bool ContainersFormTrees(int16_t count)
{
    std::vector<int16_t> owner(static_cast<size_t>(count), 0);
    for (int16_t id = 1; id < count; ++id) {
        const ObjectRecord* record = GetObjectRecord(id);
        if (record->kind != kKindContainer || record->dataSize < 2)
            continue;
        const int16_t children = GetChildObject(id, -1);
        for (int16_t i = 0; i < children; ++i) {
            const int16_t child = GetChildObject(id, i);
            if (owner[static_cast<size_t>(child)] != 0)
                return false;
            owner[static_cast<size_t>(child)] = id;
        }
    }
    for (int16_t id = 1; id < count; ++id) {
        int16_t at = id;
        for (int16_t steps = 0; at != 0; ++steps) {
            if (steps > count)
                return false;
            at = owner[static_cast<size_t>(at)];
        }
    }
    return true;
}

bool ContainerFits(int16_t id, int16_t count)
{
    const ObjectRecord* record = GetObjectRecord(id);
    if (record->dataSize == 0)
        return true;
    const uint8_t* data = static_cast<const uint8_t*>(GetObjectDataPtr(id));
    if (data == nullptr || record->dataSize < 2)
        return false;
    const uint16_t children = ReadLE16(data);
    if (2u + 2u * children > record->dataSize)
        return false;
    for (uint16_t i = 0; i < children; ++i) {
        const int16_t child = static_cast<int16_t>(ReadLE16(data + 2 + 2 * i));
        if (child < 2 || child >= count || child == id)
            return false;
    }
    return true;
}

int16_t CheckObjects()
{
    const DocumentState& doc = TheDocumentState();
    const int16_t count = doc.objectCount;
    const std::vector<uint32_t> usedBytes = UsedBytesOfBlocks(doc.objectDataBlockCount);
    for (int16_t id = 0; id < count; ++id) {
        const ObjectRecord* record = GetObjectRecord(id);
        if (record->kind == kKindFree)
            continue;
        if (!ObjectDataFits(*record, usedBytes))
            return kNotNativeDocument;
        const int16_t links[] = {record->parent, record->nextAttached, record->linked, record->effectData,
                                 record->companion};
        for (int16_t link : links) {
            if (!LinkInRange(link, count) || (link > 0 && link == id))
                return kNotNativeDocument;
        }
        if (record->kind == kKindContainer && !ContainerFits(id, count))
            return kNotNativeDocument;
    }
    if (!ContainersFormTrees(count))
        return kNotNativeDocument;
    for (int16_t layer = 0; layer < doc.layerCount; ++layer) {
        const LayerRecord* record = GetLayerRecord(layer);
        const uint8_t* ids = static_cast<const uint8_t*>(HLock(record->objectList));
        for (int32_t i = 1; ids != nullptr && i < record->entries; ++i) {
            if (!IdInRange(static_cast<int16_t>(ReadLE16(ids + 2 * i)), count) || ReadLE16(ids + 2 * i) < 2)
                return kNotNativeDocument;
        }
    }
    return 0;
}

// The records whose bytes overlap those of a record before them in their
// block (every record's range already lies inside its block).
std::vector<int16_t> OverlappingDataRecords(int16_t count)
{
    struct Place {
        uint16_t block;
        uint32_t offset;
        uint32_t end;
        int16_t id;
    };
    std::vector<Place> places;
    for (int16_t id = 1; id < count; ++id) {
        const ObjectRecord* r = GetObjectRecord(id);
        if (r->dataSize != 0)
            places.push_back({r->dataBlock, r->dataOffset, r->dataOffset + r->dataSize, id});
    }
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return a.block != b.block ? a.block < b.block : a.offset < b.offset;
    });
    std::vector<int16_t> overlapping;
    for (size_t i = 1, reach = 0; i < places.size(); ++i) {
        if (places[i].block != places[reach].block) {
            reach = i;
            continue;
        }
        if (places[i].offset < places[reach].end)
            overlapping.push_back(places[i].id);
        if (places[i].end > places[reach].end)
            reach = i;
    }
    return overlapping;
}

// A damaged file may give two records the same bytes. Each such record gets
// a copy of its own, so that the document reads as the file does and can be
// saved again; when memory runs out the record keeps the shared bytes.
void SeparateOverlappingData()
{
    for (int16_t id : OverlappingDataRecords(TheDocumentState().objectCount)) {
        ObjectRecord* r = GetObjectRecord(id);
        const uint8_t* bytes = static_cast<const uint8_t*>(GetObjectDataPtr(id));
        if (bytes == nullptr)
            continue;
        std::vector<uint8_t> copy(bytes, bytes + r->dataSize);
        const ObjectRecord shared = *r;
        r->dataOffset = 0;
        r->dataBlock = 0;
        r->dataSize = 0;
        if (AllocObjectData(id, static_cast<int32_t>(copy.size())) != 1) {
            *GetObjectRecord(id) = shared;
            continue;
        }
        std::memcpy(GetObjectDataPtr(id), copy.data(), copy.size());
        if (HandleTableEntry* old = DataBlockEntry(shared.dataBlock); old != nullptr && old->objectCount > 0)
            old->objectCount -= 1;
    }
}

// Ids the settings block names for the running program, held aside while the
// tables were read: the hidden container and the paint object come back when
// they name sound records, and the free chain is built again from the kinds.
void SettleStateIds(const Reader& r)
{
    DocumentState& doc = TheDocumentState();
    const int16_t hidden = r.hiddenContainer;
    const bool hiddenSound = IdInRange(hidden, doc.objectCount) && hidden >= 2
                             && GetObjectRecord(hidden)->kind == kKindContainer;
    doc.hiddenContainer = hiddenSound ? hidden : -1;
    const bool paintSound = IdInRange(r.paintObject, doc.objectCount) && r.paintObject >= 2;
    doc.paintObject = paintSound ? r.paintObject : -1;
    RebuildFreeObjectList();
}

// ---- The sections after the layers ----

int16_t ReadViews(const Reader& r)
{
    DocumentState& doc = TheDocumentState();
    const int32_t length = static_cast<int32_t>(r.header.viewTableBytes);
    if (r.header.viewTableBytes > static_cast<uint32_t>(INT32_MAX / 2) || CheckRoom(r, length, true) != 0)
        return kNativeFileTooShort;
    if (ResizeStateHandle(offsetof(DocumentState, viewTable), length > 0 ? length : kEmptyViewTableBytes) != 0)
        return memFullErr;
    uint8_t* table = static_cast<uint8_t*>(HLock(doc.viewTable));
    if (table == nullptr)
        return memFullErr;
    if (length < kEmptyViewTableBytes)
        std::memset(table, 0, kEmptyViewTableBytes);
    if (int16_t result = ReadSection(r, table, length); result != 0)
        return result;
    const int32_t recordBytes = r.mac ? kOldViewRecordBytes : kViewRecordBytes;
    if (doc.viewCount < 0 || doc.viewCount * recordBytes > length)
        return kNativeFileTooShort;
    if (r.mac)
        return ConvertOldViews() == 0 ? 0 : memFullErr;
    return 0;
}

int16_t ReadPatternsAndColors(const Reader& r)
{
    DocumentState& doc = TheDocumentState();
    const int32_t count = doc.fillPatternCount;
    if (count < 1 || count > kPatternListLimit)
        return kNativeFileTooShort;
    if (ResizeStateHandle(offsetof(DocumentState, fillPatternList), count * 8 + 2) != 0)
        return memFullErr;
    uint8_t* list = static_cast<uint8_t*>(HLock(doc.fillPatternList));
    if (list == nullptr)
        return memFullErr;
    list[count * 8] = 0;
    list[count * 8 + 1] = 0;
    if (int16_t result = ReadSection(r, list, count * 8); result != 0)
        return result;
    if (doc.colorTable == 0 || GetHandleSize(doc.colorTable) < kColorTableBytes || doc.documentBlock == 0
        || GetHandleSize(doc.documentBlock) < kDocumentBlockBytes)
        return memFullErr;
    if (int16_t result = ReadSection(r, HLock(doc.colorTable), kColorTableBytes); result != 0)
        return result;
    return ReadSection(r, HLock(doc.documentBlock), kDocumentBlockBytes);
}

int16_t ReadShape(const Reader& r, size_t slot, uint32_t size, int32_t prefix, Handle* out)
{
    *out = 0;
    if (size > static_cast<uint32_t>(INT32_MAX / 2))
        return kNativeFileTooShort;
    int16_t result = ReadNewHandle(r, static_cast<int32_t>(size), prefix, out);
    if (result == 0 && *out != 0) {
        DisposeStateHandle(slot);
        StoreStateHandle(slot, *out);
    }
    return result == kNotNativeDocument ? kNativeFileTooShort : result;
}

int16_t ReadBrushes(const Reader& r)
{
    const int32_t prefix = r.mac ? 32 : 0;
    if (r.mac)
        LoadBrushShapes();
    for (int32_t i = 0; i <= kHeaderBrushSlots; ++i) {
        const uint32_t size = i < kHeaderBrushSlots ? r.header.brushBytes[i] : r.mac ? r.header.ninthBrushBytes : 0;
        if (size == 0)
            continue;
        Handle shape = 0;
        if (r.mac && i == kHeaderBrushSlots) {
            // A ninth Macintosh brush has no slot here.
            if (int16_t result = SkipSection(r, static_cast<int32_t>(size)); result != 0)
                return result == kNotNativeDocument ? kNativeFileTooShort : result;
            continue;
        }
        if (int16_t result = ReadShape(r, BrushSlot(i), size, prefix, &shape); result != 0)
            return result;
        if (r.mac && size >= 2)
            SwapBytesShort(static_cast<uint8_t*>(HLock(shape)) + prefix);
    }
    if (r.mac)
        return 0;
    for (int32_t i = 0; i < kTableBrushSlots; ++i) {
        Handle shape = 0;
        if (int16_t result = ReadShape(r, BrushSlot(kHeaderBrushSlots + i), r.brushTable[i], 0, &shape);
            result != 0)
            return result;
    }
    return 0;
}

int16_t ReadSprays(const Reader& r)
{
    for (int32_t i = 0; i < kSprayShapeSlots; ++i) {
        if (r.spraySizes[i] == 0)
            continue;
        Handle shape = 0;
        if (int16_t result = ReadShape(r, SpraySlot(i), r.spraySizes[i], 0, &shape); result != 0)
            return result;
        if (r.mac && ConvertMacSprayShape(&shape) != 0)
            DisposeStateHandle(SpraySlot(i));
        else if (r.mac)
            StoreStateHandle(SpraySlot(i), shape);
    }
    return 0;
}

int16_t ReadDashTable(const Reader& r)
{
    if (int16_t result = SkipSection(r, kReservedBlockBytes); result != 0)
        return result;
    if (r.version < kDashTableVersion)
        return 0;
    uint8_t table[kDashTableBytes];
    if (int16_t result = ReadSection(r, table, kDashTableBytes); result != 0)
        return result;
    if (r.mac)
        ConvertMacDashTable(table);
    std::memcpy(StateBytes() + offsetof(DocumentState, savedBlockWord), table, kDashTableBytes);
    return 0;
}

void AdoptCluster(void* cluster, Handle block)
{
    if (cluster == nullptr) {
        if (block != 0)
            DisposeHandle(block);
        return;
    }
    // The block has the cluster's own layout; SetCluster takes it over.
    static_cast<DCluster*>(cluster)->SetCluster(-1, static_cast<int32_t>(block), 0);
}

int16_t ReadOptionalBlocks(Reader& r)
{
    if (r.version < kOptionalBlockVersion)
        return 0;
    uint8_t sizes[kOptionalSizeTableBytes];
    if (int16_t result = ReadSection(r, sizes, kOptionalSizeTableBytes); result != 0)
        return result;
    for (int32_t i = 0; i < kOptionalBlockSlots; ++i) {
        uint32_t size = r.mac ? ReadBE32(sizes + 4 * i) : ReadLE32(sizes + 4 * i);
        if (i == kOptionalHiddenContainer && static_cast<int32_t>(size) < 0)
            size = 0;
        r.optionalSizes[i] = size;
    }
    DocumentState& doc = TheDocumentState();
    DisposeStateHandle(offsetof(DocumentState, arrowheadTable));
    doc.arrowheadCount = 0;
    DisposeStateHandle(offsetof(DocumentState, hiddenContainerTable));
    for (int32_t i = 0; i < kOptionalBlocksUsed; ++i) {
        const uint32_t size = r.optionalSizes[i];
        if (size > static_cast<uint32_t>(INT32_MAX / 2) || CheckRoom(r, size, true) != 0)
            return kNativeFileTooShort;
        if (size == 0 && i != kOptionalHiddenContainer)
            continue;
        if (int16_t result = ReadNewHandle(r, static_cast<int32_t>(size), 0, &r.optional[i]); result != 0)
            return result == kNotNativeDocument ? kNativeFileTooShort : result;
        if (size == 0 && (r.optional[i] = NewHandle(0, GMEM_MOVEABLE)) == 0)
            return memFullErr;
    }
    if (r.mac)
        ConvertMacOptionalBlocks(r.optional, r.optionalSizes);
    ActiveDocumentBlock& active = ActiveDocument();
    AdoptCluster(active.dashRegistry, r.optional[kOptionalDashes]);
    AdoptCluster(active.namedColorRegistry, r.optional[kOptionalNamedColors]);
    AdoptCluster(active.colorPairRegistry, r.optional[kOptionalColorPairs]);
    doc.arrowheadTable = r.optional[kOptionalArrowheads];
    doc.arrowheadCount = static_cast<int16_t>(r.optionalSizes[kOptionalArrowheads] / kArrowheadEntryBytes);
    doc.hiddenContainerTable = r.optional[kOptionalHiddenContainer];
    for (int32_t i : {kOptionalDashes, kOptionalNamedColors, kOptionalColorPairs, kOptionalArrowheads,
                      kOptionalHiddenContainer})
        r.optional[i] = 0;
    return 0;
}

// The document record store: kept only when its index and heap form a sound
// store; a damaged one is dropped as damage.
int16_t ReadRecordStore(const Reader& r)
{
    DocumentState& doc = TheDocumentState();
    Handle blocks[2] = {0, 0};
    uint32_t lengths[2] = {0, 0};
    int16_t result = 0;
    for (int32_t i = 0; i < 2 && result == 0; ++i) {
        uint8_t length[4];
        result = ReadPlain(r, length, 4);
        if (result != 0)
            break;
        lengths[i] = ReadLE32(length);
        if (lengths[i] > static_cast<uint32_t>(INT32_MAX / 2)) {
            result = kNativeFileTooShort;
            break;
        }
        result = ReadNewHandle(r, static_cast<int32_t>(lengths[i]), 0, &blocks[i]);
    }
    const uint32_t counts = static_cast<uint32_t>(doc.recordStoreLong);
    const uint32_t live = counts & 0xFFFF;
    const uint32_t allocated = counts >> 16;
    const bool sound = result == 0 && lengths[0] == allocated * kRecordStoreEntrySize && live <= 0x7FFF
                       && allocated <= 0x7FFF
                       && RecordStoreIsSound(blocks[0] != 0 ? static_cast<const uint8_t*>(HLock(blocks[0])) : nullptr,
                                             allocated, live, lengths[1])
                       && (allocated == 0 || blocks[1] != 0 || lengths[1] == 0);
    if (!sound) {
        for (Handle block : blocks) {
            if (block != 0)
                DisposeHandle(block);
        }
        doc.recordStoreLong = 0;
        return result != 0 ? (result == kNotNativeDocument ? kNativeFileTooShort : result) : kNativeFileTooShort;
    }
    uint8_t* index = blocks[0] != 0 ? static_cast<uint8_t*>(HLock(blocks[0])) : nullptr;
    for (uint32_t i = 0; index != nullptr && i < allocated; ++i)
        std::memset(index + i * kRecordStoreEntrySize + 46, 0, 4);
    DocRecordStore& store = TheDocRecordStore();
    store.index = blocks[0];
    store.heap = blocks[1];
    store.live = static_cast<int16_t>(live);
    store.allocated = static_cast<int16_t>(allocated);
    SaveDocRecordStoreToState();
    return 0;
}

int16_t ReadLaterSections(Reader& r)
{
    if (int16_t result = ReadViews(r); result != 0)
        return result;
    if (int16_t result = ReadPatternsAndColors(r); result != 0)
        return result;
    if (int16_t result = ReadBrushes(r); result != 0)
        return result;
    if (int16_t result = ReadSprays(r); result != 0)
        return result;
    if (int16_t result = ReadDashTable(r); result != 0)
        return result;
    if (int16_t result = ReadOptionalBlocks(r); result != 0)
        return result;
    if (!r.mac) {
        if (int16_t result = ReadRecordStore(r); result != 0)
            return result;
    }
    return 0;
}

void FreeOptionalHandles(Reader& r)
{
    for (Handle& handle : r.optional) {
        if (handle != 0)
            DisposeHandle(handle);
        handle = 0;
    }
}

void ResetRegistry(void* cluster)
{
    if (cluster != nullptr)
        static_cast<DCluster*>(cluster)->ClearCluster();
}

void LoadFonts(Reader& r)
{
    Handle fonts = r.optional[kOptionalFonts];
    r.optional[kOptionalFonts] = 0;
    if (fonts == 0)
        return;
    uint8_t* entries = static_cast<uint8_t*>(HLock(fonts));
    const int32_t count = GetHandleSize(fonts) / static_cast<int32_t>(sizeof(DocFontEntry));
    for (int32_t i = 0; entries != nullptr && i < count; ++i) {
        uint8_t* length = entries + i * sizeof(DocFontEntry) + 4;
        if (*length > kFontNameLimit)
            *length = kFontNameLimit;
    }
    LoadDocumentFonts(fonts, r.mac ? 1 : 0);
}

void RebuildOldPort()
{
    DrawPort* port = reinterpret_cast<DrawPort*>(TheDocumentState().drawPort);
    CloseDrawPort(port);
    OpenDrawPort(port, 0);
}

void SizeHiddenContainerTable()
{
    DocumentState& doc = TheDocumentState();
    if (doc.hiddenContainer < 2)
        return;
    const int32_t children = GetChildObject(doc.hiddenContainer, -1);
    const int32_t needed = children > 32 ? (children - 32) * kHiddenContainerEntryBytes : 0;
    if (doc.hiddenContainerTable == 0) {
        doc.hiddenContainerTable = NewHandle(needed, GMEM_MOVEABLE | GMEM_ZEROINIT);
        return;
    }
    if (GetHandleSize(doc.hiddenContainerTable) < needed)
        ResizeStateHandle(offsetof(DocumentState, hiddenContainerTable), needed);
}

int16_t ReadDocumentWith(Reader& r)
{
    if (GetEOF(r.file, &r.fileLength) != 0)
        return kNativeReadFailed;
    if (int16_t result = ReadHeader(r); result != 0)
        return result;
    if (int16_t result = ReadFront(r); result != 0)
        return result;
    if (int16_t result = ReadSettings(r); result != 0)
        return result;
    if (int16_t result = CheckCounts(r); result != 0)
        return result;
    if (int16_t result = ReadObjectTable(r); result != 0)
        return result;
    if (int16_t result = ReadObjectData(r); result != 0)
        return result;
    if (int16_t result = ReadLayers(r); result != 0)
        return result;
    if (r.mac) {
        BuildMacCharTable();
        if (ConvertMacObjectData() != 0)
            return kNativeReadFailed;
    }
    if (int16_t result = CheckObjects(); result != 0)
        return result;
    SelectLayer(TheDocumentState().currentLayer);
    SettleStateIds(r);

    if (int16_t damage = ReadLaterSections(r); damage != 0)
        RecoverDamagedDocument(damage == kNativeReadFailed ? kNativeFileTooShort : damage);
    LoadMissingSprayShapes();
    LoadDocumentColorSet();
    RemoveDocumentColorSet();

    // The fix-ups read object data, so they follow its conversion.
    if (r.mac && ApplyMacVersionFixes(r.version) != 0)
        return kNativeReadFailed;
    if (r.version >= kOptionalBlockVersion)
        LoadFonts(r);
    FreeOptionalHandles(r);
    if (r.version <= kOldPortVersion)
        RebuildOldPort();
    ReattachParkedToolObjects();
    if (r.mac)
        TheDocumentState().pageLayoutFlags |= 1;
    SizeHiddenContainerTable();
    AnnounceReadToolObjects();
    if (CheckDocumentHeap() == 0) {
        AlertWithStringId(kFileDamagedString, -1, kReadHeapLocation);
        SeparateOverlappingData();
    }
    return 0;
}

} // namespace

void AlertWithStringId(uint16_t id, int32_t error, int32_t location)
{
    char text[256] = {0};
    if (LoadString(ProgramResourceInstance(), id, text, sizeof text) <= 0)
        text[0] = '\0';
    AlertWithText(text, error, location);
}

void RecoverDamagedDocument(int16_t error)
{
    AlertWithStringId(kFileDamagedString, error, kRecoveryLocation);
    DocumentState& doc = TheDocumentState();
    ActiveDocumentBlock& active = ActiveDocument();
    if (ResizeStateHandle(offsetof(DocumentState, viewTable), kEmptyViewTableBytes) == 0)
        std::memset(HLock(doc.viewTable), 0, kEmptyViewTableBytes);
    doc.viewCount = 0;
    // A damaged document gets the default colours (black where the program's
    // table cannot be had).
    if (doc.colorTable != 0 && GetHandleSize(doc.colorTable) >= kColorTableBytes)
        std::memset(HLock(doc.colorTable), 0, kColorTableBytes);
    LoadDefaultColorTable();
    // A list whose count the file broke is cut to the one open slot.
    if (doc.fillPatternCount < 1 || doc.fillPatternList == 0
        || GetHandleSize(doc.fillPatternList) < doc.fillPatternCount * 8 + 2) {
        doc.fillPatternCount = 1;
        if (ResizeStateHandle(offsetof(DocumentState, fillPatternList), 10) == 0)
            std::memset(HLock(doc.fillPatternList), 0, 10);
    }
    for (int32_t i = 0; i < kBrushShapeSlots; ++i)
        DisposeStateHandle(BrushSlot(i));
    for (int32_t i = 0; i < kSprayShapeSlots; ++i)
        DisposeStateHandle(SpraySlot(i));
    LoadBrushShapes();
    LoadSprayShapes();
    ResetRegistry(active.dashRegistry);
    ResetRegistry(active.namedColorRegistry);
    ResetRegistry(active.colorPairRegistry);
    ClearDocFontTable();
    DisposeStateHandle(offsetof(DocumentState, arrowheadTable));
    doc.arrowheadCount = 0;
    FlushDocRecordHandles();
    DocRecordStore& store = TheDocRecordStore();
    if (store.index != 0)
        DisposeHandle(store.index);
    if (store.heap != 0 && store.heap != store.index)
        DisposeHandle(store.heap);
    store = DocRecordStore{};
    doc.recordStore[0] = 0;
    doc.recordStore[1] = 0;
    doc.recordStoreLong = 0;
    const int32_t children = doc.hiddenContainer >= 2 ? GetChildObject(doc.hiddenContainer, -1) : 0;
    const int32_t needed = children > 32 ? (children - 32) * kHiddenContainerEntryBytes : 0;
    if (ResizeStateHandle(offsetof(DocumentState, hiddenContainerTable), needed) == 0 && needed > 0) {
        uint8_t* table = static_cast<uint8_t*>(HLock(doc.hiddenContainerTable));
        for (int32_t i = 0; table != nullptr && i < needed; i += kHiddenContainerEntryBytes)
            table[i] = 0;
    }
    if (gReader != nullptr)
        FreeOptionalHandles(*gReader);
}

int16_t ParkToolObject(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    const uint32_t code = GetObjectRecord(object)->toolCode;
    const uint32_t size = GetObjectRecord(object)->dataSize;
    if (ResizeObjectData(object, static_cast<int32_t>(size + 4)) != 1)
        return 0;
    uint8_t* data = static_cast<uint8_t*>(GetObjectDataPtr(object));
    if (data == nullptr)
        return 0;
    std::memcpy(data + size, &code, 4);
    GetObjectRecord(object)->toolCode = kParkedToolCode;
    return 1;
}

namespace {

constexpr int kWalkDepthLimit = 256;

int16_t LeafWalk(int16_t object, LeafUntilProc proc, int16_t a, int16_t b, int depth)
{
    if (!IsObjectIdInUse(object) || depth > kWalkDepthLimit)
        return 0;
    if (GetObjectRecord(object)->kind != kKindContainer)
        return proc(object, a, b);
    const int16_t count = GetChildObject(object, -1);
    for (int16_t i = 0; i < count; ++i) {
        if (int16_t result = LeafWalk(GetChildObject(object, i), proc, a, b, depth + 1); result != 0)
            return result;
    }
    return 0;
}

} // namespace

int16_t ForEachLeafUntil(int16_t object, LeafUntilProc proc, int16_t a, int16_t b)
{
    if (proc == nullptr)
        return 0;
    return LeafWalk(object, proc, a, b, 0);
}

int16_t ForEachDocumentObjectUntil(LeafUntilProc proc, int16_t a, int16_t b)
{
    if (proc == nullptr)
        return 0;
    const DocumentState& doc = TheDocumentState();
    SaveLayerObjectList(doc.currentLayer);
    for (int16_t layer = 0; layer < doc.layerCount; ++layer) {
        const LayerRecord* record = GetLayerRecord(layer);
        if (record == nullptr)
            continue;
        const int32_t entries = record->entries;
        const Handle list = record->objectList;
        for (int32_t i = 1; i < entries; ++i) {
            const uint8_t* ids = static_cast<const uint8_t*>(HLock(list));
            if (ids == nullptr || GetHandleSize(list) < (i + 1) * 2)
                break;
            if (int16_t result = ForEachLeafUntil(static_cast<int16_t>(ReadLE16(ids + 2 * i)), proc, a, b);
                result != 0)
                return result;
        }
    }
    return 0;
}

int16_t ReadDocument(int16_t file)
{
    Reader reader;
    reader.file = file;
    gReader = &reader;
    int16_t result = ReadDocumentWith(reader);
    FreeOptionalHandles(reader);
    gReader = nullptr;
    return result;
}
