#include "shell/frame/window_palettes.h"

#include "shell/floating/float_geometry.h"
#include "shell/floating/palette_frame.h"
#include "shell/palettes/tool_palettes.h"
#include "win/user.h"

namespace {

// Where a palette opens the first time: one under the other.
POINT FirstPlace(uint16_t group)
{
    switch (group) {
    case kGroupPaint: return POINT{100, 200};
    case kGroupObject: return POINT{100, 300};
    default: return POINT{100, 400};
    }
}

} // namespace

int16_t ToolGroupHasTools(uint16_t group)
{
    switch (group) {
    case kGroupPaint: return CountPaintTools() > 0;
    case kGroupObject: return CountObjectTools() > 0;
    case kGroupEffect: return CountEffectTools() > 0;
    default: return 0;
    }
}

void ToggleToolPaletteWindow(uint16_t group)
{
    WNDPROC procedure = ToolGroupPaletteProc(group);
    if (procedure == nullptr || group > kGroupEffect)
        return;
    if (ToolPaletteContent(group) != 0) {
        ClosePaletteWindow(procedure);
        return;
    }
    if (!ToolGroupHasTools(group))
        return;
    RECT last = ToolPaletteLastPlace(group);
    bool remembered = last.right > last.left && last.bottom > last.top;
    POINT at = FirstPlace(group);
    if (remembered && IsPlaceOnScreen(POINT{last.left, last.top}))
        at = POINT{last.left, last.top};
    HWND floating = CreatePaletteWindow(procedure, at);
    if (floating == 0 || !remembered)
        return;
    MoveWindow(floating, at.x, at.y, last.right - last.left, last.bottom - last.top, TRUE);
    SnapFloatWindowSize(floating);
}
