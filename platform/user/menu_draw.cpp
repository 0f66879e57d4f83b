#include "platform/user/menu_draw.h"

#include <algorithm>

#include "platform/user/menu_layout.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/gdi_transfer.h"
#include "win/user_controls.h"

static void Fill(HDC dc, const RECT& rect, int colourIndex)
{
    HBRUSH brush = CreateSolidBrush(GetSysColor(colourIndex));
    if (!brush)
        return;
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Draws `text` at (x, y) with its mnemonic underlined.
static void DrawShownText(HDC dc, int x, int y, const std::string& text, int mnemonic)
{
    int length = static_cast<int>(std::min<size_t>(text.size(), 255));
    TextOut(dc, x, y, text.c_str(), length);
    if (mnemonic < 0 || mnemonic >= length)
        return;
    int before = LOWORD(GetTextExtent(dc, text.c_str(), mnemonic));
    int width = LOWORD(GetTextExtent(dc, text.c_str() + mnemonic, 1));
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    RECT line{static_cast<int16_t>(x + before), static_cast<int16_t>(y + metrics.tmAscent + 1),
              static_cast<int16_t>(x + before + width), static_cast<int16_t>(y + metrics.tmAscent + 2)};
    HBRUSH brush = CreateSolidBrush(GetTextColor(dc));
    if (brush) {
        FillRect(dc, &line, brush);
        DeleteObject(brush);
    }
}

// An MF_BITMAP item: the picture at the item's left (after the check-mark
// margin in a pop-up), centred in its height and cut to the item; inverted
// while selected.
static void DrawBitmapItem(HDC dc, const MenuItem& item, const RECT& box, bool inBar)
{
    SIZE size = UserMenuBitmapSize(item.bitmap);
    HDC source = size.cx > 0 ? CreateCompatibleDC(dc) : 0;
    if (!source)
        return;
    HGDIOBJ previous = SelectObject(source, item.bitmap);
    int x = box.left + (inBar ? 0 : 16);
    int height = std::min<int>(size.cy, box.bottom - box.top);
    int width = std::min<int>(size.cx, box.right - x);
    int y = box.top + (box.bottom - box.top - height) / 2;
    if (previous && width > 0 && height > 0) {
        BitBlt(dc, x, y, width, height, source, 0, 0, SRCCOPY);
        if (item.flags & MF_HILITE)
            PatBlt(dc, x, y, width, height, DSTINVERT);
    }
    if (previous)
        SelectObject(source, previous);
    DeleteDC(source);
}

// An MF_OWNERDRAW item: its owner draws it all with WM_DRAWITEM.
static void DrawOwnerItem(HDC dc, HMENU menu, const MenuItem& item, const RECT& box, HWND owner)
{
    if (!IsWindow(owner))
        return;
    UINT state = 0;
    if (item.flags & MF_HILITE)
        state |= ODS_SELECTED;
    if (item.flags & MF_GRAYED)
        state |= ODS_GRAYED;
    if (item.flags & MF_DISABLED)
        state |= ODS_DISABLED;
    if (item.flags & MF_CHECKED)
        state |= ODS_CHECKED;
    DRAWITEMSTRUCT draw{ODT_MENU, 0, item.id, ODA_DRAWENTIRE, state, static_cast<HWND>(menu), dc, box,
                        static_cast<DWORD>(item.itemData)};
    int saved = SaveDC(dc);
    SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&draw));
    if (saved)
        RestoreDC(dc, saved);
}

// One 2 by 2 dot of the check mark.
static void FillTickDot(HDC dc, HBRUSH brush, int x, int y)
{
    RECT dot{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + 2), static_cast<int16_t>(y + 2)};
    FillRect(dc, &dot, brush);
}

// The arrow of an item that opens a further pop-up: a small solid triangle
// pointing right, at the item's right edge, centred in its height.
static void DrawSubmenuArrow(HDC dc, const RECT& box)
{
    HBRUSH brush = CreateSolidBrush(GetTextColor(dc));
    if (!brush)
        return;
    int right = box.right - kUserMenuArrowMargin;
    int middle = (box.top + box.bottom) / 2;
    for (int column = 0; column < kUserMenuArrowWidth; ++column) {
        int half = kUserMenuArrowWidth - 1 - column;
        RECT strip{static_cast<int16_t>(right - kUserMenuArrowWidth + column), static_cast<int16_t>(middle - half),
                   static_cast<int16_t>(right - kUserMenuArrowWidth + column + 1),
                   static_cast<int16_t>(middle + half + 1)};
        FillRect(dc, &strip, brush);
    }
    DeleteObject(brush);
}

static int TextColourIndex(const MenuItem& item, bool selected)
{
    if (item.flags & MF_GRAYED)
        return COLOR_GRAYTEXT;
    return selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
}

// One item in `box` (DC coordinates): its band, then its label and, in a
// pop-up, its check mark and the key after its tab.
static void DrawItem(HDC dc, const MenuItem& item, const RECT& box, bool inBar)
{
    bool selected = (item.flags & MF_HILITE) != 0;
    if (item.flags & MF_BITMAP) {
        Fill(dc, box, COLOR_MENU);
        DrawBitmapItem(dc, item, box, inBar);
        return;
    }
    Fill(dc, box, selected ? COLOR_HIGHLIGHT : COLOR_MENU);
    if (item.flags & MF_SEPARATOR) {
        if (!inBar) {
            int middle = (box.top + box.bottom) / 2;
            RECT line{box.left, static_cast<int16_t>(middle), box.right, static_cast<int16_t>(middle + 1)};
            Fill(dc, line, COLOR_MENUTEXT);
        }
        return;
    }
    SetTextColor(dc, GetSysColor(TextColourIndex(item, selected)));
    int mnemonic = -1;
    std::string shown = UserMenuShownText(item.text, &mnemonic);
    size_t tab = shown.find('\t');
    std::string label = shown.substr(0, tab);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    int y = box.top + (box.bottom - box.top - metrics.tmHeight) / 2;
    int x = box.left + (inBar ? 8 : 16);
    DrawShownText(dc, x, y, label, mnemonic < static_cast<int>(label.size()) ? mnemonic : -1);
    if (!inBar && (item.flags & MF_CHECKED)) {
        // A tick two pixels thick: a short stroke down to the right, then a
        // long one up to the right, drawn as small squares along each.
        HBRUSH brush = CreateSolidBrush(GetTextColor(dc));
        if (brush) {
            int left = box.left + 3;
            int top = y + 4;
            for (int i = 0; i < 3; ++i)
                FillTickDot(dc, brush, left + i, top + 2 + i);
            for (int i = 1; i <= 5; ++i)
                FillTickDot(dc, brush, left + 2 + i, top + 4 - i);
            DeleteObject(brush);
        }
    }
    if (!inBar && (item.flags & MF_POPUP))
        DrawSubmenuArrow(dc, box);
    if (!inBar && tab != std::string::npos) {
        std::string key = shown.substr(tab + 1);
        int width = LOWORD(GetTextExtent(dc, key.c_str(), static_cast<int>(std::min<size_t>(key.size(), 255))));
        TextOut(dc, box.right - 8 - width, y, key.c_str(), static_cast<int>(std::min<size_t>(key.size(), 255)));
    }
}

static RECT ToRect(const Box& box, int dx, int dy)
{
    return RECT{static_cast<int16_t>(box.left + dx), static_cast<int16_t>(box.top + dy),
                static_cast<int16_t>(box.right + dx), static_cast<int16_t>(box.bottom + dy)};
}

void UserDrawMenuBar(Window* window)
{
    if (!window || UserIsChild(window) || !UserIsReallyVisible(window) || (window->style & WS_MINIMIZE))
        return;
    Menu* menu = UserMenuFromHandle(window->menu);
    if (!menu)
        return;
    std::vector<Box> boxes = UserMenuBarBoxes(window, menu);
    HWND hwnd = window->handle;
    HDC dc = GetDCEx(hwnd, 0, DCX_WINDOW | DCX_CACHE);
    if (!dc)
        return;
    Box origin = UserScreenWindowBox(window);
    HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < boxes.size(); ++i) {
        RECT box = ToRect(boxes[i], -origin.left, -origin.top);
        MenuItem item = menu->items[i];
        if (item.flags & MF_OWNERDRAW)
            DrawOwnerItem(dc, window->menu, item, box, hwnd);
        else
            DrawItem(dc, item, box, true);
        // The owner may have changed the window or its menu meanwhile.
        window = UserWindowFromHandle(hwnd);
        if (!window || UserMenuFromHandle(window->menu) != menu || i + 1 >= menu->items.size())
            break;
    }
    if (previous)
        SelectObject(dc, previous);
    ReleaseDC(hwnd, dc);
}

void UserDrawPopupItems(HDC dc, const Menu* menu, HWND owner)
{
    if (!dc || !menu)
        return;
    SIZE size{};
    std::vector<Box> boxes = UserPopupBoxes(menu, &size);
    HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    RECT whole{0, 0, size.cx, size.cy};
    Fill(dc, whole, COLOR_MENU);
    HMENU handle = menu->handle;
    for (size_t i = 0; i < boxes.size(); ++i) {
        MenuItem item = menu->items[i];
        if (item.flags & MF_OWNERDRAW) {
            DrawOwnerItem(dc, handle, item, ToRect(boxes[i], 0, 0), owner);
            if (UserMenuFromHandle(handle) != menu || i + 1 >= menu->items.size())
                break;
            continue;
        }
        DrawItem(dc, item, ToRect(boxes[i], 0, 0), false);
        if (i > 0 && (item.flags & MF_MENUBARBREAK)) {
            RECT bar{static_cast<int16_t>(boxes[i].left - 1), 0, static_cast<int16_t>(boxes[i].left), size.cy};
            Fill(dc, bar, COLOR_MENUTEXT);
        }
    }
    if (previous)
        SelectObject(dc, previous);
}
