// Playing metafile records: PlayMetaFileRecord decodes one record and calls the
// GDI function it was recorded from. Records come from outside (files, the
// clipboard, documents), so every parameter is read through a reader that
// knows how many words the record holds, and every slot is checked against the
// table.
#include <cstring>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/metafile_dc.h"
#include "win/global_memory.h"

namespace {

constexpr size_t kRecordHeaderBytes = 6;

class Record {
public:
    Record(const uint8_t* params, size_t words) : params_(params), words_(words) {}
    size_t Words() const { return words_; }
    size_t Bytes() const { return words_ * 2; }
    const uint8_t* At(size_t word) const { return params_ + 2 * word; }
    // Callers check Words() first.
    int16_t S(size_t i) const { return static_cast<int16_t>(W(i)); }
    WORD W(size_t i) const { return static_cast<WORD>(params_[2 * i] | params_[2 * i + 1] << 8); }
    DWORD D(size_t i) const { return static_cast<DWORD>(W(i)) | static_cast<DWORD>(W(i + 1)) << 16; }

private:
    const uint8_t* params_;
    size_t words_;
};

struct Table {
    HANDLETABLE* handles;
    UINT count;

    HGDIOBJ Object(WORD slot) const { return slot < count ? handles->objectHandle[slot] : 0; }
};

// The fewest parameter words of each record played.
struct MinimumWords {
    WORD function;
    uint8_t words;
};

constexpr MinimumWords kMinimumWords[] = {
    {META_SAVEDC, 0}, {META_REALIZEPALETTE, 0}, {META_SETPALENTRIES, 2}, {META_CREATEPALETTE, 2},
    {META_SETBKMODE, 1}, {META_SETMAPMODE, 1}, {META_SETROP2, 1}, {META_SETRELABS, 1},
    {META_SETPOLYFILLMODE, 1}, {META_SETSTRETCHBLTMODE, 1}, {META_SETTEXTCHAREXTRA, 1}, {META_RESTOREDC, 1},
    {META_INVERTREGION, 1}, {META_PAINTREGION, 1}, {META_SELECTCLIPREGION, 1}, {META_SELECTOBJECT, 1},
    {META_SETTEXTALIGN, 1}, {META_RESIZEPALETTE, 1}, {META_DIBCREATEPATTERNBRUSH, 2}, {META_DELETEOBJECT, 1},
    {META_SETBKCOLOR, 2}, {META_SETTEXTCOLOR, 2}, {META_SETTEXTJUSTIFICATION, 2}, {META_SETWINDOWORG, 2},
    {META_SETWINDOWEXT, 2}, {META_SETVIEWPORTORG, 2}, {META_SETVIEWPORTEXT, 2}, {META_OFFSETWINDOWORG, 2},
    {META_OFFSETVIEWPORTORG, 2}, {META_LINETO, 2}, {META_MOVETO, 2}, {META_OFFSETCLIPRGN, 2},
    {META_FILLREGION, 2}, {META_SELECTPALETTE, 1}, {META_CREATEPENINDIRECT, 5}, {META_CREATEFONTINDIRECT, 9},
    {META_CREATEBRUSHINDIRECT, 4}, {META_POLYGON, 1}, {META_POLYLINE, 1}, {META_SCALEWINDOWEXT, 4},
    {META_SCALEVIEWPORTEXT, 4}, {META_EXCLUDECLIPRECT, 4}, {META_INTERSECTCLIPRECT, 4}, {META_ELLIPSE, 4},
    {META_FLOODFILL, 4}, {META_RECTANGLE, 4}, {META_SETPIXEL, 4}, {META_FRAMEREGION, 4},
    {META_ANIMATEPALETTE, 2}, {META_TEXTOUT, 3}, {META_POLYPOLYGON, 1}, {META_EXTFLOODFILL, 5},
    {META_ROUNDRECT, 6}, {META_PATBLT, 6}, {META_CREATEREGION, 11}, {META_ARC, 8},
    {META_PIE, 8}, {META_CHORD, 8}, {META_DIBBITBLT, 8}, {META_EXTTEXTOUT, 4},
    {META_DIBSTRETCHBLT, 10}, {META_SETDIBTODEV, 9}, {META_STRETCHDIB, 11},
};

// -1 for a record this player does not know.
int MinimumWordsOf(WORD function)
{
    for (const MinimumWords& m : kMinimumWords) {
        if (m.function == function)
            return m.words;
    }
    return -1;
}

// Puts a new object into the lowest free slot; an object with no room is deleted.
BOOL Keep(const Table& table, HGDIOBJ object)
{
    if (!object)
        return FALSE;
    for (UINT i = 0; i < table.count; ++i) {
        if (!table.handles->objectHandle[i]) {
            table.handles->objectHandle[i] = object;
            return TRUE;
        }
    }
    DeleteObject(object);
    return FALSE;
}

// A packed DIB at word `first`: the header and table checked against the bytes
// the record holds, and `rows` rows of bits within them. The copy is what the
// GDI call is given.
bool ReadDib(const Record& r, size_t first, UINT usage, uint32_t rows, std::vector<uint8_t>* dib,
             DibLayout* layout)
{
    if (first > r.Words())
        return false;
    const uint8_t* bytes = r.At(first);
    size_t available = r.Bytes() - 2 * first;
    if (!DibReadLayout(bytes, available, static_cast<uint16_t>(usage), layout))
        return false;
    if (rows == UINT32_MAX)
        rows = static_cast<uint32_t>(layout->height);
    uint64_t need = layout->BitsOffset() + static_cast<uint64_t>(layout->stride) * rows;
    if (rows > static_cast<uint32_t>(layout->height) || need > available)
        return false;
    dib->assign(bytes, bytes + need);
    return true;
}

const BITMAPINFO* Info(const std::vector<uint8_t>& dib)
{
    return reinterpret_cast<const BITMAPINFO*>(dib.data());
}

const uint8_t* Bits(const std::vector<uint8_t>& dib, const DibLayout& layout)
{
    return dib.data() + layout.BitsOffset();
}

HPALETTE CurrentPalette(HDC dc)
{
    HPALETTE old = SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    if (old)
        SelectPalette(dc, old, FALSE);
    return old;
}

// Points of a record: `count` pairs from word `first`.
bool ReadPoints(const Record& r, size_t first, size_t count, std::vector<POINT>* points)
{
    if (first > r.Words() || (r.Words() - first) / 2 < count)
        return false;
    points->resize(count);
    for (size_t i = 0; i < count; ++i)
        (*points)[i] = POINT{r.S(first + 2 * i), r.S(first + 2 * i + 1)};
    return true;
}

BOOL PlayPalette(HDC dc, const Table& table, WORD function, const Record& r)
{
    switch (function) {
    case META_CREATEPALETTE: {
        WORD count = r.W(1);
        if (count == 0 || (r.Words() - 2) / 2 < count)
            return FALSE;
        std::vector<uint8_t> record(4 + 4 * static_cast<size_t>(count));
        std::memcpy(record.data(), r.At(0), record.size());
        return Keep(table, CreatePalette(reinterpret_cast<const LOGPALETTE*>(record.data())));
    }
    case META_SELECTPALETTE: {
        HGDIOBJ palette = table.Object(r.W(0));
        return palette && SelectPalette(dc, palette, FALSE) ? TRUE : FALSE;
    }
    case META_REALIZEPALETTE: RealizePalette(dc); return TRUE;
    case META_RESIZEPALETTE: return ResizePalette(CurrentPalette(dc), r.W(0));
    default: {
        WORD start = r.W(0), count = r.W(1);
        if (count == 0 || (r.Words() - 2) / 2 < count)
            return FALSE;
        std::vector<PALETTEENTRY> entries(count);
        std::memcpy(entries.data(), r.At(2), 4 * static_cast<size_t>(count));
        HPALETTE palette = CurrentPalette(dc);
        if (function == META_ANIMATEPALETTE) {
            AnimatePalette(palette, start, count, entries.data());
            return palette ? TRUE : FALSE;
        }
        return SetPaletteEntries(palette, start, count, entries.data()) ? TRUE : FALSE;
    }
    }
}

HBRUSH PatternBrush(const Record& r)
{
    WORD style = r.W(0), usage = r.W(1);
    std::vector<uint8_t> dib;
    DibLayout layout;
    if (!ReadDib(r, 2, usage, UINT32_MAX, &dib, &layout))
        return 0;
    if (style == BS_PATTERN && layout.bitsPerPixel == 1) {
        // A monochrome bitmap, rows top first and padded to words, so the brush
        // draws in the DC's text and background colours.
        int32_t width = layout.width, height = layout.height;
        uint32_t rowBytes = static_cast<uint32_t>((width + 15) / 16 * 2);
        std::vector<uint8_t> bits(rowBytes * static_cast<size_t>(height), 0);
        for (int32_t row = 0; row < height; ++row)
            std::memcpy(&bits[row * rowBytes], Bits(dib, layout) + (height - 1 - row) * layout.stride,
                        std::min<uint32_t>(rowBytes, layout.stride));
        HBITMAP bitmap = CreateBitmap(width, height, 1, 1, bits.data());
        HBRUSH brush = bitmap ? CreatePatternBrush(bitmap) : 0;
        DeleteObject(bitmap);
        return brush;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(dib.size()));
    void* data = GlobalLock(block);
    if (!data) {
        GlobalFree(block);
        return 0;
    }
    std::memcpy(data, dib.data(), dib.size());
    GlobalUnlock(block);
    // The brush keeps its own copy of the pattern.
    HBRUSH brush = CreateDIBPatternBrush(block, usage);
    GlobalFree(block);
    return brush;
}

// What the DC had selected before playing, put back before the metafile's own
// objects are deleted.
struct Selection {
    HGDIOBJ pen, brush, font;
    HPALETTE palette;
};

Selection CurrentSelection(HDC dc)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return Selection{meta->pen, meta->brush, meta->font, meta->palette};
    if (const DCObject* object = FindDC(dc))
        return Selection{object->state.pen, object->state.brush, object->state.font, CurrentPalette(dc)};
    return Selection{};
}

// A metafile may delete the object it still has selected: the DC then goes
// back to the stock object of that kind, so nothing more is drawn with it. A
// state SaveDC kept may still hold it; it is freed when that state goes.
BOOL DeleteSelected(HDC dc, HGDIOBJ object)
{
    if (AsMetaDC(dc))
        return DeleteObject(object);
    Selection selected = CurrentSelection(dc);
    if (object == selected.pen)
        SelectObject(dc, GetStockObject(BLACK_PEN));
    else if (object == selected.brush)
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
    else if (object == selected.font)
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
    else if (object == selected.palette)
        SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    return DeleteObject(object);
}

BOOL PlayObject(HDC dc, const Table& table, WORD function, const Record& r)
{
    switch (function) {
    case META_CREATEPENINDIRECT: {
        LOGPEN pen{r.W(0), POINT{r.S(1), r.S(2)}, r.D(3)};
        return Keep(table, CreatePenIndirect(&pen));
    }
    case META_CREATEBRUSHINDIRECT: {
        // Handles of pattern brushes mean nothing in a metafile.
        LOGBRUSH brush{r.W(0), r.D(1), r.S(3)};
        if (brush.lbStyle != BS_SOLID && brush.lbStyle != BS_HATCHED && brush.lbStyle != BS_NULL)
            return FALSE;
        return Keep(table, CreateBrushIndirect(&brush));
    }
    case META_CREATEFONTINDIRECT: {
        LOGFONT font{};
        std::memcpy(&font, r.At(0), std::min(sizeof font, r.Bytes()));
        font.lfFaceName[LF_FACESIZE - 1] = 0;
        return Keep(table, CreateFontIndirect(&font));
    }
    case META_DIBCREATEPATTERNBRUSH: return Keep(table, PatternBrush(r));
    case META_CREATEREGION: return Keep(table, MetaDecodeRegion(r.At(0), r.Bytes()));
    case META_SELECTOBJECT: {
        HGDIOBJ object = table.Object(r.W(0));
        return object && SelectObject(dc, object) ? TRUE : FALSE;
    }
    case META_DELETEOBJECT: {
        WORD slot = r.W(0);
        HGDIOBJ object = table.Object(slot);
        if (!object)
            return FALSE;
        table.handles->objectHandle[slot] = 0;
        return DeleteSelected(dc, object);
    }
    default: return FALSE;
    }
}

BOOL PlayRegion(HDC dc, const Table& table, WORD function, const Record& r)
{
    if (function == META_SELECTCLIPREGION) {
        if (r.W(0) == 0xFFFF)
            return SelectClipRgn(dc, 0) != ERROR;
        HGDIOBJ region = table.Object(r.W(0));
        return region && SelectClipRgn(dc, region) != ERROR ? TRUE : FALSE;
    }
    HGDIOBJ region = table.Object(r.W(0));
    if (!region)
        return FALSE;
    switch (function) {
    case META_INVERTREGION: return InvertRgn(dc, region);
    case META_PAINTREGION: return PaintRgn(dc, region);
    case META_FILLREGION: {
        HGDIOBJ brush = table.Object(r.W(1));
        return brush && FillRgn(dc, region, brush) ? TRUE : FALSE;
    }
    default: {
        HGDIOBJ brush = table.Object(r.W(1));
        return brush && FrameRgn(dc, region, brush, r.S(3), r.S(2)) ? TRUE : FALSE;
    }
    }
}

BOOL PlayAttribute(HDC dc, WORD function, const Record& r)
{
    switch (function) {
    case META_SETBKMODE: return SetBkMode(dc, r.S(0)) != 0;
    case META_SETMAPMODE: return SetMapMode(dc, r.S(0)) != 0;
    case META_SETROP2: return SetROP2(dc, r.S(0)) != 0;
    case META_SETRELABS: return TRUE; // Windows keeps no such mode
    case META_SETPOLYFILLMODE: return SetPolyFillMode(dc, r.S(0)) != 0;
    case META_SETSTRETCHBLTMODE: return SetStretchBltMode(dc, r.S(0)) != 0;
    case META_SETTEXTCHAREXTRA: SetTextCharacterExtra(dc, r.S(0)); return TRUE;
    case META_SETTEXTALIGN: SetTextAlign(dc, r.W(0)); return TRUE;
    case META_SETBKCOLOR: return SetBkColor(dc, r.D(0)) != CLR_INVALID;
    case META_SETTEXTCOLOR: return SetTextColor(dc, r.D(0)) != CLR_INVALID;
    case META_SETTEXTJUSTIFICATION: return SetTextJustification(dc, r.S(1), r.S(0)) != 0;
    case META_SETWINDOWORG: SetWindowOrg(dc, r.S(1), r.S(0)); return TRUE;
    case META_SETWINDOWEXT: return SetWindowExt(dc, r.S(1), r.S(0)) != 0;
    case META_SETVIEWPORTORG: SetViewportOrg(dc, r.S(1), r.S(0)); return TRUE;
    case META_SETVIEWPORTEXT: return SetViewportExt(dc, r.S(1), r.S(0)) != 0;
    case META_OFFSETWINDOWORG: OffsetWindowOrg(dc, r.S(1), r.S(0)); return TRUE;
    case META_OFFSETVIEWPORTORG: OffsetViewportOrg(dc, r.S(1), r.S(0)); return TRUE;
    case META_SCALEWINDOWEXT: return ScaleWindowExt(dc, r.S(3), r.S(2), r.S(1), r.S(0)) != 0;
    case META_SCALEVIEWPORTEXT: return ScaleViewportExt(dc, r.S(3), r.S(2), r.S(1), r.S(0)) != 0;
    case META_SAVEDC: return SaveDC(dc) != 0;
    case META_RESTOREDC: return RestoreDC(dc, r.S(0));
    case META_OFFSETCLIPRGN: return OffsetClipRgn(dc, r.S(1), r.S(0)) != ERROR;
    case META_EXCLUDECLIPRECT: return ExcludeClipRect(dc, r.S(3), r.S(2), r.S(1), r.S(0)) != ERROR;
    case META_INTERSECTCLIPRECT: return IntersectClipRect(dc, r.S(3), r.S(2), r.S(1), r.S(0)) != ERROR;
    default: return FALSE;
    }
}

BOOL PlayText(HDC dc, WORD function, const Record& r)
{
    if (function == META_TEXTOUT) {
        size_t count = r.W(0);
        size_t textWords = (count + 1) / 2;
        if (r.Words() < 3 + textWords)
            return FALSE;
        return TextOut(dc, r.S(2 + textWords), r.S(1 + textWords), reinterpret_cast<LPCSTR>(r.At(1)),
                       static_cast<int>(count));
    }
    int16_t y = r.S(0), x = r.S(1);
    WORD count = r.W(2), options = r.W(3);
    size_t at = 4;
    RECT rect{};
    bool hasRect = options & (ETO_OPAQUE | ETO_CLIPPED);
    if (hasRect) {
        if (r.Words() < at + 4)
            return FALSE;
        rect = RECT{r.S(4), r.S(5), r.S(6), r.S(7)};
        at += 4;
    }
    size_t textWords = (static_cast<size_t>(count) + 1) / 2;
    if (r.Words() < at + textWords)
        return FALSE;
    std::vector<char> text(reinterpret_cast<const char*>(r.At(at)),
                           reinterpret_cast<const char*>(r.At(at)) + count);
    at += textWords;
    std::vector<int16_t> widths;
    if (r.Words() >= at + count) {
        for (size_t i = 0; i < count; ++i)
            widths.push_back(r.S(at + i));
    }
    return ExtTextOut(dc, x, y, options, hasRect ? &rect : nullptr, text.data(), count,
                      widths.empty() ? nullptr : widths.data());
}

BOOL PlayFigure(HDC dc, WORD function, const Record& r)
{
    switch (function) {
    case META_LINETO: return LineTo(dc, r.S(1), r.S(0));
    case META_MOVETO: return MoveToEx(dc, r.S(1), r.S(0), nullptr);
    case META_RECTANGLE: return Rectangle(dc, r.S(3), r.S(2), r.S(1), r.S(0));
    case META_ELLIPSE: return Ellipse(dc, r.S(3), r.S(2), r.S(1), r.S(0));
    case META_ROUNDRECT: return RoundRect(dc, r.S(5), r.S(4), r.S(3), r.S(2), r.S(1), r.S(0));
    case META_ARC: return Arc(dc, r.S(7), r.S(6), r.S(5), r.S(4), r.S(3), r.S(2), r.S(1), r.S(0));
    case META_PIE: return Pie(dc, r.S(7), r.S(6), r.S(5), r.S(4), r.S(3), r.S(2), r.S(1), r.S(0));
    case META_CHORD: return Chord(dc, r.S(7), r.S(6), r.S(5), r.S(4), r.S(3), r.S(2), r.S(1), r.S(0));
    case META_SETPIXEL: return SetPixel(dc, r.S(3), r.S(2), r.D(0)) != CLR_INVALID;
    case META_FLOODFILL: return FloodFill(dc, r.S(3), r.S(2), r.D(0));
    case META_EXTFLOODFILL: return ExtFloodFill(dc, r.S(4), r.S(3), r.D(1), r.W(0));
    case META_PATBLT: return PatBlt(dc, r.S(5), r.S(4), r.S(3), r.S(2), r.D(0));
    default: break;
    }
    std::vector<POINT> points;
    if (function == META_POLYGON || function == META_POLYLINE) {
        if (!ReadPoints(r, 1, r.W(0), &points))
            return FALSE;
        int count = static_cast<int>(points.size());
        return function == META_POLYGON ? Polygon(dc, points.data(), count) : Polyline(dc, points.data(), count);
    }
    // META_POLYPOLYGON
    size_t polygons = r.W(0);
    if (polygons == 0 || r.Words() - 1 < polygons)
        return FALSE;
    std::vector<int16_t> counts(polygons);
    size_t total = 0;
    for (size_t i = 0; i < polygons; ++i) {
        counts[i] = r.S(1 + i);
        if (counts[i] < 0)
            return FALSE;
        total += static_cast<size_t>(counts[i]);
    }
    if (!ReadPoints(r, 1 + polygons, total, &points))
        return FALSE;
    return PolyPolygon(dc, points.data(), counts.data(), static_cast<int>(polygons));
}

BOOL PlayBitmap(HDC dc, WORD function, const Record& r)
{
    std::vector<uint8_t> dib;
    DibLayout layout;
    DWORD rop = r.D(0);
    switch (function) {
    case META_DIBBITBLT: {
        // Without a DIB (eight words, one of them reserved) the operation reads no source.
        if (r.Words() == 8)
            return PatBlt(dc, r.S(7), r.S(6), r.S(5), r.S(4), rop);
        if (!ReadDib(r, 8, DIB_RGB_COLORS, UINT32_MAX, &dib, &layout))
            return FALSE;
        int16_t ys = r.S(2), xs = r.S(3), height = r.S(4), width = r.S(5);
        return StretchDIBits(dc, r.S(7), r.S(6), width, height, xs, layout.height - ys - height, width, height,
                             Bits(dib, layout), Info(dib), DIB_RGB_COLORS, rop) != 0;
    }
    case META_DIBSTRETCHBLT: {
        if (r.Words() == 10)
            return PatBlt(dc, r.S(9), r.S(8), r.S(7), r.S(6), rop);
        if (!ReadDib(r, 10, DIB_RGB_COLORS, UINT32_MAX, &dib, &layout))
            return FALSE;
        int16_t sh = r.S(2), sw = r.S(3), ys = r.S(4), xs = r.S(5);
        return StretchDIBits(dc, r.S(9), r.S(8), r.S(7), r.S(6), xs, layout.height - ys - sh, sw, sh,
                             Bits(dib, layout), Info(dib), DIB_RGB_COLORS, rop) != 0;
    }
    case META_STRETCHDIB: {
        WORD usage = r.W(2);
        if (!ReadDib(r, 11, usage, UINT32_MAX, &dib, &layout))
            return FALSE;
        return StretchDIBits(dc, r.S(10), r.S(9), r.S(8), r.S(7), r.S(6), r.S(5), r.S(4), r.S(3),
                             Bits(dib, layout), Info(dib), usage, rop) != 0;
    }
    default: { // META_SETDIBTODEV
        WORD usage = r.W(0), scans = r.W(1);
        if (!ReadDib(r, 9, usage, scans, &dib, &layout))
            return FALSE;
        return SetDIBitsToDevice(dc, r.S(8), r.S(7), r.S(6), r.S(5), r.S(4), r.S(3), r.W(2), scans,
                                 Bits(dib, layout), Info(dib), usage) != 0;
    }
    }
}

BOOL PlayRecord(HDC dc, const Table& table, WORD function, const Record& r)
{
    switch (function) {
    case META_EOF: return TRUE;
    case META_CREATEPALETTE:
    case META_SELECTPALETTE:
    case META_REALIZEPALETTE:
    case META_RESIZEPALETTE:
    case META_SETPALENTRIES:
    case META_ANIMATEPALETTE: return PlayPalette(dc, table, function, r);
    case META_CREATEPENINDIRECT:
    case META_CREATEBRUSHINDIRECT:
    case META_CREATEFONTINDIRECT:
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEREGION:
    case META_SELECTOBJECT:
    case META_DELETEOBJECT: return PlayObject(dc, table, function, r);
    case META_SELECTCLIPREGION:
    case META_INVERTREGION:
    case META_PAINTREGION:
    case META_FILLREGION:
    case META_FRAMEREGION: return PlayRegion(dc, table, function, r);
    case META_TEXTOUT:
    case META_EXTTEXTOUT: return PlayText(dc, function, r);
    case META_DIBBITBLT:
    case META_DIBSTRETCHBLT:
    case META_STRETCHDIB:
    case META_SETDIBTODEV: return PlayBitmap(dc, function, r);
    case META_LINETO:
    case META_MOVETO:
    case META_RECTANGLE:
    case META_ELLIPSE:
    case META_ROUNDRECT:
    case META_ARC:
    case META_PIE:
    case META_CHORD:
    case META_SETPIXEL:
    case META_FLOODFILL:
    case META_EXTFLOODFILL:
    case META_PATBLT:
    case META_POLYGON:
    case META_POLYLINE:
    case META_POLYPOLYGON: return PlayFigure(dc, function, r);
    default: return PlayAttribute(dc, function, r);
    }
}

} // namespace

BOOL PlayMetaFileRecord(HDC dc, HANDLETABLE* table, const METARECORD* record, UINT objects)
{
    if (!record || (!table && objects > 0))
        return FALSE;
    DWORD size = record->rdSize;
    WORD function = record->rdFunction;
    int minimum = MinimumWordsOf(function);
    if (function == META_EOF)
        return size >= 3 ? TRUE : FALSE;
    if (minimum < 0 || size < 3 || size - 3 < static_cast<DWORD>(minimum))
        return FALSE;
    const uint8_t* params = reinterpret_cast<const uint8_t*>(record) + kRecordHeaderBytes;
    return PlayRecord(dc, Table{table, objects}, function, Record(params, size - 3));
}

// ---------------------------------------------------------------------------
// Whole metafiles

namespace {

void RestoreSelection(HDC dc, const Selection& s)
{
    if (s.pen)
        SelectObject(dc, s.pen);
    if (s.brush)
        SelectObject(dc, s.brush);
    if (s.font)
        SelectObject(dc, s.font);
    if (s.palette)
        SelectPalette(dc, s.palette, FALSE);
}

enum class Walk { Played, Stopped, Damaged };

// Calls `each` for every record up to META_EOF or the end the header gives. A
// record shorter than its own header, or running past the end, stops the walk.
template <typename Each>
Walk WalkRecords(const std::vector<uint8_t>& bytes, Each each)
{
    size_t end = MetaCheckHeader(bytes.data(), bytes.size());
    if (end == 0)
        return Walk::Damaged;
    size_t at = sizeof(METAHEADER);
    std::vector<uint8_t> copy;
    while (end - at >= kRecordHeaderBytes) {
        const uint8_t* p = bytes.data() + at;
        DWORD words = static_cast<DWORD>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<DWORD>(p[3]) << 24;
        WORD function = static_cast<WORD>(p[4] | p[5] << 8);
        if (words < 3 || words > (end - at) / 2)
            return Walk::Damaged;
        if (function == META_EOF)
            return Walk::Played;
        // The callback gets its own copy, so that nothing it does to the
        // metafile's bytes can move them under the walk.
        copy.assign(p, p + 2 * static_cast<size_t>(words));
        if (!each(reinterpret_cast<METARECORD*>(copy.data())))
            return Walk::Stopped;
        at += 2 * static_cast<size_t>(words);
    }
    return end == at ? Walk::Played : Walk::Damaged;
}

template <typename Each>
BOOL PlayThrough(HDC dc, HMETAFILE metafile, Each each)
{
    const MetafileObject* object = GdiFind<MetafileObject>(metafile);
    if (!object || (!AsMetaDC(dc) && IsGDIObject(dc) != OBJ_DC && IsGDIObject(dc) != OBJ_MEMDC))
        return FALSE;
    std::vector<uint8_t> bytes = object->bytes;
    UINT objects = static_cast<UINT>(bytes[10] | bytes[11] << 8);
    std::vector<HGDIOBJ> handles(objects + 1u, 0);
    HANDLETABLE* table = reinterpret_cast<HANDLETABLE*>(handles.data());
    Selection before = CurrentSelection(dc);
    Walk walk = WalkRecords(bytes, [&](METARECORD* record) { return each(table, record, objects); });
    RestoreSelection(dc, before);
    for (UINT i = objects; i-- > 0;) {
        if (handles[i])
            DeleteObject(handles[i]);
    }
    return walk == Walk::Played ? TRUE : FALSE;
}

} // namespace

BOOL PlayMetaFile(HDC dc, HMETAFILE metafile)
{
    bool allPlayed = true;
    BOOL walked = PlayThrough(dc, metafile, [&](HANDLETABLE* table, METARECORD* record, UINT objects) {
        // A record that fails is skipped; the answer says so at the end.
        if (!PlayMetaFileRecord(dc, table, record, objects))
            allPlayed = false;
        return true;
    });
    return walked && allPlayed ? TRUE : FALSE;
}

BOOL EnumMetaFile(HDC dc, HMETAFILE metafile, MFENUMPROC proc, LPARAM data)
{
    if (!proc)
        return FALSE;
    return PlayThrough(dc, metafile, [&](HANDLETABLE* table, METARECORD* record, UINT objects) {
        return proc(dc, table, record, static_cast<int>(objects), data) != 0;
    });
}
