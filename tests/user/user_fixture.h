// What every USER test shares: a clean window system on a stopped clock, a
// window class whose procedure records the messages it gets, and a helper to
// make windows of it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/user.h"

struct LoggedMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The window procedure of class "Logged": records every message, then lets a
// test's handler answer it (when the handler returns true) or DefWindowProc.
class MessageLog {
public:
    static MessageLog& Get();
    std::vector<LoggedMessage> entries;
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handler;

    void Clear() { entries.clear(); }
    // The messages (numbers) one window received, in order, among `interesting`.
    std::vector<UINT> For(HWND hwnd, const std::vector<UINT>& interesting = {}) const;
    // Every logged message of these numbers, as "window:message" pairs.
    std::vector<std::pair<HWND, UINT>> Sequence(const std::vector<UINT>& interesting) const;
    int Count(HWND hwnd, UINT message) const;
    const LoggedMessage* Last(HWND hwnd, UINT message) const;
};

LRESULT LoggedWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class UserTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers class `name` with the logging procedure.
    void RegisterLoggedClass(const char* name, UINT style = 0, int windowExtra = 0);
    HWND MakeTopLevel(int x, int y, int width, int height, DWORD style = WS_POPUP | WS_VISIBLE);
    HWND MakeChild(HWND parent, int x, int y, int width, int height, WORD id = 1,
                   DWORD style = WS_CHILD | WS_VISIBLE);
    MessageLog& log = MessageLog::Get();
    static constexpr HINSTANCE kInstance = 0x0042;
};
