// Tool messages: the two senders, the notifications built on them, tool modes
// and the messages about external objects (kind 52) and objects that carry a
// tool's code.
#pragma once

#include <cstdint>

#include "core/long_geometry.h"
#include "core/tool_interface.h"
#include "win/types.h"

// Service 132. Sends `message` to the tool at `index`, loading its module
// first when needed (the tool then gets message 7 first when its bits ask for
// it); -1 without a table or for an index outside it, else the tool's result
// (0 when its entry cannot be found). The tool's instance long travels in the
// block and is written back to its record, found again by code when the table
// changed during the call.
int32_t SendToolMessage(int16_t index, void* data, int32_t message, intptr_t argument);

// Service 26. Sends to every tool whose capability long `which` (0-4) shares a
// bit with `mask` (every tool for mask 0); nothing when ToolCapabilityMask
// lacks every bit of the mask. The last result, 0 when none was sent.
int32_t BroadcastToolMessage(int32_t message, int16_t which, uint32_t mask, void* data,
                             intptr_t argument);

// Message 6 to the tools that take input events (type 8 also to those with
// capability long 1 bit 0x800000); without an event, one is made from the
// tick count and the cursor.
void NotifyToolsOfEvent(ToolEvent* event, int16_t type);
// Message 25; TRUE when a tool took the move, its answer copied to *point.
BOOL OfferMouseMoveToTools(POINT* point);
// Service 313: message 26 to every tool that adjusts tracked points.
void OfferPointToTools(LongPt* point);
void NotifyToolsViewPaint(int32_t argument);
// Message 68 to idle tools; -108 when free memory ran short.
int16_t SendToolsIdle();
// Message 8 to the tools that want it; stops when free memory runs short.
void SendToolsQuit();
// Message 75 to the current tool module; 0 when there is none.
int32_t SendMouseDownToCurrentTool();
// Makes the tool at `index` the current tool module and answers its tool mode
// (52, 53, 54, 57, 58, 60), 0 without a table or toolbox tool.
int16_t ActivateToolModule(int16_t index);
// Service 573: message 10 (open the manager) to a tool that has one.
int32_t RunToolEditor(int16_t index);

// The index of the tool named in the object's tool code, -1 when none.
int16_t ToolIndexOfObject(int16_t object);

// The default message data (program variable 17): the message loop keeps in
// it the number and screen position of the window message being handled.
ToolEvent* DefaultToolData();
void NoteWindowMessage(UINT message, POINT screen);
// The number of the window message being handled (0 before the loop).
uint32_t CurrentWindowMessage();

// External objects and objects carrying a tool's code.
BOOL ToolObjectOwnsHandles(int16_t object);
int32_t HitToolObjectHandle(int16_t object, POINT point, BOOL secondForm);
int32_t SendToolObjectMessage57(int16_t object, int16_t value);
void NotifyToolObjectDisposed(int16_t object);
int32_t ReshapeToolObject(int16_t object);
int32_t ScaleToolObject(int16_t object, LongRect* bounds);

// Messages 0 (frame) and 1 (fill) to the tool of an external object, with
// {bounds, record, id}. An object whose tool is not registered is drawn as a
// placeholder through the port procedures (the bounds filled; framed with both
// diagonals); one with the code 'MASK' is not drawn.
void DrawToolObjectFrame(const LongRect* bounds, int16_t object);
void DrawToolObjectFill(const LongRect* bounds, int16_t object);
// For an object with flag 0x8 whose data starts with a handle of a tool record:
// `message` to the tool named in the object, with {id, rectangle or zeros,
// tool index, tool code, the long at +2 of the tool record}. 1 when sent.
int16_t SendObjectToolMessage(int16_t object, int32_t message, const RECT* rect);

// The argument records of the object messages.
#pragma pack(push, 1)
struct ToolHandleHit {      // messages 56 and 76
    int16_t object;
    POINT point;
};
struct ToolHandleDragDone { // message 57
    int16_t value;
    int16_t object;
};
#pragma pack(pop)
#pragma pack(push, 1)
struct ToolObjectBlock {    // messages 0, 1, 2, 11, 12
    LongRect bounds;
    uint8_t record[86];     // the object's ObjectRecord
    int16_t object;
};
struct ToolObjectRequest {  // SendObjectToolMessage
    int16_t object;
    RECT rect;
    int16_t toolIndex;
    uint32_t code;
    uint32_t value;
};
struct ToolCursorBlock {    // message 5
    int32_t point;          // x low, y high, window coordinates
    uint8_t record[86];     // the object's ObjectRecord, zeros for none
    int16_t object;         // 0 for none
};
#pragma pack(pop)
static_assert(sizeof(ToolObjectBlock) == 104 && sizeof(ToolObjectRequest) == 20 && sizeof(ToolCursorBlock) == 92,
              "object blocks");
struct ToolScaleRequest {   // message 3
    int16_t object;
    LongRect* bounds;
};
