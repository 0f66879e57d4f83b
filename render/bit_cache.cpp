// The view backing store, the window bits cache and the saved-bits records of
// floating palettes.
#include "render/bit_cache.h"

#include <algorithm>

#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/memory.h"
#include "paint/screen_palette.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shell/floating/float_scroll_bar.h"
#include "shell/floating/palette_frame.h"
#include "win/gdi.h"
#include "win/user_message.h"
#include "win/user_dialog.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

constexpr int32_t kAppGlobalLayerRange = 40;
constexpr int32_t kAppGlobalViewFlags = 242;
constexpr int32_t kAppGlobalActiveDocWindow = 258;
constexpr uint8_t kViewFlagServedFromStore = 0x01;
constexpr int kViewChildId = 1;
constexpr int16_t kClipToRect = 0x10;
constexpr int16_t kPortTypePixMap = 1;
constexpr int16_t kPaintPlane = 32000;

struct BackingStore {
    COffscrnPixMap* store = nullptr;
    HWND view = 0;
    RECT client = {};
    bool areaInvalidated = false;
    bool stale = false;
};

BackingStore gStore;

int16_t Width(const RECT& r)
{
    return static_cast<int16_t>(r.right - r.left);
}

int16_t Height(const RECT& r)
{
    return static_cast<int16_t>(r.bottom - r.top);
}

HWND ActiveViewChild()
{
    HWND document = static_cast<HWND>(GetAppGlobalShort(kAppGlobalActiveDocWindow));
    return document ? GetDlgItem(document, kViewChildId) : 0;
}

// A new device map covering the client rectangle, or null.
COffscrnPixMap* NewStoreFor(const RECT& client)
{
    COffscrnPixMap* map = NewOffscrnPixMap();
    if (!map)
        return nullptr;
    LongRect bounds;
    RECT c = client;
    RectToLongRect(&c, &bounds);
    if (map->IOffPixMap(&bounds, 0, Width(client), Height(client), nullptr,
                        static_cast<int32_t>(kPixMapDeviceFlag)) != 0) {
        map->Dispose();
        return nullptr;
    }
    return map;
}

} // namespace

int16_t RectInsideRect(const RECT* a, const RECT* b)
{
    if (!a || !b)
        return 0;
    // The intersection as USER forms it: all zero when it is empty.
    RECT meet = {std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                 std::min(a->bottom, b->bottom)};
    if (meet.left >= meet.right || meet.top >= meet.bottom)
        meet = RECT{0, 0, 0, 0};
    return meet.left == a->left && meet.top == a->top && meet.right == a->right && meet.bottom == a->bottom ? 1 : 0;
}

COffscrnPixMap* ViewBackingStore()
{
    return gStore.store;
}

void DropViewBackingStore()
{
    if (gStore.store)
        gStore.store->Dispose();
    gStore.store = nullptr;
}

void InvalidateBackingStore()
{
    gStore.stale = true;
}

bool BackingStoreAreaInvalidated()
{
    return gStore.areaInvalidated;
}

void SetBackingStoreAreaInvalidated(bool invalidated)
{
    gStore.areaInvalidated = invalidated;
}

void InvalidateWindowRect(HWND window, RECT* area, int16_t erase)
{
    gStore.areaInvalidated = true;
    SetAppGlobalShort(kAppGlobalLayerRange, 0);
    InvalidateRect(window, area, erase);
}

int16_t PrepareViewBackingStore(RECT* area)
{
    if (!area)
        return 0;
    HWND view = ActiveViewChild();
    int16_t result = 0;
    if (!view) {
        DropViewBackingStore();
    } else {
        RECT client;
        GetClientRect(view, &client);
        if (gStore.store && gStore.view == view && Width(client) == Width(gStore.client)
            && Height(client) == Height(gStore.client)) {
            LongRect bound;
            gStore.store->GetBound(&bound);
            RECT held;
            LongRectToRect(&bound, &held);
            result = RectInsideRect(area, &held) && !gStore.areaInvalidated ? 1 : 0;
            if (gStore.stale) {
                *area = client;
                result = 0;
            }
        } else {
            DropViewBackingStore();
            // Without a store drawing goes to the window, over the area asked for.
            if (COffscrnPixMap* map = NewStoreFor(client)) {
                gStore.store = map;
                gStore.view = view;
                gStore.client = client;
                *area = client;
            }
        }
    }
    gStore.areaInvalidated = false;
    gStore.stale = false;
    return result;
}

void BeginBackingStoreDrawing(RECT* area)
{
    PortProcTable* procs = LivePortProcs();
    if (!area || !procs || !CurrentPort())
        return;
    LongRect r;
    RectToLongRect(area, &r);
    if (procs->getDeviceKind() != 0 || !gStore.store
        || (GetAppGlobalByte(kAppGlobalViewFlags) & kViewFlagServedFromStore))
        return;
    if (gStore.store->BeginOffscreen() != 0) {
        DropViewBackingStore();
        return;
    }
    // The store's own port is current now.
    if (HRGN saved = procs->saveClip())
        DeleteObject(saved);
    procs->rect(kClipToRect, &r);
    procs->applyClip();
}

void EndBackingStoreDrawing()
{
    PortProcTable* procs = LivePortProcs();
    if (!procs || !CurrentPort() || !gStore.store || procs->getPortType() != kPortTypePixMap)
        return;
    procs->setClipRgn(0);
    gStore.store->EndOffscreen();
    gStore.store->DrawAll(1);
}

// Window bits -----------------------------------------------------------

HBITMAP GrabWindowBits(HWND window, const RECT* area)
{
    if (!window)
        return 0;
    RECT source;
    if (area) {
        source = *area;
    } else {
        RECT frame;
        GetWindowRect(window, &frame);
        source = RECT{0, 0, Width(frame), Height(frame)};
    }
    if (Width(source) <= 0 || Height(source) <= 0)
        return 0;
    HDC dc = area ? GetDC(window) : GetWindowDC(window);
    if (!dc)
        return 0;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, Width(source), Height(source));
    HDC memory = bitmap ? CreateCompatibleDC(dc) : 0;
    if (memory) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, Width(source), Height(source), dc, source.left, source.top, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    } else if (bitmap) {
        DeleteObject(bitmap);
        bitmap = 0;
    }
    ReleaseDC(window, dc);
    return bitmap;
}

int16_t PutWindowBits(HWND window, HBITMAP bitmap, const RECT* area)
{
    if (!window || !bitmap)
        return 0;
    HDC dc = area ? GetDC(window) : GetWindowDC(window);
    if (!dc)
        return 0;
    int16_t realized = RealizeAppPalette(dc);
    BITMAP info = {};
    GetObject(bitmap, sizeof info, &info);
    HDC memory = CreateCompatibleDC(dc);
    if (memory) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(dc, area ? area->left : 0, area ? area->top : 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    ReleaseDC(window, dc);
    return realized;
}

WindowBitsCache* NewWindowBitsCache(WindowBitsCache* cache)
{
    if (!cache)
        cache = static_cast<WindowBitsCache*>(NewPtr(sizeof(WindowBitsCache)));
    if (!cache)
        return nullptr;
    for (WindowBitsEntry& entry : cache->entries)
        entry = WindowBitsEntry{0, 0};
    return cache;
}

void DeleteWindowBitsCache(WindowBitsCache* cache, int16_t flags)
{
    if (cache && (flags & 1))
        DisposePtr(cache);
}

int16_t FindWindowBitsEntry(const WindowBitsCache* cache, HWND window)
{
    if (!cache)
        return -1;
    for (int16_t i = 0; i < kWindowBitsEntries; ++i)
        if (cache->entries[i].window == window)
            return i;
    return -1;
}

int16_t CacheWindowBits(WindowBitsCache* cache, HWND window)
{
    if (!cache || !window || FindWindowBitsEntry(cache, window) >= 0)
        return 0;
    int16_t free = FindWindowBitsEntry(cache, 0);
    if (free < 0)
        return 0;
    HBITMAP bitmap = GrabWindowBits(window, nullptr);
    if (!bitmap)
        return 0;
    cache->entries[free] = WindowBitsEntry{window, bitmap};
    return 1;
}

int16_t RestoreCachedWindowBits(WindowBitsCache* cache, HWND window)
{
    int16_t i = window ? FindWindowBitsEntry(cache, window) : -1;
    if (i < 0)
        return 0;
    PutWindowBits(window, cache->entries[i].bitmap, nullptr);
    return 1;
}

int16_t ForgetCachedWindowBits(WindowBitsCache* cache, HWND window)
{
    int16_t i = window ? FindWindowBitsEntry(cache, window) : -1;
    if (i < 0)
        return 0;
    if (cache->entries[i].bitmap)
        DeleteObject(cache->entries[i].bitmap);
    cache->entries[i] = WindowBitsEntry{0, 0};
    return 1;
}

void FlushWindowBitsCache(WindowBitsCache* cache)
{
    if (!cache)
        return;
    for (int16_t i = 0; i < kWindowBitsEntries; ++i)
        ForgetCachedWindowBits(cache, cache->entries[i].window);
}

void RestoreAllCachedWindowBits(WindowBitsCache* cache)
{
    if (!cache)
        return;
    for (int16_t i = 0; i < kWindowBitsEntries; ++i)
        RestoreCachedWindowBits(cache, cache->entries[i].window);
}

// Saved bits of palettes --------------------------------------------------

namespace {

// The area and where the palette's scroll bar has its thumb: bits saved at
// another scroll position show other cells.
void RecordSavedArea(SavedBitsRecord* record, HWND palette, const RECT* area)
{
    record->area = *area;
    record->scrollBar = RECT{0, 0, 0, 0};
    HWND bar = palette != 0 ? GetPaletteScrollBar(palette) : 0;
    if (bar == 0 || !IsWindow(bar))
        return;
    FloatScrollParts parts{};
    CalcFloatScrollBarParts(bar, &parts);
    record->scrollBar = parts.part[kBarThumb];
}

} // namespace

void DeleteSavedBitsBitmap(SavedBitsRecord* record)
{
    if (!record)
        return;
    if (record->bitmap)
        DeleteObject(record->bitmap);
    record->bitmap = 0;
}

void SaveChildWindowBits(SavedBitsRecord* record, HWND palette, const RECT* area)
{
    if (!record || !area)
        return;
    DeleteSavedBitsBitmap(record);
    record->bitmap = GrabWindowBits(palette, area);
    RecordSavedArea(record, palette, area);
}

HDC CreateWhiteOffscreenDC(SavedBitsRecord* record, const RECT* area, HDC dc)
{
    if (!record || !area)
        return 0;
    DeleteSavedBitsBitmap(record);
    HDC memory = CreateCompatibleDC(dc);
    if (!memory)
        return 0;
    HBITMAP bitmap = Width(*area) > 0 && Height(*area) > 0
                         ? CreateCompatibleBitmap(dc, Width(*area), Height(*area))
                         : 0;
    if (!bitmap) {
        DeleteDC(memory);
        return 0;
    }
    record->bitmap = bitmap;
    SelectObject(memory, bitmap);
    SetROP2(memory, R2_COPYPEN);
    SelectObject(memory, GetStockObject(WHITE_BRUSH));
    SelectObject(memory, GetStockObject(NULL_PEN));
    Rectangle(memory, 0, 0, kPaintPlane, kPaintPlane);
    return memory;
}

void EndOffscreenDC(SavedBitsRecord* record, HDC memory, HWND palette, const RECT* area)
{
    if (!record || !memory || !area)
        return;
    DeleteDC(memory);
    RecordSavedArea(record, palette, area);
}

int16_t RestoreChildWindowBits(SavedBitsRecord* record, HWND palette, const RECT* area)
{
    if (!record || !area || !record->bitmap)
        return 0;
    if (Width(*area) != Width(record->area) || Height(*area) != Height(record->area))
        return 0;
    SavedBitsRecord now = {};
    RecordSavedArea(&now, palette, area);
    if (now.scrollBar.top != record->scrollBar.top || now.scrollBar.left != record->scrollBar.left)
        return 0;
    HDC dc = GetDC(palette);
    if (!dc)
        return 0;
    HDC memory = CreateCompatibleDC(dc);
    if (memory) {
        HGDIOBJ old = SelectObject(memory, record->bitmap);
        BitBlt(dc, area->left, area->top, Width(*area), Height(*area), memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    ReleaseDC(palette, dc);
    return memory ? 1 : 0;
}
