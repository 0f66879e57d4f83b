// Drawing the non-client area in the Windows 3.1 look: the frame, the caption
// with its system-menu box and minimise and maximise buttons, the menu bar's
// place and the window's scroll bars.
#include "platform/user/caption_text.h"
#include "platform/user/menu_draw.h"
#include "platform/user/nonclient.h"
#include "platform/user/screen_draw.h"
#include "platform/user/scroll_bar.h"

static COLORREF Colour(int index)
{
    return GetSysColor(index);
}

static Box Inset(const Box& box, int by)
{
    return Box{box.left + by, box.top + by, box.right - by, box.bottom - by};
}

// The sizing frame: a black outline, the border colour, and a black line
// around the inside, with notches marking where the corners begin.
static void DrawThickFrame(const BoxSet& clip, const NcLayout& layout, bool active)
{
    const Box& w = layout.window;
    int frame = layout.border;
    UserScreenFill(clip, w, Colour(COLOR_WINDOWFRAME));
    UserScreenFill(clip, Inset(w, 1), Colour(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
    BoxSet ring(Inset(w, frame - 1));
    ring.Subtract(Inset(w, frame));
    for (const Box& piece : ring.Boxes())
        UserScreenFill(clip, piece, Colour(COLOR_WINDOWFRAME));
    int corner = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME) - 1;
    COLORREF black = Colour(COLOR_WINDOWFRAME);
    UserScreenFill(clip, Box{w.left + corner, w.top, w.left + corner + 1, w.top + frame}, black);
    UserScreenFill(clip, Box{w.right - corner - 1, w.top, w.right - corner, w.top + frame}, black);
    UserScreenFill(clip, Box{w.left + corner, w.bottom - frame, w.left + corner + 1, w.bottom}, black);
    UserScreenFill(clip, Box{w.right - corner - 1, w.bottom - frame, w.right - corner, w.bottom}, black);
    UserScreenFill(clip, Box{w.left, w.top + corner, w.left + frame, w.top + corner + 1}, black);
    UserScreenFill(clip, Box{w.right - frame, w.top + corner, w.right, w.top + corner + 1}, black);
    UserScreenFill(clip, Box{w.left, w.bottom - corner - 1, w.left + frame, w.bottom - corner}, black);
    UserScreenFill(clip, Box{w.right - frame, w.bottom - corner - 1, w.right, w.bottom - corner}, black);
}

static void DrawThinFrame(const BoxSet& clip, const NcLayout& layout, bool active, bool dialog)
{
    const Box& w = layout.window;
    UserScreenFill(clip, w, Colour(COLOR_WINDOWFRAME));
    if (dialog && layout.border > 2) {
        UserScreenFill(clip, Inset(w, 1), Colour(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        UserScreenFill(clip, Inset(w, layout.border - 1), Colour(COLOR_WINDOWFRAME));
    }
}

static void DrawRaisedFace(const BoxSet& clip, const Box& box, bool pressed)
{
    UserScreenFill(clip, box, Colour(COLOR_BTNFACE));
    if (pressed) {
        UserScreenFill(clip, Box{box.left, box.top, box.right, box.top + 1}, Colour(COLOR_BTNSHADOW));
        UserScreenFill(clip, Box{box.left, box.top, box.left + 1, box.bottom}, Colour(COLOR_BTNSHADOW));
        return;
    }
    UserScreenFill(clip, Box{box.left, box.top, box.right - 1, box.top + 1}, Colour(COLOR_BTNHIGHLIGHT));
    UserScreenFill(clip, Box{box.left, box.top, box.left + 1, box.bottom - 1}, Colour(COLOR_BTNHIGHLIGHT));
    UserScreenFill(clip, Box{box.left, box.bottom - 2, box.right, box.bottom}, Colour(COLOR_BTNSHADOW));
    UserScreenFill(clip, Box{box.right - 2, box.top, box.right, box.bottom}, Colour(COLOR_BTNSHADOW));
}

// A triangle of `size` rows pointing up (or down) with its tip at (cx, tipY).
static void DrawTriangle(const BoxSet& clip, int cx, int tipY, int size, bool up, int shift)
{
    for (int i = 0; i < size; ++i) {
        int y = up ? tipY + i : tipY - i;
        UserScreenFill(clip, Box{cx - i + shift, y + shift, cx + i + 1 + shift, y + 1 + shift},
                       Colour(COLOR_BTNTEXT));
    }
}

static void DrawCaptionButton(const BoxSet& clip, const Box& box, int hit, bool maximized,
                              bool pressed)
{
    if (box.IsEmpty())
        return;
    // Each button has a black line on its left as its separator.
    UserScreenFill(clip, Box{box.left, box.top, box.left + 1, box.bottom}, Colour(COLOR_WINDOWFRAME));
    Box face{box.left + 1, box.top, box.right, box.bottom};
    DrawRaisedFace(clip, face, pressed);
    int cx = (face.left + face.right) / 2 - 1;
    int cy = (face.top + face.bottom) / 2;
    int shift = pressed ? 1 : 0;
    if (hit == HTMINBUTTON) {
        DrawTriangle(clip, cx, cy + 2, 4, false, shift);
    } else if (maximized) {
        DrawTriangle(clip, cx, cy - 5, 4, true, shift);
        DrawTriangle(clip, cx, cy + 5, 4, false, shift);
    } else {
        DrawTriangle(clip, cx, cy - 2, 4, true, shift);
    }
}

static void DrawSysMenuBox(const BoxSet& clip, const Box& box)
{
    if (box.IsEmpty())
        return;
    UserScreenFill(clip, box, Colour(COLOR_BTNFACE));
    UserScreenFill(clip, Box{box.right - 1, box.top, box.right, box.bottom}, Colour(COLOR_WINDOWFRAME));
    // The bar that stands for the Alt+Space system menu.
    int cx = (box.left + box.right - 1) / 2;
    int cy = (box.top + box.bottom) / 2;
    Box bar{cx - 6, cy - 1, cx + 7, cy + 2};
    UserScreenFill(clip, bar.Offset(1, 1), Colour(COLOR_BTNSHADOW));
    UserScreenFill(clip, bar, Colour(COLOR_WINDOWFRAME));
    UserScreenFill(clip, Inset(bar, 1).Offset(0, 0), Colour(COLOR_BTNHIGHLIGHT));
}

static void DrawCaption(Window* window, const BoxSet& clip, const NcLayout& layout, bool active)
{
    if (layout.caption.IsEmpty() && layout.sysMenu.IsEmpty())
        return;
    Box bar{layout.sysMenu.IsEmpty() ? layout.caption.left : layout.sysMenu.left,
            layout.caption.top,
            layout.maxButton.IsEmpty()
                ? (layout.minButton.IsEmpty() ? layout.caption.right : layout.minButton.right)
                : layout.maxButton.right,
            layout.caption.bottom};
    UserScreenFill(clip, layout.caption, Colour(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    // The line under the caption.
    UserScreenFill(clip, Box{bar.left, bar.bottom, bar.right, bar.bottom + 1}, Colour(COLOR_WINDOWFRAME));
    DrawSysMenuBox(clip, layout.sysMenu);
    bool maximized = (window->style & WS_MAXIMIZE) != 0;
    DrawCaptionButton(clip, layout.minButton, HTMINBUTTON, maximized, false);
    DrawCaptionButton(clip, layout.maxButton, HTMAXBUTTON, maximized, false);
    UserDrawCaptionText(window, layout.caption,
                        Colour(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
}

static void DrawIconic(Window* window, const BoxSet& clip, bool active)
{
    (void)window;
    Box box = UserScreenWindowBox(window);
    UserScreenFill(clip, box, Colour(COLOR_WINDOWFRAME));
    UserScreenFill(clip, Inset(box, 1), Colour(active ? COLOR_ACTIVECAPTION : COLOR_BTNFACE));
}

void UserNcPaint(Window* window, bool active)
{
    if (!window || !UserIsReallyVisible(window))
        return;
    BoxSet clip = UserVisibleArea(window, true, false);
    if (window->style & WS_MINIMIZE) {
        DrawIconic(window, clip, active);
        return;
    }
    NcLayout layout = UserNcLayoutOf(window);
    clip.Subtract(layout.client);
    if (clip.IsEmpty())
        return;
    bool dialog = (window->exStyle & WS_EX_DLGMODALFRAME) || (window->style & WS_CAPTION) == WS_DLGFRAME;
    if (layout.thickFrame)
        DrawThickFrame(clip, layout, active);
    else if (layout.border > 0)
        DrawThinFrame(clip, layout, active, dialog);
    DrawCaption(window, clip, layout, active);
    if (!layout.menuBar.IsEmpty()) {
        UserScreenFill(clip, layout.menuBar, Colour(COLOR_MENU));
        UserScreenFill(clip, Box{layout.menuBar.left, layout.menuBar.bottom - 1, layout.menuBar.right,
                                 layout.menuBar.bottom},
                       Colour(COLOR_WINDOWFRAME));
        UserDrawMenuBar(window);
    }
    UserPaintWindowScrollBars(window, clip);
}

void UserNcPaintButton(HWND hwnd, int hit, bool pressed)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || !UserIsReallyVisible(window))
        return;
    NcLayout layout = UserNcLayoutOf(window);
    BoxSet clip = UserVisibleArea(window, true, false);
    Box box = hit == HTMINBUTTON ? layout.minButton : layout.maxButton;
    DrawCaptionButton(clip, box, hit, (window->style & WS_MAXIMIZE) != 0, pressed);
}
