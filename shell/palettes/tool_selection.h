// Tool selection: button ids and tool numbers, what a commit, double click or
// press of each tool button does, the marks of the current button, and the
// one place where the current tool changes.
#pragma once

#include <cstdint>

#include "core/events.h"
#include "shell/floating/palette_protocol.h"
#include "win/types.h"

// A button id: group in bits 11-15, item (1-based cell) in bits 0-10.
constexpr uint16_t kButtonGroupShift = 11;
constexpr uint16_t kButtonItemMask = 0x07FF;
constexpr int16_t kModuleToolNumber = 52;
// Tool cells are 26 x 18 pixels.
constexpr int16_t kToolCellWidth = 26;
constexpr int16_t kToolCellHeight = 18;

// The button of the module tool at a tool-table index: effect tools group 4,
// object tools group 3, paint tools group 2 from item 9; 0 for an index in no
// range.
uint16_t ButtonIdForToolIndex(int16_t index);
// The tool-table index a button names, -1 when none.
int16_t ToolIndexForButton(uint16_t id);

// Service 750: makes tool `number` current, telling the tool modules that
// follow the change (message 21); a nonzero code becomes the current tool
// code.
void MakeToolCurrent(int16_t number, uint32_t code);

// The commit of a module tool's button: the tool becomes current in the mode
// its kind gives; object and paint tools deselect everything. 1, or 0 when the
// button names no module tool.
int32_t CommitModuleToolButton(uint16_t id);

// Marks a palette's cell (1045) and makes it the palette's value.
void MarkPaletteCell(HWND content, int16_t cell);

// Service 780: presses the button of the tool with that code.
void SelectToolByCode(uint32_t code);

// In the toolbox and the tool palettes, commits (1068) and double clicks
// (1050) carry the click's event in lParam (or 0) and presses (1049) the
// cell's track record; the event of a press that a click made is this one
// while it is handled, null otherwise.
const EventRecord* ToolPressEvent();

// The button of a tool: the built-in tools' table, else the module tool with
// the code; 0 when there is none.
uint16_t ButtonIdForTool(int16_t number, uint32_t code);
// The action of a button for palette message 1049, 1050 or 1068 (0 means
// 1068); a null event stands for the present input state without modifiers.
int32_t DispatchToolButton(UINT message, uint16_t id, const EventRecord* event, PaletteTrackRecord* track);
// Moves the current-button marks of the toolbox and the tool palettes to the
// button (0: none).
void HighlightToolButton(uint16_t id);
// Service 184: marks the tool's button and makes the tool current, without the
// button's own actions.
void SetCurrentTool(int16_t number);
// Service 602: as a click on the tool's button.
void CommitToolButton(int16_t number, const EventRecord* event);
// CommitToolButton, then, when the module tool in force before was the
// dimensioning tool 'DIMN', that tool is told (message -69).
void CommitToolButtonAndNotify(int16_t number, const EventRecord* event);
// Service 912: the object and effect group buttons show item 1 while their
// group has tools, else nothing.
void UpdateToolKindFlags();
// A new document's toolbox state: the freehand tool makes Bezier curves, the
// paint group button shows the lasso, the group buttons follow the tools.
void SetToolboxDefaults();
// Runs the menu command a tool module registered for its code; the tool's
// answer, 0 when the item stays disabled or there is none.
int32_t RunToolMenuCommand(uint32_t code);
// The clean-up that follows a change of tool.
void AfterToolChange();
// The mouse input of the toolbox and the tool palettes (group 1 to 6); every
// other message goes to the default palette procedure.
LRESULT ToolPaletteCommonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, uint16_t group);
// The depth (commands 8449-8452) or resolution (8453-8456) of new paint
// objects, kept in the document and its current layer; the other stays.
void ChoosePaintFormat(UINT command);
