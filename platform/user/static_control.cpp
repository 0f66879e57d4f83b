// The "Static" control: text (left, centred, right, simple, unwrapped),
// filled rectangles and frames. It never takes the mouse (HTTRANSPARENT) and
// its extra bytes hold the font handle.
#include "platform/user/control_classes.h"
#include "platform/user/control_text.h"
#include "platform/user/startup.h"
#include "win/gdi.h"
#include "win/gdi_font.h"

namespace {

constexpr int kFontOffset = 0;
constexpr int kStaticExtra = 2;

DWORD Kind(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)) & 0x0F;
}

bool IsText(DWORD kind)
{
    return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE ||
           kind == SS_LEFTNOWORDWRAP;
}

// The system colour of a rectangle or frame kind.
int ShapeColour(DWORD kind)
{
    switch (kind) {
    case SS_BLACKRECT:
    case SS_BLACKFRAME:
        return COLOR_WINDOWFRAME;
    case SS_GRAYRECT:
    case SS_GRAYFRAME:
        return COLOR_BACKGROUND;
    default:
        return COLOR_WINDOW;
    }
}

void PaintText(HWND hwnd, HDC dc, const RECT& rect, DWORD kind)
{
    HFONT font = GetWindowWord(hwnd, kFontOffset);
    HGDIOBJ oldFont = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    HBRUSH brush = UserControlColors(hwnd, dc, CTLCOLOR_STATIC);
    if (kind != SS_SIMPLE)
        FillRect(dc, &rect, brush);
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    char text[1024];
    GetWindowText(hwnd, text, sizeof(text));
    TextAlign align = kind == SS_CENTER  ? TextAlign::kCenter
                      : kind == SS_RIGHT ? TextAlign::kRight
                                         : TextAlign::kLeft;
    bool wrap = kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT;
    bool prefix = (GetWindowLong(hwnd, GWL_STYLE) & SS_NOPREFIX) == 0;
    UserDrawControlText(dc, rect, text, align, wrap, prefix, false);
    SelectObject(dc, oldFont);
}

void Paint(HWND hwnd)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT rect;
    GetClientRect(hwnd, &rect);
    DWORD kind = Kind(hwnd);
    if (IsText(kind))
        PaintText(hwnd, dc, rect, kind);
    else if (kind >= SS_BLACKRECT && kind <= SS_WHITERECT)
        UserFillSysColor(dc, rect, ShapeColour(kind));
    else if (kind >= SS_BLACKFRAME && kind <= SS_WHITEFRAME)
        UserFrameSysColor(dc, rect, ShapeColour(kind));
    EndPaint(hwnd, &paint);
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT common = 0;
    if (UserHandleCommonControlMessage(hwnd, message, wParam, lParam, kFontOffset, &common))
        return common;
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

void UserRegisterStaticClass()
{
    WNDCLASS wc{};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = StaticProc;
    wc.cbWndExtra = kStaticExtra;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "Static";
    UserRegisterSystemClass(&wc);
}
