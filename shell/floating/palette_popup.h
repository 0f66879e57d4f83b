// Pop-up palettes: a palette shown in a captionless "PopupMenuClass" frame
// under a pop-up box, a toolbox button or a menu-like control, tracked until
// the user chooses, cancels or tears it off into a floating palette.
#pragma once

#include <cstdint>

#include "shell/floating/palette_protocol.h"
#include "win/types.h"
#include "win/user_window.h"

LRESULT POPUPMENUPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Tracks palette `procedure` popped up at (x, y). `first` is the cell to start
// on: -1 the current value, -2 the palette's answer to 1075. `opener` is the
// track record of whatever opened the pop-up (its window field receives the
// pop-up's content); `owner` is told the pop-up (1071) and keeps the focus.
// With `tearOff` the user may drag the palette off; the outline rectangle then
// comes back in `tornOff` (empty when there was none). Answers the chosen cell
// or'ed with kTrackChosen or kTrackCancelled; 0 when the pop-up could not be
// made.
uint16_t TrackPopupPalette(WNDPROC procedure, int16_t x, int16_t y, int16_t first, BOOL tearOff,
                           PaletteTrackRecord* opener, HWND owner, RECT* tornOff);

// Service 475: tracking with tear-off; a torn-off palette replaces any
// floating copy of the procedure. Low word the tracking result, high word the
// new floating window (0 when none).
uint32_t TrackPaletteMenu(WNDPROC procedure, POINT point, int16_t first, PaletteTrackRecord* opener);
// The same with an opener rectangle in place of a track record.
uint32_t TrackPaletteMenuAt(WNDPROC procedure, POINT point, int16_t first, const RECT* opener);
// Pops a box's palette up at (x, y); the box rectangle (screen) is where the
// pointer counts as on the box.
void TrackPopupBoxPalette(HWND box, int16_t x, int16_t y, const RECT* boxRect);
// The chosen cell of a palette popped up from a control, 0 for none.
int16_t TrackPalettePopupAt(WNDPROC procedure, int16_t x, int16_t y, int16_t first, const RECT* opener);
// 1 when the screen point lies in the stay area of the record's chain but
// not inside `popup`.
int16_t PointInStayArea(HWND popup, const PaletteTrackRecord* record, POINT point);
