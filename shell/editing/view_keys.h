// The keys that reach a document view: arrows nudge the selection, Backspace
// and Delete clear it, Esc leaves the current editing mode. Typing into
// objects and the keys of the text being edited go to the text engine.
#pragma once

#include <cstdint>

int16_t HandleViewKey(int16_t key, uint16_t modifiers);
