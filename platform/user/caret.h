// Internal to USER: the caret around painting and as time passes.
#pragma once

#include "win/types.h"

void UserHideCaretForPaint(HWND hwnd);
void UserShowCaretAfterPaint(HWND hwnd);
// Blinks the caret when its blink time has passed (called as the queue is read).
void UserCaretTick();
void UserResetCaret();
