#include "shell/document/document_scroll_bar.h"

#include <algorithm>
#include <cstring>

#include "shell/app/interface_drawing.h"
#include "shell/controls/gray_shading.h"
#include "shell/controls/palette_background.h"
#include "shell/document/document_window.h"
#include "win/gdi.h"
#include "win/gdi_transfer.h"
#include "win/resource.h"
#include "win/user_message.h"
#include "win/user_dialog.h"
#include "win/user_input.h"
#include "win/user_images.h"
#include "win/user_message.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

WNDPROC gSystemProc = nullptr;
int gStepOffset = -1; // where the two step words start

bool HasSteps(HWND bar)
{
    char name[32];
    if (!bar || gStepOffset < 0 || !GetClassName(bar, name, sizeof name))
        return false;
    return std::strcmp(name, "DocumentScrollBar") == 0;
}

bool RangeEmpty(HWND bar)
{
    int16_t minimum = 0;
    int16_t maximum = 0;
    GetScrollRange(bar, SB_CTL, &minimum, &maximum);
    return minimum == maximum;
}

// One arrow at an end of the bar: the greyed bitmap; else, inside the frame,
// the normal one on light grey with its inner area shaded.
void DrawEmptyArrow(HDC dc, const RECT& box, int greyId, int normalId)
{
    if (HBITMAP grey = LoadBitmap(0, MAKEINTRESOURCE(greyId))) {
        BlitBitmapAt(dc, box.left, box.top, grey, SRCCOPY);
        DeleteObject(grey);
        return;
    }
    RECT face{static_cast<int16_t>(box.left + 1), static_cast<int16_t>(box.top + 1),
              static_cast<int16_t>(box.right - 1), static_cast<int16_t>(box.bottom - 1)};
    if (HBRUSH light = CreateSolidBrush(PALETTERGB(0xC0, 0xC0, 0xC0))) {
        FillRect(dc, &face, light);
        DeleteObject(light);
    }
    if (HBITMAP normal = LoadBitmap(0, MAKEINTRESOURCE(normalId))) {
        BlitBitmapAt(dc, box.left, box.top, normal, SRCCOPY);
        DeleteObject(normal);
    }
    RECT inner{static_cast<int16_t>(face.left + 1), static_cast<int16_t>(face.top + 1),
               static_cast<int16_t>(face.right - 1), static_cast<int16_t>(face.bottom - 1)};
    ShadeRectGray(dc, &inner);
}

// The framed bar with an arrow at each end, each as long as the bar is thick
// (at most half of its length).
void PaintEmptyBar(HWND bar)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(bar, &paint);
    if (!dc)
        return;
    RECT client;
    GetClientRect(bar, &client);
    FrameRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT shaft{static_cast<int16_t>(client.left + 1), static_cast<int16_t>(client.top + 1),
               static_cast<int16_t>(client.right - 1), static_cast<int16_t>(client.bottom - 1)};
    FillPaletteBackground(bar, dc, &shaft);
    bool vertical = GetWindowWord(bar, GWW_ID) == kVerticalScrollBarId;
    int length = vertical ? client.bottom : client.right;
    int thickness = vertical ? client.right : client.bottom;
    int arrow = std::min(thickness, length / 2);
    RECT low = client;
    RECT high = client;
    if (vertical) {
        low.bottom = static_cast<int16_t>(arrow);
        high.top = static_cast<int16_t>(client.bottom - arrow);
        DrawEmptyArrow(dc, low, OBM_UPARROWI, OBM_UPARROW);
        DrawEmptyArrow(dc, high, OBM_DNARROWI, OBM_DNARROW);
    } else {
        low.right = static_cast<int16_t>(arrow);
        high.left = static_cast<int16_t>(client.right - arrow);
        DrawEmptyArrow(dc, low, OBM_LFARROWI, OBM_LFARROW);
        DrawEmptyArrow(dc, high, OBM_RGARROWI, OBM_RGARROW);
    }
    EndPaint(bar, &paint);
}

} // namespace

ATOM RegisterDocumentScrollBar(HINSTANCE instance)
{
    WNDCLASS wc;
    if (!GetClassInfo(0, "ScrollBar", &wc) || !wc.lpfnWndProc)
        return 0;
    gSystemProc = wc.lpfnWndProc;
    gStepOffset = wc.cbWndExtra;
    wc.lpfnWndProc = DOCUMENTSCROLLBARPROC;
    wc.cbWndExtra = static_cast<int16_t>(wc.cbWndExtra + 4);
    wc.hInstance = instance;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = "DocumentScrollBar";
    return RegisterClass(&wc);
}

LRESULT DOCUMENTSCROLLBARPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFOCUS:
        if (HWND view = GetDlgItem(GetParent(hwnd), kViewId))
            SetFocus(view);
        return 0;
    case WM_PAINT:
        if (RangeEmpty(hwnd)) {
            PaintEmptyBar(hwnd);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        if (RangeEmpty(hwnd))
            return 0;
        break;
    default:
        break;
    }
    if (!gSystemProc)
        return DefWindowProc(hwnd, message, wParam, lParam);
    return CallWindowProc(gSystemProc, hwnd, message, wParam, lParam);
}

int16_t GetLineStep(HWND bar)
{
    return HasSteps(bar) ? static_cast<int16_t>(GetWindowWord(bar, gStepOffset)) : 0;
}

int16_t GetPageStep(HWND bar)
{
    return HasSteps(bar) ? static_cast<int16_t>(GetWindowWord(bar, gStepOffset + 2)) : 0;
}

void SetLineStep(HWND bar, int16_t step)
{
    if (HasSteps(bar))
        SetWindowWord(bar, gStepOffset, static_cast<WORD>(step));
}

void SetPageStep(HWND bar, int16_t step)
{
    if (HasSteps(bar))
        SetWindowWord(bar, gStepOffset + 2, static_cast<WORD>(step));
}
