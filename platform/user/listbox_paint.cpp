// Drawing a list box: its own items (text with tab stops, the selection in the
// highlight colours, a dotted focus rectangle on the caret item) or, for an
// owner-drawn list, WM_DRAWITEM to the owner for each item.
#include <algorithm>

#include "platform/user/control_text.h"
#include "platform/user/listbox.h"
#include "win/gdi.h"
#include "win/gdi_font.h"

namespace {

constexpr int kTextIndent = 2;
constexpr int kDefaultTabDialogUnits = 32;

bool IsSelected(HWND hwnd, const ListBoxState& state, int index)
{
    if (UserListBoxIsMulti(hwnd))
        return state.items[static_cast<size_t>(index)].selected;
    return index == state.selected;
}

void DottedFrame(HDC dc, const RECT& rect, COLORREF colour)
{
    for (int x = rect.left; x < rect.right; x += 2) {
        SetPixel(dc, x, rect.top, colour);
        SetPixel(dc, x, rect.bottom - 1, colour);
    }
    for (int y = rect.top; y < rect.bottom; y += 2) {
        SetPixel(dc, rect.left, y, colour);
        SetPixel(dc, rect.right - 1, y, colour);
    }
}

int NextTabStop(const ListBoxState& state, int x)
{
    if (state.tabStops.size() > 1) {
        for (int stop : state.tabStops)
            if (stop > x)
                return stop;
        return x;  // past the last stop: a tab is a blank
    }
    int every = state.tabStops.size() == 1
                    ? state.tabStops[0]
                    : kDefaultTabDialogUnits * LOWORD(GetDialogBaseUnits()) / 4;
    every = std::max(1, every);
    return (x / every + 1) * every;
}

// Text from `x`, with tabs moving to the list's stops when it uses them.
void DrawItemText(HWND hwnd, HDC dc, const ListBoxState& state, int x, int y,
                  const std::string& text)
{
    if (!(UserListBoxStyle(hwnd) & LBS_USETABSTOPS)) {
        TextOut(dc, x, y, text.c_str(), static_cast<int>(text.size()));
        return;
    }
    size_t start = 0;
    int column = 0;  // relative to the text's origin
    while (start <= text.size()) {
        size_t tab = text.find('\t', start);
        size_t end = tab == std::string::npos ? text.size() : tab;
        int length = static_cast<int>(end - start);
        if (length > 0) {
            TextOut(dc, x + column, y, text.c_str() + start, length);
            column += LOWORD(GetTextExtent(dc, text.c_str() + start, length));
        }
        if (tab == std::string::npos)
            break;
        column = NextTabStop(state, column);
        start = tab + 1;
    }
}

void DrawOwnItem(HWND hwnd, HDC dc, const ListBoxState& state, int index, const RECT& rect,
                 HBRUSH background)
{
    bool selected = IsSelected(hwnd, state, index);
    COLORREF textColour = GetTextColor(dc);
    if (selected) {
        UserFillSysColor(dc, rect, COLOR_HIGHLIGHT);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        FillRect(dc, &rect, background);
        if (!IsWindowEnabled(hwnd))
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    SetBkMode(dc, TRANSPARENT);
    // A column's text stops at the next column.
    int saved = UserListBoxRows(hwnd, state) ? SaveDC(dc) : 0;
    if (saved)
        IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    DrawItemText(hwnd, dc, state, rect.left + kTextIndent, rect.top,
                 state.items[static_cast<size_t>(index)].text);
    if (saved)
        RestoreDC(dc, saved);
    if (state.focused && index == state.caret)
        DottedFrame(dc, rect, GetTextColor(dc));
    SetTextColor(dc, textColour);
}

void DrawOwnerItem(HWND hwnd, HDC dc, const ListBoxState& state, int index, const RECT& rect,
                   UINT action)
{
    HWND owner = UserListBoxOwner(hwnd);
    if (!owner)
        return;
    DRAWITEMSTRUCT draw{};
    draw.CtlType = UserListBoxCtlType(hwnd);
    draw.CtlID = UserListBoxCtlId(hwnd);
    draw.itemID = static_cast<UINT>(index);
    draw.itemAction = action;
    if (IsSelected(hwnd, state, index))
        draw.itemState |= ODS_SELECTED;
    if (state.focused && index == state.caret)
        draw.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled(hwnd))
        draw.itemState |= ODS_DISABLED;
    draw.hwndItem = UserListBoxItemWindow(hwnd);
    draw.hDC = dc;
    draw.rcItem = rect;
    draw.itemData = state.items[static_cast<size_t>(index)].data;
    SendMessage(owner, WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
}

void DrawItem(HWND hwnd, HDC dc, const ListBoxState& state, int index, UINT action,
              HBRUSH background)
{
    RECT rect;
    if (!UserListBoxItemRect(hwnd, state, index, &rect))
        return;
    if (UserListBoxIsOwnerDraw(hwnd))
        DrawOwnerItem(hwnd, dc, state, index, rect, action);
    else
        DrawOwnItem(hwnd, dc, state, index, rect, background);
}

HGDIOBJ SelectFont(HDC dc, const ListBoxState& state)
{
    return SelectObject(dc, state.font ? state.font : GetStockObject(SYSTEM_FONT));
}

}  // namespace

void UserListBoxPaint(HWND hwnd, ListBoxState& state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    HGDIOBJ oldFont = SelectFont(dc, state);
    HBRUSH background = UserControlColors(hwnd, dc, CTLCOLOR_LISTBOX);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, background);
    int visible = UserListBoxVisibleCount(hwnd, state, state.top);
    // A partly shown item at the bottom is drawn too.
    // One item more, or in columns a column more, for the part shown of it.
    int last = std::min<int>(static_cast<int>(state.items.size()),
                             state.top + visible + std::max(1, UserListBoxRows(hwnd, state)));
    for (int index = state.top; index < last; index++)
        DrawItem(hwnd, dc, state, index, ODA_DRAWENTIRE, background);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &paint);
}

void UserListBoxDrawItemNow(HWND hwnd, ListBoxState& state, int index, UINT action)
{
    if (index < 0 || index >= static_cast<int>(state.items.size()) || !state.redraw ||
        !IsWindowVisible(hwnd))
        return;
    RECT rect, client;
    GetClientRect(hwnd, &client);
    if (!UserListBoxItemRect(hwnd, state, index, &rect) || rect.bottom <= 0 ||
        rect.top >= client.bottom)
        return;
    HDC dc = GetDC(hwnd);
    HGDIOBJ oldFont = SelectFont(dc, state);
    HBRUSH background = UserControlColors(hwnd, dc, CTLCOLOR_LISTBOX);
    DrawItem(hwnd, dc, state, index, action, background);
    SelectObject(dc, oldFont);
    ReleaseDC(hwnd, dc);
}
