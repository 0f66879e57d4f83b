// Text typed with the text tool over the paint object being edited: it is an
// ordinary text while it is typed, and at its commit it becomes pixels of the
// painting, floating over the image as a selection shaped like the glyphs.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "win/types.h"

// True when `object` is the document's paint text object and the painting it
// was typed over is still being edited.
bool IsPaintTextObject(int16_t object);

// Before the commit writes the text back: the colours of the record's styles
// join the edited map's colour table, and a floating selection takes the
// map's depth and colours, so that the glyphs keep their colours.
void PreparePaintTextColors(Handle record);

// The commit's end for a paint text: the record's box (widened on the right
// by half the largest ascent) becomes a floating selection in the map, grown
// to hold it, the text is drawn into it and the selection's mask follows its
// non-white pixels; without a selection the text is drawn into the map
// itself. One undo step; `paintRect` (the map's rectangle when the edit
// opened) grows by the box. The text object is disposed; an empty text only
// stops being the paint text. `leavingPaint`: paint editing is ending, the
// toolbox stays as it is.
void CommitPaintText(int16_t object, Handle record, bool empty, bool leavingPaint, RECT* paintRect);
