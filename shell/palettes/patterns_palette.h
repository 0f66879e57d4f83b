// The Patterns palette: the document's pattern list as cells (cell 1 is
// none), the pattern boxes of the toolbox and of dialogs, and where a chosen
// pattern value goes.
#pragma once

#include <cstdint>

#include "win/types.h"

// The toolbox's pattern boxes.
constexpr int16_t kPenPatternBox = 3;
constexpr int16_t kFillPatternBox = 4;

LRESULT PatternsPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A pattern box in place of a dialog control with a 16-bit value of its own
// and the id of a focus sibling (0 none).
HWND ReplaceWithPatternPopup(HWND dialog, int16_t id, int16_t focusSibling, int16_t* value);
// A box's pattern value: its own; with `fromSelection` and a selection, the
// one selected object's pen pattern (box 3) or fill pattern (0 unless
// exactly one object); else the current pen or fill pattern.
int16_t GetPatternPopupValue(HWND box, int16_t fromSelection, int16_t* out);
// A box's own value; without a selection the current pen (box 3) or fill
// pattern.
void SetPatternPopupValue(HWND box, int16_t unused, int16_t value);
// The face of a pattern box: the pattern (the none mark for 0); a pen box
// patterns only a band 3 pixels in from its top and bottom.
void DrawPatternBoxFace(HDC dc, const RECT* rect, int16_t value, bool penBox);
