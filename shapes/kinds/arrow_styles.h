// The arrowhead styles the program works with: the working copy of the five
// built-in styles, labelled in the current text font, and the six-style table a
// document's arrowhead palette shows and edits. Both are filled at start-up.
#pragma once

#include <cstdint>

#include "shapes/kinds/arrowheads.h"

constexpr int kBuiltInArrowStyleCount = 5;
constexpr int kArrowStyleTableCount = 6;

// The built-in styles copied to the working copy; the first four take the
// font of the current text style (program variable 8) for their labels.
void InitArrowStyles();
// The table from the working copy: wedge, triangle, barbed head, tick, and the
// wedge and the triangle with a tick added. The dot is not in the table.
void InitDocumentArrowTable();

// The six styles of the table; program variable 173 is the address of its bytes.
extern uint8_t gArrowStyleTableBytes[];
ArrowRecord* GetArrowStyleTable();
// The five styles of the working copy.
const ArrowRecord* WorkingArrowStyles();
// The current style: the table entry that program variable 95 names (the
// first when it names none).
ArrowRecord CurrentArrowStyle();
