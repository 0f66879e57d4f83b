// The caption bar of floating windows ("FWCaptionClass"): a bar with a close
// box that moves its window when dragged.
#include <algorithm>
#include <cstring>

#include "core/events.h"
#include "shell/app/interface_drawing.h"
#include "shell/floating/float_geometry.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_protocol.h"
#include "shell/frame/popup_menus.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr int16_t kCloseBoxBitmap = 202;
constexpr int kTitleLength = 255;
constexpr UINT kToolboxMenus = 2;         // menu resource of the toolbox's pop-ups
constexpr int kCaptionMenuIndex = 3;      // its "Close" pop-up
constexpr UINT kCaptionToolCommand = 9220;
constexpr int16_t kCloseBoxSide = 10;
constexpr WPARAM kDragMove = 0xF012; // SC_MOVE + 2: the system drags the window

// Draws the floating window's own text centred over the whole caption client area. The font,
// background mode and text colour are put back before returning, so the caller's DC leaves here as
// it came in.
void DrawCaptionTitle(HDC dc, HWND caption, HWND floating, bool enabled)
{
    char title[kTitleLength + 1] = {};
    GetWindowText(floating, title, sizeof title);
    RECT client;
    GetClientRect(caption, &client);
    HGDIOBJ font = SelectObject(dc, GetPaletteFont());
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF color = SetTextColor(dc, enabled ? GetSysColor(COLOR_CAPTIONTEXT) : GetSysColor(COLOR_GRAYTEXT));
    DrawTextCentered(dc, &client, title, static_cast<int16_t>(std::strlen(title)));
    SetTextColor(dc, color);
    SetBkMode(dc, mode);
    SelectObject(dc, font);
}

// Inversion undoes itself, so calls come in pairs: OnPress darkens the box on the press, and
// ShowFloatCaptionMenu restores it on both of its ways out. The double-click path skips the second
// call because the window is being destroyed.
void InvertCloseBox(HWND caption)
{
    HDC dc = GetWindowDC(caption);
    RECT box{0, 0, 9, 9};
    InvertRect(dc, &box);
    ReleaseDC(caption, dc);
}

// The screen rectangle of the caption's first `length` pixels along it, or of
// the rest beside them.
RECT CaptionPart(HWND caption, bool box)
{
    RECT client;
    GetClientRect(caption, &client);
    // A square client counts as horizontal; DrawFloatCaption makes the same test, so the hit areas
    // match the painted ones.
    bool across = client.right >= client.bottom;
    RECT part = client;
    if (across) {
        if (box)
            part.right = static_cast<int16_t>(std::min<int>(client.right, kFloatCaptionSize));
        else
            part.left = kFloatCaptionSize;
    } else {
        if (box)
            part.bottom = static_cast<int16_t>(std::min<int>(client.bottom, kFloatCaptionSize));
        else
            part.top = kFloatCaptionSize;
    }
    // Only the top-left corner is converted, then the rectangle is shifted by the difference,
    // which keeps its size. A part at 0,0 whose corner maps to 300,200 moves by exactly 300,200.
    POINT corner{part.left, part.top};
    ClientToScreen(caption, &corner);
    OffsetRect(&part, corner.x - part.left, corner.y - part.top);
    return part;
}

void CloseFromBox(HWND floating, bool all)
{
    if (all)
        CloseAllFloatWindows();
    else
        DestroyWindow(floating);
}

// The caption menu: Close and Close All, the palette's tool item when it
// has one, and whatever the palette makes of the menu.
void ShowFloatCaptionMenu(HWND caption, EventRecord* event)
{
    HWND floating = GetParent(caption);
    HWND content = FloatContentWindow(floating);
    HMENU menus = LoadMenu(ProgramResourceInstance(), MAKEINTRESOURCE(kToolboxMenus));
    // The submenu belongs to the loaded menu, so destroying that menu at the end also frees this
    // one and the items appended to it.
    HMENU menu = menus ? GetSubMenu(menus, kCaptionMenuIndex) : 0;
    if (!menu) {
        InvertCloseBox(caption);
        if (menus)
            DestroyMenu(menus);
        return;
    }
    if (content) {
        char text[256] = {};
        // A nonzero answer means the palette supplied a text. The separator then takes position 3
        // and the tool item position 4, after Close and Close All; the position tests below depend
        // on this order.
        if (SendMessage(content, kPaletteToolItemText, 0, reinterpret_cast<LPARAM>(text)) != 0) {
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenu(menu, MF_STRING, kCaptionToolCommand, text);
        }
        // Sent after the tool item is added, so the palette gets the menu with all the standard
        // items in place.
        SendMessage(content, kPaletteCaptionMenu, reinterpret_cast<WPARAM>(menu), 0);
    }
    PaletteTrackRecord record{};
    record.window = caption;
    POINT corner{0, kCloseBoxSide};
    ClientToScreen(caption, &corner);
    record.openAt = corner;
    record.cellRect = CaptionPart(caption, true);
    GetWindowRect(caption, &record.windowRect);
    uint16_t answer = TrackMenuPopup(menu, event, &record);
    InvertCloseBox(caption);
    // Position counts from 1; 0 stands for a menu that ended without a choice, and nothing is done
    // then.
    int16_t position = (answer & kPopupEnded) ? static_cast<int16_t>(answer & kTrackCellMask) : int16_t{0};
    if (position > 0) {
        // Menu calls count from 0, hence the minus one. Choosing the tool item at position 4 sends
        // index 3 in the low word and command 9220 in the high word.
        UINT command = GetMenuItemID(menu, position - 1);
        LPARAM chosen = MAKELPARAM(position - 1, command);
        LRESULT handled = content ? SendMessage(content, kPaletteCaptionCommand, reinterpret_cast<WPARAM>(menu), chosen)
                                  : 0;
        // The palette is asked first, and a nonzero answer suppresses the standard action. Without
        // a content window the result is 0, so Close and Close All still work.
        if (handled == 0) {
            if (position == 1)
                DestroyWindow(floating);
            else if (position == 2)
                CloseAllFloatWindows();
            else if (position == 4 && content)
                PostMessage(content, kPaletteOpenTool, 0, 0);
        }
    }
    DestroyMenu(menus);
}

void OnPress(HWND caption, LPARAM lParam)
{
    HWND floating = GetParent(caption);
    // The casts keep the sign of the packed client coordinates.
    int16_t x = static_cast<int16_t>(LOWORD(lParam));
    int16_t y = static_cast<int16_t>(HIWORD(lParam));
    EventRecord event;
    GetMessageEventState(&event);
    if (x < 11 && y < 11) {
        InvertCloseBox(caption);
        RECT column = CaptionPart(caption, true);
        // Ctrl is read before the wait, so the choice between closing one window and closing all
        // is settled at the first click.
        bool all = GetKeyState(VK_CONTROL) < 0;
        if (WaitForDoubleClick(&event, &column)) {
            CloseFromBox(floating, all);
            return;
        }
        ShowFloatCaptionMenu(caption, &event);
        return;
    }
    RECT beside = CaptionPart(caption, false);
    if (WaitForDoubleClick(&event, &beside)) {
        if (HWND content = FloatContentWindow(floating))
            PostMessage(content, kPaletteOpenTool, 0, 0);
        return;
    }
    // WM_SYSCOMMAND carries the pointer in screen coordinates, while the press arrived in client
    // ones.
    POINT point{x, y};
    ClientToScreen(caption, &point);
    SendMessage(floating, WM_SYSCOMMAND, kDragMove, MAKELPARAM(point.x, point.y));
}

} // namespace

// Paints the caption of a floating window into its window DC.
void DrawFloatCaption(HWND caption)
{
    HWND floating = GetParent(caption);
    if (caption == 0 || floating == 0)
        return;
    RECT client;
    GetClientRect(caption, &client);
    bool across = client.right >= client.bottom;
    bool enabled = IsWindowEnabled(floating);
    HDC dc = GetWindowDC(caption);
    HBRUSH bar = CreateSolidBrush(GetSysColor(enabled ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    HGDIOBJ oldBrush = SelectObject(dc, bar);
    // The rectangle reaches one pixel past each side, so the pen outline falls outside the client
    // area. For a 100 by 12 client it runs from -1,-1 to 101,13, putting the right edge at x =
    // 100.
    RECT face{-1, -1, static_cast<int16_t>(client.right + 1), static_cast<int16_t>(client.bottom + 1)};
    // A disabled window gets no close box; the bar then fills the whole caption.
    if (enabled) {
        if (HBITMAP box = LoadBitmap(ProgramResourceInstance(), MAKEINTRESOURCE(kCloseBoxBitmap))) {
            BlitBitmapAt(dc, 0, 0, box, SRCCOPY);
            DeleteObject(box);
        }
        if (across)
            face.left = kFloatCaptionSize;
        else
            face.top = kFloatCaptionSize;
    }
    Rectangle(dc, face.left, face.top, face.right, face.bottom);
    // The brush has to leave the DC before it can be deleted.
    SelectObject(dc, oldBrush);
    DeleteObject(bar);
    if (FloatWindowFlags(floating) & kFloatTitled)
        DrawCaptionTitle(dc, caption, floating, enabled);
    ReleaseDC(caption, dc);
}

LRESULT FWCAPTIONPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCPAINT:
        if (IsWindowVisible(GetParent(hwnd)))
            DrawFloatCaption(hwnd);
        return 0;
    case WM_PAINT: {
        // The empty BeginPaint and EndPaint pair validates the update region; without it WM_PAINT
        // would keep coming. The drawing itself goes through a window DC afterwards.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        DrawFloatCaption(hwnd);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        // A centred title moves with the size, so the whole caption is repainted, not just the
        // newly exposed strip.
        if (FloatWindowFlags(GetParent(hwnd)) & kFloatTitled)
            RedrawWindow(hwnd, nullptr, 0, RDW_FRAME | RDW_INVALIDATE);
        return DefFloatChildProc(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        // Default handling runs first because OnPress may destroy the window; hwnd isn't used
        // after it.
        DefFloatChildProc(hwnd, message, wParam, lParam);
        OnPress(hwnd, lParam);
        return 0;
    default:
        return DefFloatChildProc(hwnd, message, wParam, lParam);
    }
}
