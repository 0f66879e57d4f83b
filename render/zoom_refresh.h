// The view scale of the active view and what follows a change of it: the
// backing store and the hit-test stamp go stale, the view and its rulers are
// repainted, the scroll bars follow and the tools hear of it.
#pragma once

#include "core/fixed.h"

// The current port's horizontal scale.
Fixed GetViewScale();
// Both scales of the current port; a changed scale drops the view's backing
// store and marks the hit-test cache stale (program variable 244 = -1).
void SetViewScale(Fixed scale);
// The scroll bars of the active document window brought up to date.
void RefreshZoomDisplay();
// The active view and its rulers invalidated, the zoom display refreshed and
// tool message 90 (view changed) broadcast.
void RefreshAfterZoom();
