// The Dashes, Arrow Type and Arrowheads palettes: which cell shows which
// dash of the document's table, which arrow ends and which arrowhead style.
#pragma once

#include <cstdint>

#include "shapes/kinds/arrowheads.h"
#include "shapes/kinds/style_records.h"

constexpr int kDashTableCount = 6;

// An arrow setting: a style and the ends word (bits 1 end, 2 start, 4 the
// "X X" label, 8 two halves).
#pragma pack(push, 1)
struct ArrowSetting {
    ArrowRecord style;
    uint16_t ends;
};
#pragma pack(pop)
static_assert(sizeof(ArrowSetting) == 32, "an arrow setting is 32 bytes");

// The document's six dashes (program variable 172); null without a document.
DashRecord* DocumentDashTable();
// 1 while the Dashes palette lists only the table's dashes (program variable
// 282 set).
bool DashPaletteWithoutNone();
// The dash's cell: 1 for no dash (count 0) unless the palette lists only the
// table; else the cell of the first equal table dash; 0 when none.
int16_t FindDashCell(const DashRecord* dash);
// The cell of the first table style whose first eleven words equal the
// setting's style: 1 to 6, 0 when none.
int16_t FindArrowheadCell(const ArrowSetting* setting);

// Arrow Type cells: ends 0 to 7 in cells 1 to 8 (ends 8, two plain halves,
// as cell 1), ends 9 to 11 in cells 9 to 11; one further down with the
// heading cell of a box that may be torn off. 0 for other ends.
int16_t ArrowTypeCellOfEnds(uint16_t ends, bool heading);
// The ends of a cell; -1 for the heading cell and cells outside the palette.
int16_t ArrowEndsOfCell(int16_t cell, bool heading);
