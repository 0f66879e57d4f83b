// Path tool helpers.
#include "shapes/tools/path_tool_helpers.h"

#include "document/object_table.h"

void LongRectOfTwoPoints(const LongPt* a, const LongPt* b, LongRect* out)
{
    if (!a || !b || !out)
        return;
    *out = LongRect{a->v, a->h, a->v, a->h};
    ExtendLongRect(b, out);
}

uint16_t IsFlaggedSmoothPolygon(int16_t object)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return 0;
    const ObjectRecord* r = GetObjectRecord(object);
    if (r->kind != kKindPolygon || !(r->flags & kObjectSmoothed))
        return 0;
    return static_cast<uint16_t>(r->param2) & 1u;
}
