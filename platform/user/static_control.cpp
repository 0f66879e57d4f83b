// The "Static" control: text (left, centred, right, simple, unwrapped),
// icons, filled rectangles and frames. It never takes the mouse
// (HTTRANSPARENT) and its extra bytes hold the font and icon handles.
#include "platform/user/control_classes.h"
#include "platform/user/control_text.h"
#include "platform/user/startup.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/user_images.h"

namespace {

constexpr int kFontOffset = 0;
constexpr int kIconOffset = 2;
constexpr int kStaticExtra = 4;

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

// An icon static is as large as an icon, whatever size it was made at.
void SizeToIcon(HWND hwnd)
{
    SetWindowPos(hwnd, 0, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window text of an icon static names the icon in its instance's
// resources ("#n" for a number).
void CreateIcon(HWND hwnd, const CREATESTRUCT* create)
{
    if (!create || !create->lpszName || !create->lpszName[0])
        return;
    HINSTANCE instance = static_cast<HINSTANCE>(GetWindowWord(hwnd, GWW_HINSTANCE));
    SetWindowWord(hwnd, kIconOffset, LoadIcon(instance, create->lpszName));
    SizeToIcon(hwnd);
}

HICON SetIcon(HWND hwnd, HICON icon)
{
    HICON previous = GetWindowWord(hwnd, kIconOffset);
    SetWindowWord(hwnd, kIconOffset, icon);
    SizeToIcon(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    return previous;
}

void PaintIcon(HWND hwnd, HDC dc, const RECT& rect)
{
    FillRect(dc, &rect, UserControlColors(hwnd, dc, CTLCOLOR_STATIC));
    HICON icon = GetWindowWord(hwnd, kIconOffset);
    if (icon)
        DrawIcon(dc, 0, 0, icon);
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
    else if (kind == SS_ICON)
        PaintIcon(hwnd, dc, rect);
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
    const bool isIcon = Kind(hwnd) == SS_ICON;
    switch (message) {
    case WM_CREATE:
        if (isIcon)
            CreateIcon(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));
        return 0;
    case STM_SETICON:
        return isIcon ? SetIcon(hwnd, static_cast<HICON>(wParam)) : 0;
    case STM_GETICON:
        return isIcon ? GetWindowWord(hwnd, kIconOffset) : 0;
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
