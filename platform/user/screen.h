// Internal to USER: the one screen framebuffer that every window paints into.
#pragma once

#include "platform/gdi/surface.h"

// Made on first use from WINPLAT_SCREEN ("WxHxD", default 1024x768x24).
Surface* UserScreenSurface();
bool UserCreateScreen();
void UserDestroyScreen();
