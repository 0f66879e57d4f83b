// Region recording: code that would draw rectangles and polygons can instead
// collect them into one platform region (the inverted highlight of a text
// selection is built this way).
#pragma once

#include <cstdint>

#include "win/types.h"

// Starts recording into region; the first shape recorded replaces its contents.
void OpenRgnRecording(HRGN region);
void CloseRgnRecording();
// Each adds its shape to the recorded region (winding rule for polygons) and
// clears the last-combination word; nothing more when not recording. A shape
// whose region cannot be made is skipped.
void RecordRectInRgn(const RECT* rect);
void RecordPolygonInRgn(const POINT* points, int16_t count);
void SetRgnToRect(HRGN region, const RECT* rect);

// 1 when the last region combination of the text editing command gave an
// empty region; the text editing command stores it with SetLastRgnEmpty.
int16_t LastRgnEmpty();
void SetLastRgnEmpty(int16_t empty);

// Paints region white on the current port's DC with a null pen, putting the
// DC's pen and brush back.
void EraseRgn(HRGN region);
