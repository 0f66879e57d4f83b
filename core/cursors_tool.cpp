// The cursor of the current tool at a point of the view: modifier overrides
// first, then the tool's own choice from what lies under the pointer.
#include "core/cursors.h"

#include "core/app_globals.h"
#include "core/input_state.h"
#include "core/tool_objects.h"
#include "document/document_state.h"
#include "document/guides.h"
#include "document/object_data.h"
#include "document/hit_test.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/snapping.h"
#include "basalt/offscreen_pixmap.h"
#include "paint/brush_shapes.h"
#include "paint/float_selection.h"
#include "paint/paint_drawing.h"
#include "render/view_mapping.h"
#include "shapes/effects/effect_frame.h"
#include "shapes/pointedit/curve_hit.h"
#include "shapes/pointedit/point_drag.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shell/palettes/tool_palettes.h"
#include "text/text_edit.h"
#include "text/text_object_data.h"
#include "text/text_record.h"
#include "text/text_selection.h"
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
constexpr int16_t kTextOverCursor = 12;
constexpr int16_t kVerticalTextCursor = 51;
constexpr int16_t kPointCursor = 13;
constexpr int16_t kOnCurveCursor = 14;
constexpr int16_t kAddPointCursor = 15;
constexpr int16_t kRemovePointCursor = 16;
constexpr int16_t kMoveCursor = 31;
constexpr int16_t kPaintRectCursor = 32;
constexpr int16_t kMarqueeCursor = 23;
constexpr int16_t kLassoCursor = 24;
constexpr int16_t kEffectTool = 57;
constexpr int16_t kReshapeState = 97;
constexpr int16_t kPathModeMove = 25;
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

bool InPointEdit(int16_t object)
{
    return object >= 2 && IsObjectIdInUse(object) && (GetObjectRecord(object)->flags & kObjectPointEdit) != 0;
}

int16_t CurveCursor(int16_t object, POINT pt)
{
    const void* block = GetObjectDataPtr(object);
    int32_t size = static_cast<int32_t>(GetObjectRecord(object)->dataSize);
    int16_t hit = 0;
    int32_t t = 0;
    if (block != nullptr)
        HitBezierCurve(static_cast<int16_t>(pt.x), static_cast<int16_t>(pt.y), object, block, size, &hit, &t);
    return t != 0 || hit != 0 ? kOnCurveCursor : kPointCursor;
}

// The cursor of the click that point editing would make at pt.
int16_t PathEditCursor(POINT pt)
{
    int16_t mode = PathEditMode();
    if (mode == kPathModeMove)
        return kMoveCursor;
    int16_t object = HitObjectInPointEdit(pt);
    if (object == 0) {
        int16_t under = GetObjectAtPoint(pt.x, pt.y);
        object = InPointEdit(under) ? under : 0;
    }
    int32_t flags = GetConstraintFlags();
    if (object == 0)
        flags &= ~static_cast<int32_t>(kConstrainCtrl);
    switch (PathEditClickMode(mode, flags) & 0xFFFF) {
    case 1:
        if (object == 0)
            return kArrowCursor;
        if (GetObjectRecord(object)->kind == kKindPolygon)
            return (GetObjectRecord(object)->flags & 1) ? kArrowCursor : kPointCursor;
        if (GetObjectRecord(object)->kind == kKindBezier)
            return CurveCursor(object, pt);
        return kArrowCursor;
    case 2:
        return object != 0 && (GetObjectRecord(object)->flags & 1) == 0 ? kHandleCursor : kAddPointCursor;
    case 3: return kRemovePointCursor;
    case 4: return kMoveCursor;
    default: return 0;
    }
}

// Effect handles of the running effect under pt.
bool OverEffectHandle(POINT pt)
{
    int16_t effect = TheDocumentState().var333;
    return effect > 0 && IsObjectIdInUse(effect) && HitTestEffectHandle(effect, pt, 0) != 0;
}

// pt lies on the floating paint selection.
bool OverFloatingSelection(POINT pt)
{
    FloatingSelection* selection = FloatingPaintSelection();
    COffscrnPixMap* map = EditedPaintMap();
    if (selection == nullptr || map == nullptr || IsRectEmpty(&selection->pixelBounds))
        return false;
    LongRect bounds;
    map->GetBound(&bounds);
    POINT size = map->GetPixelCount();
    Fixed width = bounds.right - bounds.left;
    Fixed height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0 || size.x <= 0 || size.y <= 0)
        return false;
    LongPt at;
    PointToLongPt(static_cast<int16_t>(pt.x), static_cast<int16_t>(pt.y), &at);
    int64_t dx = static_cast<int64_t>(at.h) - bounds.left;
    int64_t dy = static_cast<int64_t>(at.v) - bounds.top;
    if (dx < 0 || dy < 0)
        return false;
    POINT pixel = {static_cast<int16_t>(dx * size.x / width), static_cast<int16_t>(dy * size.y / height)};
    return selection->HitTestSelection(pixel) != 0;
}

// Tools 11 (lasso) and 12 (marquee): the variant's cursor, the arrow over
// the floating selection for the two that select.
int16_t PaintSelectCursor(int16_t tool, POINT pt)
{
    if (OverEffectHandle(pt))
        return kHandleCursor;
    int16_t variant = tool == 11 ? GetLassoVariant() : GetMarqueeVariant();
    int16_t selecting = tool == 11 ? kMarqueeCursor : kLassoCursor;
    int16_t drawing = tool == 11 ? kPaintRectCursor : 34;
    int16_t cursor = variant == 1 ? drawing : variant == 2 ? static_cast<int16_t>(drawing - 1) : selecting;
    if ((cursor == selecting || cursor == drawing) && OverFloatingSelection(pt))
        return kArrowCursor;
    return cursor;
}

// Tools 13 (spray) and 14 (brush): the first of their cursors over a paint
// object, the second elsewhere.
bool SetBrushCursor(int16_t tool, POINT pt)
{
    int16_t object = FindObjectAtPoint(pt.x, pt.y);
    int16_t which = object >= 2 && IsObjectIdInUse(object) && GetObjectRecord(object)->kind == kKindPaint ? 0 : 1;
    HCURSOR cursor = tool == 13 ? SprayCursor(which) : BrushCursor(which);
    if (cursor == 0)
        return false;
    SetCursorShape(cursor);
    return true;
}

int16_t SelectionToolCursor(POINT pt)
{
    if (SomethingSelected() && HitAnySelectionHandle(pt))
        return kHandleCursor;
    if (int16_t guide = GuideCursor(pt))
        return guide;
    if (AnySelectedInPointEdit() == 0 || GetSelectionState() == kReshapeState)
        return kArrowCursor;
    int16_t path = PathEditCursor(pt);
    return path != 0 ? path : kArrowCursor;
}

bool IsVerticalText(int16_t object)
{
    TextLayoutState state = {};
    return ParseTextObjectData(object, &state) == 0 && (state.layoutFlags & kLayoutVertical) != 0;
}

// Over the text being edited: outside its frame 11, inside it 51 for
// vertical text, 12 over the characters, else 10.
int16_t EditedTextCursor(int16_t edited, POINT pt)
{
    if (edited < 2 || !IsObjectIdInUse(edited))
        return kNoTextCursor;
    LongRect frame;
    GetObjectLongRect(&frame, edited);
    LongPt at;
    PointToLongPt(static_cast<int16_t>(pt.x), static_cast<int16_t>(pt.y), &at);
    if (LongPtInLongRect(&at, &frame) == 0)
        return kNoTextCursor;
    if (IsVerticalText(edited))
        return kVerticalTextCursor;
    return TEIsPointOverText(pt) != 0 ? kTextOverCursor : kTextCursor;
}

// The text tool over no edited text: 11 over nothing or a non-text object,
// 10 over a text object or an object that carries one.
int16_t TextToolCursor(POINT pt)
{
    int16_t edited = GetAppGlobalShort(kVarTextEdited);
    if (edited != -1)
        return EditedTextCursor(edited, pt);
    int16_t object = GetObjectAtPoint(pt.x, pt.y);
    if (object < 2 || !IsObjectIdInUse(object))
        return kNoTextCursor;
    const ObjectRecord* r = GetObjectRecord(object);
    bool text = r->kind == kKindText;
    if (!text && r->attachFlag == 0 && r->linked > 1 && IsObjectIdInUse(r->linked))
        text = GetObjectRecord(r->linked)->kind == kKindText;
    if (!text)
        return kNoTextCursor;
    int16_t textObject = r->kind == kKindText ? object : r->linked;
    return IsVerticalText(textObject) ? kVerticalTextCursor : kTextCursor;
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
    case 11: case 12:
        return PaintSelectCursor(tool, pt);
    case 13: case 14:
        SetBrushCursor(tool, pt);
        return kUnchanged;
    case 52: case 53: case 54: case 57: case 58: case 60:
        if (tool == kEffectTool && OverEffectHandle(pt))
            return kHandleCursor;
        SendToolCursorMessage(static_cast<int32_t>(static_cast<uint16_t>(pt.x))
                              | static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(pt.y)) << 16));
        return kUnchanged;
    default:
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
