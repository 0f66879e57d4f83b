// Tool objects converted for the transforms.
#include "shapes/effects/path_conversion.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/cursors.h"
#include "document/layer_lists.h"
#include "document/object_data.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/effects/object_frames.h"
#include "shapes/effects/rotate90.h"
#include "shapes/geometry/object_conversion.h"
#include "shapes/geometry/object_point_lists.h"
#include "shapes/geometry/wrap.h"
#include "shapes/kinds/composite_paths.h"
#include "shapes/kinds/conversion_records.h"

namespace {

// The container's stored list, rewritten in place (same length).
bool ReplaceChild(int16_t container, int16_t index, int16_t id)
{
    auto* data = static_cast<uint8_t*>(GetObjectDataPtr(container));
    const uint32_t size = GetObjectRecord(container)->dataSize;
    // The 16-bit child ids follow one leading 2-byte word, so index 3 lies at byte 2 + 2 * 3 = 8.
    // The test below refuses an index past the end of the data.
    const uint32_t at = 2u + 2u * static_cast<uint32_t>(index);
    if (!data || at + 2 > size)
        return false;
    const uint16_t word = static_cast<uint16_t>(id);
    std::memcpy(data + at, &word, 2);
    return true;
}

// After the records are swapped the children still name the old id as their parent, so each is
// pointed at the id that now holds the container.
void AdoptChildren(int16_t container)
{
    for (int16_t child : ContainerMembers(container))
        GetObjectRecord(child)->parent = container;
}

} // namespace

int16_t ConvertToPath(int16_t object)
{
    if (!CurrentObjectTableBase() || object <= kSelectionObject || !IsObjectIdInUse(object))
        return 1;
    // The unchanged copy is made first, while the object still holds its original form; a failure
    // here ends the call before any conversion.
    int16_t kept = SaveEffectOriginal(object);
    if (kept != 0)
        return kept;
    const int16_t result = ConvertObjectToObjects(object, 0);
    if (result <= kSelectionObject || !IsObjectIdInUse(result))
        return 1;
    // Taken before the swap, so the offsets stored below describe the centre of the original
    // bounds.
    LongRect bounds;
    GetObjectLongRect(&bounds, object);
    LongPt centre;
    GetLongRectCenter(&centre, &bounds);
    // The object's id takes the conversion and keeps its own source link;
    // each slot keeps its place in its layer and container.
    ObjectRecord* a = GetObjectRecord(object);
    ObjectRecord* b = GetObjectRecord(result);
    // The links are exchanged ahead of the records, so the two swaps cancel for this field. If the
    // object links to 7 and the result to 0, the object's id still links to 7 afterwards.
    std::swap(a->linked, b->linked);
    SwapObjectRecords(object, result);
    if (GetObjectRecord(object)->kind == kKindContainer)
        AdoptChildren(object);
    ObjectRecord* r = GetObjectRecord(object);
    r->linkOffset[0] = WrapSub(centre.v, bounds.top);
    r->linkOffset[1] = WrapSub(centre.h, bounds.left);
    // After the swap this id holds the former tool object, which is no longer needed.
    DisposeObject(result);
    return 0;
}

int16_t ConvertToolMembers(int16_t container)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(container)
        || GetObjectRecord(container)->kind != kKindContainer)
        return 1;
    // Dissolving nested containers first brings their members into this list, where the loop can
    // reach them by index.
    FlattenNestedContainers(container);
    // The count can be read once because each replacement overwrites one entry and the list keeps
    // its length.
    const int16_t count = GetChildObject(container, -1);
    for (int16_t i = 0; i < count; ++i) {
        const int16_t member = GetChildObject(container, i);
        if (member <= kSelectionObject || member == container || !IsObjectIdInUse(member)
            || !IsConvertibleToolObject(member))
            continue;
        const int16_t result = ConvertObjectToObjects(member, 1);
        // A member that cannot be converted stays in place, and the loop goes on.
        if (result <= kSelectionObject || !IsObjectIdInUse(result))
            continue;
        // The result now belongs to the container's list, so it must not also stand in the layer.
        RemoveObjectFromLayer(result);
        ReplaceChild(container, i, result);
        GetObjectRecord(result)->parent = container;
    }
    // A conversion may itself be a container, so the list is flattened once more. The result is 1
    // even if some members were not converted.
    FlattenNestedContainers(container);
    return 1;
}

int16_t ConvertForEffect(int16_t object, int16_t kind)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return 0;
    const ObjectRecord* r = GetObjectRecord(object);
    // The conversion is attempted only when the tool does not support the effect kind itself.
    if (r->kind == kKindExternal)
        return ToolSupportsEffect(kind, object) || ConvertToPath(object) == 0 ? 1 : 0;
    if (r->kind != kKindContainer)
        return 1;
    for (int16_t member : ContainerMembers(object)) {
        SpinBusyCursor();
        // The first failure ends the walk, but members converted before it stay converted.
        if (ConvertForEffect(member, kind) == 0)
            return 0;
    }
    return 1;
}
