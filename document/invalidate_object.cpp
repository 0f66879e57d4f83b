// InvalidateObject: the area an object covers now, kept for the redraw.
#include "document/invalidate_object.h"

#include <cstring>

#include "document/object_table.h"
#include "document/object_bookkeeping.h"
#include "document/object_tree.h"
#include "render/view_mapping.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/pointedit/point_marks.h"

namespace {

constexpr int16_t kContainerMargin = 4;

void UnionIntegerBounds(ObjectRecord* scratch, const int16_t bounds[4])
{
    if (bounds[0] < scratch->bounds[0])
        scratch->bounds[0] = bounds[0];
    if (bounds[1] < scratch->bounds[1])
        scratch->bounds[1] = bounds[1];
    if (bounds[2] > scratch->bounds[2])
        scratch->bounds[2] = bounds[2];
    if (bounds[3] > scratch->bounds[3])
        scratch->bounds[3] = bounds[3];
}

// An attached object's integer bounds grown by half its pen, in points.
void AddAttached(ObjectRecord* scratch, int16_t attached)
{
    ObjectRecord* r = GetObjectRecord(attached);
    int16_t bounds[4];
    std::memcpy(bounds, r->bounds, sizeof bounds);
    // The pen is measured as the hidden form of the object's kind.
    uint8_t kind = r->kind;
    r->kind = static_cast<uint8_t>(kind + kKindHiddenOffset);
    int16_t pen[2] = {1, 1};
    GetPenPixelExtent(attached, 1, pen);
    GetObjectRecord(attached)->kind = kind;
    int16_t dh = static_cast<int16_t>((WindowLengthToDocH(pen[0]) >> 17) + 1);
    int16_t dv = static_cast<int16_t>((WindowLengthToDocV(pen[1]) >> 17) + 1);
    bounds[0] = static_cast<int16_t>(bounds[0] - dh);
    bounds[1] = static_cast<int16_t>(bounds[1] - dv);
    bounds[2] = static_cast<int16_t>(bounds[2] + dh);
    bounds[3] = static_cast<int16_t>(bounds[3] + dv);
    UnionIntegerBounds(scratch, bounds);
}

} // namespace

void InvalidateObject(int16_t object)
{
    if (object < 1 || !IsObjectIdInUse(object) || !IsObjectIdInUse(kScratchObject))
        return;
    std::memcpy(GetObjectRecord(kScratchObject), GetObjectRecord(object), sizeof(ObjectRecord));
    ObjectRecord* scratch = GetObjectRecord(kScratchObject);
    uint8_t kind = scratch->kind;
    if (kind == kKindContainer || kind == kKindContainer + kKindHiddenOffset) {
        scratch->bounds[0] = static_cast<int16_t>(scratch->bounds[0] - kContainerMargin);
        scratch->bounds[1] = static_cast<int16_t>(scratch->bounds[1] - kContainerMargin);
        scratch->bounds[2] = static_cast<int16_t>(scratch->bounds[2] + kContainerMargin);
        scratch->bounds[3] = static_cast<int16_t>(scratch->bounds[3] + kContainerMargin);
    }
    RECT handles;
    if (GetPointHandlesRect(object, &handles)) {
        LongRect r;
        RectToLongRect(&handles, &r);
        int16_t bounds[4] = {static_cast<int16_t>(r.left >> 16), static_cast<int16_t>(r.top >> 16),
                             static_cast<int16_t>((r.right >> 16) + 1), static_cast<int16_t>((r.bottom >> 16) + 1)};
        UnionIntegerBounds(GetObjectRecord(kScratchObject), bounds);
    }
    int16_t steps = ObjectCount();
    for (int16_t next = GetObjectRecord(object)->nextAttached; next > 1 && steps-- > 0;
         next = GetObjectRecord(next)->nextAttached) {
        if (!IsObjectIdInUse(next) || next == object)
            break;
        AddAttached(GetObjectRecord(kScratchObject), next);
    }
}
