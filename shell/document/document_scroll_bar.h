// "DocumentScrollBar": the document window's scroll bars, made from the
// system "ScrollBar" class. They keep a line step and a page step (whole
// document units) in two words after the system class's own extra bytes,
// never keep the focus, and with nothing to scroll stay visible as framed
// empty bars with grey arrows that ignore the mouse.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/user_window.h"

// Registers the class with the instance; 0 when the system class cannot be
// read or the registration fails.
ATOM RegisterDocumentScrollBar(HINSTANCE instance);

LRESULT DOCUMENTSCROLLBARPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The step words; a null bar reads 0 and writes nothing.
int16_t GetLineStep(HWND bar);
int16_t GetPageStep(HWND bar);
void SetLineStep(HWND bar, int16_t step);
void SetPageStep(HWND bar, int16_t step);
