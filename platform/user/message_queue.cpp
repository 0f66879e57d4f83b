// The task's message queue: posted messages, input, paint and timer messages in
// Windows' order, SendMessage, DispatchMessage and the waits.
#include <deque>

#include "platform/display/display.h"
#include "platform/user/clock.h"
#include "platform/user/hook.h"
#include "platform/user/caret.h"
#include "platform/user/input_state.h"
#include "platform/user/instance_link.h"
#include "platform/user/message_queue.h"
#include "platform/user/paint_state.h"
#include "platform/user/proc_token.h"
#include "platform/user/startup.h"
#include "platform/user/timer.h"
#include "platform/user/window_record.h"

struct QueueState {
    std::deque<MSG> posted;
    bool quitPending = false;
    int quitCode = 0;
    MSG last{};              // the message GetMessage or PeekMessage last answered
    int callDepth = 0;       // window procedure calls in progress
};

static QueueState& Queue()
{
    static QueueState queue;
    return queue;
}

static bool InRange(UINT message, UINT first, UINT last)
{
    if (first == 0 && last == 0)
        return true;
    return message >= first && message <= last;
}

// A window filter matches the window and its children, as in Windows.
static bool WindowMatches(HWND hwnd, HWND filter)
{
    if (!filter)
        return true;
    if (hwnd == filter)
        return true;
    Window* window = UserWindowFromHandle(hwnd);
    Window* parent = UserWindowFromHandle(filter);
    return window && parent && UserIsAncestor(parent, window);
}

LRESULT UserSendMessage(Window* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return window ? SendMessage(window->handle, message, wParam, lParam) : 0;
}

static LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    QueueState& queue = Queue();
    ++queue.callDepth;
    LRESULT result = proc(hwnd, message, wParam, lParam);
    --queue.callDepth;
    return result;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC target = UserResolveProc(proc);
    if (!target)
        return 0;
    return CallProc(target, hwnd, message, wParam, lParam);
}

static LRESULT Broadcast(UINT message, WPARAM wParam, LPARAM lParam, bool post)
{
    for (HWND hwnd : UserAllWindowHandles()) {
        Window* window = UserWindowFromHandle(hwnd);
        if (!window || window->parent != UserDesktop())
            continue;
        if (post)
            PostMessage(hwnd, message, wParam, lParam);
        else
            SendMessage(hwnd, message, wParam, lParam);
    }
    return post ? TRUE : 0;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == HWND_BROADCAST)
        return Broadcast(message, wParam, lParam, false);
    Window* window = UserWindowFromHandle(hwnd);
    if (!window)
        return UserIsForeignWindow(hwnd) ? UserSendToForeignWindow(hwnd, message, wParam, lParam)
                                         : 0;
    if (UserHasHooks(WH_CALLWNDPROC)) {
        CWPSTRUCT record{lParam, wParam, message, hwnd};
        UserCallHooks(WH_CALLWNDPROC, HC_ACTION, 0, reinterpret_cast<LPARAM>(&record));
        // The hook may have changed the message; it may also have destroyed the window.
        window = UserWindowFromHandle(hwnd);
        if (!window)
            return 0;
        message = record.message;
        wParam = record.wParam;
        lParam = record.lParam;
    }
    if (!window->proc)
        return 0;
    return CallProc(window->proc, hwnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    UserEnsureStarted();
    if (hwnd == HWND_BROADCAST)
        return static_cast<BOOL>(Broadcast(message, wParam, lParam, true));
    if (hwnd && !UserWindowFromHandle(hwnd))
        return UserIsForeignWindow(hwnd) ? UserPostToForeignWindow(hwnd, message, wParam, lParam)
                                         : FALSE;
    MSG msg{};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = UserTickCount();
    msg.pt = UserInput().cursor;
    Queue().posted.push_back(msg);
    return TRUE;
}

BOOL PostAppMessage(HTASK task, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (task != UserCurrentTask())
        return FALSE;
    return PostMessage(0, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    QueueState& queue = Queue();
    queue.quitPending = true;
    queue.quitCode = exitCode;
}

static bool NextPosted(MSG* msg, HWND filter, UINT first, UINT last, bool remove)
{
    auto& posted = Queue().posted;
    for (size_t i = 0; i < posted.size(); ++i) {
        const MSG& candidate = posted[i];
        if (!InRange(candidate.message, first, last) || !WindowMatches(candidate.hwnd, filter))
            continue;
        *msg = candidate;
        if (remove)
            posted.erase(posted.begin() + static_cast<ptrdiff_t>(i));
        return true;
    }
    return false;
}

static bool NextQuit(MSG* msg, bool remove)
{
    QueueState& queue = Queue();
    if (!queue.quitPending)
        return false;
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(queue.quitCode);
    msg->time = UserTickCount();
    msg->pt = UserInput().cursor;
    if (remove)
        queue.quitPending = false;
    return true;
}

static bool NextPaint(MSG* msg, HWND filter, UINT first, UINT last)
{
    if (!InRange(WM_PAINT, first, last))
        return false;
    HWND hwnd = UserNextPaintWindow(filter);
    if (!hwnd)
        return false;
    *msg = MSG{};
    msg->hwnd = hwnd;
    msg->message = WM_PAINT;
    msg->time = UserTickCount();
    msg->pt = UserInput().cursor;
    return true;
}

// One look at every source, in Windows' order.
static bool FetchOnce(MSG* msg, HWND filter, UINT first, UINT last, bool remove)
{
    UserCaretTick();
    UserServeForeignRequests();
    if (NextPosted(msg, filter, first, last, remove))
        return true;
    if (NextQuit(msg, remove))
        return true;
    if (UserNextInputMessage(msg, filter, first, last, remove))
        return true;
    if (NextPaint(msg, filter, first, last))
        return true;
    return UserNextTimerMessage(msg, filter, first, last, remove);
}

static void Delivered(MSG* msg, bool remove)
{
    QueueState& queue = Queue();
    if (remove && UserHasHooks(WH_GETMESSAGE))
        UserCallHooks(WH_GETMESSAGE, HC_ACTION, 0, reinterpret_cast<LPARAM>(msg));
    queue.last = *msg;
    if (queue.callDepth == 0)
        UserReleaseDeadWindows();
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove)
{
    UserEnsureStarted();
    if (!msg)
        return FALSE;
    DisplayPollInput();
    bool removeIt = (remove & PM_REMOVE) != 0;
    if (FetchOnce(msg, hwnd, first, last, removeIt)) {
        Delivered(msg, removeIt);
        return TRUE;
    }
    // An empty queue is where a Windows task yields: the screen is shown.
    DisplayPresent();
    return FALSE;
}

// Waits until some source may have a message: input from the display, or the
// next timer.
static void WaitForSources()
{
    DWORD untilTimer = 0;
    bool timer = UserTimeToNextTimer(&untilTimer);
    if (timer && untilTimer == 0)
        return;
    DisplayPresent(true);
    if (!timer) {
        DisplayWaitInput(-1);
        return;
    }
    if (UserClockStopped()) {
        // A test holds the clock: only moving it on can bring the timer.
        if (!DisplayWaitInput(0))
            UserMoveStoppedClock(untilTimer);
        return;
    }
    DisplayWaitInput(static_cast<int>(untilTimer));
}

BOOL GetMessage(LPMSG msg, HWND hwnd, UINT first, UINT last)
{
    UserEnsureStarted();
    if (!msg)
        return FALSE;
    for (;;) {
        DisplayPollInput();
        if (FetchOnce(msg, hwnd, first, last, true))
            break;
        WaitForSources();
    }
    Delivered(msg, true);
    return msg->message != WM_QUIT;
}

void WaitMessage()
{
    UserEnsureStarted();
    MSG msg;
    for (;;) {
        DisplayPollInput();
        if (FetchOnce(&msg, 0, 0, 0, false))
            return;
        WaitForSources();
    }
}

LONG DispatchMessage(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        TIMERPROC proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, UserTickCount());
        return 0;
    }
    Window* window = UserWindowFromHandle(msg->hwnd);
    if (!window || !window->proc)
        return 0;
    return static_cast<LONG>(
        CallProc(window->proc, msg->hwnd, msg->message, msg->wParam, msg->lParam));
}

DWORD GetMessagePos()
{
    const MSG& last = Queue().last;
    return static_cast<DWORD>(MAKELONG(last.pt.x, last.pt.y));
}

LONG GetMessageTime()
{
    return static_cast<LONG>(Queue().last.time);
}

LONG GetMessageExtraInfo()
{
    return 0;
}

BOOL InSendMessage()
{
    // Only a message from another instance is an inter-task send.
    return UserInForeignSend() ? TRUE : FALSE;
}

// Within the task the sender is the caller itself, and another instance gets
// its answer when the window procedure returns: there is nothing to release
// early.
void ReplyMessage(LRESULT result)
{
    (void)result;
}

void UserRemovePostedMessages(HWND hwnd)
{
    std::erase_if(Queue().posted, [hwnd](const MSG& msg) { return msg.hwnd == hwnd; });
}

void UserResetQueue()
{
    QueueState& queue = Queue();
    queue.posted.clear();
    queue.quitPending = false;
    queue.quitCode = 0;
    queue.last = MSG{};
}
