// The one-byte key codes that the view, the nudge and the text engine share:
// control characters for the editing keys and 28-31 for the arrows.
#pragma once

#include <cstdint>

constexpr int16_t kKeyHome = 4;
constexpr int16_t kKeyEnd = 5;
constexpr int16_t kKeyPageUp = 6;
constexpr int16_t kKeyPageDown = 7;
constexpr int16_t kKeyBackspace = 8;
constexpr int16_t kKeyTab = 9;
constexpr int16_t kKeyEscape = 27;        // the text engine deletes backwards with it too
constexpr int16_t kKeyLeft = 28;
constexpr int16_t kKeyRight = 29;
constexpr int16_t kKeyUp = 30;
constexpr int16_t kKeyDown = 31;
constexpr int16_t kKeyDelete = 127;
