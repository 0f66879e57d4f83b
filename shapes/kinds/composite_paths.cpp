#include "shapes/kinds/composite_paths.h"

#include "document/object_table.h"
#include "document/object_tree.h"

int16_t IsCompositePath(int16_t object)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return 0;
    const ObjectRecord* record = GetObjectRecord(object);
    return record->kind == kKindContainer && (record->flags & kObjectCompositePath) != 0 ? 1 : 0;
}

int16_t ForEachPathMember(int16_t composite, PathMemberProc callback, int32_t data)
{
    if (!callback || !IsCompositePath(composite))
        return 0;
    int16_t count = GetChildObject(composite, -1);
    for (int16_t i = 1; i < count; ++i) {
        // The callback may change the tree; read the child again each time.
        if (i >= GetChildObject(composite, -1))
            break;
        int16_t answer = callback(GetChildObject(composite, i), data);
        if (answer != 0)
            return answer;
    }
    return 0;
}
