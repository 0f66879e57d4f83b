// The corner size drag of rounded rectangles.
#include "shapes/kinds/corner_radius_drag.h"

#include <algorithm>

#include "core/app_globals.h"
#include "document/object_helpers.h"
#include "document/object_table.h"
#include "render/document_draw.h"
#include "render/mac_primitives_input.h"
#include "shell/document/drag_readout.h"
#include "win/system.h"

namespace {

constexpr int32_t kVarReadoutKind = 12;
constexpr DWORD kOutlineInterval = 96;

} // namespace

void TrackCornerRadius(int16_t object, int16_t x, int16_t y)
{
    if (object < 2 || !IsObjectIdInUse(object))
        return;
    const ObjectRecord* record = GetObjectRecord(object);
    const int16_t limit = static_cast<int16_t>(
        std::max(record->bounds[3] - record->bounds[1], record->bounds[2] - record->bounds[0]));
    const int16_t start = record->param1;
    LongRect frame;
    GetObjectLongRect(&frame, object);
    SetReadoutFirstUpdate();
    int16_t shown = start;
    DWORD last = GetTickCount() - kOutlineInterval;
    while (Button() != 0) {
        POINT mouse;
        GetMouse(&mouse);
        int32_t value = start + std::max(mouse.y - y, mouse.x - x);
        value = std::clamp<int32_t>(value, 0, limit);
        DWORD now = GetTickCount();
        if (value == shown || now - last < kOutlineInterval)
            continue;
        last = now;
        DrawObjectAsOutline(&frame, object);
        shown = static_cast<int16_t>(value);
        SetObjectRadius(shown, shown, object);
        SetAppGlobalShort(kVarReadoutKind, kReadoutRadius);
        UpdateDragReadout(shown);
        DrawObjectAsOutline(&frame, object);
    }
    DrawObjectAsOutline(&frame, object);
}
