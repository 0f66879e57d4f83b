// The window handle table, window geometry in screen coordinates and the
// visible area of a window.
#include <deque>
#include <memory>

#include "platform/user/window_record.h"

// Handles are even 16-bit values from 0x0100; freed slots are reused in the
// order they were freed, so that a stale handle is unlikely to name a new window
// soon after its own died.
static constexpr WORD kFirstHandle = 0x0100;
static constexpr size_t kMaxWindows = (0xFFFE - kFirstHandle) / 2;

struct WindowTable {
    std::vector<Window*> slots;
    std::deque<size_t> freeSlots;
    std::vector<std::unique_ptr<Window>> owned;
    std::vector<std::unique_ptr<Window>> dead;
};

static WindowTable& Table()
{
    static WindowTable table;
    return table;
}

static size_t SlotOf(HWND hwnd)
{
    return (static_cast<size_t>(hwnd) - kFirstHandle) / 2;
}

Window* UserWindowFromHandle(HWND hwnd)
{
    if (hwnd < kFirstHandle || (hwnd & 1) != 0)
        return nullptr;
    WindowTable& table = Table();
    size_t slot = SlotOf(hwnd);
    if (slot >= table.slots.size())
        return nullptr;
    return table.slots[slot];
}

HWND UserAddWindow(Window* window)
{
    WindowTable& table = Table();
    size_t slot;
    if (!table.freeSlots.empty() && table.slots.size() >= kMaxWindows / 2) {
        slot = table.freeSlots.front();
        table.freeSlots.pop_front();
    } else if (table.slots.size() < kMaxWindows) {
        slot = table.slots.size();
        table.slots.push_back(nullptr);
    } else if (!table.freeSlots.empty()) {
        slot = table.freeSlots.front();
        table.freeSlots.pop_front();
    } else {
        return 0;
    }
    table.slots[slot] = window;
    table.owned.emplace_back(window);
    window->handle = static_cast<HWND>(kFirstHandle + slot * 2);
    return window->handle;
}

void UserRemoveWindow(Window* window)
{
    WindowTable& table = Table();
    if (UserWindowFromHandle(window->handle) == window) {
        size_t slot = SlotOf(window->handle);
        table.slots[slot] = nullptr;
        table.freeSlots.push_back(slot);
    }
    for (size_t i = 0; i < table.owned.size(); ++i) {
        if (table.owned[i].get() == window) {
            table.dead.push_back(std::move(table.owned[i]));
            table.owned.erase(table.owned.begin() + static_cast<ptrdiff_t>(i));
            break;
        }
    }
}

void UserReleaseDeadWindows()
{
    Table().dead.clear();
}

std::vector<HWND> UserAllWindowHandles()
{
    std::vector<HWND> handles;
    for (auto& window : Table().owned)
        handles.push_back(window->handle);
    return handles;
}

POINT UserClientOrigin(const Window* window)
{
    Box client = UserScreenClientBox(window);
    return POINT{ClampToShort(client.left), ClampToShort(client.top)};
}

// The screen position of the parent's client origin.
static void ParentOrigin(const Window* window, int32_t& x, int32_t& y)
{
    x = 0;
    y = 0;
    for (const Window* parent = window->parent; parent; parent = parent->parent) {
        x += parent->client.left;
        y += parent->client.top;
    }
}

Box UserScreenWindowBox(const Window* window)
{
    int32_t x, y;
    ParentOrigin(window, x, y);
    return window->rect.Offset(x, y);
}

Box UserScreenClientBox(const Window* window)
{
    int32_t x, y;
    ParentOrigin(window, x, y);
    return window->client.Offset(x, y);
}

bool UserIsChild(const Window* window)
{
    return (window->style & WS_CHILD) != 0 && window->parent && window->parent != UserDesktop();
}

Window* UserTopLevel(Window* window)
{
    while (window && UserIsChild(window))
        window = window->parent;
    return window;
}

bool UserIsReallyVisible(const Window* window)
{
    for (const Window* w = window; w; w = w->parent) {
        if (!(w->style & WS_VISIBLE))
            return false;
    }
    return true;
}

bool UserIsAncestor(const Window* ancestor, const Window* window)
{
    for (const Window* w = window ? window->parent : nullptr; w; w = w->parent) {
        if (w == ancestor)
            return true;
    }
    return false;
}

// Removes from `area` the siblings above `window` that clip it. Top-level
// windows always clip each other; children only with WS_CLIPSIBLINGS.
static void ExcludeSiblingsAbove(const Window* window, BoxSet& area)
{
    const Window* parent = window->parent;
    if (!parent)
        return;
    bool clips = (window->style & WS_CLIPSIBLINGS) || parent == UserDesktop();
    if (!clips)
        return;
    for (const Window* sibling : parent->children) {
        if (sibling == window)
            break;
        if (sibling->style & WS_VISIBLE)
            area.Subtract(UserScreenWindowBox(sibling));
    }
}

BoxSet UserVisibleArea(const Window* window, bool wholeWindow, bool clipChildren)
{
    if (!window || !UserIsReallyVisible(window))
        return {};
    BoxSet area(wholeWindow ? UserScreenWindowBox(window) : UserScreenClientBox(window));
    ExcludeSiblingsAbove(window, area);
    for (const Window* w = window->parent; w; w = w->parent) {
        area.IntersectWith(UserScreenClientBox(w));
        // An ancestor that clips its children is itself covered here, not us;
        // what matters going up is how the ancestor is clipped in its parent.
        ExcludeSiblingsAbove(w, area);
    }
    if (clipChildren) {
        for (const Window* child : window->children) {
            if (child->style & WS_VISIBLE)
                area.Subtract(UserScreenWindowBox(child));
        }
    }
    return area;
}

Box UserFrameInsets(DWORD style, DWORD exStyle, bool menu)
{
    int border = 0;
    if ((style & WS_THICKFRAME) != 0)
        border = GetSystemMetrics(SM_CXFRAME);
    else if ((exStyle & WS_EX_DLGMODALFRAME) != 0 || (style & WS_CAPTION) == WS_DLGFRAME)
        border = GetSystemMetrics(SM_CXDLGFRAME);
    else if ((style & WS_BORDER) != 0)
        border = GetSystemMetrics(SM_CXBORDER);
    Box insets{border, border, border, border};
    if ((style & WS_CAPTION) == WS_CAPTION)
        insets.top += GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER);
    if (menu)
        insets.top += GetSystemMetrics(SM_CYMENU);
    return insets;
}
