// Hook chains: SetWindowsHookEx and the older SetWindowsHook, CallNextHookEx,
// DefHookProc and CallMsgFilter.
#include <vector>

#include "platform/user/hook.h"
#include "platform/user/startup.h"

struct Hook {
    HHOOK handle = 0;
    int idHook = 0;
    HOOKPROC proc = nullptr;
    HTASK task = 0;
};

// The chains, newest hook first.
static std::vector<Hook>& Hooks()
{
    static std::vector<Hook> hooks;
    return hooks;
}

static DWORD nextHook = 1;

static bool SupportedHook(int idHook)
{
    return idHook == WH_MSGFILTER || idHook == WH_KEYBOARD || idHook == WH_GETMESSAGE ||
           idHook == WH_CALLWNDPROC;
}

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE instance, HTASK task)
{
    (void)instance;
    if (!SupportedHook(idHook) || !proc)
        return 0;
    if (task && task != UserCurrentTask())
        return 0;
    Hook hook{nextHook++, idHook, proc, task};
    Hooks().insert(Hooks().begin(), hook);
    return hook.handle;
}

BOOL UnhookWindowsHookEx(HHOOK handle)
{
    auto& hooks = Hooks();
    for (size_t i = 0; i < hooks.size(); ++i) {
        if (hooks[i].handle == handle) {
            hooks.erase(hooks.begin() + static_cast<ptrdiff_t>(i));
            return TRUE;
        }
    }
    return FALSE;
}

static LRESULT CallFrom(size_t start, int idHook, int code, WPARAM wParam, LPARAM lParam)
{
    auto& hooks = Hooks();
    for (size_t i = start; i < hooks.size(); ++i) {
        if (hooks[i].idHook == idHook)
            return hooks[i].proc(code, wParam, lParam);
    }
    return 0;
}

LRESULT CallNextHookEx(HHOOK handle, int code, WPARAM wParam, LPARAM lParam)
{
    auto& hooks = Hooks();
    for (size_t i = 0; i < hooks.size(); ++i) {
        if (hooks[i].handle == handle)
            return CallFrom(i + 1, hooks[i].idHook, code, wParam, lParam);
    }
    return 0;
}

HHOOK SetWindowsHook(int idHook, HOOKPROC proc)
{
    return SetWindowsHookEx(idHook, proc, 0, UserCurrentTask());
}

BOOL UnhookWindowsHook(int idHook, HOOKPROC proc)
{
    auto& hooks = Hooks();
    for (size_t i = 0; i < hooks.size(); ++i) {
        if (hooks[i].idHook == idHook && hooks[i].proc == proc) {
            hooks.erase(hooks.begin() + static_cast<ptrdiff_t>(i));
            return TRUE;
        }
    }
    return FALSE;
}

LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK* hook)
{
    if (!hook)
        return 0;
    return CallNextHookEx(*hook, code, wParam, lParam);
}

bool UserHasHooks(int idHook)
{
    for (const Hook& hook : Hooks()) {
        if (hook.idHook == idHook)
            return true;
    }
    return false;
}

LRESULT UserCallHooks(int idHook, int code, WPARAM wParam, LPARAM lParam)
{
    return CallFrom(0, idHook, code, wParam, lParam);
}

BOOL CallMsgFilter(LPMSG msg, int code)
{
    if (!msg)
        return FALSE;
    return UserCallHooks(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) ? TRUE : FALSE;
}

void UserRemoveAllHooks()
{
    Hooks().clear();
}
