// Internal to SHELL: what the display back end calls when files are dropped.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

// Posts WM_DROPFILES to the window at screen point `point`, or its nearest
// ancestor, that accepts files; false when none does.
bool ShellDropFiles(POINT point, const std::vector<std::string>& files);
