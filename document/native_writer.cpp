#include "document/native_writer.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "basalt/dcluster.h"
#include "core/active_document.h"
#include "core/byte_order.h"
#include "core/compressed_stream.h"
#include "core/file_calls.h"
#include "core/memory.h"
#include "core/record_store.h"
#include "document/document_state.h"
#include "document/font_table.h"
#include "document/heap_check.h"
#include "document/layer_lists.h"
#include "document/native_format.h"
#include "document/native_reader.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "render/state_procs.h"
#include "shell/palettes/color_sets.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/user_input.h"

namespace {

bool gCompressionOn = true;
DocumentThumbnailProc gThumbnailProc = nullptr;

bool KeyDown(int virtualKey)
{
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

// One section, plain or packed.
struct SectionWriter {
    int16_t file;
    bool packed;

    bool Plain(const void* bytes, int32_t length) const
    {
        if (length <= 0)
            return true;
        int32_t count = length;
        return FSWrite(file, &count, bytes) == 0 && count == length;
    }

    bool Section(const void* bytes, int32_t length) const
    {
        if (length <= 0)
            return true;
        if (bytes == nullptr)
            return false;
        if (!packed)
            return Plain(bytes, length);
        return TransferCompressedBlock(file, length, const_cast<void*>(bytes), 1, kTransferWrite,
                                       kNativeVersion) == 0;
    }

    bool Zeros(int32_t length) const
    {
        std::vector<uint8_t> zeros(static_cast<size_t>(length), 0);
        return Section(zeros.data(), length);
    }

    bool Long(uint32_t value) const
    {
        uint8_t bytes[4];
        WriteLE32(bytes, value);
        return Plain(bytes, 4);
    }

    // A memory handle's first `length` bytes (the handle must hold them).
    bool HandleBytes(Handle handle, int32_t length) const
    {
        if (length <= 0)
            return true;
        if (handle == 0 || GetHandleSize(handle) < length)
            return false;
        return Section(HLock(handle), length);
    }

    // As HandleBytes, with zeros for whatever the handle does not hold.
    bool PaddedHandleBytes(Handle handle, int32_t length) const
    {
        if (length <= 0)
            return true;
        std::vector<uint8_t> bytes(static_cast<size_t>(length), 0);
        const int32_t held = handle != 0 ? GetHandleSize(handle) : 0;
        if (held > 0)
            std::memcpy(bytes.data(), HLock(handle), static_cast<size_t>(held < length ? held : length));
        return Section(bytes.data(), length);
    }
};

int32_t HandleLength(Handle handle)
{
    return handle != 0 ? GetHandleSize(handle) : 0;
}

int32_t ClusterBytes(void* cluster)
{
    return cluster != nullptr ? static_cast<DCluster*>(cluster)->GetDataSize() : 0;
}

Handle ClusterHandle(void* cluster)
{
    return cluster != nullptr ? static_cast<Handle>(static_cast<DCluster*>(cluster)->GetData()) : 0;
}

// The spray handles wait in the caller's scratch area while the state's slots
// hold their sizes, as the file stores them.
class SprayParking {
public:
    explicit SprayParking(void* scratch) : scratch_(static_cast<uint8_t*>(scratch))
    {
        DocumentState& doc = TheDocumentState();
        for (int32_t i = 0; i < kSprayShapeSlots; ++i) {
            Handle shape;
            std::memcpy(&shape, reinterpret_cast<uint8_t*>(&doc) + offsetof(DocumentState, sprayShapes) + 4 * i,
                        4);
            handles_[i] = shape;
            if (scratch_ != nullptr)
                std::memcpy(scratch_ + 4 * i, &shape, 4);
            const uint32_t size = static_cast<uint32_t>(HandleLength(shape));
            std::memcpy(reinterpret_cast<uint8_t*>(&doc) + offsetof(DocumentState, sprayShapes) + 4 * i, &size,
                        4);
        }
    }
    ~SprayParking()
    {
        DocumentState& doc = TheDocumentState();
        for (int32_t i = 0; i < kSprayShapeSlots; ++i)
            std::memcpy(reinterpret_cast<uint8_t*>(&doc) + offsetof(DocumentState, sprayShapes) + 4 * i,
                        &handles_[i], 4);
    }
    SprayParking(const SprayParking&) = delete;
    SprayParking& operator=(const SprayParking&) = delete;

    Handle Shape(int32_t i) const { return handles_[i]; }

private:
    uint8_t* scratch_;
    Handle handles_[kSprayShapeSlots] = {};
};

uint32_t BrushLength(int32_t slot)
{
    return static_cast<uint32_t>(HandleLength(TheDocumentState().brushShapes[slot]));
}

int32_t ViewSectionLength()
{
    const DocumentState& doc = TheDocumentState();
    return doc.viewCount > 0 ? doc.viewCount * kViewRecordBytes : kEmptyViewTableBytes;
}

NativeHeader BuildHeader(bool packed)
{
    const DocumentState& doc = TheDocumentState();
    NativeHeader header = {};
    header.objectTableBytes = static_cast<uint32_t>(ObjectTableBytes(doc.objectCapacity));
    header.blockTableBytes = static_cast<uint32_t>(doc.objectDataBlockCount) * kBlockTableEntryBytes;
    header.layerTableBytes = static_cast<uint32_t>(HandleLength(doc.layerTable));
    header.viewTableBytes = static_cast<uint32_t>(ViewSectionLength());
    for (int32_t i = 0; i < kHeaderBrushSlots; ++i)
        header.brushBytes[i] = BrushLength(i);
    header.ninthBrushBytes = 0;
    header.byteOrder = kIntelByteOrder;
    header.version = kNativeVersion;
    header.compressed = packed ? 1 : 0;
    return header;
}

bool WriteObjectTable(const SectionWriter& out, const NativeHeader& header)
{
    return out.HandleBytes(TheDocumentState().objectTable, static_cast<int32_t>(header.objectTableBytes));
}

// The block table as stored: the handle and lock bits mean nothing outside
// this run of the program, so they are written as 0.
bool WriteDataBlocks(const SectionWriter& out)
{
    const int32_t count = TheDocumentState().objectDataBlockCount;
    std::vector<HandleTableEntry> entries(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const HandleTableEntry* entry = DataBlockEntry(i);
        if (entry == nullptr)
            return false;
        entries[static_cast<size_t>(i)] = *entry;
        entries[static_cast<size_t>(i)].block = 0;
        entries[static_cast<size_t>(i)].blockFlags &= ~kBlockLockMask;
    }
    if (!out.Section(entries.data(), count * kBlockTableEntryBytes))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const HandleTableEntry* entry = DataBlockEntry(i);
        const HGLOBAL block = static_cast<HGLOBAL>(entry->block & 0xFFFF);
        const uint32_t used = entry->usedBytes;
        if (used == 0)
            continue;
        if (block == 0 || GlobalSize(block) < used)
            return false;
        const void* bytes = GlobalLock(block);
        const bool written = out.Section(bytes, static_cast<int32_t>(used));
        GlobalUnlock(block);
        if (!written)
            return false;
    }
    return true;
}

// A layer's id list. Entry 0 holds no id and is written as 0: no code sets
// it when a list first grows, and what memory held there is no part of the
// document.
bool WriteIdList(const SectionWriter& out, Handle list, int32_t entries)
{
    const int32_t length = entries * 2;
    if (length <= 0)
        return true;
    if (list == 0 || GetHandleSize(list) < length)
        return false;
    const uint8_t* ids = static_cast<const uint8_t*>(HLock(list));
    if (ids == nullptr)
        return false;
    std::vector<uint8_t> copy(ids, ids + length);
    copy[0] = copy[1] = 0;
    return out.Section(copy.data(), length);
}

// The layer table with each record's handle replaced by its list's length,
// then the lists.
bool WriteLayers(const SectionWriter& out, const NativeHeader& header)
{
    DocumentState& doc = TheDocumentState();
    SaveLayerObjectList(doc.currentLayer);
    const int32_t tableBytes = static_cast<int32_t>(header.layerTableBytes);
    const uint8_t* table = static_cast<const uint8_t*>(HLock(doc.layerTable));
    if (table == nullptr || doc.layerCount * kLayerRecordBytes > tableBytes)
        return false;
    std::vector<uint8_t> copy(table, table + tableBytes);
    for (int32_t i = 0; i < doc.layerCount; ++i) {
        LayerRecord record;
        std::memcpy(&record, copy.data() + i * kLayerRecordBytes, sizeof record);
        if (record.objectList == 0 || HandleLength(record.objectList) < record.entries * 2)
            return false;
        WriteLE32(copy.data() + i * kLayerRecordBytes, static_cast<uint32_t>(record.entries) * 2);
    }
    if (!out.Section(copy.data(), tableBytes))
        return false;
    for (int32_t i = 0; i < doc.layerCount; ++i) {
        const LayerRecord* record = GetLayerRecord(static_cast<int16_t>(i));
        if (record == nullptr || !WriteIdList(out, record->objectList, record->entries))
            return false;
    }
    return true;
}

bool WriteShapes(const SectionWriter& out, const SprayParking& sprays)
{
    const DocumentState& doc = TheDocumentState();
    for (int32_t i = 0; i < kBrushShapeSlots; ++i) {
        if (!out.HandleBytes(doc.brushShapes[i], static_cast<int32_t>(BrushLength(i))))
            return false;
    }
    for (int32_t i = 0; i < kSprayShapeSlots; ++i) {
        if (!out.HandleBytes(sprays.Shape(i), HandleLength(sprays.Shape(i))))
            return false;
    }
    return true;
}

struct OptionalBlock {
    Handle handle;
    int32_t length;
};

void CollectOptionalBlocks(OptionalBlock* blocks)
{
    const ActiveDocumentBlock& active = ActiveDocument();
    const DocumentState& doc = active.state;
    blocks[kOptionalDashes] = {ClusterHandle(active.dashRegistry), ClusterBytes(active.dashRegistry)};
    blocks[kOptionalNamedColors] = {ClusterHandle(active.namedColorRegistry), ClusterBytes(active.namedColorRegistry)};
    const int32_t arrowBytes = doc.arrowheadCount > 0 ? doc.arrowheadCount * kArrowheadEntryBytes : 0;
    blocks[kOptionalArrowheads] = {doc.arrowheadTable, arrowBytes};
    blocks[kOptionalColorPairs] = {ClusterHandle(active.colorPairRegistry), ClusterBytes(active.colorPairRegistry)};
    blocks[kOptionalFonts] = {ClusterHandle(active.fontTable), ClusterBytes(active.fontTable)};
    blocks[kOptionalHiddenContainer] = {doc.hiddenContainerTable, HandleLength(doc.hiddenContainerTable)};
}

bool WriteOptionalBlocks(const SectionWriter& out)
{
    OptionalBlock blocks[kOptionalBlocksUsed];
    CollectOptionalBlocks(blocks);
    uint8_t sizes[kOptionalSizeTableBytes] = {};
    for (int32_t i = 0; i < kOptionalBlocksUsed; ++i)
        WriteLE32(sizes + 4 * i, static_cast<uint32_t>(blocks[i].length));
    if (!out.Section(sizes, kOptionalSizeTableBytes))
        return false;
    for (const OptionalBlock& block : blocks) {
        if (!out.HandleBytes(block.handle, block.length))
            return false;
    }
    return true;
}

// The document record store; the cached-handle fields are written as 0.
bool WriteRecordStore(const SectionWriter& out)
{
    const DocRecordStore& store = TheDocRecordStore();
    const int32_t allocated = store.index != 0 ? store.allocated : 0;
    const int32_t indexBytes = allocated > 0 ? allocated * kRecordStoreEntrySize : 0;
    std::vector<uint8_t> index(static_cast<size_t>(indexBytes));
    if (indexBytes > 0) {
        if (HandleLength(store.index) < indexBytes)
            return false;
        std::memcpy(index.data(), HLock(store.index), static_cast<size_t>(indexBytes));
        for (int32_t i = 0; i < allocated; ++i)
            std::memset(index.data() + i * kRecordStoreEntrySize + 46, 0, 4);
    }
    const int32_t heapBytes = store.heap != 0 && indexBytes > 0 ? HandleLength(store.heap) : 0;
    // The lengths are plain writes too; a lost one would leave a file that
    // reads wrongly, so their results count like every other write's.
    if (!out.Long(static_cast<uint32_t>(indexBytes)) || !out.Section(index.data(), indexBytes))
        return false;
    return out.Long(static_cast<uint32_t>(heapBytes)) && out.HandleBytes(store.heap, heapBytes);
}

bool WriteSections(const SectionWriter& out, const NativeHeader& header, const SprayParking& sprays)
{
    const DocumentState& doc = TheDocumentState();
    return WriteObjectTable(out, header) && WriteDataBlocks(out) && WriteLayers(out, header)
           && out.HandleBytes(doc.viewTable, static_cast<int32_t>(header.viewTableBytes))
           && out.PaddedHandleBytes(doc.fillPatternList, doc.fillPatternCount * 8)
           && out.HandleBytes(doc.colorTable, kColorTableBytes)
           && out.HandleBytes(doc.documentBlock, kDocumentBlockBytes) && WriteShapes(out, sprays)
           && out.Zeros(kReservedBlockBytes)
           && out.Section(reinterpret_cast<const uint8_t*>(&doc) + offsetof(DocumentState, savedBlockWord),
                          kDashTableBytes)
           && WriteOptionalBlocks(out) && WriteRecordStore(out);
}

bool WriteFront(const SectionWriter& plain, const NativeHeader& header, HGLOBAL thumbnail)
{
    uint8_t bytes[kNativeHeaderBytes];
    EncodeNativeHeader(header, bytes);
    if (!plain.Plain(bytes, kNativeHeaderBytes)) {
        if (thumbnail != 0)
            GlobalFree(thumbnail);
        return false;
    }
    if (WriteThumbnailBlock(plain.file, thumbnail) < 0)
        return false;
    uint8_t sizes[kBrushSizeTableBytes];
    for (int32_t i = 0; i < kTableBrushSlots; ++i)
        WriteLE32(sizes + 4 * i, BrushLength(kHeaderBrushSlots + i));
    if (!plain.Plain(sizes, kBrushSizeTableBytes))
        return false;
    // The settings block proper; the object table follows it directly.
    // The block holds a copy of the current layer's record: it is written as
    // the layer table has it now, without its list handle, which means
    // nothing in a file.
    uint8_t settings[kSettingsInFile];
    std::memcpy(settings, reinterpret_cast<const uint8_t*>(&TheDocumentState()) + kSettingsBlockOffset,
                sizeof settings);
    uint8_t* layer = settings + offsetof(DocumentState, currentLayerRecord) - kSettingsBlockOffset;
    if (const LayerRecord* current = GetLayerRecord(TheDocumentState().currentLayer); current != nullptr)
        std::memcpy(layer, current, kLayerRecordBytes);
    std::memset(layer, 0, sizeof(Handle));
    return plain.Plain(settings, kSettingsInFile);
}

// The bytes of a packed DIB: its header, colour table and rows. A global
// block may be larger than asked for, and what lies past the bitmap is no
// part of the file. Never more than the block holds.
uint32_t PackedDibLength(const uint8_t* bytes, uint32_t blockSize)
{
    if (bytes == nullptr || blockSize < sizeof(BITMAPINFOHEADER))
        return blockSize;
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    if (header.biSize < sizeof header || header.biSize > blockSize)
        return blockSize;
    const uint32_t bits = static_cast<uint32_t>(header.biPlanes) * header.biBitCount;
    const uint64_t colours = header.biClrUsed != 0 ? header.biClrUsed : bits < 9 ? (1u << bits) : 0;
    const uint64_t width = header.biWidth < 0 ? -static_cast<int64_t>(header.biWidth) : header.biWidth;
    const uint64_t height = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
    const uint64_t rows = header.biCompression == BI_RGB || header.biSizeImage == 0
                              ? (width * bits + 31) / 32 * 4 * height
                              : header.biSizeImage;
    const uint64_t length = header.biSize + colours * 4 + rows;
    return length < blockSize ? static_cast<uint32_t>(length) : blockSize;
}

} // namespace

int32_t WriteThumbnailBlock(int16_t file, HGLOBAL thumbnail)
{
    const auto* bytes = thumbnail != 0 ? static_cast<const uint8_t*>(GlobalLock(thumbnail)) : nullptr;
    const uint32_t length = bytes != nullptr ? PackedDibLength(bytes, GlobalSize(thumbnail)) : 0;
    const SectionWriter plain{file, false};
    bool written = plain.Long(length);
    if (written && length > 0)
        written = plain.Plain(bytes, static_cast<int32_t>(length));
    if (bytes != nullptr)
        GlobalUnlock(thumbnail);
    if (thumbnail != 0)
        GlobalFree(thumbnail);
    return written ? static_cast<int32_t>(length) : -1;
}

void SetDocumentThumbnailProc(DocumentThumbnailProc proc)
{
    gThumbnailProc = proc;
}

bool NativeCompressionOn()
{
    return gCompressionOn;
}

void ResetNativeCompression()
{
    gCompressionOn = true;
}

int16_t WriteDocument(int16_t file, void* scratch)
{
    // Records whose data overlap would be read back wrong, or not at all: the
    // document is not written, so the caller can keep the file as it was.
    if (CheckDocumentHeap() == 0) {
        AlertWithStringId(kFileDamagedString, -1, kWriteHeapLocation);
        return -1;
    }
    HGLOBAL thumbnail = 0;
    if (!KeyDown(VK_CONTROL) && gThumbnailProc != nullptr) {
        Fixed h = kFixedOne;
        Fixed v = kFixedOne;
        PortGetScale(&h, &v);
        thumbnail = gThumbnailProc();
        PortSetScale(h, v);
    }
    SaveDocumentColorSet();
    if (KeyDown(VK_MENU))
        gCompressionOn = false;
    SaveDocRecordStoreToState();

    // A colour set that could not be stored would be lost from the file
    // without a word: that is an allocation failure like any other.
    bool written = DocumentColorSetStored();
    if (!written && thumbnail != 0)
        GlobalFree(thumbnail);
    if (written) {
        SaveLayerObjectList(TheDocumentState().currentLayer);
        SprayParking sprays(scratch);
        const NativeHeader header = BuildHeader(gCompressionOn);
        const SectionWriter plain{file, false};
        const SectionWriter sections{file, gCompressionOn};
        written = WriteFront(plain, header, thumbnail) && WriteSections(sections, header, sprays);
    }
    RemoveDocumentColorSet();
    SaveDocRecordStoreToState();
    return written ? 0 : -1;
}
