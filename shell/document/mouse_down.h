// Every primary-button press in a document view: the click state the drag
// trackers read, the modes that take a click before any tool (hand, zoom),
// and the hand-over to the handler of the current tool.
#pragma once

#include <cstdint>

#include "win/types.h"

// Modifier groups as the view tests them.
constexpr uint16_t kClickAlt = 0x0120;
constexpr uint16_t kClickCtrl = 0x0818;
constexpr uint16_t kClickShift = 0x0206;
constexpr uint16_t kClickFromTool = 0x1000;

// The parts of the click state that are no program variables.
struct ViewClickState {
    bool controlBit;       // the press came from a tool module (0x1000)
    int16_t extentWidth;   // of the object whose handle is dragged; 0 square
    int16_t extentHeight;
    bool pixelMapGrown;    // the edited pixel map grew during the drag
};
ViewClickState& GetViewClickState();

// Set when a click on empty space (or a double-click marquee) selected
// nothing; point editing ends at the next click while it is set.
bool EmptyClickFlag();
void SetEmptyClickFlag(bool on);

// The view's press at a window point with the modifiers of GetModifiers.
void HandleViewMouseDown(POINT point, uint16_t modifiers);
// Resets the click state for a press (and takes Alt for the tool switch).
void PrepareViewMouseDown(POINT point, uint16_t modifiers);
// After the tool's handler: the selection tool comes back unless the tool
// stays current.
void FinishViewMouseDown(int16_t answer);
