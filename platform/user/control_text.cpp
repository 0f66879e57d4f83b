#include "platform/user/control_text.h"

#include <string>
#include <vector>

#include "platform/user/control_classes.h"
#include "win/gdi.h"
#include "win/gdi_font.h"

namespace {

// The text without its '&' marks, and where the underlined character is.
std::string StripPrefix(LPCSTR text, bool prefix, int* underline)
{
    std::string shown;
    *underline = -1;
    for (const char* at = text; *at; at++) {
        if (prefix && *at == '&') {
            if (at[1] == '&') {
                shown += '&';
                at++;
                continue;
            }
            if (at[1] && *underline < 0)
                *underline = static_cast<int>(shown.size());
            continue;
        }
        shown += *at;
    }
    return shown;
}

int Width(HDC dc, const std::string& text, size_t from, size_t count)
{
    if (count == 0)
        return 0;
    return LOWORD(GetTextExtent(dc, text.c_str() + from, static_cast<int>(count)));
}

struct Line {
    size_t start;
    size_t length;
};

std::vector<Line> BreakLines(HDC dc, const std::string& text, int width, bool wrap)
{
    std::vector<Line> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        size_t lineEnd = end;
        if (wrap) {
            // Shorten to the last blank that lets the line fit.
            while (lineEnd > start && Width(dc, text, start, lineEnd - start) > width) {
                size_t blank = text.rfind(' ', lineEnd - 1);
                if (blank == std::string::npos || blank <= start)
                    break;
                lineEnd = blank;
            }
        }
        lines.push_back(Line{start, lineEnd - start});
        start = lineEnd == end ? end + 1 : lineEnd + 1;
        if (end == text.size() && lineEnd == end)
            break;
    }
    return lines;
}

}  // namespace

char UserMnemonicOf(LPCSTR text)
{
    if (!text)
        return 0;
    for (const char* at = text; *at; at++) {
        if (*at != '&')
            continue;
        if (at[1] == '&') {
            at++;
            continue;
        }
        return at[1];
    }
    return 0;
}

int UserDrawControlText(HDC dc, const RECT& rect, LPCSTR text, TextAlign align, bool wrap,
                        bool prefix, bool centreVertically)
{
    if (!dc || !text)
        return 0;
    int underline = -1;
    std::string shown = StripPrefix(text, prefix, &underline);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    int lineHeight = metrics.tmHeight > 0 ? metrics.tmHeight : 16;
    int width = rect.right - rect.left;
    std::vector<Line> lines = BreakLines(dc, shown, width, wrap);
    int y = rect.top;
    if (centreVertically && lines.size() == 1)
        y = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
    for (const Line& line : lines) {
        int lineWidth = Width(dc, shown, line.start, line.length);
        int x = rect.left;
        if (align == TextAlign::kCenter)
            x = rect.left + (width - lineWidth) / 2;
        else if (align == TextAlign::kRight)
            x = rect.right - lineWidth;
        TextOut(dc, x, y, shown.c_str() + line.start, static_cast<int>(line.length));
        int mark = underline - static_cast<int>(line.start);
        if (underline >= 0 && mark >= 0 && mark < static_cast<int>(line.length)) {
            int left = x + Width(dc, shown, line.start, static_cast<size_t>(mark));
            int right = left + Width(dc, shown, line.start + mark, 1);
            HPEN pen = CreatePen(0, 1, GetTextColor(dc));
            HGDIOBJ old = SelectObject(dc, pen);
            MoveTo(dc, left, y + metrics.tmAscent + 1);
            LineTo(dc, right, y + metrics.tmAscent + 1);
            SelectObject(dc, old);
            DeleteObject(pen);
        }
        y += lineHeight;
    }
    return y - rect.top;
}

void UserFillSysColor(HDC dc, const RECT& rect, int colorIndex)
{
    HBRUSH brush = CreateSolidBrush(GetSysColor(colorIndex));
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void UserFrameSysColor(HDC dc, const RECT& rect, int colorIndex)
{
    HBRUSH brush = CreateSolidBrush(GetSysColor(colorIndex));
    FrameRect(dc, &rect, brush);
    DeleteObject(brush);
}

HBRUSH UserControlColors(HWND control, HDC dc, int kind)
{
    HWND parent = GetParent(control);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    if (!parent)
        return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    HBRUSH brush = static_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLOR, dc, MAKELPARAM(control, kind)));
    return brush ? brush : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

RECT UserInsetRect(RECT rect, int amount)
{
    rect.left = static_cast<int16_t>(rect.left + amount);
    rect.top = static_cast<int16_t>(rect.top + amount);
    rect.right = static_cast<int16_t>(rect.right - amount);
    rect.bottom = static_cast<int16_t>(rect.bottom - amount);
    return rect;
}

RECT UserShiftRect(RECT rect, int dx, int dy)
{
    rect.left = static_cast<int16_t>(rect.left + dx);
    rect.right = static_cast<int16_t>(rect.right + dx);
    rect.top = static_cast<int16_t>(rect.top + dy);
    rect.bottom = static_cast<int16_t>(rect.bottom + dy);
    return rect;
}

bool UserHandleCommonControlMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                    int fontOffset, LRESULT* result)
{
    switch (message) {
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        *result = 0;
        return true;
    case WM_SETTEXT:
        *result = DefWindowProc(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return true;
    case WM_SETFONT:
        SetWindowWord(hwnd, fontOffset, static_cast<WORD>(wParam));
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        *result = 0;
        return true;
    case WM_GETFONT:
        *result = GetWindowWord(hwnd, fontOffset);
        return true;
    default:
        return false;
    }
}
