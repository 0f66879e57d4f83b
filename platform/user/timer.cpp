// SetTimer and KillTimer; due timers become WM_TIMER messages when the queue
// has nothing else, so they fire inside any loop that takes messages.
#include <vector>

#include "platform/user/clock.h"
#include "platform/user/input_state.h"
#include "platform/user/startup.h"
#include "platform/user/timer.h"
#include "platform/user/window_record.h"

struct Timer {
    HWND hwnd = 0;
    UINT id = 0;
    UINT period = 0;
    TIMERPROC proc = nullptr;
    DWORD due = 0;
};

static std::vector<Timer>& Timers()
{
    static std::vector<Timer> timers;
    return timers;
}

static bool IsDue(const Timer& timer, DWORD now)
{
    return static_cast<int32_t>(now - timer.due) >= 0;
}

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc)
{
    UserEnsureStarted();
    if (hwnd && !UserWindowFromHandle(hwnd))
        return 0;
    auto& timers = Timers();
    // Windows never fires faster than about every 55 ms tick; keep at least 1 ms.
    UINT period = elapse ? elapse : 1;
    if (!hwnd) {
        // A timer without a window gets an identifier of its own.
        unsigned next = 1;
        for (const Timer& timer : timers) {
            if (!timer.hwnd && timer.id >= next)
                next = timer.id + 1u;
        }
        if (next > 0xFFFF)
            return 0;
        id = static_cast<UINT>(next);
    }
    DWORD now = UserTickCount();
    for (Timer& timer : timers) {
        if (timer.hwnd == hwnd && timer.id == id) {
            timer.period = period;
            timer.proc = proc;
            timer.due = now + period;
            return id ? id : 1;
        }
    }
    timers.push_back(Timer{hwnd, id, period, proc, now + period});
    // Win16 answers the identifier of a windowless timer and non-zero otherwise.
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT id)
{
    auto& timers = Timers();
    for (size_t i = 0; i < timers.size(); ++i) {
        if (timers[i].hwnd == hwnd && timers[i].id == id) {
            timers.erase(timers.begin() + static_cast<ptrdiff_t>(i));
            return TRUE;
        }
    }
    return FALSE;
}

bool UserNextTimerMessage(MSG* msg, HWND filter, UINT first, UINT last, bool remove)
{
    if ((first || last) && (WM_TIMER < first || WM_TIMER > last))
        return false;
    DWORD now = UserTickCount();
    for (Timer& timer : Timers()) {
        if (!IsDue(timer, now))
            continue;
        if (filter && timer.hwnd != filter) {
            Window* window = UserWindowFromHandle(timer.hwnd);
            Window* parent = UserWindowFromHandle(filter);
            if (!window || !parent || !UserIsAncestor(parent, window))
                continue;
        }
        *msg = MSG{};
        msg->hwnd = timer.hwnd;
        msg->message = WM_TIMER;
        msg->wParam = static_cast<WPARAM>(timer.id);
        msg->lParam = reinterpret_cast<LPARAM>(timer.proc);
        msg->time = now;
        msg->pt = UserInput().cursor;
        // Ticks missed while nobody asked are not made up: one message, and the
        // next is a whole period away.
        if (remove)
            timer.due = now + timer.period;
        return true;
    }
    return false;
}

bool UserTimeToNextTimer(DWORD* milliseconds)
{
    auto& timers = Timers();
    if (timers.empty())
        return false;
    DWORD now = UserTickCount();
    int32_t best = INT32_MAX;
    for (const Timer& timer : timers)
        best = std::min(best, static_cast<int32_t>(timer.due - now));
    *milliseconds = best > 0 ? static_cast<DWORD>(best) : 0;
    return true;
}

void UserKillWindowTimers(HWND hwnd)
{
    auto& timers = Timers();
    std::erase_if(timers, [hwnd](const Timer& timer) { return timer.hwnd == hwnd; });
}

void UserKillAllTimers()
{
    Timers().clear();
}
