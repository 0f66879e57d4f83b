// Window classes: registration, lookup (the application's own classes, then
// global classes, then the system's) and the class words and longs.
#include <cstring>
#include <memory>
#include <strings.h>

#include "platform/user/proc_token.h"
#include "platform/user/startup.h"
#include "platform/user/window_dc.h"
#include "platform/user/window_record.h"

static std::vector<std::unique_ptr<WindowClass>>& Classes()
{
    static std::vector<std::unique_ptr<WindowClass>> classes;
    return classes;
}

static ATOM nextClassAtom = 0xC000;

static bool IsIntegerName(LPCSTR name)
{
    return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}

// A class named by number ("#32769"-style integer atoms) is looked up by atom.
static bool NameMatches(const WindowClass& windowClass, LPCSTR name)
{
    if (IsIntegerName(name))
        return windowClass.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    return strcasecmp(windowClass.name.c_str(), name) == 0;
}

static WindowClass* FindExact(LPCSTR name, HINSTANCE instance, bool global, bool system)
{
    for (auto& windowClass : Classes()) {
        if (windowClass->system != system || !NameMatches(*windowClass, name))
            continue;
        if (system)
            return windowClass.get();
        bool isGlobal = (windowClass->style & CS_GLOBALCLASS) != 0;
        if (global ? isGlobal : (!isGlobal && windowClass->instance == instance))
            return windowClass.get();
    }
    return nullptr;
}

WindowClass* UserFindClass(LPCSTR name, HINSTANCE instance)
{
    if (!name)
        return nullptr;
    if (instance) {
        if (WindowClass* local = FindExact(name, instance, false, false))
            return local;
    }
    if (WindowClass* global = FindExact(name, instance, true, false))
        return global;
    return FindExact(name, 0, false, true);
}

static WindowClass* AddClass(const WNDCLASS* wc, bool system)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return nullptr;
    if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0)
        return nullptr;
    if (IsIntegerName(wc->lpszClassName) || wc->lpszClassName[0] == '\0')
        return nullptr;
    bool global = (wc->style & CS_GLOBALCLASS) != 0;
    if (FindExact(wc->lpszClassName, wc->hInstance, global, system))
        return nullptr;

    auto windowClass = std::make_unique<WindowClass>();
    windowClass->name = wc->lpszClassName;
    windowClass->style = wc->style;
    windowClass->proc = wc->lpfnWndProc;
    windowClass->cbClsExtra = wc->cbClsExtra;
    windowClass->cbWndExtra = wc->cbWndExtra;
    windowClass->instance = system ? 0 : wc->hInstance;
    windowClass->icon = wc->hIcon;
    windowClass->cursor = wc->hCursor;
    windowClass->background = wc->hbrBackground;
    if (wc->lpszMenuName) {
        windowClass->hasMenuName = true;
        if (IsIntegerName(wc->lpszMenuName))
            windowClass->menuId = static_cast<WORD>(reinterpret_cast<uintptr_t>(wc->lpszMenuName));
        else
            windowClass->menuName = wc->lpszMenuName;
    }
    windowClass->system = system;
    windowClass->atom = nextClassAtom++;
    windowClass->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
    WindowClass* result = windowClass.get();
    Classes().push_back(std::move(windowClass));
    return result;
}

WindowClass* UserRegisterSystemClass(const WNDCLASS* wc)
{
    return AddClass(wc, true);
}

ATOM RegisterClass(const WNDCLASS* wc)
{
    UserEnsureStarted();
    WindowClass* windowClass = AddClass(wc, false);
    return windowClass ? windowClass->atom : 0;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE instance)
{
    if (!className)
        return FALSE;
    auto& classes = Classes();
    for (size_t i = 0; i < classes.size(); ++i) {
        WindowClass& windowClass = *classes[i];
        if (windowClass.system || !NameMatches(windowClass, className))
            continue;
        if (windowClass.instance != instance && !(windowClass.style & CS_GLOBALCLASS))
            continue;
        if (windowClass.windowCount > 0)
            return FALSE;
        UserReleaseClassDC(&windowClass);
        classes.erase(classes.begin() + static_cast<ptrdiff_t>(i));
        return TRUE;
    }
    return FALSE;
}

static void FillWndClass(const WindowClass& windowClass, WNDCLASS* wc)
{
    wc->style = windowClass.style;
    wc->lpfnWndProc = windowClass.proc;
    wc->cbClsExtra = static_cast<int16_t>(windowClass.cbClsExtra);
    wc->cbWndExtra = static_cast<int16_t>(windowClass.cbWndExtra);
    wc->hInstance = windowClass.instance;
    wc->hIcon = windowClass.icon;
    wc->hCursor = windowClass.cursor;
    wc->hbrBackground = windowClass.background;
    if (!windowClass.hasMenuName)
        wc->lpszMenuName = nullptr;
    else if (windowClass.menuId)
        wc->lpszMenuName = reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(windowClass.menuId));
    else
        wc->lpszMenuName = windowClass.menuName.c_str();
    wc->lpszClassName = windowClass.name.c_str();
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc)
{
    UserEnsureStarted();
    if (!wc)
        return FALSE;
    WindowClass* windowClass = UserFindClass(className, instance);
    if (!windowClass)
        return FALSE;
    FillWndClass(*windowClass, wc);
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || !buffer || size <= 0)
        return 0;
    size_t count = std::min(window->windowClass->name.size(), static_cast<size_t>(size - 1));
    memcpy(buffer, window->windowClass->name.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

static bool ExtraFits(const WindowClass& windowClass, int offset, int width)
{
    return offset >= 0 && offset + width <= windowClass.cbClsExtra;
}

WORD GetClassWord(HWND hwnd, int offset)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    WindowClass& windowClass = *window->windowClass;
    if (offset >= 0) {
        if (!ExtraFits(windowClass, offset, 2))
            return 0;
        WORD value;
        memcpy(&value, windowClass.extra.data() + offset, 2);
        return value;
    }
    switch (offset) {
    case GCW_HBRBACKGROUND: return windowClass.background;
    case GCW_HCURSOR: return windowClass.cursor;
    case GCW_HICON: return windowClass.icon;
    case GCW_HMODULE: return windowClass.instance;
    case GCW_CBWNDEXTRA: return static_cast<WORD>(windowClass.cbWndExtra);
    case GCW_CBCLSEXTRA: return static_cast<WORD>(windowClass.cbClsExtra);
    case GCW_STYLE: return windowClass.style;
    case GCW_ATOM: return windowClass.atom;
    default: return 0;
    }
}

WORD SetClassWord(HWND hwnd, int offset, WORD value)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    WindowClass& windowClass = *window->windowClass;
    WORD previous = GetClassWord(hwnd, offset);
    if (offset >= 0) {
        if (!ExtraFits(windowClass, offset, 2))
            return 0;
        memcpy(windowClass.extra.data() + offset, &value, 2);
        return previous;
    }
    switch (offset) {
    case GCW_HBRBACKGROUND: windowClass.background = value; break;
    case GCW_HCURSOR: windowClass.cursor = value; break;
    case GCW_HICON: windowClass.icon = value; break;
    case GCW_STYLE: windowClass.style = value; break;
    default: return 0;  // the module, extra counts and atom are fixed
    }
    return previous;
}

LONG GetClassLong(HWND hwnd, int offset)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    WindowClass& windowClass = *window->windowClass;
    if (offset >= 0) {
        if (!ExtraFits(windowClass, offset, 4))
            return 0;
        LONG value;
        memcpy(&value, windowClass.extra.data() + offset, 4);
        return value;
    }
    if (offset == GCL_WNDPROC)
        return UserProcToken(windowClass.proc);
    if (offset == GCL_MENUNAME && windowClass.hasMenuName && windowClass.menuId)
        return windowClass.menuId;
    return 0;
}

LONG SetClassLong(HWND hwnd, int offset, LONG value)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    WindowClass& windowClass = *window->windowClass;
    LONG previous = GetClassLong(hwnd, offset);
    if (offset >= 0) {
        if (!ExtraFits(windowClass, offset, 4))
            return 0;
        memcpy(windowClass.extra.data() + offset, &value, 4);
        return previous;
    }
    if (offset == GCL_WNDPROC) {
        WNDPROC proc = UserProcFromToken(value);
        if (!proc)
            return 0;
        windowClass.proc = proc;
        return previous;
    }
    return 0;
}

void UserUnregisterApplicationClasses()
{
    auto& classes = Classes();
    for (size_t i = classes.size(); i-- > 0;) {
        if (!classes[i]->system && classes[i]->windowCount == 0) {
            UserReleaseClassDC(classes[i].get());
            classes.erase(classes.begin() + static_cast<ptrdiff_t>(i));
        }
    }
}
