#include "document/native_macintosh.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/active_document.h"
#include "core/byte_order.h"
#include "core/fixed.h"
#include "core/tiled_offset.h"
#include "document/byte_order_conversion.h"
#include "document/document_state.h"
#include "document/font_table.h"
#include "document/layer_lists.h"
#include "document/mac_charset.h"
#include "document/native_format.h"
#include "document/native_reader.h"
#include "document/native_reader_tools.h"
#include "document/object_data.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "paint/paint_queries.h"
#include "shapes/kinds/object_arrows.h"
#include "win/global_memory.h"

namespace {

constexpr uint32_t kSharedDataLimit = 65535;
constexpr int32_t kTextHeadBytes = 38;
constexpr uint16_t kExtendedTextMark = 0x7071;
constexpr int32_t kLineDataBytes = 46;
constexpr int32_t kArcDataBytes = 48;
constexpr uint16_t kLineLabelled = 0x40;

void Convert(void* record, RecordTemplate which)
{
    ConvertRecordByteOrder(record, GetRecordTemplate(which));
}

void ExchangeWords(uint8_t* bytes, int32_t a, int32_t b)
{
    uint8_t first[2];
    std::memcpy(first, bytes + a, 2);
    std::memcpy(bytes + a, bytes + b, 2);
    std::memcpy(bytes + b, first, 2);
}

// The elements of a cluster's data, which keep to 64 KB stretches.
void ConvertElements(Handle block, uint32_t size, uint16_t elementSize, RecordTemplate which)
{
    uint8_t* bytes = block != 0 ? static_cast<uint8_t*>(HLock(block)) : nullptr;
    if (bytes == nullptr || elementSize == 0)
        return;
    for (uint32_t i = 0;; ++i) {
        const uint64_t at = TiledOffset(i, elementSize);
        if (at + elementSize > size)
            break;
        Convert(bytes + at, which);
    }
}

struct DataPlace {
    int16_t id;
    uint32_t offset;
};

void ReportCut(int32_t location)
{
    AlertWithStringId(kMacFileCorruptString, -1, location);
}

class BlockBuilder {
public:
    ~BlockBuilder()
    {
        for (const HandleTableEntry& entry : entries_) {
            if (entry.block != 0)
                DisposeHandle(entry.block);
        }
    }

    // Copies size bytes into a block; the block index and offset, or false.
    bool Place(const uint8_t* bytes, uint32_t size, int32_t* index, uint32_t* offset)
    {
        if (size >= kSharedDataLimit + 1)
            return Own(bytes, size, index, offset);
        if (open_ < 0 || entries_[static_cast<size_t>(open_)].usedBytes + size > kSharedDataLimit) {
            if (!NewEntry(size))
                return false;
            open_ = static_cast<int32_t>(entries_.size()) - 1;
        } else {
            HandleTableEntry& entry = entries_[static_cast<size_t>(open_)];
            HGLOBAL block = static_cast<HGLOBAL>(entry.block & 0xFFFF);
            if (GlobalReAlloc(block, entry.usedBytes + size, GMEM_MOVEABLE) == 0)
                return false;
        }
        HandleTableEntry& entry = entries_[static_cast<size_t>(open_)];
        Copy(entry, bytes, size);
        *index = open_;
        *offset = entry.usedBytes;
        entry.usedBytes += size;
        entry.objectCount += 1;
        return true;
    }

    // Hands the blocks to the document's table.
    bool Install()
    {
        DocumentState& doc = TheDocumentState();
        const int32_t count = static_cast<int32_t>(entries_.size());
        if (ResizeStateHandle(offsetof(DocumentState, objectDataBlockTable), count * kBlockTableEntryBytes) != 0)
            return false;
        if (count > 0)
            std::memcpy(HLock(doc.objectDataBlockTable), entries_.data(), entries_.size() * sizeof(HandleTableEntry));
        doc.objectDataBlockCount = count;
        entries_.clear();
        return true;
    }

private:
    bool NewEntry(uint32_t size)
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size != 0 ? size : 10);
        if (block == 0)
            return false;
        entries_.push_back(HandleTableEntry{block, 0, 0, 0});
        return true;
    }

    bool Own(const uint8_t* bytes, uint32_t size, int32_t* index, uint32_t* offset)
    {
        if (!NewEntry(size))
            return false;
        HandleTableEntry& entry = entries_.back();
        Copy(entry, bytes, size);
        entry.usedBytes = size;
        entry.objectCount = 1;
        *index = static_cast<int32_t>(entries_.size()) - 1;
        *offset = 0;
        return true;
    }

    static void Copy(const HandleTableEntry& entry, const uint8_t* bytes, uint32_t size)
    {
        HGLOBAL block = static_cast<HGLOBAL>(entry.block & 0xFFFF);
        uint8_t* to = static_cast<uint8_t*>(GlobalLock(block));
        if (to != nullptr)
            std::memcpy(to + entry.usedBytes, bytes, size);
        GlobalUnlock(block);
    }

    std::vector<HandleTableEntry> entries_;
    int32_t open_ = -1;
};

// ---- Object data by kind ----

void ConvertTextData(int16_t id)
{
    uint8_t* data = static_cast<uint8_t*>(GetObjectDataPtr(id));
    const uint32_t size = GetObjectDataSize(id);
    if (data == nullptr || size < kTextHeadBytes)
        return;
    Convert(data, RecordTemplate::TextHeader);
    const bool extended = ReadLE16(data + 14) == kExtendedTextMark;
    uint64_t textLength = ReadLE32(data + 18);
    const uint64_t mapped = std::min<uint64_t>(textLength, size - kTextHeadBytes);
    ConvertMacText(data + kTextHeadBytes, static_cast<int32_t>(mapped));
    if (extended)
        textLength += textLength & 1;
    const uint64_t styleRecordAt = kTextHeadBytes + textLength;
    if (styleRecordAt + 20 > size)
        return;
    Convert(data + styleRecordAt, RecordTemplate::TextLayoutBlock);
    const uint64_t styleTableAt = styleRecordAt + ReadLE32(data + 26);
    const uint64_t styleTableSize = ReadLE32(data + 34);
    if (styleTableAt + styleTableSize > size)
        return;
    const uint64_t entryBytes = extended ? 50 : 18;
    const uint64_t styles = std::min<uint64_t>(ReadLE16(data + styleRecordAt + 2), styleTableSize / entryBytes);
    const RecordTemplate entry = extended ? RecordTemplate::TextStyleRunExtended : RecordTemplate::TextStyleRunPlain;
    for (uint64_t i = 0; i < styles; ++i)
        Convert(data + styleTableAt + i * entryBytes, entry);
}

void ConvertEffectData(int16_t id)
{
    uint8_t* data = static_cast<uint8_t*>(GetObjectDataPtr(id));
    const uint32_t size = GetObjectDataSize(id);
    uint32_t at = 0;
    for (int i = 0; data != nullptr && i < 4 && at + 16 <= size; ++i, at += 16)
        Convert(data + at, RecordTemplate::EffectPointPair);
    for (; data != nullptr && at + 8 <= size; at += 8)
        Convert(data + at, RecordTemplate::EffectTrailingEntry);
}

void ConvertPointData(int16_t id)
{
    uint8_t* data = static_cast<uint8_t*>(GetObjectDataPtr(id));
    const uint32_t size = GetObjectDataSize(id);
    if (data == nullptr || size < 8)
        return;
    SwapBytesLong(data + 4);
    const uint64_t points = std::min<uint64_t>(ReadLE32(data + 4), (size - 8) / 8);
    for (uint64_t i = 0; i < 2 * points; ++i)
        SwapBytesLong(data + 8 + 4 * i);
}

void ConvertContainerData(int16_t id)
{
    uint8_t* data = static_cast<uint8_t*>(GetObjectDataPtr(id));
    const uint32_t size = GetObjectDataSize(id);
    if (data == nullptr || size < 2)
        return;
    SwapBytesShort(data);
    const uint32_t children = std::min<uint32_t>(ReadLE16(data), (size - 2) / 2);
    for (uint32_t i = 0; i < children; ++i)
        SwapBytesShort(data + 2 + 2 * i);
}

void ConvertLineData(int16_t id)
{
    uint8_t* data = static_cast<uint8_t*>(GetObjectDataPtr(id));
    const uint32_t size = GetObjectDataSize(id);
    if (data == nullptr || size < kLineDataBytes)
        return;
    Convert(data, RecordTemplate::LineData);
    for (int32_t at = 0; at < 16; at += 4)
        ExchangeWords(data, at, at + 2);
    if ((static_cast<uint16_t>(GetObjectRecord(id)->param2) & kLineLabelled) == 0 || size < kLineDataBytes + 2)
        return;
    uint8_t* label = data + kLineDataBytes;
    SwapBytesShort(label);
    const uint32_t entries = std::min<uint32_t>(ReadLE16(label), (size - kLineDataBytes - 2) / 4);
    for (uint32_t i = 0; i < entries; ++i)
        SwapBytesLong(label + 2 + 4 * i);
}

void ConvertArcData(int16_t id)
{
    uint8_t* data = static_cast<uint8_t*>(GetObjectDataPtr(id));
    if (data != nullptr && GetObjectDataSize(id) >= kArcDataBytes)
        Convert(data, RecordTemplate::ArcData);
}

// ---- Version fix-ups ----

int16_t ZeroFont(int16_t, void*)
{
    return 0;
}

void ResetLegacyFontNumbers()
{
    DocumentState& doc = TheDocumentState();
    std::memset(doc.textAttributes, 0, 2);
    for (int16_t id = 2; id < doc.objectCount; ++id) {
        const uint8_t kind = GetObjectRecord(id)->kind;
        if (kind == kKindText) {
            MapTextStyleFonts(id, ZeroFont, nullptr, true);
            continue;
        }
        if ((kind != kKindLine && kind != kKindArc) || (GetObjectArrowEnds(id) & 4) == 0)
            continue;
        const uint32_t at = kind == kKindLine ? 38 : 22;
        uint8_t* data = static_cast<uint8_t*>(GetObjectDataPtr(id));
        if (data != nullptr && GetObjectDataSize(id) >= at + 2)
            WriteLE16(data + at, 0);
    }
}

void StoreFixedAt(size_t offset, Fixed value)
{
    std::memcpy(ActiveDocumentState() + offset, &value, sizeof value);
}

} // namespace

void ConvertMacObjectRecords(int32_t count)
{
    for (int32_t id = 0; id < count; ++id) {
        uint8_t* record = reinterpret_cast<uint8_t*>(GetObjectRecord(static_cast<int16_t>(id)));
        Convert(record, RecordTemplate::ObjectRecord);
        // Macintosh rectangles run top, left, bottom, right.
        ExchangeWords(record, 0, 2);
        ExchangeWords(record, 4, 6);
        ExchangeWords(record, 62, 64);
        ExchangeWords(record, 66, 68);
        if (record[13] < 8)
            record[13] = static_cast<uint8_t>(record[13] + 8);
        // A tool number is reversed; a four-character code reads the same.
        if (record[82] < 32)
            SwapBytesLong(record + 82);
    }
}

int16_t SpreadMacObjectData(const uint8_t* block, uint32_t length)
{
    const DocumentState& doc = TheDocumentState();
    std::vector<DataPlace> places;
    for (int16_t id = 0; id < doc.objectCount; ++id) {
        uint8_t* record = reinterpret_cast<uint8_t*>(GetObjectRecord(id));
        const uint32_t size = ReadLE32(record + 22);
        if (size != 0)
            places.push_back({id, ReadLE32(record + 18)});
        else
            std::memset(record + 18, 0, 4);
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const DataPlace& a, const DataPlace& b) { return a.offset > b.offset; });
    BlockBuilder builder;
    for (const DataPlace& place : places) {
        uint32_t size = GetObjectRecord(place.id)->dataSize;
        const bool own = size > kSharedDataLimit;
        const uint32_t left = place.offset < length ? length - place.offset : 0;
        if (size > left) {
            ReportCut(own ? kMacOwnBlockLocation : kMacSharedBlockLocation);
            size = left & ~1u;
        }
        ObjectRecord* record = GetObjectRecord(place.id);
        if (size == 0) {
            record->dataOffset = 0;
            record->dataBlock = 0;
            record->dataSize = 0;
            continue;
        }
        int32_t index = 0;
        uint32_t offset = 0;
        if (!builder.Place(block + place.offset, size, &index, &offset))
            return -1;
        record = GetObjectRecord(place.id);
        record->dataOffset = static_cast<uint16_t>(offset);
        record->dataBlock = static_cast<uint16_t>(index);
        record->dataSize = size;
    }
    return builder.Install() ? 0 : -1;
}

int16_t ConvertOldViews()
{
    DocumentState& doc = TheDocumentState();
    const int32_t count = doc.viewCount;
    const uint8_t* old = static_cast<const uint8_t*>(HLock(doc.viewTable));
    if (old == nullptr || count <= 0 || GetHandleSize(doc.viewTable) < count * kOldViewRecordBytes) {
        doc.viewCount = 0;
        return 0;
    }
    std::vector<uint8_t> records(old, old + count * kOldViewRecordBytes);
    const int32_t bytes = count * kViewRecordBytes;
    if (ResizeStateHandle(offsetof(DocumentState, viewTable), bytes) != 0) {
        ResizeStateHandle(offsetof(DocumentState, viewTable), kEmptyViewTableBytes);
        doc.viewCount = 0;
        return -1;
    }
    uint8_t* table = static_cast<uint8_t*>(HLock(doc.viewTable));
    std::memset(table, 0, static_cast<size_t>(bytes));
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* from = records.data() + i * kOldViewRecordBytes;
        uint8_t* to = table + i * kViewRecordBytes;
        Convert(from, RecordTemplate::OldViewRecord);
        const int16_t zoom = static_cast<int16_t>(ReadLE16(from + 4));
        Fixed scale = kFixedOne;
        if (zoom < -1)
            scale = static_cast<Fixed>(-static_cast<int32_t>(zoom)) << 16;
        else if (zoom > 1)
            scale = FixRatio(1, zoom);
        WriteLE32(to + 0, static_cast<uint32_t>(static_cast<int16_t>(ReadLE16(from + 2))) << 16);
        WriteLE32(to + 4, static_cast<uint32_t>(static_cast<int16_t>(ReadLE16(from + 0))) << 16);
        WriteLE32(to + 8, static_cast<uint32_t>(scale));
        WriteLE32(to + 12, static_cast<uint32_t>(scale));
        for (int32_t layer = 0; layer < doc.layerCount && layer < 128; ++layer)
            to[16 + layer / 8] |= static_cast<uint8_t>(1u << (layer % 8));
        const uint8_t length = std::min<uint8_t>(from[6], 19);
        to[32] = length;
        std::memcpy(to + 33, from + 7, length);
    }
    return 0;
}

int16_t ConvertMacSprayShape(Handle* shape)
{
    const int32_t size = *shape != 0 ? GetHandleSize(*shape) : 0;
    uint8_t* old = size >= 14 ? static_cast<uint8_t*>(HLock(*shape)) : nullptr;
    if (old == nullptr)
        return 1;
    Convert(old, RecordTemplate::SprayShapeHeader);
    const int32_t rowBytes = static_cast<int16_t>(ReadLE16(old + 4));
    const int32_t width = static_cast<int16_t>(ReadLE16(old + 12)) - static_cast<int16_t>(ReadLE16(old + 8));
    const int32_t height = static_cast<int16_t>(ReadLE16(old + 10)) - static_cast<int16_t>(ReadLE16(old + 6));
    const int32_t bits = size - 14;
    if ((rowBytes & 1) != 0 || rowBytes <= 0 || width <= 0 || height <= 0 || rowBytes * 8 < width
        || static_cast<int64_t>(rowBytes) * height > bits)
        return 1;
    Handle made = NewHandleMoveable(8 + bits);
    uint8_t* to = static_cast<uint8_t*>(HLock(made));
    if (to == nullptr) {
        if (made != 0)
            DisposeHandle(made);
        return 1;
    }
    old = static_cast<uint8_t*>(HLock(*shape));
    WriteLE16(to + 0, static_cast<uint16_t>(width));
    WriteLE16(to + 2, static_cast<uint16_t>(height));
    WriteLE16(to + 4, static_cast<uint16_t>(rowBytes));
    WriteLE16(to + 6, 0);
    // Macintosh bits are 1 for black, ours 0.
    for (int32_t i = 0; i < bits; ++i)
        to[8 + i] = static_cast<uint8_t>(~old[14 + i]);
    DisposeHandle(*shape);
    *shape = made;
    return 0;
}

void ConvertMacDashTable(uint8_t* table)
{
    SwapBytesShort(table);
    for (int32_t i = 0; i < 6; ++i)
        Convert(table + 2 + 58 * i, RecordTemplate::DashRecord);
}

void ConvertMacOptionalBlocks(const Handle* blocks, const uint32_t* sizes)
{
    ConvertElements(blocks[kOptionalDashes], sizes[kOptionalDashes], 60, RecordTemplate::DashRegistryElement);
    ConvertElements(blocks[kOptionalNamedColors], sizes[kOptionalNamedColors], 46, RecordTemplate::NamedColor);
    uint8_t* arrows = blocks[kOptionalArrowheads] != 0 ? static_cast<uint8_t*>(HLock(blocks[kOptionalArrowheads])) : nullptr;
    for (uint32_t at = 0; arrows != nullptr && at + kArrowheadEntryBytes <= sizes[kOptionalArrowheads];
         at += kArrowheadEntryBytes)
        Convert(arrows + at, RecordTemplate::SharedArrowhead);
    uint8_t* names = blocks[kOptionalHiddenContainer] != 0
                         ? static_cast<uint8_t*>(HLock(blocks[kOptionalHiddenContainer]))
                         : nullptr;
    for (uint32_t at = 0; names != nullptr && at + kHiddenContainerEntryBytes <= sizes[kOptionalHiddenContainer];
         at += kHiddenContainerEntryBytes) {
        uint8_t* name = names + at;
        const uint8_t length = std::min<uint8_t>(name[0], kHiddenContainerEntryBytes - 1);
        std::memmove(name, name + 1, length);
        std::memset(name + length, 0, static_cast<size_t>(kHiddenContainerEntryBytes - length));
    }
}

int16_t ConvertMacObjectData()
{
    const DocumentState& doc = TheDocumentState();
    for (int16_t id = 1; id < doc.objectCount; ++id) {
        const ObjectRecord* record = GetObjectRecord(id);
        const bool hasData = record->dataSize != 0;
        switch (record->kind) {
        case kKindText:
            ConvertTextData(id);
            break;
        case kKindEffectData:
            ConvertEffectData(id);
            break;
        case kKindPolygon:
        case kKindBezier:
            if (hasData)
                ConvertPointData(id);
            break;
        case kKindContainer:
            if (hasData)
                ConvertContainerData(id);
            break;
        case kKindLine:
            ConvertLineData(id);
            break;
        case kKindArc:
            ConvertArcData(id);
            break;
        case kKindExternal:
        case kKindToolPrivate:
            if (OfferReadToolObject(id) != 0)
                return -1;
            break;
        case kKindPaint:
            ConvertLegacyPaintData(id);
            break;
        case kKindRectangle:
            // Bitmaps of these documents are rectangle records with rows.
            if (hasData)
                ConvertLegacyPaintData(id);
            break;
        default:
            break;
        }
    }
    return 0;
}

int16_t ApplyMacVersionFixes(uint8_t version)
{
    DocumentState& doc = TheDocumentState();
    if (version == 100 || version == 101)
        doc.var136 = 0; // the Bezier points of these versions are kept as stored
    if (version < 103) {
        const size_t attributes = offsetof(DocumentState, textAttributes);
        StoreFixedAt(attributes + 12, kFixedOne);
        StoreFixedAt(attributes + 18, 0);
        StoreFixedAt(attributes + 22, 0);
        StoreFixedAt(attributes + 26, kFixedOne);
        StoreFixedAt(attributes + 30, 0);
        StoreFixedAt(attributes + 34, 0);
        ResetLegacyFontNumbers();
        for (int16_t id = 2; id < doc.objectCount; ++id)
            GetObjectRecord(id)->colorPair = 0;
        doc.flag134 = 0;
        doc.colorPairIndex = 0;
        doc.arrowheadIndex = 0;
        doc.var233 = 3;
    }
    if (version <= 103) {
        for (int16_t layer = 0; layer < doc.layerCount; ++layer) {
            LayerRecord* record = GetLayerRecord(layer);
            if (record != nullptr) {
                record->overrideColorIndex = 0;
                std::memset(record->reserved14, 0, 2);
            }
        }
    }
    if (version == 103)
        ResetLegacyFontNumbers();
    return 0;
}
