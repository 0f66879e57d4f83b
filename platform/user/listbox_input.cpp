// List box input: the keyboard (arrows, pages, Home/End, Space in lists of
// several selections, letters), the mouse (click, Shift/Ctrl in extended
// lists, dragging with scrolling at the edges) and the scroll bars. Only what
// the user does sends LBN_SELCHANGE, and only with LBS_NOTIFY.
#include <algorithm>

#include "platform/user/listbox.h"

namespace {

int Count(const ListBoxState& state)
{
    return static_cast<int>(state.items.size());
}

bool Extended(HWND hwnd)
{
    return (UserListBoxStyle(hwnd) & LBS_EXTENDEDSEL) != 0;
}

bool Multiple(HWND hwnd)
{
    return UserListBoxIsMulti(hwnd) && !Extended(hwnd);
}

bool KeyDown(int key)
{
    return GetKeyState(key) < 0;
}

// The selected indexes, to tell whether an action changed the selection.
std::vector<int> Snapshot(HWND hwnd, const ListBoxState& state)
{
    if (!UserListBoxIsMulti(hwnd))
        return {state.selected};
    std::vector<int> selection;
    for (int index = 0; index < Count(state); index++)
        if (state.items[static_cast<size_t>(index)].selected)
            selection.push_back(index);
    return selection;
}

void NotifySelChange(HWND hwnd)
{
    if (UserListBoxStyle(hwnd) & LBS_NOTIFY)
        UserListBoxNotify(hwnd, LBN_SELCHANGE);
}

// The caret moves to `index` as a key moves it; the selection follows except
// in a list of multiple selections, or with Ctrl in an extended one.
void MoveTo(HWND hwnd, ListBoxState& state, int index, bool shift, bool ctrl)
{
    if (Count(state) == 0)
        return;
    index = std::clamp(index, 0, Count(state) - 1);
    std::vector<int> before = Snapshot(hwnd, state);
    if (!UserListBoxIsMulti(hwnd)) {
        UserListBoxSelectSingle(hwnd, state, index);
    } else if (Extended(hwnd) && shift) {
        UserListBoxSelectRange(hwnd, state, state.anchor, index, !ctrl);
    } else if (Extended(hwnd) && !ctrl) {
        state.anchor = index;
        UserListBoxSelectRange(hwnd, state, index, index, true);
    }
    UserListBoxSetCaret(hwnd, state, index);
    UserListBoxEnsureVisible(hwnd, state, index);
    if (Snapshot(hwnd, state) != before)
        NotifySelChange(hwnd);
}

void ToggleCaret(HWND hwnd, ListBoxState& state, bool ctrl)
{
    if (Count(state) == 0)
        return;
    int index = state.caret;
    if (Multiple(hwnd) || ctrl) {
        UserListBoxSelectItem(hwnd, state, index, !state.items[static_cast<size_t>(index)].selected);
        state.anchor = index;
        NotifySelChange(hwnd);
        return;
    }
    MoveTo(hwnd, state, index, false, false);
}

// The owner's answer to WM_VKEYTOITEM or WM_CHARTOITEM: -2 = it did all, -1 =
// the list does its own, an index = the list acts on that item.
int AskOwner(HWND hwnd, const ListBoxState& state, UINT message, WPARAM key)
{
    HWND owner = GetParent(hwnd);
    if (!owner)
        return -1;
    return static_cast<SHORT>(SendMessage(owner, message, key, MAKELPARAM(hwnd, state.caret)));
}

int FromPoint(HWND hwnd, ListBoxState& state, LPARAM point, bool dragging)
{
    int x = static_cast<SHORT>(LOWORD(point)), y = static_cast<SHORT>(HIWORD(point));
    RECT client;
    GetClientRect(hwnd, &client);
    if (!dragging)
        return UserListBoxItemFromPoint(hwnd, state, x, y);
    // A drag past an edge scrolls one item and takes the item at that edge.
    if (y < 0) {
        UserListBoxSetTop(hwnd, state, state.top - 1);
        return state.top;
    }
    int lastVisible =
        std::min(Count(state) - 1, state.top + UserListBoxVisibleCount(hwnd, state, state.top) - 1);
    if (y >= client.bottom) {
        UserListBoxSetTop(hwnd, state, state.top + 1);
        return std::min(Count(state) - 1,
                        state.top + UserListBoxVisibleCount(hwnd, state, state.top) - 1);
    }
    x = std::clamp<int>(x, 0, client.right - 1);
    int index = UserListBoxItemFromPoint(hwnd, state, x, y);
    return index < 0 ? lastVisible : index;
}

}  // namespace

namespace {

// Esc while the button is down: the selection goes back to what it was
// when the button went down and the owner hears LBN_SELCANCEL.
void CancelTracking(HWND hwnd, ListBoxState& state)
{
    state.tracking = false;
    state.trackChanged = false;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (!UserListBoxIsMulti(hwnd)) {
        UserListBoxSelectSingle(hwnd, state, state.trackStart.empty() ? -1 : state.trackStart[0]);
    } else {
        for (int index = 0; index < Count(state); index++) {
            bool was = std::find(state.trackStart.begin(), state.trackStart.end(), index) != state.trackStart.end();
            UserListBoxSelectItem(hwnd, state, index, was);
        }
    }
    UserListBoxSetCaret(hwnd, state, state.trackStartCaret);
    if (UserListBoxStyle(hwnd) & LBS_NOTIFY)
        UserListBoxNotify(hwnd, LBN_SELCANCEL);
}

}  // namespace

void UserListBoxKeyDown(HWND hwnd, ListBoxState& state, WPARAM key)
{
    if (state.tracking && key == VK_ESCAPE && !state.combo) {
        CancelTracking(hwnd, state);
        return;
    }
    if (UserListBoxStyle(hwnd) & LBS_WANTKEYBOARDINPUT) {
        int answer = AskOwner(hwnd, state, WM_VKEYTOITEM, key);
        if (answer == -2)
            return;
        if (answer >= 0 && answer < Count(state))
            state.caret = answer;
    }
    if (Count(state) == 0)
        return;
    bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL);
    int page = std::max(1, UserListBoxVisibleCount(hwnd, state, state.top) - 1);
    // With nothing selected the first arrow selects the caret item itself.
    bool fresh = !UserListBoxIsMulti(hwnd) && state.selected < 0;
    int caret = state.caret;
    // In columns, Left and Right move a column and the page keys a screenful.
    if (int rows = UserListBoxRows(hwnd, state)) {
        int screen = UserListBoxVisibleCount(hwnd, state, state.top);
        switch (key) {
        case VK_LEFT: MoveTo(hwnd, state, fresh ? caret : std::max(0, caret - rows), shift, ctrl); return;
        case VK_RIGHT:
            MoveTo(hwnd, state, fresh ? caret : std::min(Count(state) - 1, caret + rows), shift, ctrl);
            return;
        case VK_PRIOR: MoveTo(hwnd, state, std::max(0, caret - screen), shift, ctrl); return;
        case VK_NEXT: MoveTo(hwnd, state, std::min(Count(state) - 1, caret + screen), shift, ctrl); return;
        default: break;
        }
    }
    switch (key) {
    case VK_UP:
    case VK_LEFT:
        MoveTo(hwnd, state, fresh ? caret : caret - 1, shift, ctrl);
        break;
    case VK_DOWN:
    case VK_RIGHT:
        MoveTo(hwnd, state, fresh ? caret : caret + 1, shift, ctrl);
        break;
    case VK_PRIOR:
        MoveTo(hwnd, state, caret - page, shift, ctrl);
        break;
    case VK_NEXT:
        MoveTo(hwnd, state, caret + page, shift, ctrl);
        break;
    case VK_HOME:
        MoveTo(hwnd, state, 0, shift, ctrl);
        break;
    case VK_END:
        MoveTo(hwnd, state, Count(state) - 1, shift, ctrl);
        break;
    case VK_SPACE:
        if (UserListBoxIsMulti(hwnd))
            ToggleCaret(hwnd, state, ctrl);
        break;
    default:
        break;
    }
}

void UserListBoxChar(HWND hwnd, ListBoxState& state, WPARAM ch)
{
    bool strings = UserListBoxHasStrings(hwnd);
    if ((UserListBoxStyle(hwnd) & LBS_WANTKEYBOARDINPUT) || !strings) {
        int answer = AskOwner(hwnd, state, WM_CHARTOITEM, ch);
        if (answer == -2)
            return;
        if (answer >= 0) {
            MoveTo(hwnd, state, answer, false, false);
            return;
        }
    }
    if (!strings || Count(state) == 0 || ch < ' ' || (ch == ' ' && UserListBoxIsMulti(hwnd)))
        return;
    // The next item after the caret that starts with the letter, round the end.
    char prefix[2] = {static_cast<char>(ch), 0};
    int start = (!UserListBoxIsMulti(hwnd) && state.selected < 0) ? -1 : state.caret;
    for (int step = 1; step <= Count(state); step++) {
        int index = (start + step) % Count(state);
        if (UserListHasPrefix(state.items[static_cast<size_t>(index)].text, prefix)) {
            MoveTo(hwnd, state, index, false, false);
            return;
        }
    }
}

void UserListBoxMouseDown(HWND hwnd, ListBoxState& state, WPARAM keys, LPARAM point, bool dbl)
{
    if (GetFocus() != hwnd && !state.combo)
        SetFocus(hwnd);
    if (!IsWindow(hwnd) || UserListBoxState(hwnd) != &state)
        return;
    SetCapture(hwnd);
    state.tracking = true;
    state.trackChanged = false;
    state.toggling = false;
    state.trackStart = Snapshot(hwnd, state);
    state.trackStartCaret = state.caret;
    int index = FromPoint(hwnd, state, point, false);
    if (index < 0)
        return;
    bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
    std::vector<int> before = Snapshot(hwnd, state);
    if (!UserListBoxIsMulti(hwnd)) {
        UserListBoxSelectSingle(hwnd, state, index);
    } else if (Multiple(hwnd)) {
        UserListBoxSelectItem(hwnd, state, index, !state.items[static_cast<size_t>(index)].selected);
    } else if (shift) {
        UserListBoxSelectRange(hwnd, state, state.anchor, index, !ctrl);
    } else if (ctrl) {
        UserListBoxSelectItem(hwnd, state, index, !state.items[static_cast<size_t>(index)].selected);
        state.anchor = index;
        state.toggling = true;
    } else {
        state.anchor = index;
        UserListBoxSelectRange(hwnd, state, index, index, true);
    }
    UserListBoxSetCaret(hwnd, state, index);
    UserListBoxEnsureVisible(hwnd, state, index);
    state.trackChanged = Snapshot(hwnd, state) != before;
    if (dbl && (UserListBoxStyle(hwnd) & LBS_NOTIFY))
        UserListBoxNotify(hwnd, LBN_DBLCLK);
}

void UserListBoxMouseMove(HWND hwnd, ListBoxState& state, LPARAM point)
{
    if (!state.tracking || Count(state) == 0 || Multiple(hwnd) || state.toggling)
        return;
    int index = FromPoint(hwnd, state, point, true);
    if (index < 0)
        return;
    std::vector<int> before = Snapshot(hwnd, state);
    if (Extended(hwnd))
        UserListBoxSelectRange(hwnd, state, state.anchor, index, true);
    else
        UserListBoxSelectSingle(hwnd, state, index);
    UserListBoxSetCaret(hwnd, state, index);
    if (Snapshot(hwnd, state) != before)
        state.trackChanged = true;
}

void UserListBoxMouseUp(HWND hwnd, ListBoxState& state)
{
    if (!state.tracking)
        return;
    state.tracking = false;
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (state.trackChanged) {
        state.trackChanged = false;
        NotifySelChange(hwnd);
    }
}

void UserListBoxScroll(HWND hwnd, ListBoxState& state, bool vertical, WPARAM code, int pos)
{
    if (vertical) {
        int page = std::max(1, UserListBoxVisibleCount(hwnd, state, state.top) - 1);
        int top = state.top;
        switch (code) {
        case SB_LINEUP: top--; break;
        case SB_LINEDOWN: top++; break;
        case SB_PAGEUP: top -= page; break;
        case SB_PAGEDOWN: top += page; break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = Count(state); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: top = pos; break;
        default: return;
        }
        UserListBoxSetTop(hwnd, state, top);
        return;
    }
    if (int rows = UserListBoxRows(hwnd, state)) {
        int column = state.top / rows;
        int page = UserListBoxVisibleColumns(hwnd, state);
        switch (code) {
        case SB_LINELEFT: column--; break;
        case SB_LINERIGHT: column++; break;
        case SB_PAGELEFT: column -= page; break;
        case SB_PAGERIGHT: column += page; break;
        case SB_LEFT: column = 0; break;
        case SB_RIGHT: column = Count(state); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: column = pos; break;
        default: return;
        }
        UserListBoxSetTop(hwnd, state, std::max(0, column) * rows);
        return;
    }
    RECT client;
    GetClientRect(hwnd, &client);
    int range = std::max(0, state.horizontalExtent - client.right);
    int line = std::max<int>(1, LOWORD(GetDialogBaseUnits()));
    int x = state.scrollX;
    switch (code) {
    case SB_LINELEFT: x -= line; break;
    case SB_LINERIGHT: x += line; break;
    case SB_PAGELEFT: x -= client.right; break;
    case SB_PAGERIGHT: x += client.right; break;
    case SB_LEFT: x = 0; break;
    case SB_RIGHT: x = range; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: x = pos; break;
    default: return;
    }
    x = std::clamp(x, 0, range);
    if (x == state.scrollX)
        return;
    state.scrollX = x;
    SetScrollPos(hwnd, SB_HORZ, x, TRUE);
    if (state.redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
}
