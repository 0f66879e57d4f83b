// The mouse, the button, ticks, pending keys and invalidation.
#include "render/mac_primitives_input.h"

#include "core/app_globals.h"
#include "core/input_state.h"
#include "render/bit_cache.h"
#include "win/system.h"
#include "win/user_clipboard.h"
#include "win/user_message.h"
#include "win/user_dialog.h"
#include "win/user_input.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

HWND gMouseView = 0;

constexpr int kViewWindowId = 1;
constexpr DWORD kMillisecondsPerTick = 16;

} // namespace

HWND ActiveViewWindow()
{
    HWND document = static_cast<HWND>(GetAppGlobalShort(kAppGlobalActiveDocWindow));
    if (!document || !IsWindow(document))
        return 0;
    return GetDlgItem(document, kViewWindowId);
}

HWND MouseViewWindow()
{
    if (gMouseView && IsWindow(gMouseView))
        return gMouseView;
    return ActiveViewWindow();
}

void SetMouseViewWindow(HWND view)
{
    gMouseView = view;
}

BOOL ViewDirtyFlag()
{
    return BackingStoreAreaInvalidated() ? TRUE : FALSE;
}

void SetViewDirtyFlag(BOOL dirty)
{
    SetBackingStoreAreaInvalidated(dirty != FALSE);
}

void InvalRect(const RECT* rect)
{
    SetBackingStoreAreaInvalidated(true);
    HWND view = ActiveViewWindow();
    if (view)
        InvalidateRect(view, rect, TRUE);
}

void GetMouse(POINT* out)
{
    if (!out)
        return;
    GetCursorPos(out);
    HWND view = MouseViewWindow();
    if (view)
        ScreenToClient(view, out);
}

void ViewClientToScreen(POINT* point)
{
    HWND view = MouseViewWindow();
    if (point && view)
        ClientToScreen(view, point);
}

int16_t Button()
{
    MSG msg;
    PeekMessage(&msg, 0, WM_SYSKEYDOWN, WM_SYSKEYUP, PM_REMOVE | PM_NOYIELD);
    return MouseButtonDown() ? 1 : 0;
}

void Delay(int32_t ticks, int32_t* final)
{
    DWORD start = GetTickCount();
    DWORD wait = ticks > 0 ? static_cast<DWORD>(ticks) * kMillisecondsPerTick : 0;
    DWORD now = start;
    // Unsigned differences keep the wait right across the counter's wrap.
    while (now - start < wait)
        now = GetTickCount();
    if (final)
        *final = static_cast<int32_t>(now);
}

int16_t IsKeyPending(int16_t skip)
{
    if (skip)
        return 0;
    HWND view = MouseViewWindow();
    if (!view)
        return 0;
    MSG msg;
    return PeekMessage(&msg, view, WM_KEYDOWN, WM_CHAR, PM_NOREMOVE | PM_NOYIELD) ? 1 : 0;
}

void EmptyClipboardNow()
{
    HWND frame = static_cast<HWND>(GetAppGlobalShort(kAppGlobalFrameWindow));
    if (!OpenClipboard(frame))
        return;
    EmptyClipboard();
    CloseClipboard();
}
