// Older bitmap data in documents: rows only, top-down, each padded to 16
// bits, turned into the PaintObjectData layout of today.
#include "paint/paint_queries.h"

#include <cstring>

#include "core/memory.h"
#include "win/global_memory.h"
#include "document/document_state.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "paint/paint_object_data.h"

namespace {

constexpr uint8_t kKindLegacyBitmap = 4;
constexpr int16_t kLegacyTrueColor = 32;
constexpr int32_t kDocumentColorCount = 256;

struct LegacyLayout {
    int32_t width;
    int32_t height;
    int16_t bits;          // of the converted image
    int32_t colors;
    int32_t legacyRow;     // bytes of a stored row
    int32_t dibRow;        // bytes of a converted row
    bool trueColor;        // 4-byte pixels packed into 3
};

bool DescribeLegacy(const ObjectRecord& record, LegacyLayout* out)
{
    int32_t factor = record.param3 >= 1 ? 1 : -record.param3;
    if (factor < 1)
        factor = 1;
    LegacyLayout l = {};
    l.width = (record.bounds[2] - record.bounds[0]) * factor;
    l.height = (record.bounds[3] - record.bounds[1]) * factor;
    if (l.width < 1 || l.height < 1 || l.width > 0x7FFF || l.height > 0x7FFF)
        return false;
    int32_t legacyBits;
    if (record.kind == kKindLegacyBitmap) {
        l.bits = 1;
        l.colors = 2;
        legacyBits = 1;
    } else if (record.param1 == kLegacyTrueColor) {
        l.bits = 24;
        l.colors = 0;
        legacyBits = 32;
        l.trueColor = true;
    } else if (record.param1 == 1 || record.param1 == 4 || record.param1 == 8) {
        l.bits = record.param1;
        l.colors = 1 << record.param1;
        legacyBits = record.param1;
    } else {
        return false;
    }
    l.legacyRow = ((l.width * legacyBits + 15) / 16) * 2;
    l.dibRow = static_cast<int32_t>(PaintRowBytes(l.width, l.bits));
    *out = l;
    return true;
}

// One stored row into its converted place: packed from (pad, red, green,
// blue) to (blue, green, red) for true colour, padded with 0xFF.
void ConvertRow(const uint8_t* from, uint8_t* to, const LegacyLayout& l)
{
    std::memset(to, 0xFF, static_cast<size_t>(l.dibRow));
    if (!l.trueColor) {
        std::memcpy(to, from, static_cast<size_t>(l.legacyRow));
        return;
    }
    for (int32_t x = 0; x < l.width; ++x) {
        const uint8_t* pixel = from + 4 * x;
        to[3 * x] = pixel[3];
        to[3 * x + 1] = pixel[2];
        to[3 * x + 2] = pixel[1];
    }
}

void WriteColorTable(uint8_t* table, const ObjectRecord& record, const LegacyLayout& l)
{
    if (l.colors == 2) {
        // Entry 0 the paper (second) colour, entry 1 the ink (first).
        const uint16_t* back = record.backColor;
        const uint16_t* fore = record.foreColor;
        const uint8_t entries[8] = {static_cast<uint8_t>(back[2] >> 8), static_cast<uint8_t>(back[1] >> 8),
                                    static_cast<uint8_t>(back[0] >> 8), 0,
                                    static_cast<uint8_t>(fore[2] >> 8), static_cast<uint8_t>(fore[1] >> 8),
                                    static_cast<uint8_t>(fore[0] >> 8), 0};
        std::memcpy(table, entries, sizeof entries);
        return;
    }
    if (l.colors == 0)
        return;
    // 4 and 8 bits: the first entries of the document colour table.
    Handle colors = TheDocumentState().colorTable;
    if (colors == 0 || GetHandleSize(colors) < kDocumentColorCount * 6)
        return;
    const auto* rgb = static_cast<const uint16_t*>(HLock(colors));
    for (int32_t i = 0; i < l.colors; ++i) {
        table[4 * i] = static_cast<uint8_t>(rgb[3 * i + 2] >> 8);
        table[4 * i + 1] = static_cast<uint8_t>(rgb[3 * i + 1] >> 8);
        table[4 * i + 2] = static_cast<uint8_t>(rgb[3 * i] >> 8);
        table[4 * i + 3] = 0;
    }
}

} // namespace

int16_t ConvertLegacyPaintData(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 1;
    ObjectRecord record = *GetObjectRecord(object);
    bool bitmap = record.kind == kKindLegacyBitmap && record.dataSize > 0;
    if (!bitmap && record.kind != kKindPaint)
        return 1;
    LegacyLayout l;
    if (!DescribeLegacy(record, &l))
        return 1;
    // The stored rows must all be there: a short block is left alone.
    int64_t stored = static_cast<int64_t>(l.legacyRow) * l.height;
    if (stored > static_cast<int64_t>(record.dataSize))
        return 1;
    uint32_t bitsOffset = kPaintColorTableOffset + 4 * static_cast<uint32_t>(l.colors);
    int64_t size = bitsOffset + static_cast<int64_t>(l.dibRow) * l.height;
    if (size > 0x7FFFFFFF)
        return 1;
    // A block of its own, as every paint object has: the pixel calls read
    // the header in place, which wants it aligned.
    Handle block = NewHandle(static_cast<int32_t>(size), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (block == 0)
        return 1;
    auto* converted = static_cast<uint8_t*>(HLock(block));
    const auto* rows = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    if (rows == nullptr) {
        DisposeHandle(block);
        return 1;
    }
    // Top-down rows become bottom-up ones.
    for (int32_t y = 0; y < l.height; ++y)
        ConvertRow(rows + static_cast<size_t>(y) * l.legacyRow,
                   converted + bitsOffset + static_cast<size_t>(l.height - 1 - y) * l.dibRow, l);
    PaintObjectData* header = reinterpret_cast<PaintObjectData*>(converted);
    header->bitsOffset = bitsOffset;
    header->rowBytes = static_cast<uint16_t>(l.dibRow);
    header->colorCount = static_cast<uint16_t>(l.colors);
    header->boundsLeftFraction = record.boundsFrac[0];
    header->boundsTopFraction = record.boundsFrac[1];
    header->info.biSize = sizeof(BITMAPINFOHEADER);
    header->info.biWidth = l.width;
    header->info.biHeight = l.height;
    header->info.biPlanes = 1;
    header->info.biBitCount = static_cast<WORD>(l.bits);
    header->info.biClrUsed = static_cast<DWORD>(l.colors);
    WriteColorTable(converted + kPaintColorTableOffset, record, l);

    if (AdoptHandleAsObjectData(object, block, static_cast<int32_t>(size)) != 1) {
        DisposeHandle(block);
        return 1;
    }
    ObjectRecord* now = GetObjectRecord(object);
    now->kind = kKindPaint;
    now->param1 = l.bits;
    return 0;
}
