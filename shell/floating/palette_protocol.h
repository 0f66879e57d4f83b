// The palette protocol: the messages every palette procedure answers, the grid
// a content window keeps in its window words, the record handed to a pressed
// cell, and the window words of the windows that carry a palette (content
// window, pop-up box). A palette procedure has the shape of a window procedure
// and is called with window 0 for kPaletteFillRecord.
#pragma once

#include <cstdint>

#include "win/types.h"
#include "win/user_window.h"

// Messages (their numbers are fixed: tool modules send and answer them).
enum : UINT {
    kPaletteFillRecord = 1024,     // lParam FloatWindowRecord*
    kPaletteSnapSize = 1025,       // lParam int16_t[2] width, height in/out
    kPaletteRefresh = 1026,        // wParam the active document window
    kPaletteCaptionMenu = 1027,    // wParam the caption menu
    kPaletteCaptionCommand = 1028, // wParam menu, lParam (position - 1, command)
    kPaletteToolItemText = 1029,   // lParam char[256]
    kPaletteOpenTool = 1030,
    kPaletteDescribe = 1034,       // lParam PaletteLayout*
    kPalettePaint = 1035,          // lParam HDC in the low word
    kPaletteDrawCell = 1036,       // wParam cell, lParam RECT* inner rectangle
    kPaletteDrawToolCell = 1037,
    kPaletteGetValue = 1038,
    kPaletteSetValue = 1039,       // wParam value
    kPaletteChoose = 1040,         // wParam value
    kPaletteTrackHighlight = 1041, // wParam new cell, lParam (old cell, value)
    kPaletteHitTest = 1042,        // lParam client point (x low, y high)
    kPaletteHighlight = 1043,
    kPaletteUnhighlight = 1044,
    kPaletteMark = 1045,
    kPaletteUnmark = 1046,
    kPaletteCellRect = 1047,       // wParam cell, lParam RECT* out
    kPalettePress = 1049,          // wParam cell, lParam PaletteTrackRecord*
    kPaletteDoubleClick = 1050,    // wParam value, lParam key state
    kPaletteNextCell = 1051,       // wParam key, lParam cell
    kPaletteDrawBoxValue = 1052,   // wParam HDC, lParam RECT*
    kPaletteDrawBoxFrame = 1053,   // wParam HDC, lParam RECT* in/out
    kPaletteDrawBoxEmpty = 1054,   // wParam HDC, lParam RECT*
    kPaletteReadVariable = 1055,   // wParam 1 from the pop-up copy, lParam int16_t* out
    kPaletteWriteVariable = 1056,  // wParam 1 from the pop-up copy, lParam int16_t*
    kPaletteVariableToCell = 1057, // lParam int16_t* in/out
    kPaletteCellToVariable = 1058, // wParam cell, lParam int16_t* out
    kPaletteBoxDoubleClick = 1061, // wParam key state, lParam point
    kPaletteBoxClick = 1062,       // wParam key state or key, lParam point
    kPaletteGetBoxPalette = 1063,
    kPaletteSetBoxPalette = 1064,  // lParam window
    kPaletteGetLinkedBox = 1065,
    kPaletteSetLinkedBox = 1066,   // lParam box
    kPaletteInnerCellRect = 1067,  // wParam cell, lParam RECT* out
    kPaletteCommit = 1068,         // wParam cell
    kPaletteMoveMark = 1069,       // wParam new value, lParam old value | nonzero high word
    kPaletteGetBoxPopup = 1070,
    kPaletteSetBoxPopup = 1071,    // lParam window
    kSliderDrawTrack = 1072,
    kSliderDrawThumb = 1073,
    kSliderValueText = 1074,
    kPaletteFirstHighlight = 1075,
    kPalettePrepareTool = 1076,    // wParam cell
    kPaletteToolBitmap = 1077,     // wParam cell
    kPaletteEndChoice = 1078,      // wParam cell
};

// Layout flags of a palette grid.
enum : uint16_t {
    kLayoutFramedCells = 0x0001,
    kLayoutGridLines = 0x0002,
    kLayoutRowOrder = 0x0004,
    kLayoutPaintColumns = 0x0008,
    kLayoutRefit = 0x0010,
    kLayoutInvert = 0x0020,
    kLayoutToolButtons = 0x0040,
    kLayoutPressAtOnce = 0x0080,
    kLayoutOwnScrollBar = 0x0200,
};

// The answer to kPaletteDescribe and the first seven words of a content
// window.
struct PaletteLayout {
    int16_t flags;
    int16_t count;   // cells 1 ... count
    int16_t columns; // visible columns
    int16_t rows;    // visible rows
    int16_t cellWidth;
    int16_t cellHeight;
    int16_t value;   // the selected cell, 0 none
};
static_assert(sizeof(PaletteLayout) == 14, "PaletteLayout is 14 bytes");

// The record handed to kPalettePress; zero-filled before use. `opener` points
// at the record of the pop-up that opened this one (null at the first level).
struct PaletteTrackRecord {
    HWND window; // the window of the cell
    int16_t cell;
    POINT openAt;   // opening point of a sub-pop-up (screen)
    RECT cellRect;  // screen
    RECT windowRect; // screen; the opener's area for a pop-up opened from a control
    RECT stayRect;  // where a resting pointer closes the pop-up (empty when unused)
    PaletteTrackRecord* opener;
};

// Window words of a content window ("PaletteClass"). The palette procedure is
// a native address and is kept after the words the protocol numbers.
constexpr int kContentWordLinkedBox = 18;
constexpr int kContentWordScrollBar = 20;
constexpr int kContentWordTopMargin = 22;
constexpr int kContentWordLeftMargin = 24;
constexpr int kContentWordBottomMargin = 26;
constexpr int kContentWordRightMargin = 28;
constexpr int kContentProcOffset = 30;
constexpr int kContentExtraBytes = 38;

// Window words of a pop-up box ("PopupBoxClass"): the palette procedure and the
// value pointer are native addresses at 0 and 8; the 16-bit words follow.
constexpr int kBoxProcOffset = 0;
constexpr int kBoxValueOffset = 8;
constexpr int kBoxWordTearOff = 16;
constexpr int kBoxWordPalette = 18;
constexpr int kBoxWordPopup = 20;
constexpr int kBoxWordFocusSibling = 22;
constexpr int kBoxWordBrush = 24;
constexpr int kBoxExtraBytes = 26;

// Results of pop-up tracking: the chosen cell in the low 14 bits.
constexpr uint16_t kTrackCellMask = 0x3FFF;
constexpr uint16_t kTrackChosen = 0x8000;
constexpr uint16_t kTrackCancelled = 0x4000;
