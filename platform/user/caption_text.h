// Internal to USER: the window title in the caption, drawn with the system font.
#pragma once

#include "platform/user/window_record.h"

void UserDrawCaptionText(Window* window, const BoxSet& clip, const Box& caption, COLORREF colour);
