// Entering point editing and returning to object selection.
#include "shapes/pointedit/point_edit_mode.h"

#include "shapes/kinds/composite_paths.h"

#include "shapes/pointedit/point_drag.h"

#include <vector>

#include "core/app_globals.h"
#include "core/memory.h"
#include "document/groups.h"
#include "document/guides_draw.h"
#include "document/layer_lists.h"
#include "document/object_attributes.h"
#include "document/object_bookkeeping.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/selection_lock.h"
#include "document/undo_record.h"
#include "render/document_draw.h"
#include "render/zoom_refresh.h"
#include "shapes/geometry/path_records.h"
#include "shapes/kinds/object_arrows.h"
#include "shapes/pointedit/point_edit_list.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarWireFrame = 51;
constexpr int32_t kVarKeepTool = 126;
constexpr int32_t kVarEditFlags = 230;
constexpr int32_t kVarDisplayOptions = 242;
constexpr uint8_t kEditFlagPointEditMode = 0x08;
constexpr uint8_t kAlwaysRedraw = 0x80;
constexpr int16_t kSelectionTool = 1;

int16_t gPathEditMode = 0;

// Strict comparisons keep rectangles that merely share an edge apart: a right side of 20 against a
// left side of 20 is no overlap.
bool Intersect(const LongRect& a, const LongRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The ids of a layer's list (the current layer's live list).
std::vector<int16_t> LayerIds(int16_t layer)
{
    std::vector<int16_t> ids;
    LayerRecord* record = GetLayerRecord(layer);
    if (record == nullptr || record->objectList == 0)
        return ids;
    // The count is cut to what the handle can hold at two bytes an id, so the loop can't read past
    // the block. A 10-byte handle holds 5 entries: a count of 8 becomes 5 and slots 1 to 4 are
    // read, slot 0 being passed over.
    int32_t entries = layer == CurrentLayer() ? CurrentLayerLiveEntries() : record->entries;
    int32_t held = GetHandleSize(record->objectList) / 2;
    if (entries > held)
        entries = held;
    const auto* slots = static_cast<const uint16_t*>(LockDocumentHandle(record->objectList));
    for (int32_t slot = 1; slots != nullptr && slot < entries; ++slot)
        ids.push_back(static_cast<int16_t>(slots[slot]));
    return ids;
}

} // namespace

int16_t EnterPointEdit(int16_t object)
{
    if (!IsPointEditPath(object) || CheckObjectLocked(object) != 0)
        return 0;
    ObjectRecord* r = GetObjectRecord(object);
    r->flags = static_cast<uint16_t>(r->flags | kObjectPointEdit);
    // The view's hit-test cache and empty-click flag are reset here once the
    // view's click handling keeps them.
    return 1;
}

void EnterPointEditAll()
{
    // The answers of EnterPointEdit are ignored: locked objects and other kinds stay as they are,
    // and the mode becomes 1 even when nothing entered.
    int16_t count = CountSelected();
    for (int16_t i = 0; i < count; ++i)
        EnterPointEdit(GetSelectedObject(i));
    gPathEditMode = 1;
}

void EnterPointEditAndRedraw(int16_t object)
{
    if (!IsObjectIdInUse(object) || (GetObjectRecord(object)->flags & kObjectPointEdit))
        return;
    if (EnterPointEdit(object))
        RedrawPointEditObject(object);
}

void SelectForPointEdit(int16_t object, int16_t hideHandlesFirst)
{
    if (hideHandlesFirst)
        RedrawSelectionHandles();
    SetSelectionState(kSelectionObjects);
    EnterPointEditAndRedraw(object);
    RedrawSelectionHandles();
}

int16_t PathEditOptionOn(int16_t reread)
{
    static int16_t cached = -1;
    // -1 marks the option as not yet asked; after that the stored answer serves until a caller
    // passes reread.
    if (reread || cached < 0)
        cached = PathEditOptionQuery();
    return cached;
}

void LeavePointEditForSelection()
{
    // The marks are removed before the loop takes the objects out of point editing one by one.
    DeselectAllPoints();
    int16_t count = CountSelected();
    for (int16_t i = 0; i < count; ++i)
        LeavePointEdit(GetSelectedObject(i));
}

void LeavePointEditAll()
{
    // The tool is switched before the early returns, so it changes even when no selected object is
    // in point editing. The keep-tool setting is read once and decides the ending too.
    bool keepTool = GetAppGlobalShort(kVarKeepTool) != 0;
    if (!keepTool)
        SetAppGlobalShort(kVarCurrentTool, kSelectionTool);
    if (GetAppGlobalByte(kVarEditFlags) & kEditFlagPointEditMode)
        return;
    if (AnySelectedInPointEdit() == 0)
        return;
    // The undo step opens before anything changes, and the old handles come off before the points
    // are deselected.
    BeginUndo(kUndoChange);
    RedrawSelectionHandles();
    LeavePointEditForSelection();
    RebuildCompositePath();
    RecalcGroupBounds(kSelectionObject);
    RedrawAfterPointEdit();
    if (keepTool) {
        ClearSelection();
        return;
    }
    SetSelectionState(kSelectionObjects);
    RedrawSelectionHandles();
}

int16_t EnterPointEditForSelection()
{
    // A composite is edited as its members: it is broken up first and made
    // again when the editing ends.
    if (CountSelected() == 1)
        OpenCompositeForEditing();
    if (AllPathsInPointEdit())
        return 1;
    RedrawSelectionHandles();
    EnterPointEditAll();
    InvalidateObject(kSelectionObject);
    RecalcGroupBounds(kSelectionObject);
    RedrawObject(kSelectionObject);
    RedrawSelectionHandles();
    return 0;
}

void RedrawAfterPointEdit()
{
    if (CountSelected() == 1)
        RedrawPointEditObject(GetSelectedObject(0));
    else
        RedrawObject(kSelectionObject);
}

void RedrawPointEditObject(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return;
    if (NeedsFullRedraw(object)) {
        InvalidateObject(object);
        RedrawObject(object);
        return;
    }
    // Guides are drawn again afterwards because the object was painted straight onto the pages and
    // may cover them.
    DrawObjectOnPages(object);
    DrawGuides();
}

int16_t NeedsFullRedraw(int16_t object)
{
    if (GetAppGlobalShort(kVarWireFrame) == 0 && !IsOnTop(object))
        return 1;
    const ObjectRecord* r = GetObjectRecord(object);
    if (IsObjectDashed(object) || HasArrowheads(object) || HasFewPoints(object) || r->nextAttached != 0
        || !HasVisiblePenAndFill(object) || IsObjectInPointEdit(object))
        return 1;
    return (GetAppGlobalByte(kVarDisplayOptions) & kAlwaysRedraw) != 0 ? 1 : 0;
}

int16_t IsOnTop(int16_t object)
{
    SaveLayerObjectList(CurrentLayer());
    int16_t layer = FindLayerOfObject(object);
    // An object found in no layer counts as being on top.
    if (layer < 0)
        return 1;
    // Layers above are judged without comparing bounds: one active layer holding a single id is
    // enough for a 0.
    for (int16_t above = static_cast<int16_t>(layer + 1); above < LayerCount(); ++above) {
        LayerRecord* record = GetLayerRecord(above);
        if (record != nullptr && record->active && !LayerIds(above).empty())
            return 0;
    }
    LongRect own;
    GetPenExtendedBounds(object, &own);
    std::vector<int16_t> ids = LayerIds(layer);
    bool after = false;
    // Later ids are drawn over earlier ones, so comparison starts after the object itself. With
    // the list 4, 7, 9 and object 7, only 9 is compared; ids no longer in use are passed over.
    for (int16_t id : ids) {
        if (after && IsObjectIdInUse(id)) {
            LongRect other;
            GetPenExtendedBounds(id, &other);
            if (Intersect(own, other))
                return 0;
        }
        if (id == object)
            after = true;
    }
    return 1;
}

void GetPenExtendedBounds(int16_t object, LongRect* out)
{
    if (out == nullptr)
        return;
    GetObjectLongRect(out, object);
    LongPt half{0, 0};
    GetPenHalfWidth(object, &half);
    // Negative insets grow the rectangle: with a half pen of 3, a left side of 10 becomes 7 and a
    // right side of 50 becomes 53.
    InsetLongRect(out, -half.h, -half.v);
}

int16_t HasVisiblePenAndFill(int16_t object)
{
    const ObjectRecord* r = GetObjectRecord(object);
    // Whole and fractional parts both count, so a width of 0 with a nonzero fraction still has
    // extent, but width and height must each have some.
    bool extent = (r->penWidth != 0 || r->penWidthFrac != 0) && (r->penHeight != 0 || r->penHeightFrac != 0);
    bool smoothed = r->kind == kKindPolygon && (r->flags & kObjectSmoothed) != 0;
    return extent && r->penPattern != 0 && !smoothed ? 1 : 0;
}

int16_t PathEditMode()
{
    return gPathEditMode;
}

void SetPathEditMode(int16_t mode)
{
    gPathEditMode = mode;
}

int32_t PathEditClickMode(int16_t mode, int32_t flags)
{
    // Bit 0x08 is dropped from passed flags only, not from the current modifiers, so a passed 0x0C
    // is treated as 4.
    uint32_t f = flags == -1 ? GetConstraintFlags() : static_cast<uint32_t>(flags) & ~0x08u;
    uint32_t high = f >> 16;
    uint32_t low = f & 0xFFFF;
    // Low flags of 4 or 5 turn editing into adding for this click, provided the high word is 0.
    // Mode 1 with flags 5 becomes mode 2, shift is 1 and the answer is 0x00010003; flags 4 give
    // 0x00000002.
    if (mode == 1 && high == 0 && (low == 4 || low == 5))
        mode = 2;
    if (mode == 2) {
        uint32_t shift = low & 1;
        return static_cast<int32_t>((shift << 16) | (2 + shift));
    }
    // Modes 3 and 4 pass through and others fall back to 1, with the high word kept: mode 3 with
    // flags 0x00020000 answers 0x00020003.
    if (mode != 3 && mode != 4)
        mode = 1;
    return static_cast<int32_t>((high << 16) | static_cast<uint16_t>(mode));
}

void ReturnToObjectSelection()
{
    int16_t state = GetSelectionState();
    if (state == kSelectionNone || state == kSelectionObjects)
        return;
    RedrawSelectionHandles();
    // The first object is looked up before the others are dropped. The loop below runs from the
    // end, so removing one leaves the lower positions valid.
    int16_t first = GetSelectedObject(0);
    if (IsObjectIdInUse(first) && GetObjectRecord(first)->kind == kKindBezier)
        DeselectAllPoints();
    // The others leave the selection; the first keeps its point editing.
    for (int16_t i = static_cast<int16_t>(CountSelected() - 1); i >= 1; --i)
        DeselectObject(GetSelectedObject(i));
    SetSelectionState(CountSelected() > 0 ? kSelectionObjects : kSelectionNone);
    RedrawSelectionHandles();
}
