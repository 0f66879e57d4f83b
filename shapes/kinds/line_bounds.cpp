#include "shapes/kinds/line_bounds.h"

#include "document/object_table.h"
#include "render/arrowheads_draw.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "render/port_text_state.h"
#include "shapes/geometry/path_records.h"
#include "shapes/kinds/arrowheads.h"
#include "shapes/kinds/dimension_labels.h"
#include "shapes/kinds/line_objects.h"

namespace {

constexpr int16_t kAlignBaselineCentred = 1;
constexpr int32_t kScaleOneToOne = 0x00010001;

}  // namespace

int16_t AddLineLabelBounds(int16_t line, LongRect* inout)
{
    LineData data;
    DrawHookTable* hooks = LiveDrawHooks();
    if (!inout || !ReadObjectLine(line, &data) || !CurrentPort() || !LivePortProcs() || !hooks->beginSession
        || !hooks->endSession)
        return 0;
    LiveDrawHooks()->beginSession();
    LivePortProcs()->pushState();
    LongPt a, b, anchor;
    LineDataPoints(&data, &a, &b);
    Fixed length = 0;
    SegmentLengthAndDirection(&a, &b, &length);
    LineLabelAnchor(&a, &b, &anchor);
    char text[256];
    MeasurementText(length, text);
    PortProcTable* procs = LivePortProcs();
    procs->setTextFace(data.arrows.labelFace);
    procs->setTextSize(data.arrows.labelSize);
    procs->setTextFont(data.arrows.labelFont);
    procs->setTextAlign(kAlignBaselineCentred);
    DrawPort* port = CurrentPort();
    SetTextStyleScaled(port->textSize, port->textFont, port->textFace, kScaleOneToOne, kScaleOneToOne);
    LongRect box;
    PlaceDimensionLabel(text, &anchor, &box);
    LivePortProcs()->popState();
    LiveDrawHooks()->endSession();
    UnionLongRect(inout, &box, inout);
    return 0;
}

void RecalcLineBounds(int16_t line)
{
    LineData data;
    if (!ReadObjectLine(line, &data))
        return;
    LongRect box;
    GetLineEnds(line, &box);
    uint16_t flags = static_cast<uint16_t>(GetObjectRecord(line)->param2);
    if (flags != 0 && CurrentPort() && LivePortProcs() && LiveDrawHooks()->beginObject) {
        // The line's own pen, colours and heads, on a pushed port state.
        LivePortProcs()->pushState();
        LiveDrawHooks()->beginObject(line);
        LongPt a, b;
        LineDataPoints(&data, &a, &b);
        LongRect work = box;
        if (flags & kLineLabel)
            AddLineLabelBounds(line, &work);
        if ((flags & (kLineArrowAtFirst | kLineArrowAtSecond)) && SaveNullPortProcs()) {
            // Heads are only measured.
            LongPt pen = {CurrentPort()->penHeight, CurrentPort()->penWidth};
            if (flags & kLineArrowAtFirst)
                ArrowheadBetween(&b, &a, &pen, &work);
            if (flags & kLineArrowAtSecond)
                ArrowheadBetween(&a, &b, &pen, &work);
            RestorePortProcs();
        }
        LivePortProcs()->popState();
        UnionLongRect(&box, &work, &box);
    }
    if (box.right == box.left)
        box.right += 1;
    if (box.bottom == box.top)
        box.bottom += 1;
    SetObjectLongRect(&box, line);
}
