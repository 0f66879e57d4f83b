// The Patterns palette's "% Gray" slider: a floating slider in the strip
// below the grid whose value v stands for the grey pattern value 154 + v.
#pragma once

#include <cstdint>

#include "shell/floating/float_slider.h"
#include "win/types.h"

// Makes the slider, its number and its label beside the content, showing
// the linked box's grey; nothing when they are there already.
void CreateGreySlider(HWND content);
// The content's slider, 0 when none.
HWND GreySlider(HWND content);
// Puts the three into the slider strip of the content's place.
void PlaceGreySlider(HWND content);
// Shows value - 154 for a grey pattern value, nothing for any other.
void ShowGreyOfPattern(HWND content, int16_t value);
// The slider's track (a grey ramp, kept in the ramp cache) and thumb.
void DrawGreyRamp(const SliderDrawRecord* record);
void DrawGreyThumb(const SliderDrawRecord* record);
// While a click is tracked: on the slider, the slider follows the point and
// the answer is the cell of its grey (slider value + 155); off it, 0.
int16_t GreySliderCellAt(HWND content, POINT point);
