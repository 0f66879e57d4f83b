// Drives the program's modal dialogs in tests: when the dialog waits for input,
// a check looks at it, then Enter (or another key) ends it.
#pragma once

#include <functional>
#include <string>

#include "win/user.h"

namespace dialog_driver {

// The check that runs once, on the active window, at the first idle moment of
// the next modal loop; then `key` is pressed and released.
void Expect(std::function<void(HWND dialog)> check, BYTE key = VK_RETURN);
// TRUE when the check has run since Expect.
bool Ran();
// Stops driving (no more idle input).
void Stop();

std::string ItemText(HWND dialog, int id);
std::string WindowText(HWND window);

}  // namespace dialog_driver
