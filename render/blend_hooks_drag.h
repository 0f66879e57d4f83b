// The drag feedback patch: while objects are dragged, moved or resized, their
// outlines are drawn through the normal object drawing with every colour made
// the feedback grey, every pen in exclusive-or mode and nothing filled, so
// that drawing the feedback a second time takes it away.
#pragma once

#include <cstdint>

constexpr uint16_t kDragFeedbackGrey = 32768;

// Installs the patch (service 581); nothing while the colour patch is on.
void InstallDragBlendHooks();
// Removes it (service 582).
void RemoveDragBlendHooks();
// While the patch is installed: 0 puts the original slot 67 and begin-object
// hook back without forgetting them, 1 puts the patch in again.
void SuspendBlendHooks(int16_t on);
// The begin-object hook of the patch: the saved hook, then pen mode 10; only
// the frame bit of its verb is kept.
int16_t DragBlendBeginObject(int16_t object);
