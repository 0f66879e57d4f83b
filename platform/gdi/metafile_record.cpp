// Records of the calls whose parameters are more than a few words: point
// lists, text, transfers from a DC (the source kept as a DIB) and DIBs.
#include <algorithm>
#include <cstring>

#include "platform/gdi/colour.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/metafile_dc.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/rop3.h"

namespace {

// A record holds at most 0xFFFF points, a count of one word.
bool PointCountFits(int count)
{
    return count >= 0 && count <= 0x7FFF;
}

void AddPoints(MetaParams& params, const POINT* points, int count)
{
    for (int i = 0; i < count; ++i)
        params.Word(points[i].x).Word(points[i].y);
}

} // namespace

namespace {

BOOL PatternTransfer(MetaDCObject& meta, int x, int y, int width, int height)
{
    return MetaRecord(meta, META_PATBLT, MetaParams{}.Dword(PATCOPY).Word(height).Word(width).Word(y).Word(x));
}

} // namespace

BOOL MetaFillRect(MetaDCObject& meta, const RECT* rect, HBRUSH brush, bool frame)
{
    if (!rect || IsGDIObject(brush) != OBJ_BRUSH)
        return FALSE;
    HBRUSH previous = meta.brush;
    if (!MetaSelectObject(meta, brush))
        return FALSE;
    int left = rect->left, top = rect->top, width = rect->right - rect->left, height = rect->bottom - rect->top;
    BOOL recorded = TRUE;
    if (!frame) {
        recorded = PatternTransfer(meta, left, top, width, height);
    } else if (width > 0 && height > 0) {
        recorded = PatternTransfer(meta, left, top, width, 1) &&
                   PatternTransfer(meta, left, rect->bottom - 1, width, 1) &&
                   PatternTransfer(meta, left, top, 1, height) &&
                   PatternTransfer(meta, rect->right - 1, top, 1, height);
    }
    MetaSelectObject(meta, previous);
    return recorded;
}

BOOL MetaMoveTo(MetaDCObject& meta, int x, int y, LPPOINT previous)
{
    // The position a metafile DC would have is not kept.
    if (previous)
        *previous = POINT{0, 0};
    return MetaRecord(meta, META_MOVETO, {y, x});
}

BOOL MetaPoints(MetaDCObject& meta, WORD function, const POINT* points, int count)
{
    if (!points || !PointCountFits(count) || count < 2)
        return FALSE;
    MetaParams params;
    params.Word(count);
    AddPoints(params, points, count);
    return MetaRecord(meta, function, params);
}

BOOL MetaPolyPolygon(MetaDCObject& meta, const POINT* points, const int16_t* counts, int polygons)
{
    if (!points || !counts || polygons <= 0 || polygons > 0x7FFF)
        return FALSE;
    int total = 0;
    for (int i = 0; i < polygons; ++i) {
        if (counts[i] < 0)
            return FALSE;
        total += counts[i];
        if (!PointCountFits(total))
            return FALSE;
    }
    MetaParams params;
    params.Word(polygons);
    for (int i = 0; i < polygons; ++i)
        params.Word(counts[i]);
    AddPoints(params, points, total);
    return MetaRecord(meta, META_POLYPOLYGON, params);
}

BOOL MetaTextOut(MetaDCObject& meta, int x, int y, LPCSTR text, int count)
{
    if ((!text && count > 0) || count < 0 || count > 0x7FFF)
        return FALSE;
    MetaParams params;
    params.Word(count).Bytes(text, static_cast<size_t>(count)).Word(y).Word(x);
    return MetaRecord(meta, META_TEXTOUT, params);
}

BOOL MetaExtTextOut(MetaDCObject& meta, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                    const int16_t* widths)
{
    if ((!text && count > 0) || count > 0x7FFF)
        return FALSE;
    // The rectangle is in the record exactly when the options name it.
    if (!rect)
        options &= static_cast<UINT>(~(ETO_OPAQUE | ETO_CLIPPED));
    MetaParams params;
    params.Word(y).Word(x).Word(count).Word(options);
    if (options & (ETO_OPAQUE | ETO_CLIPPED))
        params.Word(rect->left).Word(rect->top).Word(rect->right).Word(rect->bottom);
    params.Bytes(text, count);
    if (widths) {
        for (UINT i = 0; i < count; ++i)
            params.Word(widths[i]);
    }
    return MetaRecord(meta, META_EXTTEXTOUT, params);
}

namespace {

// The device rectangle of `src` a transfer reads, as a bottom-up 24-bit DIB.
// Pixels outside the source surface are black.
bool SourceDib(HDC src, int srcX, int srcY, int srcWidth, int srcHeight, std::vector<uint8_t>* dib,
               IntRect* box)
{
    DCObject* dc = FindDrawableDC(src);
    if (!dc)
        return false;
    DevicePoint a = LogicalToDevice(*dc, srcX, srcY);
    DevicePoint b = LogicalToDevice(*dc, srcX + srcWidth, srcY + srcHeight);
    *box = IntRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    int32_t width = box->right - box->left, height = box->bottom - box->top;
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF)
        return false;
    uint32_t stride = DibStride(width, 24);
    if (static_cast<uint64_t>(stride) * static_cast<uint64_t>(height) > 0x00F00000)
        return false;
    dib->assign(kDibHeaderSize + stride * static_cast<uint32_t>(height), 0);
    DibWriteHeader(dib->data(), width, height, 24, 0);
    const Surface& s = *dc->surface;
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* line = dib->data() + kDibHeaderSize + static_cast<size_t>(height - 1 - row) * stride;
        int32_t sy = dc->origin.y + box->top + row;
        for (int32_t column = 0; column < width; ++column) {
            int32_t sx = dc->origin.x + box->left + column;
            if (sx < 0 || sy < 0 || sx >= s.width || sy >= s.height)
                continue;
            COLORREF c = PixelColour(s, ReadPixel(s, sx, sy));
            line[3 * column] = GetBValue(c);
            line[3 * column + 1] = GetGValue(c);
            line[3 * column + 2] = GetRValue(c);
        }
    }
    return true;
}

} // namespace

BOOL MetaBlt(MetaDCObject& meta, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
             int srcHeight, DWORD rop, bool stretch)
{
    // An operation that reads no source is a pattern transfer, whatever DC is named.
    if (!Rop3UsesSource(Rop3Index(rop)))
        return MetaRecord(meta, META_PATBLT, MetaParams{}.Dword(rop).Word(height).Word(width).Word(y).Word(x));
    std::vector<uint8_t> dib;
    IntRect box;
    if (!SourceDib(src, srcX, srcY, srcWidth, srcHeight, &dib, &box))
        return FALSE;
    // The DIB holds just the rectangle read; the source position is kept
    // relative to it, so a mirrored transfer stays mirrored.
    DCObject* source = FindDrawableDC(src);
    DevicePoint at = LogicalToDevice(*source, srcX, srcY);
    int xs = at.x - box.left, ys = at.y - box.top;
    int sw = srcWidth, sh = srcHeight;
    MetaParams params;
    params.Dword(rop);
    if (stretch)
        params.Word(sh).Word(sw);
    params.Word(ys).Word(xs).Word(height).Word(width).Word(y).Word(x).Bytes(dib.data(), dib.size());
    return MetaRecord(meta, stretch ? META_DIBSTRETCHBLT : META_DIBBITBLT, params);
}

namespace {

// The header and colour table of a caller's DIB, checked.
bool DibHead(const BITMAPINFO* info, UINT usage, DibLayout* layout)
{
    return info && (usage == DIB_RGB_COLORS || usage == DIB_PAL_COLORS) &&
           DibReadLayout(reinterpret_cast<const uint8_t*>(info), SIZE_MAX, static_cast<uint16_t>(usage), layout);
}

void AddPackedDib(MetaParams& params, const BITMAPINFO* info, const DibLayout& layout, const void* bits,
                  uint32_t rows)
{
    params.Bytes(info, layout.BitsOffset());
    params.Bytes(bits, static_cast<size_t>(layout.stride) * rows);
}

} // namespace

int MetaSetDIBitsToDevice(MetaDCObject& meta, int x, int y, int width, int height, int srcX, int srcY,
                          UINT startScan, UINT scanCount, const void* bits, const BITMAPINFO* info, UINT usage)
{
    DibLayout layout;
    if (!bits || !DibHead(info, usage, &layout) || scanCount == 0 ||
        scanCount > static_cast<UINT>(layout.height))
        return 0;
    MetaParams params;
    params.Word(usage).Word(scanCount).Word(startScan).Word(srcY).Word(srcX).Word(height).Word(width).Word(y).Word(x);
    AddPackedDib(params, info, layout, bits, scanCount);
    return MetaRecord(meta, META_SETDIBTODEV, params) ? static_cast<int>(scanCount) : 0;
}

int MetaStretchDIBits(MetaDCObject& meta, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                      int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    DibLayout layout;
    if (!DibHead(info, usage, &layout))
        return 0;
    bool source = Rop3UsesSource(Rop3Index(rop));
    if (source && !bits)
        return 0;
    MetaParams params;
    params.Dword(rop).Word(usage).Word(srcHeight).Word(srcWidth).Word(srcY).Word(srcX);
    params.Word(height).Word(width).Word(y).Word(x);
    static const uint8_t kNoBits[1] = {};
    AddPackedDib(params, info, layout, bits ? bits : kNoBits, bits ? static_cast<uint32_t>(layout.height) : 0);
    return MetaRecord(meta, META_STRETCHDIB, params) ? layout.height : 0;
}
