// Laying out MDI children: cascade, tile and the row of icons.
#include <algorithm>

#include "platform/user/mdi.h"

// The children to place, in z-order (topmost first): visible, not iconic and,
// when asked, enabled.
static std::vector<HWND> Placeable(HWND client, const MdiClient* mdi, UINT flags)
{
    std::vector<HWND> order;
    for (HWND hwnd = GetWindow(client, GW_CHILD); hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
        if (std::find(mdi->children.begin(), mdi->children.end(), hwnd) == mdi->children.end())
            continue;
        if (!IsWindowVisible(hwnd) || IsIconic(hwnd))
            continue;
        if ((flags & MDITILE_SKIPDISABLED) && !IsWindowEnabled(hwnd))
            continue;
        order.push_back(hwnd);
    }
    return order;
}

// A maximised child is restored first: arranging means every child shows.
static void RestoreMaximized(MdiClient* mdi)
{
    if (mdi->maximized && IsWindow(mdi->active)) {
        ShowWindow(mdi->active, SW_RESTORE);
        mdi->maximized = false;
    }
}

// The client area less the row of icons along its bottom, when any child is iconic.
static RECT ArrangeArea(HWND client, const MdiClient* mdi)
{
    RECT area;
    GetClientRect(client, &area);
    for (HWND child : mdi->children) {
        if (IsIconic(child)) {
            area.bottom = static_cast<int16_t>(std::max<int>(area.top, area.bottom - GetSystemMetrics(SM_CYICONSPACING)));
            break;
        }
    }
    return area;
}

void UserMdiCascade(HWND client, MdiClient* mdi, UINT flags)
{
    RestoreMaximized(mdi);
    std::vector<HWND> order = Placeable(client, mdi, flags);
    if (order.empty())
        return;
    RECT area = ArrangeArea(client, mdi);
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    int count = static_cast<int>(order.size());
    int width = std::max(area.right - area.left - step * (count - 1), step * 2);
    int height = std::max(area.bottom - area.top - step * (count - 1), step * 2);
    // The bottom of the z-order goes at the top left, the active child last and in front.
    for (int i = 0; i < count; ++i) {
        HWND child = order[static_cast<size_t>(count - 1 - i)];
        SetWindowPos(child, 0, area.left + i * step, area.top + i * step, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void UserMdiTile(HWND client, MdiClient* mdi, UINT flags)
{
    RestoreMaximized(mdi);
    std::vector<HWND> order = Placeable(client, mdi, flags);
    if (order.empty())
        return;
    RECT area = ArrangeArea(client, mdi);
    int count = static_cast<int>(order.size());
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    // Columns side by side (vertical) or rows one above the other (horizontal);
    // beyond three windows a grid whose last column takes what is left over.
    int columns = 1;
    while (columns * columns < count)
        ++columns;
    if (count <= 3)
        columns = (flags & MDITILE_HORIZONTAL) ? 1 : count;
    int placed = 0;
    for (int column = 0; column < columns && placed < count; ++column) {
        int remainingColumns = columns - column;
        int rows = (count - placed + remainingColumns - 1) / remainingColumns;
        int left = area.left + width * column / columns;
        int right = area.left + width * (column + 1) / columns;
        for (int row = 0; row < rows; ++row) {
            int top = area.top + height * row / rows;
            int bottom = area.top + height * (row + 1) / rows;
            SetWindowPos(order[static_cast<size_t>(placed++)], 0, left, top, right - left, bottom - top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

void UserMdiIconArrange(HWND client, MdiClient* mdi)
{
    RECT area;
    GetClientRect(client, &area);
    int spacing = GetSystemMetrics(SM_CXICONSPACING);
    int rowHeight = GetSystemMetrics(SM_CYICONSPACING);
    int iconWidth = GetSystemMetrics(SM_CXICON);
    int iconHeight = GetSystemMetrics(SM_CYICON);
    int perRow = std::max(1, (area.right - area.left) / std::max(1, spacing));
    int n = 0;
    for (HWND child : mdi->children) {
        if (!IsIconic(child))
            continue;
        int x = area.left + (n % perRow) * spacing + (spacing - iconWidth) / 2;
        int y = area.bottom - (n / perRow + 1) * rowHeight + (rowHeight - iconHeight) / 2;
        SetWindowPos(child, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ++n;
    }
}
