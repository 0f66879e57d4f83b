#include "tests/user/user_fixture.h"

#include <algorithm>

MessageLog& MessageLog::Get()
{
    static MessageLog log;
    return log;
}

std::vector<UINT> MessageLog::For(HWND hwnd, const std::vector<UINT>& interesting) const
{
    std::vector<UINT> result;
    for (const LoggedMessage& entry : entries) {
        if (entry.hwnd != hwnd)
            continue;
        if (!interesting.empty() &&
            std::find(interesting.begin(), interesting.end(), entry.message) == interesting.end())
            continue;
        result.push_back(entry.message);
    }
    return result;
}

std::vector<std::pair<HWND, UINT>> MessageLog::Sequence(const std::vector<UINT>& interesting) const
{
    std::vector<std::pair<HWND, UINT>> result;
    for (const LoggedMessage& entry : entries) {
        if (std::find(interesting.begin(), interesting.end(), entry.message) != interesting.end())
            result.emplace_back(entry.hwnd, entry.message);
    }
    return result;
}

int MessageLog::Count(HWND hwnd, UINT message) const
{
    int count = 0;
    for (const LoggedMessage& entry : entries)
        count += entry.hwnd == hwnd && entry.message == message;
    return count;
}

const LoggedMessage* MessageLog::Last(HWND hwnd, UINT message) const
{
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->hwnd == hwnd && it->message == message)
            return &*it;
    }
    return nullptr;
}

LRESULT LoggedWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MessageLog& log = MessageLog::Get();
    log.entries.push_back({hwnd, message, wParam, lParam});
    LRESULT result = 0;
    if (log.handler && log.handler(hwnd, message, wParam, lParam, &result))
        return result;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void UserTest::SetUp()
{
    WinplatTestResetUser();
    WinplatSetTestClock(100000);
    log.Clear();
    log.handler = nullptr;
    RegisterLoggedClass("Logged");
    WinplatTestRunUntilIdle();  // the desktop paints itself once
}

void UserTest::TearDown()
{
    log.handler = nullptr;
    WinplatTestResetUser();
    WinplatTestSetIdleProc(nullptr);
    WinplatUseRealClock();
    log.Clear();
}

void UserTest::RegisterLoggedClass(const char* name, UINT style, int windowExtra)
{
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = LoggedWindowProc;
    wc.cbWndExtra = static_cast<int16_t>(windowExtra);
    wc.hInstance = kInstance;
    wc.lpszClassName = name;
    ASSERT_NE(RegisterClass(&wc), 0) << name;
}

HWND UserTest::MakeTopLevel(int x, int y, int width, int height, DWORD style)
{
    HWND hwnd = CreateWindow("Logged", "top", style, x, y, width, height, 0, 0, kInstance, nullptr);
    EXPECT_NE(hwnd, 0);
    return hwnd;
}

HWND UserTest::MakeChild(HWND parent, int x, int y, int width, int height, WORD id, DWORD style)
{
    HWND hwnd = CreateWindow("Logged", "child", style, x, y, width, height, parent, id, kInstance,
                             nullptr);
    EXPECT_NE(hwnd, 0);
    return hwnd;
}
