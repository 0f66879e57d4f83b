// Caches of screen pixels that spare slow redraws:
// - the view backing store, an offscreen device map the size of the active
//   view's client area: the document is drawn into it and copied to the
//   window, and a later repaint of an area the store still holds is a copy;
// - the window bits cache, up to five windows whose screen pixels were saved
//   as bitmaps (the frame window's quick repaint after a palette change);
// - saved-bits records of floating palettes: one bitmap of an area of a
//   palette window, restored only while the area's size is unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

class COffscrnPixMap;

// View backing store ------------------------------------------------------

// 1 when the area can be copied from the store; otherwise 0, with the area
// widened to the whole client area when the store is new or stale.
int16_t PrepareViewBackingStore(RECT* area);
// Disposes of the store.
void DropViewBackingStore();
// The whole store is stale: the next prepare redraws the whole view.
void InvalidateBackingStore();
// Service 975: invalidates the area of a window (null: all of it), marks the
// store's area as changed and makes the next redraw cover all layers.
void InvalidateWindowRect(HWND window, RECT* area, int16_t erase);
// Drawing hook 1 and 2: drawing goes into the store, clipped to the area, and
// the whole store is then copied to the window.
void BeginBackingStoreDrawing(RECT* area);
void EndBackingStoreDrawing();
// The flag InvalidateWindowRect and InvalRect set: some area of the view
// changed, so the next prepare draws the area asked for.
bool BackingStoreAreaInvalidated();
void SetBackingStoreAreaInvalidated(bool invalidated);
// 1 when a lies within b.
int16_t RectInsideRect(const RECT* a, const RECT* b);
// The store, null when none; the drawing driver copies it to the window.
COffscrnPixMap* ViewBackingStore();

// Window bits cache -------------------------------------------------------

#pragma pack(push, 1)
struct WindowBitsEntry {
    HWND window; // 0: a free entry
    HBITMAP bitmap;
};
struct WindowBitsCache {
    WindowBitsEntry entries[5];
};
#pragma pack(pop)
static_assert(sizeof(WindowBitsCache) == 20, "WindowBitsCache is 20 bytes");

constexpr int16_t kWindowBitsEntries = 5;

// A new bitmap holding the pixels of the area (client coordinates), or of the
// whole window with its frame when the area is null; 0 when none can be made.
HBITMAP GrabWindowBits(HWND window, const RECT* area);
// Copies the bitmap to the area's top-left corner (the window's, frame
// included, when null) after realising the program palette in the DC;
// answers RealizePalette's result.
int16_t PutWindowBits(HWND window, HBITMAP bitmap, const RECT* area);

WindowBitsCache* NewWindowBitsCache(WindowBitsCache* cache);
// Frees the cache when flags and 1 is not 0 (the bitmaps are not touched).
void DeleteWindowBitsCache(WindowBitsCache* cache, int16_t flags);
int16_t FindWindowBitsEntry(const WindowBitsCache* cache, HWND window);
int16_t CacheWindowBits(WindowBitsCache* cache, HWND window);
int16_t RestoreCachedWindowBits(WindowBitsCache* cache, HWND window);
int16_t ForgetCachedWindowBits(WindowBitsCache* cache, HWND window);
void FlushWindowBitsCache(WindowBitsCache* cache);
void RestoreAllCachedWindowBits(WindowBitsCache* cache);

// Saved bits of palettes --------------------------------------------------

#pragma pack(push, 1)
struct SavedBitsRecord {
    HBITMAP bitmap; // 0 when none
    RECT area;      // window coordinates of the saved area
    RECT scrollBar; // layout rectangle of the palette's scroll bar when saved
};
#pragma pack(pop)
static_assert(sizeof(SavedBitsRecord) == 18 && offsetof(SavedBitsRecord, area) == 2
                  && offsetof(SavedBitsRecord, scrollBar) == 10,
              "SavedBitsRecord is 18 bytes");

void DeleteSavedBitsBitmap(SavedBitsRecord* record);
void SaveChildWindowBits(SavedBitsRecord* record, HWND palette, const RECT* area);
// A memory DC compatible with dc holding a white bitmap of the area's size
// (kept in the record); 0 when the DC or the bitmap cannot be made.
HDC CreateWhiteOffscreenDC(SavedBitsRecord* record, const RECT* area, HDC dc);
// Deletes the memory DC and records the area as SaveChildWindowBits does.
void EndOffscreenDC(SavedBitsRecord* record, HDC memory, HWND palette, const RECT* area);
// 1 after copying the saved bitmap to the area when it has the saved size.
int16_t RestoreChildWindowBits(SavedBitsRecord* record, HWND palette, const RECT* area);
