// Arrow-key nudges of the selection.
#include "document/selection_nudge.h"

#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/groups.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/selection_lock.h"
#include "document/undo_record.h"
#include "paint/paint_mode_commands.h"
#include "render/document_draw.h"
#include "render/view_mapping.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/selected_points_move.h"
#include "shell/document/document_scrolling.h"

namespace {

constexpr int32_t kVarEditFlags = 230;
constexpr uint8_t kEditFlagAutoScroll = 0x02;

// A nudge that would leave the edge below 2 points is dropped on that axis.
Fixed KeepEdgeOnPage(Fixed delta, Fixed edge)
{
    int32_t sum = (edge >> 16) + (delta >> 16);
    return sum < 2 ? 0 : delta;
}

// The selection's window rectangle.
void SelectionWindowRect(RECT* out)
{
    LongRect bounds;
    GetObjectLongRect(&bounds, kSelectionObject);
    LongRectToRect(&bounds, out);
}

} // namespace

void RefreshSelectionAfterMove()
{
    RecalcGroupBounds(kSelectionObject);
    RedrawObject(kSelectionObject);
    RedrawSelectionHandles();
}

int16_t NudgeSelection(int16_t key, int16_t step)
{
    int16_t state = GetSelectionState();
    bool selected = state != kSelectionNone && CountSelected() > 0;
    if ((key == kKeyRight || key == kKeyUp) && selected) {
        int16_t count = CountSelected();
        for (int16_t i = 0; i < count; ++i) {
            if (CheckObjectLocked(GetSelectedObject(i)) != 0)
                return 0;
        }
    }
    int16_t dx = 0;
    int16_t dy = 0;
    switch (key) {
    case kKeyLeft:
        dx = static_cast<int16_t>(-step);
        break;
    case kKeyRight:
        dx = step;
        break;
    case kKeyUp:
        dy = static_cast<int16_t>(-step);
        break;
    case kKeyDown:
        dy = step;
        break;
    default:
        return 0;
    }
    if (state == kSelectionEffectHandles)
        return 0;
    if (state == kSelectionObjects && selected) {
        if (AnySelectedInPointEdit() && NudgeSelectedPoints(dx, dy) != 0)
            return 1;
        RedrawSelectionHandles();
        InvalidateObject(kSelectionObject);
        // A run of nudges is one undo step.
        if (TheDocumentState().undoKind != kUndoNudge)
            BeginUndo(kUndoNudge);
        InvalidateObject(kSelectionObject);
        Fixed dh = dx < 0 ? -WindowLengthToDocH(static_cast<int16_t>(-dx)) : WindowLengthToDocH(dx);
        Fixed dv = dy < 0 ? -WindowLengthToDocV(static_cast<int16_t>(-dy)) : WindowLengthToDocV(dy);
        LongRect bounds;
        GetObjectLongRect(&bounds, kSelectionObject);
        dh = KeepEdgeOnPage(dh, bounds.right);
        dv = KeepEdgeOnPage(dv, bounds.bottom);
        OffsetObject(kSelectionObject, dh, dv);
        if (GetAppGlobalByte(kVarEditFlags) & kEditFlagAutoScroll) {
            RECT r;
            SelectionWindowRect(&r);
            ScrollToShowRect(&r);
        }
        RefreshSelectionAfterMove();
    }
    NudgePaintSelection(dx, dy);
    return 1;
}
