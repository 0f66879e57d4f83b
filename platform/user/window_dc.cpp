// Device contexts of windows. The screen's DCs are GDI's (GdiOpenDisplayDC);
// until GDI provides them, painting runs without a DC.
#include "platform/user/window_dc.h"

void UserAttachScreenToGdi(Surface* screen)
{
    (void)screen;
}

HDC UserOpenPaintDC(Window* window)
{
    (void)window;
    return 0;
}

void UserClosePaintDC(Window* window, HDC dc)
{
    (void)window;
    (void)dc;
}

bool UserEraseWithBrush(Window* window, HDC dc, HBRUSH brush)
{
    (void)window;
    (void)dc;
    (void)brush;
    return false;
}

void UserReleaseClassDC(WindowClass* windowClass)
{
    (void)windowClass;
}

void UserReleaseWindowDCs(Window* window)
{
    (void)window;
}

void UserRefreshOpenDCs() {}
