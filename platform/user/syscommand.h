// Internal to USER: what DefWindowProc does with WM_SYSCOMMAND and with clicks
// in the non-client area: the move and size loops, the caption buttons.
#pragma once

#include "platform/user/window_record.h"

void UserSysCommand(Window* window, WPARAM command, LPARAM lParam);
void UserNcButtonDown(Window* window, int hit, LPARAM lParam);
void UserNcDoubleClick(Window* window, int hit, LPARAM lParam);
// The cursor shape for a non-client hit-test code.
HCURSOR UserNcCursor(int hit);
