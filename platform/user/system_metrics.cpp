// GetSystemMetrics, the system colours (Windows 3.1 defaults) and MessageBeep.
#include <cstring>

#include "platform/display/display.h"
#include "platform/user/input_state.h"
#include "platform/user/screen.h"
#include "platform/user/startup.h"
#include "platform/user/window_record.h"

int GetSystemMetrics(int index)
{
    UserEnsureStarted();
    const Surface* screen = UserScreenSurface();
    int width = screen ? screen->width : 0;
    int height = screen ? screen->height : 0;
    switch (index) {
    case SM_CXSCREEN: return width;
    case SM_CYSCREEN: return height;
    case SM_CXVSCROLL: return 17;
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 20;
    case SM_CXBORDER: return 1;
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: return 4;
    case SM_CYDLGFRAME: return 4;
    case SM_CYVTHUMB: return 17;
    case SM_CXHTHUMB: return 17;
    case SM_CXICON: return 32;
    case SM_CYICON: return 32;
    case SM_CXCURSOR: return 32;
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 18;
    case SM_CXFULLSCREEN: return width;
    case SM_CYFULLSCREEN: return height - 20;
    case SM_CYKANJIWINDOW: return 0;
    case SM_MOUSEPRESENT: return strcmp(DisplayName(), "headless") != 0 ? 1 : 0;
    case SM_CYVSCROLL: return 17;
    case SM_CXHSCROLL: return 17;
    case SM_DEBUG: return 0;
    case SM_SWAPBUTTON: return UserInput().buttonsSwapped ? 1 : 0;
    case SM_CXMIN: return 100;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: return 18;
    case SM_CYSIZE: return 18;
    case SM_CXFRAME: return 4;
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 100;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: return 4;
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: return 64;
    case SM_CYICONSPACING: return 64;
    case SM_MENUDROPALIGNMENT: return 0;
    case SM_PENWINDOWS: return 0;
    case SM_DBCSENABLED: return 0;
    default: return 0;
    }
}

// The colours of a fresh Windows 3.1 installation ("Windows Default" scheme).
static COLORREF sysColours[COLOR_ENDCOLORS + 1] = {
    RGB(192, 192, 192), // COLOR_SCROLLBAR
    RGB(192, 192, 192), // COLOR_BACKGROUND
    RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
    RGB(255, 255, 255), // COLOR_INACTIVECAPTION
    RGB(255, 255, 255), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(192, 192, 192), // COLOR_ACTIVEBORDER
    RGB(192, 192, 192), // COLOR_INACTIVEBORDER
    RGB(255, 255, 232), // COLOR_APPWORKSPACE
    RGB(0, 0, 128),     // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(0, 0, 0),       // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
};

DWORD GetSysColor(int index)
{
    if (index < 0 || index > COLOR_ENDCOLORS)
        return 0;
    return sysColours[index];
}

void SetSysColors(int count, const int16_t* indexes, const COLORREF* colours)
{
    if (count <= 0 || !indexes || !colours)
        return;
    for (int i = 0; i < count; ++i) {
        if (indexes[i] >= 0 && indexes[i] <= COLOR_ENDCOLORS)
            sysColours[indexes[i]] = colours[i] & 0x00FFFFFFu;
    }
    // Every top-level window hears of the change and everything is repainted.
    for (HWND hwnd : UserAllWindowHandles()) {
        Window* window = UserWindowFromHandle(hwnd);
        if (window && window->parent == UserDesktop())
            SendMessage(hwnd, WM_SYSCOLORCHANGE, 0, 0);
    }
    RedrawWindow(GetDesktopWindow(), nullptr, 0,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void MessageBeep(UINT type)
{
    UserEnsureStarted();
    DisplayBeep(type);
}
