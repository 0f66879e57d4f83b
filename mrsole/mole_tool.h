// The library's one tool, 'MOLE': it owns the external objects that hold OLE
// objects. Registered from "TLST" resource 1 and exported as ordinal 1, as
// every tool module's tool is.
#pragma once

#include <cstdint>

#include "core/tool_interface.h"

namespace mrsole {

constexpr uint32_t kOleToolCode = FourCharCodeOf("MOLE");

void _toolmain(int32_t message, ToolParamBlock* block, int32_t* result);

} // namespace mrsole
