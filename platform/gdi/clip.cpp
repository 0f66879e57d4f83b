// The clip region of a DC (device coordinates) and visibility queries.
#include <algorithm>

#include "platform/gdi/dc.h"

namespace {

// Everything: the clip of a DC that has none, before a rectangle is excluded.
constexpr IntRect kEverything{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28};

int ClipKind(DCObject& dc)
{
    dc.ClipChanged();
    return dc.EffectiveClip().Kind();
}

void SetClip(DCObject& dc, Region clip)
{
    dc.state.hasClip = true;
    dc.state.clip = std::move(clip);
}

} // namespace

int SelectClipRgn(HDC dc, HRGN region)
{
    DCObject* object = FindDC(dc);
    if (!object)
        return ERROR;
    if (!region) {
        object->state.hasClip = false;
        object->state.clip = Region{};
        return ClipKind(*object);
    }
    const RegionObject* source = GdiFind<RegionObject>(region);
    if (!source)
        return ERROR;
    SetClip(*object, source->region); // a copy: the caller keeps and deletes its region
    return ClipKind(*object);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
{
    DCObject* object = FindDC(dc);
    if (!object)
        return ERROR;
    Region rect = Region::FromRect(LogicalRectToDevice(*object, left, top, right, bottom));
    SetClip(*object, object->state.hasClip ? CombineRegions(object->state.clip, rect, RGN_AND) : rect);
    return ClipKind(*object);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom)
{
    DCObject* object = FindDC(dc);
    if (!object)
        return ERROR;
    Region rect = Region::FromRect(LogicalRectToDevice(*object, left, top, right, bottom));
    Region base = object->state.hasClip ? object->state.clip : Region::FromRect(kEverything);
    SetClip(*object, CombineRegions(base, rect, RGN_DIFF));
    return ClipKind(*object);
}

int OffsetClipRgn(HDC dc, int x, int y)
{
    DCObject* object = FindDC(dc);
    if (!object)
        return ERROR;
    if (object->state.hasClip) {
        DevicePoint a = LogicalToDevice(*object, 0, 0);
        DevicePoint b = LogicalToDevice(*object, x, y);
        object->state.clip.Offset(b.x - a.x, b.y - a.y);
    }
    return ClipKind(*object);
}

int GetClipBox(HDC dc, LPRECT rect)
{
    DCObject* object = FindDC(dc);
    if (!object || !rect)
        return ERROR;
    IntRect box;
    int kind;
    if (object->surface) {
        const Region& clip = object->EffectiveClip();
        box = clip.bounds;
        box.left -= object->origin.x;
        box.right -= object->origin.x;
        box.top -= object->origin.y;
        box.bottom -= object->origin.y;
        kind = clip.Kind();
    } else {
        box = IntRect{0, 0, ScreenWidth(), ScreenHeight()};
        kind = SIMPLEREGION;
    }
    DevicePoint a = DeviceToLogical(*object, box.left, box.top);
    DevicePoint b = DeviceToLogical(*object, box.right, box.bottom);
    auto clamp = [](int32_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
    *rect = RECT{clamp(std::min(a.x, b.x)), clamp(std::min(a.y, b.y)), clamp(std::max(a.x, b.x)),
                 clamp(std::max(a.y, b.y))};
    return kind;
}

BOOL PtVisible(HDC dc, int x, int y)
{
    DCObject* object = FindDrawableDC(dc);
    if (!object)
        return FALSE;
    DevicePoint p = LogicalToDevice(*object, x, y);
    return object->EffectiveClip().Contains(p.x + object->origin.x, p.y + object->origin.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC dc, const RECT* rect)
{
    DCObject* object = FindDrawableDC(dc);
    if (!object || !rect)
        return FALSE;
    IntRect r = LogicalRectToDevice(*object, rect->left, rect->top, rect->right, rect->bottom);
    r.left += object->origin.x;
    r.right += object->origin.x;
    r.top += object->origin.y;
    r.bottom += object->origin.y;
    return object->EffectiveClip().Intersects(r) ? TRUE : FALSE;
}
