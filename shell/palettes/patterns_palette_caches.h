// The Patterns palette's two saved-bits caches: the drawn grid of the last
// painted palette and the grey ramp of its slider's track.
#pragma once

#include "render/bit_cache.h"
#include "win/types.h"

SavedBitsRecord* PatternsGridCache();
SavedBitsRecord* PatternsRampCache();
// The windows the two caches were taken from (0 when empty).
HWND PatternsGridCacheWindow();
void SetPatternsGridCacheWindow(HWND window);
HWND PatternsRampCacheWindow();
void SetPatternsRampCacheWindow(HWND window);
// Frees both (at shut-down and when memory runs short).
void FreePaletteBitCaches();
void FreePatternsGridCache();
