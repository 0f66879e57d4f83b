// The Patterns palette's caches, given back whenever memory runs short.
#include "shell/palettes/patterns_palette_caches.h"

#include "core/memory.h"

namespace {

// Keeps two saved bitmaps, each with the window it was taken from. Fetching either record first
// registers a flush callback, so running short of memory can release both.
SavedBitsRecord gGrid{};
SavedBitsRecord gRamp{};
HWND gGridWindow = 0;
HWND gRampWindow = 0;
bool gFlushRegistered = false;

void RegisterFlush()
{
    // A failed registration leaves the flag false, so the next fetch tries again.
    if (!gFlushRegistered)
        gFlushRegistered = RegisterMemoryFlushProc(FreePaletteBitCaches) != 0;
}

}  // namespace

SavedBitsRecord* PatternsGridCache()
{
    RegisterFlush();
    return &gGrid;
}

SavedBitsRecord* PatternsRampCache()
{
    RegisterFlush();
    return &gRamp;
}

HWND PatternsGridCacheWindow()
{
    return gGridWindow;
}

void SetPatternsGridCacheWindow(HWND window)
{
    gGridWindow = window;
}

HWND PatternsRampCacheWindow()
{
    return gRampWindow;
}

void SetPatternsRampCacheWindow(HWND window)
{
    gRampWindow = window;
}

void FreePatternsGridCache()
{
    DeleteSavedBitsBitmap(&gGrid);
    // The owner goes with the bitmap, so no window still matches an emptied cache.
    gGridWindow = 0;
}

void FreePaletteBitCaches()
{
    FreePatternsGridCache();
    DeleteSavedBitsBitmap(&gRamp);
    gRampWindow = 0;
}
