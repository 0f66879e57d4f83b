// What the user does while a common dialog waits: one queued step each time
// the dialog waits for input, typed keys and the last message box.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "win/testing/dialog.h"
#include "win/testing/display.h"
#include "win/user.h"

inline std::deque<std::function<void()>> steps;

inline BOOL RunNextStep()
{
    if (steps.empty())
        return FALSE;
    std::function<void()> step = std::move(steps.front());
    steps.pop_front();
    step();
    return TRUE;
}

inline void Key(BYTE key)
{
    WinplatTestKey(key, TRUE, 0);
    WinplatTestKey(key, FALSE, 0);
}

inline void Type(const char* text)
{
    for (; *text; text++) {
        char c = *text;
        if (c >= 'a' && c <= 'z')
            Key(static_cast<BYTE>(c - 'a' + 'A'));
        else if (c == '.')
            Key(VK_OEM_PERIOD);
        else
            Key(static_cast<BYTE>(c));
    }
}

inline std::string LastMessageBox()
{
    char text[512] = "";
    char caption[64];
    UINT type;
    if (!WinplatTestLastMessageBox(text, sizeof(text), caption, sizeof(caption), &type))
        return "";
    return text;
}
