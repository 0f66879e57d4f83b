// Entering point editing and returning to object selection.
#include "shapes/pointedit/point_edit_mode.h"

#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/selection_lock.h"
#include "shapes/pointedit/point_edit_list.h"

namespace {

int16_t gPathEditMode = 0;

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
    int16_t count = CountSelected();
    for (int16_t i = 0; i < count; ++i)
        EnterPointEdit(GetSelectedObject(i));
    gPathEditMode = 1;
}

int16_t PathEditMode()
{
    return gPathEditMode;
}

void ReturnToObjectSelection()
{
    int16_t state = GetSelectionState();
    if (state == kSelectionNone || state == kSelectionObjects)
        return;
    RedrawSelectionHandles();
    int16_t first = GetSelectedObject(0);
    if (IsObjectIdInUse(first) && GetObjectRecord(first)->kind == kKindBezier)
        DeselectAllPoints();
    // The others leave the selection; the first keeps its point editing.
    for (int16_t i = static_cast<int16_t>(CountSelected() - 1); i >= 1; --i)
        DeselectObject(GetSelectedObject(i));
    SetSelectionState(CountSelected() > 0 ? kSelectionObjects : kSelectionNone);
    RedrawSelectionHandles();
}
