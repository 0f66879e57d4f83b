// USER's rectangle helpers. A rectangle holds the points with left <= x < right
// and top <= y < bottom; one with right <= left or bottom <= top is empty.
#pragma once

#include "win/types.h"

void SetRect(LPRECT rect, int left, int top, int right, int bottom);
void SetRectEmpty(LPRECT rect);
int CopyRect(LPRECT destination, LPCRECT source);
BOOL IsRectEmpty(LPCRECT rect);
BOOL PtInRect(LPCRECT rect, POINT point);
BOOL EqualRect(LPCRECT a, LPCRECT b);
void OffsetRect(LPRECT rect, int dx, int dy);
void InflateRect(LPRECT rect, int dx, int dy);
// The common part of a and b; an empty rectangle and FALSE when they do not
// meet (or either is empty).
BOOL IntersectRect(LPRECT destination, LPCRECT a, LPCRECT b);
// The smallest rectangle holding both; an empty one adds nothing. FALSE when
// the result is empty.
BOOL UnionRect(LPRECT destination, LPCRECT a, LPCRECT b);
