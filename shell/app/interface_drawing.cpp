// Drawing utilities of the shell: bitmaps placed in rectangles and the palette
// font.
#include "shell/app/interface_drawing.h"

#include <initializer_list>

#include "core/app_globals.h"
#include "document/guides_view.h"
#include "shell/document/document_window.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

constexpr int32_t kAppGlobalResourceInstance = 273;
constexpr int32_t kAppGlobalActiveDocWindow = 258;
constexpr int32_t kAppGlobalViewFlags = 242;
constexpr uint8_t kViewFlagErase = 0x01;


HFONT gPaletteFont = 0;

}  // namespace

HINSTANCE ProgramResourceInstance()
{
    HINSTANCE instance = static_cast<HINSTANCE>(GetAppGlobalShort(kAppGlobalResourceInstance));
    return instance ? instance : GetModuleHandle(nullptr);
}

void LoadProgramString(UINT id, char* out, int size)
{
    if (out == nullptr || size <= 0)
        return;
    if (LoadString(ProgramResourceInstance(), id, out, size) <= 0)
        out[0] = '\0';
}

void BlitBitmapAt(HDC dc, int16_t x, int16_t y, HBITMAP bitmap, DWORD rop)
{
    BITMAP info{};
    if (!dc || !bitmap || GetObject(bitmap, sizeof info, &info) != sizeof info)
        return;
    HDC source = CreateCompatibleDC(dc);
    if (!source)
        return;
    SetMapMode(source, GetMapMode(dc));
    HGDIOBJ old = SelectObject(source, bitmap);
    POINT size[2] = {{0, 0}, {info.bmWidth, info.bmHeight}};
    DPtoLP(source, size, 2);
    BitBlt(dc, x, y, size[1].x - size[0].x, size[1].y - size[0].y, source, size[0].x, size[0].y, rop);
    SelectObject(source, old);
    DeleteDC(source);
}

void BlitBitmapCentered(HDC dc, const RECT* rect, HBITMAP bitmap, DWORD rop)
{
    BITMAP info{};
    if (!dc || !rect || !bitmap || GetObject(bitmap, sizeof info, &info) != sizeof info)
        return;
    int x = rect->left + (rect->right - rect->left) / 2 - info.bmWidth / 2;
    int y = rect->top + (rect->bottom - rect->top) / 2 - info.bmHeight / 2;
    BlitBitmapAt(dc, static_cast<int16_t>(x), static_cast<int16_t>(y), bitmap, rop);
}

void DrawResourceBitmapCentered(HDC dc, const RECT* rect, HINSTANCE instance, int16_t id, DWORD rop)
{
    if (!dc || !rect)
        return;
    HBITMAP bitmap = LoadBitmap(instance, MAKEINTRESOURCE(static_cast<uint16_t>(id)));
    if (!bitmap)
        return;
    BlitBitmapCentered(dc, rect, bitmap, rop);
    DeleteObject(bitmap);
}

HFONT GetPaletteFont()
{
    return gPaletteFont ? gPaletteFont : static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
}

void SetPaletteFont(HFONT font)
{
    gPaletteFont = font;
}

HFONT PaletteFontIfMade()
{
    return gPaletteFont;
}

void DeletePaletteFont()
{
    if (gPaletteFont)
        DeleteObject(gPaletteFont);
    gPaletteFont = 0;
}

int16_t InvalidateActiveView()
{
    HWND document = static_cast<HWND>(GetAppGlobalShort(kAppGlobalActiveDocWindow));
    if (document == 0 || !IsWindow(document))
        return 0;
    HWND view = GetActiveViewWindow();
    if (view != 0)
        InvalidateRect(view, nullptr, (GetAppGlobalByte(kAppGlobalViewFlags) & kViewFlagErase) != 0);
    for (int ruler : {kHorizontalRulerId, kVerticalRulerId}) {
        if (HWND child = GetDlgItem(document, ruler))
            InvalidateRect(child, nullptr, FALSE);
    }
    return 0;
}

void DrawBitmapAt(HDC dc, POINT point, HBITMAP bitmap)
{
    BlitBitmapAt(dc, point.x, point.y, bitmap, SRCCOPY);
}

void DrawModuleBitmapAt(HDC dc, int16_t x, int16_t y, HINSTANCE instance, int16_t id, DWORD rop)
{
    if (!dc)
        return;
    HBITMAP bitmap = LoadBitmap(instance, MAKEINTRESOURCE(static_cast<uint16_t>(id)));
    if (!bitmap)
        return;
    BlitBitmapAt(dc, x, y, bitmap, rop);
    DeleteObject(bitmap);
}

void DrawResourceBitmapAt(HDC dc, POINT point, int16_t id)
{
    DrawModuleBitmapAt(dc, point.x, point.y, ProgramResourceInstance(), id, SRCCOPY);
}

void RectClientToScreen(HWND window, RECT* rect)
{
    if (rect == nullptr)
        return;
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    ClientToScreen(window, &corners[0]);
    ClientToScreen(window, &corners[1]);
    *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void RectScreenToClient(HWND window, RECT* rect)
{
    if (rect == nullptr)
        return;
    POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    ScreenToClient(window, &corners[0]);
    ScreenToClient(window, &corners[1]);
    *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

int16_t FindMenuItemPosition(HMENU menu, UINT id)
{
    if (menu == 0)
        return -1;
    int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        if (GetMenuItemID(menu, position) == id)
            return static_cast<int16_t>(position);
    }
    return -1;
}
