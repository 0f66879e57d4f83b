// The slider ("FWSliderClass"): a horizontal value slider with a value label
// and a caption label beside it, drawn by the palette that owns it through
// messages 1072 (track) and 1073 (thumb) and labelled through 1074.
#pragma once

#include <cstdint>

#include "win/types.h"

// Window words (16 extra bytes).
constexpr int kSliderWordValue = 0;
constexpr int kSliderWordLastSet = 2;
constexpr int kSliderWordMinimum = 4;
constexpr int kSliderWordMaximum = 6;
constexpr int kSliderWordValueLabel = 8;
constexpr int kSliderWordCaptionLabel = 10;
constexpr int kSliderWordThumbWidth = 12;
constexpr int kSliderWordOwner = 14;
constexpr int kSliderExtraBytes = 16;

constexpr int16_t kSliderNoValue = -32768;

// The creation record. `caption` is a text or a string id of the program made
// with MAKEINTRESOURCE.
struct SliderRecord {
    uint16_t sliderId;
    uint16_t valueLabelId;
    uint16_t captionLabelId;
    int16_t value;
    int16_t minimum;
    int16_t maximum;
    uint16_t thumbWidth;
    HWND owner;
    LPCSTR caption;
};

// lParam of 1072 and 1073: what to draw into.
struct SliderDrawRecord {
    HWND slider;
    HDC dc;
    RECT client;
    RECT clip;
};

LRESULT FWSLIDERPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Makes the two labels and the slider in the owner's parent window; 0 when
// the slider cannot be made.
HWND CreateSlider(HWND owner, const SliderRecord* record);
int16_t GetSliderValue(HWND slider);
void SetSliderValue(HWND slider, int16_t value, BOOL redraw);
void GetSliderRange(HWND slider, int16_t* minimum, int16_t* maximum);
void SetSliderRange(HWND slider, int16_t minimum, int16_t maximum, BOOL redraw);
// The thumb's rectangle in the slider's client area: 1, or 0 with an empty
// rectangle when there is no value or no range.
int16_t GetSliderThumbRect(HWND slider, RECT* rect);
// Follows the pointer at a point of the slider's client area: 1 when the
// point is on the slider (the value then follows it), else 0.
int16_t SliderTrackPoint(HWND slider, POINT point);
void ShowSliderValue(HWND slider, int16_t value, BOOL redraw);
