#include "shell/frame/convert_to_command.h"

#include <vector>

#include "core/app_globals.h"
#include "core/input_state.h"
#include "core/memory.h"
#include "document/duplicate.h"
#include "document/groups.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_record.h"
#include "render/document_draw.h"
#include "shapes/effects/object_frames.h"
#include "shapes/geometry/object_conversion.h"
#include "shapes/geometry/object_point_lists.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/kinds/conversion_records.h"
#include "shapes/kinds/object_arrows.h"
#include "shapes/kinds/object_styles.h"
#include "shapes/kinds/style_records.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shell/palettes/tool_selection.h"

namespace {

constexpr int16_t kSelectionToolNumber = 1;
constexpr int16_t kItemBezier = 1;
constexpr int16_t kItemPolygon = 2;
constexpr int16_t kItemGroup = 4;
constexpr int32_t kVarEditFlags = 230;
constexpr uint8_t kEditFlagPointEditMode = 0x08;

// The object itself becomes the plain objects, keeping its id and its place
// in the layer; the id that now holds the old content goes.
void BecomePlainObjects(int16_t object, int16_t result)
{
    SwapObjectRecords(object, result);
    if (GetObjectRecord(object)->kind == kKindContainer) {
        for (int16_t child : ContainerMembers(object))
            GetObjectRecord(child)->parent = object;
    }
    RemoveObjectFromLayer(result);
    DisposeObject(result);
}

// The object (or its copy) as a Bezier curve or polygon; the id that holds
// the result, or 0 when it was not converted.
int16_t ConvertToPoints(int16_t object, bool bezier, bool copy)
{
    uint8_t kind = GetObjectRecord(object)->kind;
    DashRecord dash = {};
    bool dashed = kind == kKindLine && GetObjectDash(object, &dash) != 0;
    uint8_t arrows[32] = {};
    bool headed = (kind == kKindLine || kind == kKindArc) && GetObjectArrows(object, arrows) != 0;
    RemovePointEditRecord(object);
    Handle list = bezier ? GetBezierPointList(object) : GetPolygonPointList(object);
    if (list == 0)
        return 0;
    int16_t target = object;
    if (copy)
        target = DuplicateObject(object);
    int16_t done = 0;
    if (target > kSelectionObject && IsObjectIdInUse(target)) {
        if (SetObjectDataFromHandle(target, list, GetHandleSize(list)) == 1) {
            ObjectRecord* r = GetObjectRecord(target);
            if (HasSourceCopy(target)) {
                DisposeObject(r->linked);
                r = GetObjectRecord(target);
                r->linked = 0;
            }
            r->rotation = 0;
            r->attachFlag = 0;
            r->kind = bezier ? kKindBezier : kKindPolygon;
            r->flags &= static_cast<uint16_t>(~kObjectSmoothed);
            if (bezier)
                RecalcBezierBounds(target);
            else
                RecalcPathBounds(target);
            if (dashed)
                SetObjectDash(target, &dash);
            if (headed)
                SetObjectArrows(target, arrows);
            done = target;
        } else if (copy) {
            RemoveObjectFromLayer(target);
            DisposeObject(target);
        }
    }
    DisposeHandle(list);
    return done;
}

// The plain objects of one object: the object itself takes them, or in copy
// mode they stay a new object. The id that holds them, or 0.
int16_t ConvertToGroup(int16_t object, bool copy)
{
    int32_t listed = CurrentLayerLiveEntries();
    int16_t result = ConvertObjectToObjects(object, 0);
    if (result <= kSelectionObject || !IsObjectIdInUse(result))
        return 0;
    // A single result was put in the layer; several came in a new container.
    if (copy) {
        if (CurrentLayerLiveEntries() == listed)
            InsertObjectInLayer(result, static_cast<int16_t>(listed + 1));
        return result;
    }
    BecomePlainObjects(object, result);
    return object;
}

} // namespace

void DoConvertToCommand(int16_t item, const EventRecord* state)
{
    if (item != kItemBezier && item != kItemPolygon && item != kItemGroup)
        return;
    if (GetSelectionState() != kSelectionObjects || CountSelected() == 0)
        return;
    SetCurrentTool(kSelectionToolNumber);
    uint16_t modifiers = state != nullptr ? state->modifiers : 0;
    bool copy = CountSelected() == 1 && (modifiers & kModifierControl) != 0 && (modifiers & kModifierAlt) == 0;
    if (!copy)
        BeginUndo(item == kItemGroup ? kUndoContainer : kUndoChange);
    RedrawSelectionHandles();
    InvalidateObject(kSelectionObject);

    std::vector<int16_t> selected;
    for (int16_t i = 0; i < CountSelected(); ++i)
        selected.push_back(GetSelectedObject(i));
    for (int16_t object : selected) {
        if (!IsObjectIdInUse(object))
            continue;
        int16_t made = item == kItemGroup ? ConvertToGroup(object, copy)
                                          : ConvertToPoints(object, item == kItemBezier, copy);
        if (copy && made > kSelectionObject && made != object) {
            DeselectObject(object);
            AddToSelection(made);
        }
    }

    if (copy)
        BeginUndo(kUndoCreate);
    if (GetAppGlobalByte(kVarEditFlags) & kEditFlagPointEditMode)
        EnterPointEditAll();
    InvalidateObject(kSelectionObject);
    RecalcGroupBounds(kSelectionObject);
    RedrawObject(kSelectionObject);
    RedrawSelectionHandles();
}
