#include "platform/user/region_bridge.h"

// GDI regions arrive with GDI's region objects; until then no region has boxes.
BoxSet UserRegionToBoxSet(HRGN region)
{
    (void)region;
    return {};
}

int UserBoxSetToRegion(const BoxSet& boxes, HRGN region)
{
    (void)boxes;
    (void)region;
    return 0;
}
