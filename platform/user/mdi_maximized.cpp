// A maximised MDI child has no caption of its own: its system-menu box goes
// to the left end of the frame's menu bar (a pop-up of the child's system
// menu), its restore button to the right end (SC_RESTORE, which DefFrameProc
// hands to the child), and its title into the frame's as "Frame - [Child]".
#include "platform/user/mdi.h"

#include "win/gdi.h"
#include "win/gdi_transfer.h"

static void FillBox(HDC dc, int left, int top, int right, int bottom, int colourIndex)
{
    RECT rect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
              static_cast<int16_t>(bottom)};
    HBRUSH brush = CreateSolidBrush(GetSysColor(colourIndex));
    if (!brush)
        return;
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// The document's system-menu box: the short bar of a child window's menu.
static void DrawSysMenuBox(HDC dc, int width, int height)
{
    FillBox(dc, 0, 0, width, height, COLOR_BTNFACE);
    FillBox(dc, width - 1, 0, width, height, COLOR_WINDOWFRAME);
    int cx = (width - 1) / 2;
    int cy = height / 2;
    FillBox(dc, cx - 3, cy, cx + 5, cy + 3, COLOR_BTNSHADOW);
    FillBox(dc, cx - 4, cy - 1, cx + 4, cy + 2, COLOR_WINDOWFRAME);
    FillBox(dc, cx - 3, cy, cx + 3, cy + 1, COLOR_BTNHIGHLIGHT);
}

// The restore button: a black separator on the left, a raised face, and a
// triangle up over a triangle down.
static void DrawRestoreButton(HDC dc, int width, int height)
{
    FillBox(dc, 0, 0, 1, height, COLOR_WINDOWFRAME);
    FillBox(dc, 1, 0, width, height, COLOR_BTNFACE);
    FillBox(dc, 1, 0, width - 1, 1, COLOR_BTNHIGHLIGHT);
    FillBox(dc, 1, 0, 2, height - 1, COLOR_BTNHIGHLIGHT);
    FillBox(dc, 1, height - 2, width, height, COLOR_BTNSHADOW);
    FillBox(dc, width - 2, 0, width, height, COLOR_BTNSHADOW);
    int cx = width / 2;
    int cy = height / 2;
    for (int i = 0; i < 4; ++i) {
        FillBox(dc, cx - i, cy - 5 + i, cx + i + 1, cy - 4 + i, COLOR_BTNTEXT);
        FillBox(dc, cx - i, cy + 5 - i, cx + i + 1, cy + 6 - i, COLOR_BTNTEXT);
    }
}

static HBITMAP MakeBitmap(void (*draw)(HDC, int, int))
{
    int width = GetSystemMetrics(SM_CXSIZE);
    int height = GetSystemMetrics(SM_CYSIZE);
    HDC screen = GetDC(0);
    if (!screen)
        return 0;
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(0, screen);
    if (!bitmap || !dc) {
        if (bitmap)
            DeleteObject(bitmap);
        if (dc)
            DeleteDC(dc);
        return 0;
    }
    HGDIOBJ previous = SelectObject(dc, bitmap);
    draw(dc, width, height);
    if (previous)
        SelectObject(dc, previous);
    DeleteDC(dc);
    return bitmap;
}

std::string UserMdiFrameTitle(const MdiClient* mdi, const std::string& title)
{
    if (!mdi->decorChild || !IsWindow(mdi->decorChild))
        return title;
    char child[128] = {};
    GetWindowText(mdi->decorChild, child, sizeof child);
    return title + " - [" + child + "]";
}

static void ShowFrameTitle(MdiClient* mdi)
{
    if (!mdi->frame || !IsWindow(mdi->frame))
        return;
    std::string shown = UserMdiFrameTitle(mdi, mdi->frameTitle);
    char current[256] = {};
    GetWindowText(mdi->frame, current, sizeof current);
    if (shown != current)
        DefWindowProc(mdi->frame, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(shown.c_str()));
}

void UserMdiRemoveMaximized(MdiClient* mdi)
{
    HMENU bar = mdi->decorMenu;
    if (bar && IsMenu(bar)) {
        if (GetMenuItemCount(bar) > 0 && GetSubMenu(bar, 0) == mdi->decorPopup &&
            (GetMenuState(bar, 0, MF_BYPOSITION) & MF_BITMAP))
            RemoveMenu(bar, 0, MF_BYPOSITION);
        int last = GetMenuItemCount(bar) - 1;
        if (last >= 0 && GetMenuItemID(bar, last) == SC_RESTORE &&
            (GetMenuState(bar, last, MF_BYPOSITION) & MF_BITMAP))
            RemoveMenu(bar, last, MF_BYPOSITION);
    }
    for (HBITMAP& bitmap : mdi->decorBitmaps) {
        if (bitmap)
            DeleteObject(bitmap);
        bitmap = 0;
    }
    mdi->decorMenu = 0;
    mdi->decorChild = 0;
    mdi->decorPopup = 0;
}

static void AddMaximized(MdiClient* mdi, HWND child, HMENU bar)
{
    HMENU popup = GetSystemMenu(child, FALSE);
    HBITMAP box = MakeBitmap(DrawSysMenuBox);
    HBITMAP restore = MakeBitmap(DrawRestoreButton);
    mdi->decorBitmaps[0] = box;
    mdi->decorBitmaps[1] = restore;
    if (!popup || !box || !restore)
        return;
    if (!InsertMenu(bar, 0, MF_BYPOSITION | MF_POPUP | MF_BITMAP, popup,
                    reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(box))))
        return;
    mdi->decorMenu = bar;
    mdi->decorChild = child;
    mdi->decorPopup = popup;
    AppendMenu(bar, MF_BITMAP | MF_HELP, SC_RESTORE,
               reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(restore)));
}

void UserMdiUpdateMaximized(MdiClient* mdi)
{
    HWND frame = mdi->frame;
    HWND want = 0;
    if (mdi->maximized && mdi->active && IsWindow(mdi->active) && IsZoomed(mdi->active))
        want = mdi->active;
    HMENU bar = frame && IsWindow(frame) ? GetMenu(frame) : 0;
    if (!IsMenu(bar))
        bar = 0;
    bool changed = want != mdi->decorChild || (want && bar != mdi->decorMenu);
    if (changed) {
        UserMdiRemoveMaximized(mdi);
        if (want)
            mdi->decorChild = want;  // named in the title even with no menu bar
        if (want && bar)
            AddMaximized(mdi, want, bar);
    }
    ShowFrameTitle(mdi);
    if (changed && frame && IsWindow(frame))
        DrawMenuBar(frame);
}
