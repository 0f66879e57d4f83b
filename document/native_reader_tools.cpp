#include "document/native_reader_tools.h"

#include <cstring>
#include <vector>

#include "core/active_document.h"
#include "core/tool_interface.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/layer_lists.h"
#include "document/native_reader.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "render/document_draw.h"
#include "shapes/effects/effect_data.h"

namespace {

constexpr int32_t kToolRefused = -1;
constexpr int kMaxTreeDepth = 256;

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

// A picture or group whose linked object is a text: a group of a tool
// learns the text's rectangle from its tool, any other has its text effect
// redone for the text as read. False for every other object.
bool FixReadTextEffect(int16_t object)
{
    const ObjectRecord* record = GetObjectRecord(object);
    if (record->kind != kKindContainer && record->kind != kKindPicture)
        return false;
    const int16_t text = record->linked;
    if (text < 2 || text == object || !IsObjectIdInUse(text) || GetObjectRecord(text)->kind != kKindText)
        return false;
    if (record->kind == kKindContainer && record->toolCode != 0) {
        LongRect rect{};
        GetObjectLongRect(&rect, text);
        int16_t tool = FindToolIndex(record->toolCode);
        SendToolMessage(tool, &rect, kToolMsgAttachedText, object);
        return true;
    }
    ReapplyTextEffect(object);
    return true;
}

// The owners of effected texts are fixed whole; other groups are walked
// into, since their members may be such owners.
void FixReadTree(int16_t object, int depth)
{
    if (depth > kMaxTreeDepth || !IsObjectIdInUse(object) || FixReadTextEffect(object))
        return;
    if (GetObjectRecord(object)->kind != kKindContainer)
        return;
    std::vector<int16_t> members;
    for (int16_t i = 0; i < GetChildObject(object, -1); ++i)
        members.push_back(GetChildObject(object, i));
    for (int16_t member : members)
        FixReadTree(member, depth + 1);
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
            FixReadTextEffect(child);
    }
}

void FixReadTextEffects()
{
    // The ids are taken first: redoing an effect makes and drops objects.
    const DocumentState& doc = TheDocumentState();
    SaveLayerObjectList(doc.currentLayer);
    std::vector<int16_t> objects;
    for (int16_t layer = 0; layer < doc.layerCount; ++layer) {
        const LayerRecord* record = GetLayerRecord(layer);
        if (record == nullptr || record->objectList == 0)
            continue;
        const auto* ids = static_cast<const uint8_t*>(HLock(record->objectList));
        const int32_t size = GetHandleSize(record->objectList);
        for (int32_t i = 1; ids != nullptr && i < record->entries && (i + 1) * 2 <= size; ++i) {
            int16_t id;
            std::memcpy(&id, ids + 2 * i, 2);
            objects.push_back(id);
        }
    }
    for (int16_t object : objects)
        FixReadTree(object, 0);
}
