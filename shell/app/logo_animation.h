// The About box's logo animation: a stage of 390 x 220 pixels centred in the
// box, where the logo rises and falls, then credits scroll while the logo
// frames cycle and a runner crosses, until two steps have seen a mouse button.
#pragma once

#include "win/types.h"

constexpr int kStageWidth = 390;
constexpr int kStageHeight = 220;

// Runs the whole animation inside the caller's message, drawing straight into
// the box's client area.
void PlayLogoAnimation(HWND box);
