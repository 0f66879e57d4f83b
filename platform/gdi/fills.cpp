// Rectangle and region fills: FillRect, FrameRect, InvertRect, FillRgn,
// FrameRgn, InvertRgn, PaintRgn. FillRect, FrameRect and FillRgn copy the brush
// (the ROP2 mode does not apply), the inversions invert the destination, and
// PaintRgn draws with the ROP2 mode, as GDI does.
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/draw.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/metafile_dc.h"
#include "win/gdi_transfer.h"

namespace {

// A logical region on the surface.
Region RegionToSurface(const DCObject& dc, const Region& region)
{
    const DCState& s = dc.state;
    bool translation = s.mapMode == MM_TEXT ||
                       (s.windowExt.cx == s.viewportExt.cx && s.windowExt.cy == s.viewportExt.cy);
    if (translation) {
        Region moved = region;
        PixelPoint origin = ToSurface(dc, 0, 0);
        moved.Offset(origin.x, origin.y);
        return moved;
    }
    Region out;
    for (const IntRect& r : region.rects)
        out = CombineRegions(out, Region::FromRect(RectToSurface(dc, r.left, r.top, r.right, r.bottom)), RGN_OR);
    return out;
}

void PaintWith(DCObject& dc, const Region& region, const PixelFill& fill, int rop2)
{
    FillRegionClipped(*dc.surface, region, dc.EffectiveClip(), fill, rop2);
}

PixelFill Inverting()
{
    PixelFill fill;
    fill.isNull = false;
    fill.isSolid = true;
    return fill;
}

// The rectangle of a FillRect-like call on the surface, or an empty one: these
// calls do not reorder a rectangle given backwards.
IntRect FillArea(const DCObject& dc, const RECT& rect)
{
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return IntRect{};
    return RectToSurface(dc, rect.left, rect.top, rect.right, rect.bottom);
}

Region Frame(const Region& region, int32_t width, int32_t height)
{
    Region inner = region;
    for (int32_t k = 1; k <= width; ++k) {
        for (int sign : {-1, 1}) {
            Region shifted = region;
            shifted.Offset(sign * k, 0);
            inner = CombineRegions(inner, shifted, RGN_AND);
        }
    }
    for (int32_t k = 1; k <= height; ++k) {
        for (int sign : {-1, 1}) {
            Region shifted = region;
            shifted.Offset(0, sign * k);
            inner = CombineRegions(inner, shifted, RGN_AND);
        }
    }
    return CombineRegions(region, inner, RGN_DIFF);
}

} // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaFillRect(*meta, rect, brush, false);
    DCObject* object = FindDrawableDC(dc);
    const BrushObject* fill = GdiFind<BrushObject>(brush);
    if (!object || !rect || !fill)
        return FALSE;
    PaintWith(*object, Region::FromRect(FillArea(*object, *rect)), RealizeBrush(*object, fill), R2_COPYPEN);
    return TRUE;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaFillRect(*meta, rect, brush, true);
    DCObject* object = FindDrawableDC(dc);
    const BrushObject* fill = GdiFind<BrushObject>(brush);
    if (!object || !rect || !fill)
        return FALSE;
    Region area = Region::FromRect(FillArea(*object, *rect));
    PaintWith(*object, Frame(area, 1, 1), RealizeBrush(*object, fill), R2_COPYPEN);
    return TRUE;
}

void InvertRect(HDC dc, const RECT* rect)
{
    if (MetaDCObject* meta = AsMetaDC(dc)) {
        if (rect)
            MetaRecord(*meta, META_PATBLT,
                       MetaParams{}.Dword(DSTINVERT).Word(rect->bottom - rect->top).Word(rect->right - rect->left)
                           .Word(rect->top).Word(rect->left));
        return;
    }
    DCObject* object = FindDrawableDC(dc);
    if (!object || !rect)
        return;
    PaintWith(*object, Region::FromRect(FillArea(*object, *rect)), Inverting(), R2_NOT);
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaRegionCall(*meta, META_FILLREGION, region, brush, 0, 0);
    DCObject* object = FindDrawableDC(dc);
    const RegionObject* shape = GdiFind<RegionObject>(region);
    const BrushObject* fill = GdiFind<BrushObject>(brush);
    if (!object || !shape || !fill)
        return FALSE;
    PaintWith(*object, RegionToSurface(*object, shape->region), RealizeBrush(*object, fill), R2_COPYPEN);
    return TRUE;
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaRegionCall(*meta, META_FRAMEREGION, region, brush, width, height);
    DCObject* object = FindDrawableDC(dc);
    const RegionObject* shape = GdiFind<RegionObject>(region);
    const BrushObject* fill = GdiFind<BrushObject>(brush);
    if (!object || !shape || !fill || width < 0 || height < 0 || width > 0x7FFF || height > 0x7FFF)
        return FALSE;
    Region area = RegionToSurface(*object, shape->region);
    int32_t w = LogicalWidthToDevice(*object, width);
    int32_t h = std::abs(LogicalToDevice(*object, 0, height).y - LogicalToDevice(*object, 0, 0).y);
    // A frame as wide as the region is the whole region.
    w = std::min(w, area.bounds.right - area.bounds.left);
    h = std::min(h, area.bounds.bottom - area.bounds.top);
    PaintWith(*object, Frame(area, w, h), RealizeBrush(*object, fill), R2_COPYPEN);
    return TRUE;
}

BOOL InvertRgn(HDC dc, HRGN region)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaRegionCall(*meta, META_INVERTREGION, region, 0, 0, 0);
    DCObject* object = FindDrawableDC(dc);
    const RegionObject* shape = GdiFind<RegionObject>(region);
    if (!object || !shape)
        return FALSE;
    PaintWith(*object, RegionToSurface(*object, shape->region), Inverting(), R2_NOT);
    return TRUE;
}

BOOL PaintRgn(HDC dc, HRGN region)
{
    if (MetaDCObject* meta = AsMetaDC(dc))
        return MetaRegionCall(*meta, META_PAINTREGION, region, 0, 0, 0);
    DCObject* object = FindDrawableDC(dc);
    const RegionObject* shape = GdiFind<RegionObject>(region);
    if (!object || !shape)
        return FALSE;
    PaintWith(*object, RegionToSurface(*object, shape->region), SelectedBrush(*object), object->state.rop2);
    return TRUE;
}

void DrawFocusRect(HDC dc, const RECT* rect)
{
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return;
    // Rows of a 1-bit bitmap are whole 16-bit words.
    static const WORD kCheckerboard[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kCheckerboard);
    HBRUSH brush = pattern ? CreatePatternBrush(pattern) : 0;
    if (!brush) {
        if (pattern)
            DeleteObject(pattern);
        return;
    }
    COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF back = SetBkColor(dc, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, brush);
    int width = rect->right - rect->left;
    int height = rect->bottom - rect->top;
    PatBlt(dc, rect->left, rect->top, width, 1, PATINVERT);
    if (height > 1)
        PatBlt(dc, rect->left, rect->bottom - 1, width, 1, PATINVERT);
    if (height > 2) {
        PatBlt(dc, rect->left, rect->top + 1, 1, height - 2, PATINVERT);
        if (width > 1)
            PatBlt(dc, rect->right - 1, rect->top + 1, 1, height - 2, PATINVERT);
    }
    SelectObject(dc, old);
    SetTextColor(dc, text);
    SetBkColor(dc, back);
    DeleteObject(brush);
    DeleteObject(pattern);
}
