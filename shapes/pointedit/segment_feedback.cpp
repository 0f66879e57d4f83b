// XorDrawBezierSegment.
#include "shapes/pointedit/segment_feedback.h"

#include "render/document_draw_pages.h"
#include "render/port_procs.h"

namespace {

constexpr int16_t kPenModeInvert = 10;

// The tile walk's data is 32 bits wide: the segment is kept here meanwhile.
const LongPt* gSegment = nullptr;

int16_t DrawSegmentOnTile(LongRect*, int16_t, int16_t, int32_t)
{
    if (gSegment != nullptr)
        LivePortProcs()->bezierSegment(gSegment, 1, 1);
    return 0;
}

} // namespace

void XorDrawBezierSegment(const LongPt segment[4])
{
    PortProcTable* procs = LivePortProcs();
    if (segment == nullptr || procs == nullptr)
        return;
    LongRect r;
    LongRectOfPoints(&r, segment, 4, 1);
    procs->setPenMode(kPenModeInvert);
    gSegment = segment;
    ForEachPageTile(&r, &DrawSegmentOnTile, 0);
    gSegment = nullptr;
}
