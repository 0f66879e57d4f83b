// Internal to USER: GDI regions to and from USER's box sets.
#pragma once

#include "platform/user/box_set.h"
#include "win/types.h"

BoxSet UserRegionToBoxSet(HRGN region);
// Makes `region` hold the boxes; answers the region kind (NULLREGION,
// SIMPLEREGION, COMPLEXREGION) or 0 on failure.
int UserBoxSetToRegion(const BoxSet& boxes, HRGN region);
