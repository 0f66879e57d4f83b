#include "shell/editing/lock_command.h"

#include "core/four_char_code.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_record.h"

namespace {

constexpr int kDepthLimit = 512;

// Linked OLE objects follow their link and are never locked.
bool IsLinkedOleObject(const ObjectRecord* record)
{
    return record->kind == kKindExternal && record->toolCode == FourCharCodeOf("OLnk");
}

void SetLockDeep(int16_t object, bool lock, int depth)
{
    if (depth > kDepthLimit || !IsObjectIdInUse(object))
        return;
    if (lock)
        LockObjectCallback(object);
    else
        UnlockObjectCallback(object);
    if (GetObjectRecord(object)->kind != kKindContainer)
        return;
    int16_t count = GetChildObject(object, -1);
    for (int16_t i = 0; i < count; ++i)
        SetLockDeep(GetChildObject(object, i), lock, depth + 1);
}

} // namespace

int16_t LockObjectCallback(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    ObjectRecord* record = GetObjectRecord(object);
    if (!IsLinkedOleObject(record))
        record->flags |= kObjectLocked;
    return 0;
}

int16_t UnlockObjectCallback(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    GetObjectRecord(object)->flags &= static_cast<uint16_t>(~kObjectLocked);
    return 0;
}

void LockSelection(int16_t lock)
{
    int16_t count = CountSelected();
    if (count == 0)
        return;
    BeginUndo(kUndoChange);
    RedrawSelectionHandles();
    for (int16_t i = 0; i < count; ++i)
        SetLockDeep(GetSelectedObject(i), lock != 0, 0);
    RedrawSelectionHandles();
}

int16_t IsLockedOrGuide(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    return (GetObjectRecord(object)->flags & (kObjectLocked | kObjectGuide)) != 0 ? 1 : 0;
}
