// The cursor of the current tool at a point of the view: modifier overrides
// first, then the tool's own choice from what lies under the pointer.
#include "core/cursors.h"

#include "core/app_globals.h"
#include "core/input_state.h"
#include "core/tool_objects.h"
#include "document/document_state.h"
#include "document/guides.h"
#include "document/hit_test.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/snapping.h"
#include "render/view_mapping.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarTextEdited = 46;
constexpr int32_t kVarPageLayoutFlags = 242;
constexpr uint8_t kPagesWithGaps = 0x80;
constexpr int32_t kVarPreviousTool = 329;

constexpr int16_t kSelectionTool = 1;
constexpr int16_t kTextTool = 2;

// Cursor resources.
constexpr int16_t kArrowCursor = 1;
constexpr int16_t kHandleCursor = 6;
constexpr int16_t kHorizontalGuideCursor = 7;
constexpr int16_t kVerticalGuideCursor = 8;
constexpr int16_t kTextCursor = 10;
constexpr int16_t kNoTextCursor = 11;
constexpr int16_t kHandCursor = 17;
constexpr int16_t kZoomOutCursor = 20;
constexpr int16_t kZoomInCursor = 21;
constexpr int16_t kCrossCursor = 5;
constexpr int16_t kUnchanged = 0;

bool SetCursorNumber(int16_t number)
{
    if (number <= 0)
        return false;
    HCURSOR cursor = LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(number));
    if (!cursor)
        return false;
    SetCursorShape(cursor);
    return true;
}

bool SomethingSelected()
{
    return GetSelectionState() != kSelectionNone;
}

// Over a guide while the guides show and snap: 7 for a horizontal guide,
// 8 for a vertical one only, else 0.
int16_t GuideCursor(POINT pt)
{
    if (TheDocumentState().guidesOn == 0 || IsSnapActive() == 0)
        return 0;
    LongPt at;
    PointToLongPt(pt.x, pt.y, &at);
    int16_t tolerance = GuideTolerancePixels();
    SetGuideTolerancePixels(kGuideHitTolerance);
    GuideRef found = FindNearestGuides(&at);
    SetGuideTolerancePixels(tolerance);
    if (found >> 16)
        return kHorizontalGuideCursor;
    if (found & 0xFFFF)
        return kVerticalGuideCursor;
    return 0;
}

int16_t SelectionToolCursor(POINT pt)
{
    if (SomethingSelected() && HitAnySelectionHandle(pt))
        return kHandleCursor;
    if (int16_t guide = GuideCursor(pt))
        return guide;
    // With selected objects in point editing the path-editing cursor of the
    // point-edit click mode is chosen here once point editing has its click
    // modes; until then such objects show the arrow, as the cursor's 0 does.
    return kArrowCursor;
}

// The text tool over no edited text: 11 over nothing or a non-text object,
// 10 over a text object or an object that carries one.
int16_t TextToolCursor(POINT pt)
{
    // While a text object is edited, its edit frame and the text under the
    // pointer choose (11, 12 or 51) once the text engine exists.
    if (GetAppGlobalShort(kVarTextEdited) != -1)
        return kUnchanged;
    int16_t object = GetObjectAtPoint(pt.x, pt.y);
    if (object < 2 || !IsObjectIdInUse(object))
        return kNoTextCursor;
    const ObjectRecord* r = GetObjectRecord(object);
    bool text = r->kind == kKindText;
    if (!text && r->attachFlag == 0 && r->linked > 1 && IsObjectIdInUse(r->linked))
        text = GetObjectRecord(r->linked)->kind == kKindText;
    // Vertical text (cursor 51) is told by the text's data once the text
    // engine reads it.
    return text ? kTextCursor : kNoTextCursor;
}

int16_t ToolCursor(int16_t tool, POINT pt)
{
    switch (tool) {
    case kSelectionTool:
        return SelectionToolCursor(pt);
    case kTextTool:
        return TextToolCursor(pt);
    case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
    case 18: case 36: case 37: case 38:
        return kCrossCursor;
    case 15:
        return 30;
    case 16:
        if (AltKeyDown())
            return 19;
        return (ControlKeyDown() != 0) != (CapsLockOn() != 0) ? 27 : 28;
    case 17:
        return 29;
    case 19:
        return 3;
    case 25:
        return kHandCursor;
    case 26:
        return ShiftKeyDown() ? kZoomOutCursor : kZoomInCursor;
    case 52: case 53: case 54: case 57: case 58: case 60:
        // Tool 57's effect handles (cursor 6) are tried first once effects
        // show handles; the tool module sets its own cursor.
        SendToolCursorMessage(static_cast<int32_t>(static_cast<uint16_t>(pt.x))
                              | static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(pt.y)) << 16));
        return kUnchanged;
    default:
        // The paint tools (11 to 14) choose from their options, the floating
        // selection and the brush cursors once paint editing exists.
        return kUnchanged;
    }
}

} // namespace

void SetToolCursor(int32_t point)
{
    if (CursorSpinSuspended())
        return;
    POINT pt = {static_cast<int16_t>(point & 0xFFFF), static_cast<int16_t>(static_cast<uint32_t>(point) >> 16)};
    if (GetAppGlobalShort(kVarTextEdited) == -1 && SpaceKeyDown()) {
        SetCursorNumber(kHandCursor);
        return;
    }
    if (TabKeyDown() && ControlKeyDown() && AltKeyDown()) {
        SetCursorNumber(ShiftKeyDown() ? kZoomOutCursor : kZoomInCursor);
        return;
    }
    if (ShiftOrSecondaryDown() && ControlKeyDown() && AltKeyDown()) {
        SetCursorNumber(19);
        return;
    }
    if (GetAppGlobalByte(kVarPageLayoutFlags) & kPagesWithGaps)
        GetSnappedPointer(&pt, kTrackNoSnap);
    int16_t tool = GetAppGlobalShort(kVarCurrentTool);
    if (tool == kSelectionTool && AltKeyDown()) {
        if (SomethingSelected() && HitAnySelectionHandle(pt)) {
            SetCursorNumber(kHandleCursor);
            return;
        }
        tool = GetAppGlobalShort(kVarPreviousTool);
    }
    SetCursorNumber(ToolCursor(tool, pt));
}
