// The client side of the type manager: a module named "ATM", "ATM32" or
// "ATM16" whose entries are bound by name. Without the module, or without an
// entry, the answers are those of a type manager that serves nothing.
#pragma once

#include <cstdint>

#include "win/gdi_font.h"

// Nonzero when the type manager is loaded and running.
int16_t ATMIsUp();
// Nonzero when it serves the face of this LOGFONT (its name, weight, italic,
// underline and strike-out bytes); 0 when absent.
int16_t ATMFontAvailable(const LOGFONT* font);
