#include "platform/user/region_bridge.h"

#include "platform/gdi/region.h"

BoxSet UserRegionToBoxSet(HRGN handle)
{
    BoxSet boxes;
    const RegionObject* object = GdiFind<RegionObject>(handle);
    if (!object)
        return boxes;
    // The bands are disjoint already.
    for (const IntRect& rect : object->region.rects)
        boxes.Add(Box{rect.left, rect.top, rect.right, rect.bottom});
    return boxes;
}

int UserBoxSetToRegion(const BoxSet& boxes, HRGN handle)
{
    RegionObject* object = GdiFind<RegionObject>(handle);
    if (!object)
        return 0;
    RegionBuilder builder;
    for (const Box& box : boxes.Boxes())
        builder.AddRect(IntRect{box.left, box.top, box.right, box.bottom});
    object->region = builder.Finish();
    return object->region.Kind();
}
