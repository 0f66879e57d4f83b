// Internal to USER: text as the controls draw it, with '&' marking the
// mnemonic (underlined; "&&" is a literal ampersand).
#pragma once

#include "win/user.h"

enum class TextAlign { kLeft, kCenter, kRight };

// Draws `text` in `rect` with the DC's font and colours. With `wrap` the text
// breaks at blanks to fit the width; otherwise it stays on one line, centred
// vertically when `centreVertically`. Answers the height used.
int UserDrawControlText(HDC dc, const RECT& rect, LPCSTR text, TextAlign align, bool wrap,
                        bool prefix, bool centreVertically);
// Fills `rect` with a brush of one system colour.
void UserFillSysColor(HDC dc, const RECT& rect, int colorIndex);
void UserFrameSysColor(HDC dc, const RECT& rect, int colorIndex);
// The brush and colours the control's parent chooses through WM_CTLCOLOR.
HBRUSH UserControlColors(HWND control, HDC dc, int kind);
// `rect` moved inwards by `amount` on every side (outwards when negative).
RECT UserInsetRect(RECT rect, int amount);
RECT UserShiftRect(RECT rect, int dx, int dy);
