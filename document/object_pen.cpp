#include "document/object_pen.h"

#include <algorithm>
#include <cstring>

#include "core/fixed.h"
#include "document/object_bookkeeping.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/kinds/object_styles.h"
#include "shapes/pointedit/point_marks.h"

namespace {

// How far a container's recorded area reaches past its bounds, in points.
constexpr int16_t kContainerMargin = 4;
// The smallest Fixed: 1/65,536 point.
constexpr Fixed kSmallestPen = 1;

// A signed 8.8 pen byte pair widened to 16.16.
Fixed PenFixed(int8_t whole, uint8_t fraction)
{
    return (static_cast<Fixed>(whole) * 256 + fraction) * 256;
}

// Window pixels of a port pen length; a nonzero length is at least 1.
int32_t PenPixels(Fixed length, int16_t (*toWindow)(Fixed))
{
    if (length == 0)
        return 0;
    int32_t pixels = toWindow(length);
    return pixels == 0 ? 1 : pixels & 0xFFFF;
}

void UniteBounds(int16_t into[4], const int16_t add[4])
{
    into[0] = std::min(into[0], add[0]);
    into[1] = std::min(into[1], add[1]);
    into[2] = std::max(into[2], add[2]);
    into[3] = std::max(into[3], add[3]);
}

} // namespace

int32_t SetPenFromObject(int16_t object, int16_t atLeastOne)
{
    DrawPort* port = CurrentPort();
    if (!port || !LivePortProcs() || !IsObjectIdInUse(object))
        return 0;
    const ObjectRecord* r = GetObjectRecord(object);
    Fixed width = PenFixed(r->penWidth, r->penWidthFrac);
    Fixed height = PenFixed(r->penHeight, r->penHeightFrac);
    if (atLeastOne) {
        if (width == 0)
            width = kSmallestPen;
        if (height == 0)
            height = kSmallestPen;
    }
    LivePortProcs()->setPenSize(width, height);
    int32_t h = PenPixels(port->penWidth, DocLengthToWindowH);
    int32_t v = PenPixels(port->penHeight, DocLengthToWindowV);
    return static_cast<int32_t>(static_cast<uint32_t>(h) << 16 | static_cast<uint32_t>(v));
}

void SetPortPenAndFillFromObject(int16_t object)
{
    PortProcTable* procs = LivePortProcs();
    if (!procs || !CurrentPort() || !IsObjectIdInUse(object))
        return;
    const ObjectRecord* r = GetObjectRecord(object);
    uint8_t pen = r->penPattern;
    uint8_t fill = r->fillPattern;
    ColorStruct fore, back;
    GetObjectForeColor(object, &fore);
    GetObjectBackColor(object, &back);
    procs->setPenPatternIndexAndColors(pen, &fore, &back);
    procs->setFillPatternIndexAndColors(fill, &fore, &back);
}

void InvalidateObject(int16_t object)
{
    if (object == kScratchObject || !IsObjectIdInUse(object) || !IsObjectIdInUse(kScratchObject))
        return;
    ObjectRecord* scratch = GetObjectRecord(kScratchObject);
    std::memcpy(scratch, GetObjectRecord(object), sizeof(ObjectRecord));
    if (scratch->kind == kKindContainer || scratch->kind == kKindContainer + kKindHiddenOffset) {
        scratch->bounds[0] = static_cast<int16_t>(scratch->bounds[0] - kContainerMargin);
        scratch->bounds[1] = static_cast<int16_t>(scratch->bounds[1] - kContainerMargin);
        scratch->bounds[2] = static_cast<int16_t>(scratch->bounds[2] + kContainerMargin);
        scratch->bounds[3] = static_cast<int16_t>(scratch->bounds[3] + kContainerMargin);
    }
    // The control handles of a path in point editing are drawn around it.
    RECT handles;
    if (GetPointHandlesRect(object, &handles)) {
        LongRect r;
        RectToLongRect(&handles, &r);
        int16_t around[4] = {static_cast<int16_t>(r.left >> 16), static_cast<int16_t>(r.top >> 16),
                             static_cast<int16_t>((r.right >> 16) + 1), static_cast<int16_t>((r.bottom >> 16) + 1)};
        UniteBounds(GetObjectRecord(kScratchObject)->bounds, around);
    }

    // A damaged chain that loops ends after as many steps as there are objects.
    int32_t limit = ObjectCount();
    for (int16_t a = GetNextAttached(object); a > kScratchObject && a != object && IsObjectIdInUse(a) && limit-- > 0;
         a = GetNextAttached(a)) {
        ObjectRecord* attached = GetObjectRecord(a);
        uint8_t kind = attached->kind;
        attached->kind = static_cast<uint8_t>(kind + kKindHiddenOffset);
        int16_t pen[2] = {1, 1};
        GetPenPixelExtent(a, 1, pen);
        GetObjectRecord(a)->kind = kind;
        const int16_t* b = GetObjectRecord(a)->bounds;
        int16_t widened[4] = {static_cast<int16_t>(b[0] - pen[0]), static_cast<int16_t>(b[1] - pen[1]),
                              static_cast<int16_t>(b[2] + pen[0]), static_cast<int16_t>(b[3] + pen[1])};
        UniteBounds(GetObjectRecord(kScratchObject)->bounds, widened);
    }
}
