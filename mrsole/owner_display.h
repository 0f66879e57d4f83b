// The owner-display view: while this program owns the clipboard, a clipboard
// viewer's window shows the copied objects (or the copied text) drawn by the
// program itself.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "core/tool_interface.h"
#include "win/types.h"

struct PortProcTable;

namespace mrsole {

// A temporary container holding the objects of a native block; 0 (with
// nothing left behind) when no object can be made or the block is refused.
int16_t ReadClipboardGroup(const ServiceCaller& services, Handle native);

// The container's children, then the container.
void DisposeClipboardGroup(const ServiceCaller& services, int16_t container);

// The container's children with the port's origin on the top-left corner of
// their draw bounds, so that the objects start at the output's corner.
void DrawClipboardGroup(const ServiceCaller& services, PortProcTable* procs, int16_t container);

// WM_PAINTCLIPBOARD: `paintStruct` is a global block holding the viewer's
// PAINTSTRUCT.
void _PaintClipboard(HANDLE paintStruct);

} // namespace mrsole
