// The style table of a text object as tool modules walk it: every entry that
// a run uses.
#pragma once

#include <cstdint>

#include "core/service_types.h"
#include "text/text_record.h"

// proc(entry, a, b) for every entry of the object's style table whose
// reference count is not 0, in table order; nothing for an object that is no
// text, is of the older layout or whose data is damaged.
void ForEachTextStyle(int16_t object, TextStyleProc proc, int32_t a, int32_t b);
