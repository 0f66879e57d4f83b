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

// The messages every control answers alike: WM_ENABLE and WM_SETTEXT repaint,
// WM_SETFONT keeps the font in the window word at `fontOffset` (repainting when
// asked), WM_GETFONT answers it. Answers true with *result set when `message`
// was one of them.
bool UserHandleCommonControlMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                    int fontOffset, LRESULT* result);
