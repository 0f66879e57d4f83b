// Names every script may use without including a header: the window, dialog
// and control styles and the virtual-key codes of Windows 3.1. A #define of the
// same name takes precedence.
#pragma once

#include <cstdint>
#include <string>

bool LookUpPredefinedName(const std::string& name, uint32_t* value);
