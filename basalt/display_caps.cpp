#include "basalt/display_caps.h"

#include "win/gdi.h"
#include "win/user_paint.h"
#include "win/user_window.h"

int16_t GetDisplayCaps(int16_t index)
{
    HWND desktop = GetDesktopWindow();
    HDC dc = GetWindowDC(desktop);
    if (dc == 0)
        return 0;
    int value = GetDeviceCaps(dc, index);
    ReleaseDC(desktop, dc);
    return static_cast<int16_t>(value);
}

int16_t GetDisplayDepth()
{
    return static_cast<int16_t>(GetDisplayCaps(BITSPIXEL) * GetDisplayCaps(PLANES));
}
