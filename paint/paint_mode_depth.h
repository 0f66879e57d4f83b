// The depth of the edited map follows the colours painted into it: a map
// whose table cannot hold the current colours is made deeper first.
#pragma once

#include <cstdint>

class COffscrnPixMap;

// In paint editing, RaisePaintDepthForColors; -1 outside it. Called before a
// bucket fill, a pattern fill and before shapes are drawn into the map.
int16_t MatchPaintDepthToColors();
// 1 when the edited map can take the current fore and back colours as it is
// (a 1-bit map only its own ink and paper, 4 and 8 bits colours in or free in
// the table, 24 bits any); else the map becomes 4, 8 or 24 bits and the
// answer is SetPixelDepth's. The floating selection follows the map.
int16_t RaisePaintDepthForColors();
// Before Invert: the inverse of every colour of the map's table (of its ink
// and paper at 1 bit) is added, deepening the map when it is full. 0, or -108
// when memory fails.
int16_t InvertPaintColors(COffscrnPixMap* map);
// The floating selection, when there is one, takes the edited map's depth
// (the map takes the selection's when that fails) and its colour table.
void MatchSelectionToEditedMap();
