// The edited pixel map, its scale cache and the drawing bracket.
#include "paint/paint_drawing.h"

#include "basalt/offscreen_pixmap.h"
#include "core/active_document.h"
#include "core/app_globals.h"
#include "render/draw_port.h"
#include "render/port_procs.h"

namespace {

constexpr int16_t kPaintEditingMode = 30;
constexpr int32_t kDrawingIntoPaintVariable = 103;

PaintScale gPaintScale = {kFixedOne, kFixedOne, 0, 0};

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
