#include "platform/user/caption_text.h"

#include "win/gdi.h"

void UserDrawCaptionText(Window* window, const Box& caption, COLORREF colour)
{
    if (window->text.empty() || caption.IsEmpty())
        return;
    HWND hwnd = window->handle;
    HDC dc = GetDCEx(hwnd, 0, DCX_WINDOW | DCX_CACHE);
    if (!dc)
        return;
    Box origin = UserScreenWindowBox(window);
    RECT rect = BoxToRect(caption.Offset(-origin.left, -origin.top));
    const char* text = window->text.c_str();
    int length = static_cast<int>(std::min<size_t>(window->text.size(), 255));
    HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DWORD extent = GetTextExtent(dc, text, length);
    int width = LOWORD(extent);
    int height = HIWORD(extent);
    // Centred; a title too long for the bar starts at its left and is cut.
    int x = std::max<int>(rect.left + 2, rect.left + (rect.right - rect.left - width) / 2);
    int y = rect.top + (rect.bottom - rect.top - height) / 2;
    ExtTextOut(dc, x, y, ETO_CLIPPED, &rect, text, static_cast<UINT>(length), nullptr);
    if (previous)
        SelectObject(dc, previous);
    ReleaseDC(hwnd, dc);
}
