// The creation records of the objects a metafile uses: pens, brushes (pattern
// brushes as packed DIBs), fonts, regions and palettes.
#include <cstring>

#include "platform/gdi/brush.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/metafile_dc.h"
#include "platform/gdi/palette_internal.h"

namespace {

BOOL RecordPen(MetaDCObject& meta, HPEN pen)
{
    LOGPEN record{};
    if (GetObject(pen, sizeof record, &record) != sizeof record)
        return FALSE;
    MetaParams params;
    params.Word(record.lopnStyle).Word(record.lopnWidth.x).Word(record.lopnWidth.y).Dword(record.lopnColor);
    return MetaRecord(meta, META_CREATEPENINDIRECT, params);
}

// An 8 x 8 pattern as a packed DIB: one bit a pixel for a monochrome pattern
// (0 black, 1 white, which playback turns back into a monochrome bitmap),
// 24 bits when every colour is an RGB value, else 8 bits of palette indexes.
std::vector<uint8_t> PatternDib(const BrushObject& brush, WORD* usage)
{
    *usage = DIB_RGB_COLORS;
    bool indexed = false;
    for (COLORREF c : brush.colourPattern)
        indexed = indexed || (c >> 24) == 1;
    uint16_t depth = brush.patternIsMono ? 1 : indexed ? 8 : 24;
    uint32_t tableBytes = depth == 1 ? 8 : depth == 8 ? 512 : 0;
    uint32_t stride = DibStride(8, depth);
    std::vector<uint8_t> dib(kDibHeaderSize + tableBytes + 8 * stride, 0);
    DibWriteHeader(dib.data(), 8, 8, depth, depth == 1 ? 2 : depth == 8 ? 256 : 0);
    uint8_t* table = dib.data() + kDibHeaderSize;
    uint8_t* bits = table + tableBytes;
    if (depth == 1) {
        std::memset(table + 4, 0xFF, 3);
        for (int row = 0; row < 8; ++row)
            bits[(7 - row) * stride] = brush.monoPattern[row];
        return dib;
    }
    if (depth == 8) {
        *usage = DIB_PAL_COLORS;
        for (int i = 0; i < 256; ++i) {
            table[2 * i] = static_cast<uint8_t>(i);
            table[2 * i + 1] = 0;
        }
    }
    for (int row = 0; row < 8; ++row) {
        uint8_t* line = bits + (7 - row) * stride;
        for (int column = 0; column < 8; ++column) {
            COLORREF c = brush.colourPattern[row * 8 + column];
            if (depth == 8) {
                line[column] = static_cast<uint8_t>(c);
            } else {
                line[3 * column] = GetBValue(c);
                line[3 * column + 1] = GetGValue(c);
                line[3 * column + 2] = GetRValue(c);
            }
        }
    }
    return dib;
}

BOOL RecordBrush(MetaDCObject& meta, HBRUSH handle)
{
    const BrushObject* brush = GdiFind<BrushObject>(handle);
    if (!brush)
        return FALSE;
    MetaParams params;
    if (brush->style == BS_PATTERN || brush->style == BS_DIBPATTERN) {
        WORD usage = DIB_RGB_COLORS;
        std::vector<uint8_t> dib = PatternDib(*brush, &usage);
        // A monochrome pattern stays BS_PATTERN, drawn in the DC's colours.
        WORD style = brush->patternIsMono ? BS_PATTERN : BS_DIBPATTERN;
        params.Word(style).Word(usage).Bytes(dib.data(), dib.size());
        return MetaRecord(meta, META_DIBCREATEPATTERNBRUSH, params);
    }
    params.Word(brush->style).Dword(brush->colour).Word(brush->hatch);
    return MetaRecord(meta, META_CREATEBRUSHINDIRECT, params);
}

BOOL RecordFont(MetaDCObject& meta, HFONT font)
{
    LOGFONT record{};
    if (GetObject(font, sizeof record, &record) != sizeof record)
        return FALSE;
    MetaParams params;
    params.Bytes(&record, sizeof record);
    return MetaRecord(meta, META_CREATEFONTINDIRECT, params);
}

BOOL RecordPalette(MetaDCObject& meta, HPALETTE handle)
{
    const PaletteObject* palette = GdiFind<PaletteObject>(handle);
    if (!palette)
        return FALSE;
    MetaParams params;
    params.Word(0x0300).Word(static_cast<int>(palette->entries.size()));
    params.Bytes(palette->entries.data(), palette->entries.size() * sizeof(PALETTEENTRY));
    return MetaRecord(meta, META_CREATEPALETTE, params);
}

BOOL RecordRegion(MetaDCObject& meta, HRGN region)
{
    std::vector<uint8_t> record = MetaEncodeRegion(region);
    if (record.empty())
        return FALSE;
    MetaParams params;
    params.Bytes(record.data(), record.size());
    return MetaRecord(meta, META_CREATEREGION, params);
}

} // namespace

BOOL MetaRecordCreation(MetaDCObject& meta, HGDIOBJ object)
{
    switch (IsGDIObject(object)) {
    case OBJ_PEN: return RecordPen(meta, object);
    case OBJ_BRUSH: return RecordBrush(meta, object);
    case OBJ_FONT: return RecordFont(meta, object);
    case OBJ_PAL: return RecordPalette(meta, object);
    case OBJ_REGION: return RecordRegion(meta, object);
    default: return FALSE;
    }
}
