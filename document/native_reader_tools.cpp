#include "document/native_reader_tools.h"

#include <cstring>

#include "core/active_document.h"
#include "core/tool_interface.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/native_reader.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "render/document_draw.h"

namespace {

constexpr int32_t kToolRefused = -1;

int32_t SendToOwnTool(int16_t object, int32_t message)
{
    int16_t tool = FindToolIndex(GetObjectRecord(object)->toolCode);
    return SendToolMessage(tool, nullptr, message, object);
}

// The real code a parked object keeps in its last 4 data bytes; 0 when its
// data cannot hold one.
uint32_t ParkedCode(int16_t object)
{
    const uint32_t size = GetObjectRecord(object)->dataSize;
    if (size < 4)
        return 0;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    if (data == nullptr)
        return 0;
    uint32_t code = 0;
    std::memcpy(&code, data + size - 4, 4);
    return code;
}

void Reattach(int16_t object)
{
    const uint32_t code = ParkedCode(object);
    if (code == 0 || code == kParkedToolCode || FindToolIndex(code) < 0)
        return;
    const uint32_t size = GetObjectRecord(object)->dataSize;
    if (ResizeObjectData(object, static_cast<int32_t>(size - 4)) != 1)
        return;
    GetObjectRecord(object)->toolCode = code;
    if (SendToOwnTool(object, kToolMsgObjectRead) == kToolRefused) {
        ParkToolObject(object);
        return;
    }
    RedrawObject(object);
}

// A group or external object whose linked object is a text: its tool learns
// the text's rectangle. (The text effect of the other owners is re-applied
// with the effects.)
void TellAttachedText(int16_t object)
{
    const ObjectRecord* record = GetObjectRecord(object);
    if (record->kind != kKindContainer || record->toolCode == 0)
        return;
    const int16_t text = record->linked;
    if (text < 2 || !IsObjectIdInUse(text) || GetObjectRecord(text)->kind != kKindText)
        return;
    LongRect rect{};
    GetObjectLongRect(&rect, text);
    int16_t tool = FindToolIndex(record->toolCode);
    SendToolMessage(tool, &rect, kToolMsgAttachedText, object);
}

} // namespace

int16_t OfferReadToolObject(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    const uint8_t kind = GetObjectRecord(object)->kind;
    if (kind != kKindExternal && kind != kKindToolPrivate)
        return 0;
    const int32_t message = kind == kKindExternal ? kToolMsgObjectRead : kToolMsgToolDataRead;
    if (SendToOwnTool(object, message) != kToolRefused)
        return 0;
    return ParkToolObject(object) == 1 ? 0 : -1;
}

void ReattachParkedToolObjects()
{
    // Tools may add objects while they are told: the count is read each time.
    for (int16_t object = 1; object < TheDocumentState().objectCount; ++object) {
        if (IsObjectIdInUse(object) && GetObjectRecord(object)->toolCode == kParkedToolCode)
            Reattach(object);
    }
}

void AnnounceReadToolObjects()
{
    const int16_t hidden = TheDocumentState().hiddenContainer;
    if (hidden < 2 || !IsObjectIdInUse(hidden))
        return;
    const int16_t count = GetChildObject(hidden, -1);
    for (int16_t i = 0; i < count; ++i) {
        const int16_t child = GetChildObject(hidden, i);
        if (!IsObjectIdInUse(child))
            continue;
        BroadcastToolMessage(kToolMsgDocumentRead, 2, kCap2DocumentRead, nullptr, child);
        if (IsObjectIdInUse(child))
            TellAttachedText(child);
    }
}
