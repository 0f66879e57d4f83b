// The floating scroll bar ("FWScrollBarClass"): an 11-pixel scroll bar drawn
// from bitmaps, vertical when it is at least as high as wide, reporting to its
// parent with WM_HSCROLL and WM_VSCROLL as a system scroll bar does.
#pragma once

#include <cstdint>

#include "win/types.h"

// Window words (8 extra bytes).
constexpr int kBarWordState = 0;
constexpr int kBarWordPosition = 2;
constexpr int kBarWordMinimum = 4;
constexpr int kBarWordMaximum = 6;
constexpr int kBarExtraBytes = 8;

// State bits: orientation and the pressed part.
enum : uint16_t {
    kBarVertical = 0x01,
    kBarFirstArrowDown = 0x02,
    kBarSecondArrowDown = 0x04,
    kBarTrackBeforeDown = 0x08,
    kBarTrackAfterDown = 0x10,
    kBarThumbDown = 0x20,
};

// Part numbers, which are also the hit-test codes.
enum : int16_t {
    kBarPartNone = 0,
    kBarFirstArrow = 1,
    kBarTrackBefore = 2,
    kBarThumb = 3,
    kBarTrackAfter = 4,
    kBarSecondArrow = 5,
};

// The rectangles of parts 1 to 5 (index = part); an empty rectangle for a
// part the bar does not have.
struct FloatScrollParts {
    RECT part[6];
};

LRESULT FWSCROLLBARPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

int16_t GetFloatScrollPos(HWND bar);
// Service 982.
void SetFloatScrollPos(HWND bar, int16_t position, BOOL redraw);
void GetFloatScrollRange(HWND bar, int16_t* minimum, int16_t* maximum);
void SetFloatScrollRange(HWND bar, int16_t minimum, int16_t maximum, BOOL redraw);
// Works out the parts from the client size, range and position; also stores
// the orientation bit.
void CalcFloatScrollBarParts(HWND bar, FloatScrollParts* parts);
int16_t FloatScrollHitPart(const FloatScrollParts* parts, POINT point);
