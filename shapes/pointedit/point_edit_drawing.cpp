// DrawPointEditObjects.
#include "shapes/pointedit/point_edit_drawing.h"

#include "document/drawing_area.h"
#include "document/object_attributes.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "render/document_draw_pages.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/gdi_shape_procs.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/pointedit/path_points.h"
#include "shapes/pointedit/point_marks.h"

namespace {

// Outlines the selected objects that are in point editing and adds their point marks, page tile by
// page tile. DrawPointEditObjects hands the drawing area to the tile walker, whose callback
// DrawOnTile passes the objects one by one to DrawPointEditObject. That method turns away unusable
// objects before beginObject, so beginObject and endObject stay paired.
constexpr int16_t kPenModeInvert = 10;

int16_t DrawOnTile(LongRect*, int16_t, int16_t, int32_t)
{
    for (int16_t i = 0; i < CountSelected(); ++i) {
        int16_t object = GetSelectedObject(i);
        if (IsObjectInPointEdit(object))
            DrawPointEditObject(object);
    }
    return 0;
}

} // namespace

void DrawPointEditObject(int16_t object)
{
    DrawHookTable* hooks = LiveDrawHooks();
    PortProcTable* procs = LivePortProcs();
    if (!hooks || !procs || !IsObjectIdInUse(object) || hooks->acceptObject(object) == 0)
        return;
    hooks->beginObject(object);
    PathPoints points(object);
    uint8_t kind = GetObjectRecord(object)->kind;
    int32_t count = points.count();
    bool bezier = kind == kKindBezier;
    // Objects without a point block pass whatever their count, as they are drawn by kind. A path
    // with too few points for one segment skips the outline but still gets its marks.
    if (points.block() == nullptr || (bezier ? count >= 4 : count >= 2)) {
        procs->resetState();
        SetAnchorHandleColour();
        const DrawPort* port = CurrentPort();
        Fixed penH = port && port->penWidth != 0 ? port->penWidth : kFixedOne;
        Fixed penV = port && port->penHeight != 0 ? port->penHeight : kFixedOne;
        procs->setPenSize(penH, penV);
        procs->setPenMode(kPenModeInvert);
        if (points.block() == nullptr || (kind != kKindPolygon && !bezier)) {
            DrawObjectByKind(kVerbFrame, object);
        } else if (bezier) {
            // Segments do not share points here, so s steps by 4: a count of 8 draws from 1 and 5,
            // a count of 7 only from 1.
            for (int32_t s = 1; s + 3 <= count; s += 4)
                procs->bezierSegment(&points[s], s, count);
        } else if (GetObjectRecord(object)->flags & 1) {
            procs->smoothPolygon(kVerbFrame, points.block());
        } else {
            // Neighbouring edges share a point, so three points give segments from 1 and 2.
            for (int32_t s = 1; s < count; ++s)
                procs->arrowSegment(&points[s], s, count);
        }
    }
    DrawObjectPointMarks(object);
    hooks->endObject(1, object);
}

void DrawPointEditObjects()
{
    RECT area;
    GetDrawingAreaRect(&area);
    LongRect bounds;
    RectToLongRect(&area, &bounds);
    ForEachPageTile(&bounds, &DrawOnTile, 0);
}
