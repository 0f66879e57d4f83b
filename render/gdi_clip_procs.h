// The clip procedures of the GDI back end: the port's clip region saved,
// narrowed by shape verbs, applied to the DC and given back.
#pragma once

#include "core/long_geometry.h"
#include "win/types.h"

// Slot 49: the port gets a copy of its region and the caller the old one;
// without a region the port gets the whole plane and the caller 0.
HRGN PortSaveClip();
// Slot 50: selects the port's region into the DC.
void PortApplyClip();
// Slot 51: the port's region is replaced by `region` (0: none, the DC
// unclipped).
void PortSetClipRgn(HRGN region);
// Saves the clip and narrows it to r (or sets it to r when there was none);
// answers what slot 49 answered, for a later slot 51.
HRGN SaveAndClipToRect(const LongRect* r);
