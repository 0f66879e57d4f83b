// 3-D arrow buttons (scroll bars, spin arrows) and the keyboard repeat delay
// their auto-repeat waits for.
#include "render/interface_services_system.h"
#include "shell/app/interface_drawing.h"
#include "shell/app/three_d_objects.h"
#include "win/gdi.h"
#include "win/profile.h"
#include "win/user.h"

namespace {

constexpr int16_t kArrowBitmapBase = 760;
constexpr int16_t kSpinArrowBitmapBase = 765;
constexpr int kArrowSize = 7;
constexpr uint16_t kWindows310 = 777;
constexpr UINT kWindowsSectionString = 190;
constexpr UINT kKeyboardDelayKeyString = 191;
constexpr int kDefaultKeyboardDelay = 2;

void Line(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveTo(dc, x1, y1);
    LineTo(dc, x2, y2);
}

void FillPart(HDC dc, int left, int top, int right, int bottom, HBRUSH brush)
{
    if (right <= left || bottom <= top)
        return;
    RECT part{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
              static_cast<int16_t>(bottom)};
    FillRect(dc, &part, brush);
}

}  // namespace

void Draw3DArrowButton(HDC dc, const RECT* rect, int16_t direction, int16_t base, int16_t state)
{
    if (dc == 0 || rect == nullptr)
        return;
    const RECT r = *rect;
    bool pressed = (state & kArrowButtonPressed) != 0;
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

    int centreX = (r.left + r.right) / 2;
    int centreY = (r.top + r.bottom) / 2;
    int arrowX = centreX - (pressed ? 2 : 3);
    int arrowY = centreY - (pressed ? 2 : 3);
    HBITMAP arrow = LoadBitmap(ProgramResourceInstance(),
                               MAKEINTRESOURCE(static_cast<uint16_t>(base + direction)));
    if (arrow) {
        COLORREF oldText = SetTextColor(dc, state == 0 ? PALETTERGB(128, 128, 128) : PALETTERGB(0, 0, 0));
        COLORREF oldBack = SetBkColor(dc, PALETTERGB(192, 192, 192));
        BlitBitmapAt(dc, static_cast<int16_t>(arrowX), static_cast<int16_t>(arrowY), arrow, SRCCOPY);
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBack);
        DeleteObject(arrow);
    }

    // The edges, and the face inside them.
    int faceLeft, faceTop, faceRight, faceBottom;
    HGDIOBJ oldPen = SelectObject(dc, DarkPen() ? static_cast<HGDIOBJ>(DarkPen()) : GetStockObject(BLACK_PEN));
    if (pressed) {
        Line(dc, r.left + 1, r.bottom - 2, r.left + 1, r.top + 1);
        LineTo(dc, r.right - 1, r.top + 1);
        faceLeft = r.left + 2;
        faceTop = r.top + 2;
        faceRight = r.right - 1;
        faceBottom = r.bottom - 1;
    } else {
        Line(dc, r.left + 1, r.bottom - 2, r.right - 2, r.bottom - 2);
        Line(dc, r.right - 2, r.bottom - 2, r.right - 2, r.top);
        Line(dc, r.right - 3, r.bottom - 2, r.right - 3, r.top + 1);
        SelectObject(dc, GetStockObject(WHITE_PEN));
        Line(dc, r.left + 1, r.top + 1, r.right - 2, r.top + 1);
        Line(dc, r.left + 1, r.top + 1, r.left + 1, r.bottom - 2);
        Line(dc, r.left + 2, r.top + 1, r.left + 2, r.bottom - 2);
        faceLeft = r.left + 3;
        faceTop = r.top + 2;
        faceRight = r.right - 3;
        faceBottom = r.bottom - 2;
    }
    SelectObject(dc, oldPen);

    HBRUSH face = LightBrush() ? LightBrush() : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    int arrowRight = arrowX + kArrowSize;
    int arrowBottom = arrowY + kArrowSize;
    FillPart(dc, faceLeft, faceTop, faceRight, arrowY, face);
    FillPart(dc, faceLeft, arrowBottom, faceRight, faceBottom, face);
    FillPart(dc, faceLeft, arrowY, arrowX, arrowBottom, face);
    FillPart(dc, arrowRight, arrowY, faceRight, arrowBottom, face);
}

void DrawArrowButton(HDC dc, const RECT* rect, int16_t direction, int16_t state)
{
    if (direction < 0 || direction > 3)
        return;
    Draw3DArrowButton(dc, rect, direction, kArrowBitmapBase, state);
}

void DrawSpinArrowHalf(HDC dc, const RECT* rect, int16_t direction, int16_t state)
{
    if (direction < 0 || direction > 3)
        return;
    Draw3DArrowButton(dc, rect, direction, kSpinArrowBitmapBase, state);
}

int16_t GetKeyRepeatDelay()
{
    int16_t delay = kDefaultKeyboardDelay;
    if (GetWindowsVersion() > kWindows310) {
        if (!SystemParametersInfo(SPI_GETKEYBOARDDELAY, 0, &delay, 0))
            delay = kDefaultKeyboardDelay;
    } else {
        char section[32];
        char key[32];
        LoadProgramString(kWindowsSectionString, section, sizeof section);
        LoadProgramString(kKeyboardDelayKeyString, key, sizeof key);
        delay = static_cast<int16_t>(GetProfileInt(section, key, kDefaultKeyboardDelay));
    }
    if (delay < 0 || delay > 3)
        delay = kDefaultKeyboardDelay;
    return static_cast<int16_t>((delay + 1) * 250);
}
