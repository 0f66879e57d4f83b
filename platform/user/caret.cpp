// The system caret: one per task, owned by a window, drawn by inverting its
// rectangle on the screen and blinking at the caret blink time.
#include "platform/user/caret.h"
#include "platform/user/clock.h"
#include "platform/user/screen_draw.h"
#include "platform/user/window_record.h"

struct CaretState {
    HWND owner = 0;
    int width = 0;
    int height = 0;
    POINT pos{};
    int hideCount = 1;        // created hidden
    bool drawn = false;       // the inversion is on the screen now
    Box drawnBox;             // where it was drawn, screen coordinates
    UINT blinkTime = 500;
    DWORD lastBlink = 0;
};

static CaretState caret;

static Box CaretScreenBox()
{
    Window* window = UserWindowFromHandle(caret.owner);
    if (!window)
        return {};
    Box client = UserScreenClientBox(window);
    return Box{client.left + caret.pos.x, client.top + caret.pos.y,
               client.left + caret.pos.x + caret.width, client.top + caret.pos.y + caret.height};
}

static void Invert(const Box& box)
{
    Window* window = UserWindowFromHandle(caret.owner);
    if (!window)
        return;
    BoxSet area = UserVisibleArea(window, false, (window->style & WS_CLIPCHILDREN) != 0);
    area.IntersectWith(box);
    for (const Box& piece : area.Boxes())
        UserScreenInvertFrame(piece, std::max(piece.Width(), piece.Height()));
}

static void Erase()
{
    if (!caret.drawn)
        return;
    Invert(caret.drawnBox);
    caret.drawn = false;
}

static void Draw()
{
    if (caret.drawn || caret.hideCount > 0 || !caret.owner)
        return;
    caret.drawnBox = CaretScreenBox();
    Invert(caret.drawnBox);
    caret.drawn = true;
    caret.lastBlink = UserTickCount();
}

void CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height)
{
    if (!UserWindowFromHandle(hwnd))
        return;
    DestroyCaret();
    // A bitmap shape (other than 1, the grey caret) is drawn as its rectangle.
    (void)bitmap;
    caret.owner = hwnd;
    caret.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    caret.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    caret.pos = POINT{0, 0};
    caret.hideCount = 1;
    caret.drawn = false;
}

void DestroyCaret()
{
    Erase();
    caret.owner = 0;
    caret.hideCount = 1;
}

void ShowCaret(HWND hwnd)
{
    if (!caret.owner || (hwnd && hwnd != caret.owner))
        return;
    if (caret.hideCount > 0)
        --caret.hideCount;
    Draw();
}

void HideCaret(HWND hwnd)
{
    if (!caret.owner || (hwnd && hwnd != caret.owner))
        return;
    Erase();
    ++caret.hideCount;
}

void SetCaretPos(int x, int y)
{
    if (!caret.owner)
        return;
    bool wasDrawn = caret.drawn;
    Erase();
    caret.pos = POINT{ClampToShort(x), ClampToShort(y)};
    if (wasDrawn)
        Draw();
}

void GetCaretPos(LPPOINT point)
{
    if (point)
        *point = caret.pos;
}

void SetCaretBlinkTime(UINT milliseconds)
{
    if (milliseconds)
        caret.blinkTime = milliseconds;
}

UINT GetCaretBlinkTime()
{
    return caret.blinkTime;
}

void UserHideCaretForPaint(HWND hwnd)
{
    if (caret.owner == hwnd)
        HideCaret(hwnd);
}

void UserShowCaretAfterPaint(HWND hwnd)
{
    if (caret.owner == hwnd)
        ShowCaret(hwnd);
}

void UserCaretTick()
{
    if (!caret.owner || caret.hideCount > 0)
        return;
    if (!UserWindowFromHandle(caret.owner)) {
        UINT blinkTime = caret.blinkTime;
        caret = CaretState{};
        caret.blinkTime = blinkTime;
        return;
    }
    DWORD now = UserTickCount();
    if (now - caret.lastBlink < caret.blinkTime)
        return;
    caret.lastBlink = now;
    if (caret.drawn) {
        Invert(caret.drawnBox);
        caret.drawn = false;
    } else {
        Draw();
    }
}

void UserResetCaret()
{
    DestroyCaret();
    caret.blinkTime = 500;
}
