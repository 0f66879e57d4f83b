// Where the parts of the non-client area are, and hit testing.
#include "platform/user/nonclient.h"

#include <algorithm>

#include "platform/user/menu_layout.h"

NcLayout UserNcLayout(const Box& rect, DWORD style, DWORD exStyle, HMENU menu,
                      bool hasVScroll, bool hasHScroll)
{
    NcLayout layout;
    layout.window = rect;
    if (style & WS_MINIMIZE) {
        layout.client = rect;
        return layout;
    }
    Box insets = UserFrameInsets(style, exStyle, false);
    layout.border = insets.left;
    layout.thickFrame = (style & WS_THICKFRAME) != 0;
    Box inner{rect.left + insets.left, rect.top + insets.left, rect.right - insets.right,
              rect.bottom - insets.bottom};
    if ((style & WS_CAPTION) == WS_CAPTION) {
        // The caption's last row is the line between it and what lies below.
        int height = GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER);
        Box bar{inner.left, inner.top, inner.right, inner.top + height - 1};
        int button = GetSystemMetrics(SM_CXSIZE);
        if (style & WS_SYSMENU) {
            layout.sysMenu = Box{bar.left, bar.top, bar.left + button, bar.bottom};
            bar.left += button;
        }
        if (style & WS_MAXIMIZEBOX) {
            layout.maxButton = Box{bar.right - button, bar.top, bar.right, bar.bottom};
            bar.right -= button;
        }
        if (style & WS_MINIMIZEBOX) {
            layout.minButton = Box{bar.right - button, bar.top, bar.right, bar.bottom};
            bar.right -= button;
        }
        layout.caption = bar;
        inner.top += height;
    }
    if (menu && !(style & WS_CHILD)) {
        // A bar too wide for the window wraps onto more lines.
        int lines = std::max(1, UserMenuBarLines(menu, inner.Width()));
        int height = lines * GetSystemMetrics(SM_CYMENU);
        layout.menuBar = Box{inner.left, inner.top, inner.right, inner.top + height};
        inner.top += height;
    }
    // A scroll bar's outer line lies on the window border when there is one.
    int overlap = layout.border > 0 ? 1 : 0;
    if (hasVScroll) {
        int width = GetSystemMetrics(SM_CXVSCROLL);
        int right = inner.right + overlap;
        inner.right = std::max(inner.left, right - width);
        layout.vscroll = Box{inner.right, inner.top - overlap, right, inner.bottom + overlap};
    }
    if (hasHScroll) {
        int height = GetSystemMetrics(SM_CYHSCROLL);
        int bottom = inner.bottom + overlap;
        inner.bottom = std::max(inner.top, bottom - height);
        layout.hscroll = Box{inner.left - overlap, inner.bottom, inner.right, bottom};
    }
    if (hasVScroll && hasHScroll) {
        layout.vscroll.bottom = inner.bottom;
        layout.sizeBox = Box{inner.right, inner.bottom, layout.vscroll.right, layout.hscroll.bottom};
    }
    layout.client = inner;
    return layout;
}

NcLayout UserNcLayoutOf(const Window* window)
{
    return UserNcLayout(UserScreenWindowBox(window), window->style, window->exStyle,
                        UserIsChild(window) ? 0 : window->menu,
                        (window->style & WS_VSCROLL) != 0, (window->style & WS_HSCROLL) != 0);
}

static int BorderHit(const Box& window, int32_t x, int32_t y)
{
    // The corners reach along each edge as far as a caption button is wide.
    int corner = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    int frame = GetSystemMetrics(SM_CXFRAME);
    bool left = x < window.left + frame;
    bool right = x >= window.right - frame;
    bool top = y < window.top + frame;
    bool bottom = y >= window.bottom - frame;
    bool nearLeft = x < window.left + corner;
    bool nearRight = x >= window.right - corner;
    bool nearTop = y < window.top + corner;
    bool nearBottom = y >= window.bottom - corner;
    if ((top && nearLeft) || (left && nearTop))
        return HTTOPLEFT;
    if ((top && nearRight) || (right && nearTop))
        return HTTOPRIGHT;
    if ((bottom && nearLeft) || (left && nearBottom))
        return HTBOTTOMLEFT;
    if ((bottom && nearRight) || (right && nearBottom))
        return HTBOTTOMRIGHT;
    if (top)
        return HTTOP;
    if (bottom)
        return HTBOTTOM;
    if (left)
        return HTLEFT;
    if (right)
        return HTRIGHT;
    return HTNOWHERE;
}

int UserNcHitTest(const Window* window, POINT screen)
{
    NcLayout layout = UserNcLayoutOf(window);
    int32_t x = screen.x;
    int32_t y = screen.y;
    if (!layout.window.Contains(x, y))
        return HTNOWHERE;
    if (window->style & WS_MINIMIZE)
        return HTCAPTION;
    if (layout.client.Contains(x, y))
        return HTCLIENT;
    if (layout.sysMenu.Contains(x, y))
        return HTSYSMENU;
    if (layout.minButton.Contains(x, y))
        return HTMINBUTTON;
    if (layout.maxButton.Contains(x, y))
        return HTMAXBUTTON;
    if (layout.caption.Contains(x, y))
        return HTCAPTION;
    if (layout.menuBar.Contains(x, y))
        return HTMENU;
    if (layout.sizeBox.Contains(x, y))
        return layout.thickFrame ? HTBOTTOMRIGHT : HTSIZE;
    if (layout.vscroll.Contains(x, y))
        return HTVSCROLL;
    if (layout.hscroll.Contains(x, y))
        return HTHSCROLL;
    if (layout.thickFrame && !(window->style & WS_MAXIMIZE))
        return BorderHit(layout.window, x, y);
    return HTBORDER;
}
