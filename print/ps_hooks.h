// The PostScript generator's object hooks: every object is bracketed by
// "BeginObject" and "EndObject" (or "EndGroup") comments, and its overprint
// flag switches the printer's overprint before it is drawn.
#pragma once

#include <cstdint>

// The object record's flag asking for this object to print overprinting.
constexpr uint16_t kObjectOverprint = 0x0400;

// The next object of an attached chain, 0 at its end (or at a link that
// leaves the table).
int16_t PSNextAttached(int16_t object);

// The name the comments give the object's kind (at least 5 bytes in out).
void PSObjectKindName(int16_t object, char* out, int size);

int16_t PSHookBeginObject(int16_t object);           // hook 5
void PSHookEndObject(int16_t verb, int16_t object);  // hook 6
