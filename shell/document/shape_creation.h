// Creating objects by pressing and dragging in the view: the shape tools
// (text, line, rectangle, rounded rectangle, oval, arc; the tool number is
// the object kind) and the objects of tool modules. The text tool also
// clicks into existing texts and starts new ones at a click.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "win/types.h"

// The press of a creation tool; 1 when a tool module asked the tool to stay.
int16_t CreateShapeByDragging(POINT point, uint16_t modifiers);
// The text tool's press on a text: 1 when it went into that text.
int16_t TextToolClick(POINT point, uint16_t modifiers);
// Service 989: a new empty text at window point (x, y), edited at once.
void BeginNewTextAt(int16_t x, int16_t y, int16_t object);
// Service 988: editing of a new text object begins with the caret at its
// origin.
void BeginTextObjectEdit(int16_t object);
// Editing begins on a new text with the current text defaults, the caret 2
// units inside its top-left corner. False when the edit could not begin.
bool BeginTypedText(int16_t object);
// The creation of a tool module's object: 0 go on, 1 stop and keep the tool,
// 2 stop.
int16_t FinishToolObjectCreation(const LongPt* point, int16_t* object);
// True while an arc is being created.
bool ArcCreationActive();
// The creation modes of the alignment and duplication tools.
void SendRectToModeTool(int16_t object);
void SendPointToAlignTool(POINT point);
int16_t PrepareModeRectObject(int16_t object);
