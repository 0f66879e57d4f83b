// The edited pixel map, its scale cache and the drawing bracket.
#include "paint/paint_drawing.h"

#include "basalt/offscreen_pixmap.h"
#include "core/active_document.h"
#include "core/app_globals.h"
#include "document/object_table.h"
#include "paint/paint_mode.h"
#include "render/view_mapping.h"
#include "render/draw_port.h"
#include "render/port_procs.h"

namespace {

constexpr int16_t kPaintEditingMode = 30;
constexpr int32_t kDrawingIntoPaintVariable = 103;

constexpr int32_t kMapGrownVariable = 9;
constexpr int32_t kAutoGrowVariable = 223;
constexpr int16_t kGrowMarginPixels = 10;

PaintScale gPaintScale = {kFixedOne, kFixedOne, 0, 0};
bool gGrowOnce = false;
int16_t gGrowthFailed = 0;

int32_t DocToPixel(Fixed offset, Fixed step)
{
    if (step != kFixedOne)
        offset = FixDiv(offset, step);
    return static_cast<int16_t>(offset >> 16);
}

// Redraws the selection handles without disturbing the current pen mode.
void RefreshHandlesKeepingPenMode()
{
    DrawPort* port = CurrentPort();
    int16_t mode = port != nullptr ? port->penMode : 0;
    RefreshSelectionHandles();
    if (port != nullptr && CurrentPort() == port && LivePortProcs() != nullptr)
        LivePortProcs()->setPenMode(mode);
}

bool PaintDrawingOpen()
{
    return TheDocumentState().mode == kPaintEditingMode && EditedPaintMap() != nullptr;
}

} // namespace

COffscrnPixMap* EditedPaintMap()
{
    return static_cast<COffscrnPixMap*>(ActiveDocument().editedPaintMap);
}

void SetEditedPaintMap(COffscrnPixMap* map)
{
    ActiveDocument().editedPaintMap = map;
}

const PaintScale& CachedPaintScale()
{
    return gPaintScale;
}

void CachePaintScale(COffscrnPixMap* map)
{
    if (map == nullptr)
        return;
    POINT size = map->GetPixelCount();
    if (size.x <= 0 || size.y <= 0)
        return;
    LongRect bounds;
    map->GetBound(&bounds);
    gPaintScale.stepH = FixDiv(bounds.right - bounds.left, static_cast<Fixed>(size.x) * kFixedOne);
    gPaintScale.stepV = FixDiv(bounds.bottom - bounds.top, static_cast<Fixed>(size.y) * kFixedOne);
    gPaintScale.left = bounds.left;
    gPaintScale.top = bounds.top;
}

void BeginPaintDrawing()
{
    if (!PaintDrawingOpen())
        return;
    COffscrnPixMap* map = EditedPaintMap();
    map->BeginOffscreen();
    // The map's own port is current now; its transfer mode goes through the
    // port procedures so that installed procedures see it.
    if (DrawPort* own = CurrentPort(); own != nullptr && LivePortProcs() != nullptr)
        LivePortProcs()->setPenMode(own->penMode);
    SetAppGlobalByte(kDrawingIntoPaintVariable, 1);
}

void EndPaintDrawing()
{
    if (!PaintDrawingOpen())
        return;
    EditedPaintMap()->EndOffscreen();
    SetAppGlobalByte(kDrawingIntoPaintVariable, 0);
}

int16_t DrawEditedPaintMap()
{
    COffscrnPixMap* map = EditedPaintMap();
    if (map == nullptr)
        return 0;
    map->DrawAll(1);
    return 1;
}

int32_t WindowToPixelH(int16_t x)
{
    return DocToPixel(WindowToDocH(x) - gPaintScale.left, gPaintScale.stepH);
}

int32_t WindowToPixelV(int16_t y)
{
    return DocToPixel(WindowToDocV(y) - gPaintScale.top, gPaintScale.stepV);
}

void WindowToPixelRect(RECT* r)
{
    if (r == nullptr)
        return;
    r->left = static_cast<int16_t>(WindowToPixelH(static_cast<int16_t>(r->left)));
    r->right = static_cast<int16_t>(WindowToPixelH(static_cast<int16_t>(r->right)));
    r->top = static_cast<int16_t>(WindowToPixelV(static_cast<int16_t>(r->top)));
    r->bottom = static_cast<int16_t>(WindowToPixelV(static_cast<int16_t>(r->bottom)));
}

void SetGrowOnce(bool on)
{
    gGrowOnce = on;
}

bool GrowOnce()
{
    return gGrowOnce;
}

int16_t GrowthFailed()
{
    return gGrowthFailed;
}

void ClearGrowthFailed()
{
    gGrowthFailed = 0;
}

int16_t GrowPaintMapToRect(LongRect* r, int16_t margin)
{
    COffscrnPixMap* map = EditedPaintMap();
    if (map == nullptr || r == nullptr)
        return 0;
    if (GetAppGlobalShort(kAutoGrowVariable) == 0 && !gGrowOnce)
        return 0;
    RECT pixels;
    LongRectToRect(r, &pixels);
    WindowToPixelRect(&pixels);
    POINT size = map->GetPixelCount();
    RECT grown = {0, 0, static_cast<int16_t>(size.x), static_cast<int16_t>(size.y)};
    if (pixels.left < grown.left)
        grown.left = pixels.left;
    if (pixels.top < grown.top)
        grown.top = pixels.top;
    if (pixels.right > grown.right)
        grown.right = pixels.right;
    if (pixels.bottom > grown.bottom)
        grown.bottom = pixels.bottom;
    if (grown.left == 0 && grown.top == 0 && grown.right == size.x && grown.bottom == size.y)
        return 0;
    if (GetAppGlobalShort(kMapGrownVariable) == 0)
        RefreshHandlesKeepingPenMode();
    // Room for the next few steps of a stroke running right or down.
    if (margin != 0 && grown.right > size.x)
        grown.right = static_cast<int16_t>(grown.right + kGrowMarginPixels);
    if (margin != 0 && grown.bottom > size.y)
        grown.bottom = static_cast<int16_t>(grown.bottom + kGrowMarginPixels);
    // Without its DC the map cannot give the new bounds: the growth fails.
    LongRect bounds;
    if (map->RectToMardelSpace(&grown, &bounds) != 0 || map->ExpandBound(&bounds) != 0) {
        gGrowthFailed = 1;
        return 0;
    }
    CachePaintScale(map);
    return 1;
}

void GrowPaintMapToPixelRect(RECT* r, int16_t margin)
{
    COffscrnPixMap* map = EditedPaintMap();
    if (map == nullptr || r == nullptr)
        return;
    LongRect bounds;
    if (map->RectToMardelSpace(r, &bounds) == 0)
        GrowPaintMapToRect(&bounds, margin);
}

void WidenByHalfPen(int16_t object, LongRect* r)
{
    if (r == nullptr || !IsObjectIdInUse(object))
        return;
    const ObjectRecord* record = GetObjectRecord(object);
    // The 8.8 pen sizes as 16.16, halved.
    Fixed halfWidth = ((static_cast<Fixed>(record->penWidth) << 8) | record->penWidthFrac) << 7;
    Fixed halfHeight = ((static_cast<Fixed>(record->penHeight) << 8) | record->penHeightFrac) << 7;
    r->left -= halfWidth;
    r->right += halfWidth;
    r->top -= halfHeight;
    r->bottom += halfHeight;
}

int16_t GrowPaintMapForPenRect(int16_t object, LongRect* frame)
{
    if (frame == nullptr)
        return gGrowthFailed;
    LongRect widened = *frame;
    WidenByHalfPen(object, &widened);
    int16_t grew = GrowPaintMapToRect(&widened, 0);
    SetAppGlobalShort(kMapGrownVariable, static_cast<int16_t>(GetAppGlobalShort(kMapGrownVariable) | grew));
    return gGrowthFailed;
}
