// List box geometry, scrolling and selection. Changes to the selection or the
// caret redraw the items they touch at once (ODA_SELECT, ODA_FOCUS), as the
// owner of an owner-drawn list expects; scrolling redraws the whole list.
#include <algorithm>

#include "platform/user/listbox.h"

namespace {

int Count(const ListBoxState& state)
{
    return static_cast<int>(state.items.size());
}

bool Valid(const ListBoxState& state, int index)
{
    return index >= 0 && index < Count(state);
}

int ClientHeight(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    return client.bottom;
}

int ClientWidth(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    return client.right;
}

int ColumnsOf(int count, int rows)
{
    return (count + rows - 1) / rows;
}

void DrawIfVisible(HWND hwnd, ListBoxState& state, int index, UINT action)
{
    if (!Valid(state, index) || !state.redraw || !IsWindowVisible(hwnd))
        return;
    UserListBoxDrawItemNow(hwnd, state, index, action);
}

}  // namespace

int UserListBoxItemHeight(const ListBoxState& state, int index)
{
    if (Valid(state, index) && state.items[static_cast<size_t>(index)].height)
        return state.items[static_cast<size_t>(index)].height;
    return std::max(1, state.itemHeight);
}

int UserListBoxRows(HWND hwnd, const ListBoxState& state)
{
    if (!(UserListBoxStyle(hwnd) & LBS_MULTICOLUMN))
        return 0;
    return std::max(1, ClientHeight(hwnd) / std::max(1, state.itemHeight));
}

int UserListBoxColumnWidth(const ListBoxState& state)
{
    if (state.columnWidth > 0)
        return state.columnWidth;
    return 15 * std::max<int>(1, LOWORD(GetDialogBaseUnits()));
}

int UserListBoxVisibleColumns(HWND hwnd, const ListBoxState& state)
{
    return std::max(1, ClientWidth(hwnd) / UserListBoxColumnWidth(state));
}

bool UserListBoxItemRect(HWND hwnd, const ListBoxState& state, int index, RECT* rect)
{
    if (!Valid(state, index))
        return false;
    if (int rows = UserListBoxRows(hwnd, state)) {
        int width = UserListBoxColumnWidth(state);
        int column = index / rows - state.top / rows;
        int left = std::clamp(column * width, -32000, 32000);
        int top = (index % rows) * std::max(1, state.itemHeight);
        rect->left = static_cast<int16_t>(left);
        rect->right = static_cast<int16_t>(std::min(left + width, 32767));
        rect->top = static_cast<int16_t>(top);
        rect->bottom = static_cast<int16_t>(top + std::max(1, state.itemHeight));
        return true;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    int y = 0;
    if (index >= state.top) {
        for (int each = state.top; each < index; each++)
            y += UserListBoxItemHeight(state, each);
    } else {
        for (int each = index; each < state.top; each++)
            y -= UserListBoxItemHeight(state, each);
    }
    int height = UserListBoxItemHeight(state, index);
    // 16-bit fields: far items are pinned where they can still be told apart.
    y = std::clamp(y, -32000, 32000);
    rect->left = static_cast<int16_t>(-state.scrollX);
    rect->right = static_cast<int16_t>(std::max<int>(client.right, state.horizontalExtent) -
                                       state.scrollX);
    rect->top = static_cast<int16_t>(y);
    rect->bottom = static_cast<int16_t>(std::min(y + height, 32767));
    return true;
}

int UserListBoxItemFromPoint(HWND hwnd, const ListBoxState& state, int x, int y)
{
    RECT client;
    GetClientRect(hwnd, &client);
    if (x < 0 || x >= client.right || y < 0 || y >= client.bottom)
        return -1;
    if (int rows = UserListBoxRows(hwnd, state)) {
        int row = y / std::max(1, state.itemHeight);
        if (row >= rows)
            return -1;
        int index = state.top + (x / UserListBoxColumnWidth(state)) * rows + row;
        return Valid(state, index) ? index : -1;
    }
    int bottom = 0;
    for (int index = state.top; index < Count(state); index++) {
        bottom += UserListBoxItemHeight(state, index);
        if (y < bottom)
            return index;
    }
    return -1;
}

int UserListBoxVisibleCount(HWND hwnd, const ListBoxState& state, int top)
{
    if (int rows = UserListBoxRows(hwnd, state))
        return rows * UserListBoxVisibleColumns(hwnd, state);
    int height = ClientHeight(hwnd), used = 0, count = 0;
    for (int index = top; index < Count(state); index++) {
        used += UserListBoxItemHeight(state, index);
        if (used > height)
            break;
        count++;
    }
    if (top >= Count(state)) {
        // Past the end: as many items of the common height as fit.
        count = height / std::max(1, state.itemHeight);
    }
    return std::max(1, count);
}

int UserListBoxMaxTop(HWND hwnd, const ListBoxState& state)
{
    if (int rows = UserListBoxRows(hwnd, state))
        return std::max(0, ColumnsOf(Count(state), rows) - UserListBoxVisibleColumns(hwnd, state)) * rows;
    int height = ClientHeight(hwnd), used = 0;
    int top = Count(state);
    while (top > 0) {
        used += UserListBoxItemHeight(state, top - 1);
        if (used > height)
            break;
        top--;
    }
    // The last item is shown whole when the list is shorter than one item.
    return std::min(top, std::max(0, Count(state) - 1));
}

void UserListBoxUpdateScrollBars(HWND hwnd, ListBoxState& state)
{
    if (state.updatingBars)
        return;
    state.updatingBars = true;
    bool disableNoScroll = (UserListBoxStyle(hwnd) & LBS_DISABLENOSCROLL) != 0;
    if (int rows = UserListBoxRows(hwnd, state)) {
        // Sideways, in columns.
        if (state.wantsHScroll) {
            int maxColumn = UserListBoxMaxTop(hwnd, state) / rows;
            SetScrollRange(hwnd, SB_HORZ, 0, maxColumn, FALSE);
            SetScrollPos(hwnd, SB_HORZ, state.top / rows, state.redraw);
            if (maxColumn == 0 && disableNoScroll)
                ShowScrollBar(hwnd, SB_HORZ, TRUE);
        }
        state.updatingBars = false;
        return;
    }
    if (state.wantsVScroll) {
        int maxTop = UserListBoxMaxTop(hwnd, state);
        SetScrollRange(hwnd, SB_VERT, 0, maxTop, FALSE);
        SetScrollPos(hwnd, SB_VERT, state.top, state.redraw);
        if (maxTop == 0 && disableNoScroll)
            ShowScrollBar(hwnd, SB_VERT, TRUE);
    }
    if (state.wantsHScroll) {
        RECT client;
        GetClientRect(hwnd, &client);
        int range = std::max(0, state.horizontalExtent - client.right);
        state.scrollX = std::min(state.scrollX, range);
        SetScrollRange(hwnd, SB_HORZ, 0, range, FALSE);
        SetScrollPos(hwnd, SB_HORZ, state.scrollX, state.redraw);
        if (range == 0 && disableNoScroll)
            ShowScrollBar(hwnd, SB_HORZ, TRUE);
    }
    state.updatingBars = false;
}

void UserListBoxSetTop(HWND hwnd, ListBoxState& state, int top)
{
    top = std::clamp(top, 0, UserListBoxMaxTop(hwnd, state));
    if (int rows = UserListBoxRows(hwnd, state))
        top -= top % rows;
    if (top == state.top)
        return;
    state.top = top;
    UserListBoxUpdateScrollBars(hwnd, state);
    if (state.redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
}

void UserListBoxEnsureVisible(HWND hwnd, ListBoxState& state, int index)
{
    if (!Valid(state, index))
        return;
    if (int rows = UserListBoxRows(hwnd, state)) {
        int column = index / rows, first = state.top / rows;
        int columns = UserListBoxVisibleColumns(hwnd, state);
        if (column < first)
            first = column;
        else if (column >= first + columns)
            first = column - columns + 1;
        UserListBoxSetTop(hwnd, state, first * rows);
        return;
    }
    if (index < state.top) {
        UserListBoxSetTop(hwnd, state, index);
        return;
    }
    int top = state.top;
    while (top < index && index >= top + UserListBoxVisibleCount(hwnd, state, top))
        top++;
    UserListBoxSetTop(hwnd, state, top);
}

void UserListBoxSetCaret(HWND hwnd, ListBoxState& state, int index)
{
    if (!Valid(state, index) || index == state.caret)
        return;
    int old = state.caret;
    state.caret = index;
    if (state.focused) {
        DrawIfVisible(hwnd, state, old, ODA_FOCUS);
        DrawIfVisible(hwnd, state, index, ODA_FOCUS);
    }
}

void UserListBoxSelectSingle(HWND hwnd, ListBoxState& state, int index)
{
    if (!Valid(state, index))
        index = -1;
    if (index == state.selected) {
        if (index >= 0)
            UserListBoxSetCaret(hwnd, state, index);
        return;
    }
    int oldSelected = state.selected, oldCaret = state.caret;
    state.selected = index;
    if (index >= 0)
        state.caret = index;
    DrawIfVisible(hwnd, state, oldSelected, ODA_SELECT);
    if (index < 0)
        return;
    if (state.focused && oldCaret != index && oldCaret != oldSelected)
        DrawIfVisible(hwnd, state, oldCaret, ODA_FOCUS);
    DrawIfVisible(hwnd, state, index, ODA_SELECT);
}

void UserListBoxSelectItem(HWND hwnd, ListBoxState& state, int index, bool selected)
{
    if (!Valid(state, index))
        return;
    ListItem& item = state.items[static_cast<size_t>(index)];
    if (item.selected == selected)
        return;
    item.selected = selected;
    DrawIfVisible(hwnd, state, index, ODA_SELECT);
}

void UserListBoxSelectRange(HWND hwnd, ListBoxState& state, int first, int last, bool only)
{
    if (first > last)
        std::swap(first, last);
    for (int index = 0; index < Count(state); index++) {
        bool inside = index >= first && index <= last;
        if (inside)
            UserListBoxSelectItem(hwnd, state, index, true);
        else if (only)
            UserListBoxSelectItem(hwnd, state, index, false);
    }
}
