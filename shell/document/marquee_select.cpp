// The selection tool's marquee: a rubber band dragged from empty space, then
// the objects it encloses (or, with Ctrl, touches) join the selection.
#include "shell/document/selection_tool.h"

#include <cstring>

#include "shapes/pointedit/selected_points_drag.h"
#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/events.h"
#include "core/input_state.h"
#include "document/hit_test.h"
#include "document/groups.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_record.h"
#include "render/document_draw.h"
#include "render/view_mapping.h"
#include "render/zoom.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shell/document/mouse_down.h"
#include "core/memory.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/user_input.h"

namespace {

constexpr int32_t kVarLayersMixedCopy = 185;
constexpr int32_t kVarDoubleClick = 197;
constexpr int32_t kVarSelectionOptions = 230;
constexpr int32_t kVarCtrlAtClick = 245;
constexpr uint8_t kMarqueeAllLayers = 0x01;
constexpr int16_t kMarqueeCursor = 18;

// A group holds several bits and one of them is enough: 0x0008 alone counts as kClickCtrl
// (0x0818).
bool Has(uint16_t modifiers, uint16_t group)
{
    return (modifiers & group) != 0;
}

// Shared edges still count as inside.
bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
           && inner.bottom <= outer.bottom;
}

// Strict comparisons: rectangles that just share an edge do not meet, as with one ending at 10 and
// the other starting at 10.
bool Meets(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// One record is passed by reference through the searched layers, so changed tells whether any of
// them altered the selection.
struct MarqueeSearch {
    RECT marquee;     // window pixels
    bool touching;    // Ctrl: meeting the marquee is enough
    bool toggling;    // Shift: a selected object leaves
    int16_t current;  // the current layer
    bool changed;
};

// Copies a layer's ids so that the selection changes cannot move them under
// the walk.
Handle CopyLayerIds(int16_t layer, int32_t* count)
{
    *count = 0;
    LayerRecord* record = GetLayerRecord(layer);
    if (!record || !record->objectList)
        return 0;
    // The current layer's count comes from the live list; other layers use the count in their
    // record.
    int32_t entries = layer == CurrentLayer() ? CurrentLayerLiveEntries() : record->entries;
    // Each id takes two bytes. A handle too short for the count is treated like an empty layer, so
    // the copy cannot read past its end.
    if (entries < 1 || GetHandleSize(record->objectList) < entries * 2)
        return 0;
    Handle copy = NewHandle(entries * 2, GMEM_MOVEABLE);
    if (!copy)
        return 0;
    const void* from = HLock(record->objectList);
    void* to = HLock(copy);
    if (!from || !to) {
        DisposeHandle(copy);
        return 0;
    }
    std::memcpy(to, from, static_cast<size_t>(entries) * 2);
    *count = entries;
    // The caller owns the copy and must dispose of it.
    return copy;
}

// False when the user asked to stop.
bool SearchLayer(MarqueeSearch& search, int16_t layer)
{
    int32_t entries = 0;
    // Nothing to search is not a stop: true lets the walk go on to the next layer.
    Handle ids = CopyLayerIds(layer, &entries);
    if (!ids)
        return true;
    const auto* slots = static_cast<const uint16_t*>(HLock(ids));
    bool going = true;
    // Slot 0 is skipped; the ids tested start at slot 1.
    for (int32_t slot = 1; slot < entries && going; ++slot) {
        SpinBusyCursor();
        // A stop ends the loop instead of returning, so the copied ids are still disposed of.
        // Objects caught before it stay selected.
        if (UserAbortRequested()) {
            going = false;
            break;
        }
        int16_t object = static_cast<int16_t>(slots[slot]);
        if (object <= kSelectionObject || !IsObjectIdInUse(object))
            continue;
        ObjectRecord* record = GetObjectRecord(object);
        // Objects in point editing are left alone here; SelectPointsInRect has already dealt with
        // the rectangle.
        if (record->kind >= kKindFree || (record->flags & kObjectPointEdit) != 0)
            continue;
        LongRect bounds{};
        GetObjectLongRect(&bounds, object);
        RECT box;
        LongRectToRect(&bounds, &box);
        // One pixel more on each side gives a line without width something to meet: 10..10 becomes
        // 9..11. It also means an enclosed object needs a pixel of room inside the marquee.
        --box.left;
        --box.top;
        ++box.right;
        ++box.bottom;
        bool caught = search.touching ? Meets(box, search.marquee) : Inside(box, search.marquee);
        if (!caught)
            continue;
        // A catch outside the current layer marks the selection as spanning layers, even if the
        // object was already selected.
        if (layer != search.current) {
            SetMultiLayerSelection(true);
            SetAppGlobalByte(kVarLayersMixedCopy, 1);
        }
        // Without Shift an object that is already selected simply stays; with Shift it leaves, so
        // a second marquee over the same objects takes them out again.
        if (!IsObjectSelected(object)) {
            // Tool 'SYS7' hears of the object first when it asked to.
            AddToSelection(object);
            SetSelectionState(kSelectionObjects);
            search.changed = true;
        } else if (search.toggling) {
            LeavePointEdit(object);
            // The selection is itself a container object, so leaving that container is what
            // deselects.
            RemoveFromContainer(object, kSelectionObject);
            search.changed = true;
        }
    }
    DisposeHandle(ids);
    return going;
}

} // namespace

void SelectObjectsInRect(uint16_t modifiers, const LongRect* rect)
{
    if (!rect)
        return;
    bool optionAll = (GetAppGlobalByte(kVarSelectionOptions) & kMarqueeAllLayers) != 0;
    bool ctrlTab = ControlKeyDown() && TabKeyDown();
    // Ctrl+Tab reverses the option: with the option on it limits the search to the current layer,
    // with the option off it widens it to the active layers.
    bool allLayers = optionAll != ctrlTab;
    if (GetSelectionState() != kSelectionNone)
        RedrawSelectionHandles();
    SelectPointsInRect(rect);
    int16_t current = CurrentLayer();
    // Brings the current layer's record up to date before CopyLayerIds reads the object list from
    // it.
    SaveLayerObjectList(current);

    MarqueeSearch search{};
    // LongRectToRect takes a changeable rectangle, so it gets a copy of the caller's constant one.
    LongRect marquee = *rect;
    LongRectToRect(&marquee, &search.marquee);
    search.touching = Has(modifiers, kClickCtrl);
    search.toggling = Has(modifiers, kClickShift);
    search.current = current;
    if (allLayers) {
        // Inactive layers are passed over, and a stop by the user ends the whole walk, not just
        // the layer in hand.
        for (int16_t layer = 0; layer < LayerCount(); ++layer) {
            LayerRecord* record = GetLayerRecord(layer);
            if (record && record->active && !SearchLayer(search, layer))
                break;
        }
    } else {
        SearchLayer(search, current);
    }

    // Also reached after a stop. The container's bounds are recalculated before it is invalidated
    // and redrawn, since its members may have changed.
    if (CountSelected() > 0) {
        SetSelectionState(kSelectionObjects);
        RecalcGroupBounds(kSelectionObject);
        InvalidateObject(kSelectionObject);
        RedrawObject(kSelectionObject);
        RedrawSelectionHandles();
    } else {
        SetSelectionState(kSelectionNone);
        SetMultiLayerSelection(false);
    }
    // Settles the byte by the final flag, as SearchLayer can have set it for a selection that has
    // since become empty.
    SetAppGlobalByte(kVarLayersMixedCopy, MultiLayerSelection() ? 1 : 0);
    if (search.changed)
        TellToolsSelectionChanged();
}

void MarqueeSelect(POINT point, uint16_t modifiers)
{
    // Raising the flag makes keepPoints false below, so a double-click drops the selection even
    // during point editing, unless Shift is held.
    if (GetAppGlobalShort(kVarDoubleClick) != 0)
        SetEmptyClickFlag(true);
    if (GetSelectionState() != kSelectionNone && !Has(modifiers, kClickShift)) {
        bool keepPoints = AnySelectedInPointEdit() != 0 && !EmptyClickFlag();
        if (!keepPoints)
            DeselectAll();
    }
    // Cleared once the decision above has used it; from here on it tells how this press ends.
    SetEmptyClickFlag(false);
    SetAppGlobalByte(kVarCtrlAtClick, 0);

    HCURSOR cursor = LoadCursor(GetModuleHandle(nullptr), MAKEINTRESOURCE(kMarqueeCursor));
    if (cursor)
        SetCursorShape(cursor);
    RECT band{0, 0, 0, 0};
    DragRubberBandRect(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y), &band);
    LongRect area{};
    RectToLongRect(&band, &area);
    // An area with crossed edges holds nothing to search. One with equal edges still goes on to
    // the search.
    if (area.bottom < area.top || area.right < area.left) {
        // With points being edited the press opens an undo step; otherwise it counts as an empty
        // click, which lets the next press end point editing.
        if (AnySelectedInPointEdit() != 0)
            BeginUndo(kUndoChange);
        else
            SetEmptyClickFlag(true);
        return;
    }
    SelectObjectsInRect(modifiers, &area);
}
