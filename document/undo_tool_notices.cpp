// The undo notices to the tool that owns an object (the tool code in its
// record): a tool that keeps data of its own for such objects hears when one
// is saved for an undo, when an undo brings one back, and when an undo made
// two records change places.
#include <cstdint>

#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/undo_internal.h"

namespace {

// Capability long 2 bits: the tool wants the object notices, the exchanges.
constexpr uint32_t kCapObjectUndo = 0x8;
constexpr uint32_t kCapRecordExchange = 0x2;

constexpr int32_t kMessageRecordsExchanged = 155;
constexpr int32_t kMessageObjectRedone = 161;
constexpr int32_t kMessageObjectSaved = 162;

// The index of the tool `code` when it asks for `bit`; -1 when it does not,
// and at once when no loaded tool asks for it.
int16_t ToolAsking(FourCharCode code, uint32_t bit)
{
    if (code == 0 || (ToolCapabilityMaskLong(2) & bit) == 0)
        return -1;
    int16_t index = FindToolIndex(code);
    if (index < 0 || (ToolCapabilityLong(index, 2) & bit) == 0)
        return -1;
    return index;
}

} // namespace

FourCharCode ObjectToolCode(int16_t object)
{
    return IsLiveObject(object) ? GetObjectRecord(object)->toolCode : 0;
}

void NotifyToolObjectUndo(FourCharCode code, int16_t object, int16_t redo)
{
    int16_t index = ToolAsking(code, kCapObjectUndo);
    if (index >= 0)
        SendToolMessage(index, nullptr, redo != 0 ? kMessageObjectRedone : kMessageObjectSaved, object);
}

void NotifyToolRecordExchange(FourCharCode code, int16_t object, int16_t copy)
{
    int16_t index = ToolAsking(code, kCapRecordExchange);
    if (index < 0)
        return;
    // The object in the low word, its copy in the high word.
    auto pair = static_cast<int32_t>(static_cast<uint16_t>(object) | static_cast<uint32_t>(static_cast<uint16_t>(copy)) << 16);
    SendToolMessage(index, nullptr, kMessageRecordsExchanged, pair);
}

void NotifyContainerToolObjects(int16_t container, int16_t redo)
{
    if ((ToolCapabilityMaskLong(2) & kCapObjectUndo) == 0 || !IsLiveObject(container))
        return;
    ObjectRecord* record = GetObjectRecord(container);
    uint8_t kind = record->kind;
    // The walk reads the list as a container's, whoever owns the objects.
    record->kind = kKindContainer;
    int16_t count = GetChildObject(container, -1);
    for (int16_t i = 0; i < count; ++i) {
        int16_t child = GetChildObject(container, i);
        if (FourCharCode code = ObjectToolCode(child))
            NotifyToolObjectUndo(code, child, redo);
    }
    GetObjectRecord(container)->kind = kind;
}
