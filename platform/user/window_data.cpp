// Window words and longs, window properties and the window text.
#include <cstring>
#include <strings.h>

#include "platform/user/proc_token.h"
#include "platform/user/window_record.h"

static bool ExtraFits(const Window& window, int offset, int width)
{
    return offset >= 0 && static_cast<size_t>(offset) + static_cast<size_t>(width) <=
                              window.extra.size();
}

template <typename T>
static T ReadExtra(const Window& window, int offset)
{
    T value;
    memcpy(&value, window.extra.data() + offset, sizeof(T));
    return value;
}

template <typename T>
static void WriteExtra(Window& window, int offset, T value)
{
    memcpy(window.extra.data() + offset, &value, sizeof(T));
}

static HWND ParentOrOwner(const Window& window)
{
    if (UserIsChild(&window))
        return window.parent->handle;
    return window.owner ? window.owner->handle : 0;
}

WORD GetWindowWord(HWND hwnd, int offset)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    if (offset >= 0)
        return ExtraFits(*window, offset, 2) ? ReadExtra<WORD>(*window, offset) : 0;
    switch (offset) {
    case GWW_HINSTANCE: return window->instance;
    case GWW_HWNDPARENT: return ParentOrOwner(*window);
    case GWW_ID: return window->id;
    default: return 0;
    }
}

WORD SetWindowWord(HWND hwnd, int offset, WORD value)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    WORD previous = GetWindowWord(hwnd, offset);
    if (offset >= 0) {
        if (!ExtraFits(*window, offset, 2))
            return 0;
        WriteExtra<WORD>(*window, offset, value);
        return previous;
    }
    switch (offset) {
    case GWW_HINSTANCE:
        window->instance = value;
        return previous;
    case GWW_ID:
        window->id = value;
        if (!UserIsChild(window))
            window->menu = value;
        return previous;
    case GWW_HWNDPARENT:
        // For a top-level window this is its owner.
        if (!UserIsChild(window)) {
            Window* owner = UserWindowFromHandle(value);
            window->owner = owner ? UserTopLevel(owner) : nullptr;
            return previous;
        }
        return 0;
    default:
        return 0;
    }
}

LONG GetWindowLong(HWND hwnd, int offset)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    if (offset >= 0)
        return ExtraFits(*window, offset, 4) ? ReadExtra<LONG>(*window, offset) : 0;
    switch (offset) {
    case GWL_WNDPROC: return UserProcToken(window->proc);
    case GWL_STYLE: return static_cast<LONG>(window->style);
    case GWL_EXSTYLE: return static_cast<LONG>(window->exStyle);
    default: return 0;
    }
}

LONG SetWindowLong(HWND hwnd, int offset, LONG value)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    LONG previous = GetWindowLong(hwnd, offset);
    if (offset >= 0) {
        if (!ExtraFits(*window, offset, 4))
            return 0;
        WriteExtra<LONG>(*window, offset, value);
        return previous;
    }
    switch (offset) {
    case GWL_WNDPROC: {
        WNDPROC proc = UserProcFromToken(value);
        if (!proc)
            return 0;
        window->proc = proc;
        return previous;
    }
    case GWL_STYLE:
        window->style = static_cast<DWORD>(value);
        return previous;
    case GWL_EXSTYLE:
        window->exStyle = static_cast<DWORD>(value);
        return previous;
    default:
        return 0;
    }
}

intptr_t GetWindowLongPtr(HWND hwnd, int offset)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    if (offset == GWL_WNDPROC)
        return reinterpret_cast<intptr_t>(window->proc);
    if (offset >= 0)
        return ExtraFits(*window, offset, sizeof(intptr_t)) ? ReadExtra<intptr_t>(*window, offset)
                                                            : 0;
    return GetWindowLong(hwnd, offset);
}

intptr_t SetWindowLongPtr(HWND hwnd, int offset, intptr_t value)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return 0;
    if (offset == GWL_WNDPROC) {
        WNDPROC proc = UserResolveProc(reinterpret_cast<WNDPROC>(value));
        if (!proc)
            return 0;
        intptr_t previous = reinterpret_cast<intptr_t>(window->proc);
        window->proc = proc;
        return previous;
    }
    if (offset >= 0) {
        if (!ExtraFits(*window, offset, sizeof(intptr_t)))
            return 0;
        intptr_t previous = ReadExtra<intptr_t>(*window, offset);
        WriteExtra<intptr_t>(*window, offset, value);
        return previous;
    }
    return SetWindowLong(hwnd, offset, static_cast<LONG>(value));
}

// Property names are strings compared without case, or atoms (a value whose
// high word is zero).
static bool IsAtomName(LPCSTR name)
{
    return (reinterpret_cast<uintptr_t>(name) >> 16) == 0;
}

static WindowProperty* FindProperty(Window& window, LPCSTR name)
{
    for (WindowProperty& property : window.properties) {
        if (IsAtomName(name)) {
            if (property.name.empty() &&
                property.atom == static_cast<WORD>(reinterpret_cast<uintptr_t>(name)))
                return &property;
        } else if (!property.name.empty() && strcasecmp(property.name.c_str(), name) == 0) {
            return &property;
        }
    }
    return nullptr;
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || !name || (!IsAtomName(name) && name[0] == '\0'))
        return FALSE;
    if (WindowProperty* property = FindProperty(*window, name)) {
        property->data = data;
        return TRUE;
    }
    WindowProperty property;
    if (IsAtomName(name))
        property.atom = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    else
        property.name = name;
    property.data = data;
    window->properties.push_back(property);
    return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || !name)
        return 0;
    WindowProperty* property = FindProperty(*window, name);
    return property ? property->data : 0;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name)
{
    Window* window = UserWindowFromHandle(hwnd);
    if (!window || !name)
        return 0;
    WindowProperty* property = FindProperty(*window, name);
    if (!property)
        return 0;
    HANDLE data = property->data;
    window->properties.erase(window->properties.begin() + (property - window->properties.data()));
    return data;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size)
{
    if (!UserWindowFromHandle(hwnd) || !buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    return static_cast<int>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

void SetWindowText(HWND hwnd, LPCSTR text)
{
    if (!UserWindowFromHandle(hwnd))
        return;
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int GetWindowTextLength(HWND hwnd)
{
    if (!UserWindowFromHandle(hwnd))
        return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}
