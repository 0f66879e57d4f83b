// Alerts built from a dialog template whose statics carry the markers ^0 to
// ^3, and the hook that centres common dialogs.
#pragma once

#include <cstdint>

#include "win/types.h"

// Alert templates of the program: three controls (text, OK, Cancel) and four
// (two texts, OK, Cancel).
constexpr uint16_t kAlertTemplateShort = 8001;
constexpr uint16_t kAlertTemplateLong = 8002;

// A modal alert from the template with the four texts (each may be null) put
// in place of ^0 to ^3, owned by the active window. Answers 1 for OK, 0 for
// Cancel, -1 when the dialog could not be made.
int16_t RunAlertBox(LPCSTR templateName, HINSTANCE instance, const char* text0, const char* text1,
                    const char* text2, const char* text3);

BOOL ALERTBOXDIALOGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Hook of common dialogs: centres a pop-up dialog on the desktop as it
// starts. Always answers 0 (default processing).
UINT CENTERCOMMONDIALOGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
