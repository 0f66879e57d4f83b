// A maximised MDI child has no caption of its own: its system-menu box goes
// to the left end of the frame's menu bar (a pop-up of the child's system
// menu), its restore button to the right end (SC_RESTORE, which DefFrameProc
// hands to the child), and its title into the frame's as "Frame - [Child]".
#include "platform/user/mdi.h"
#include "platform/user/system_bitmaps.h"

#include "win/gdi.h"
#include "win/gdi_transfer.h"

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
    HBITMAP box = UserDocumentMenuBoxBitmap();
    HBITMAP restore = UserLoadSystemBitmap(OBM_RESTORE);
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
