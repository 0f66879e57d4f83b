/*
 * Walks a container's children recursively and appends the characters of the text objects it finds
 * to one shared handle. Nothing here empties that handle, so a caller wanting only the new text
 * must reset it before the outermost call.
 */
#include "mrsole/text_gathering.h"

#include "core/byte_order.h"
#include "document/object_table.h"
#include "mrsole/ole_core.h"

namespace mrsole {

namespace {

constexpr int32_t kTextHeadBytes = 38;
constexpr int32_t kTextLengthOffset = 18;
constexpr uint8_t kCR = 13;

// The characters of one text object and a CR, appended when its data holds
// the length its head gives.
bool GatherText(const ServiceCaller& services, int16_t object)
{
    Handle& gathered = GatheringHandle();
    const auto* data = static_cast<const uint8_t*>(services.GetObjectDataPtr(object));
    uint32_t size = services.GetObjectDataSize(object);
    if (data == nullptr || size < static_cast<uint32_t>(kTextHeadBytes))
        return false;
    // The stored length is checked against the bytes after the head: 50 bytes of data allow at
    // most 12 characters.
    uint32_t length = ReadLE32(data + kTextLengthOffset);
    if (length > size - kTextHeadBytes)
        return false;
    if (length > 0 && services.PtrAndHand(data + kTextHeadBytes, &gathered, static_cast<int32_t>(length)) != 0)
        return false;
    // An empty text still adds its CR and counts as gathered.
    return services.PtrAndHand(&kCR, &gathered, 1) == 0;
}

} // namespace

Handle& GatheringHandle()
{
    static Handle handle = 0;
    return handle;
}

int16_t GatherSelectionText(int16_t container)
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr || services.GetObjectKind(container) != kKindContainer)
        return 0;
    int16_t gathered = 0;
    // An index of -1 asks for the number of children instead of a child.
    int16_t count = services.GetChildObject(container, -1);
    for (int16_t i = 0; i < count; ++i) {
        int16_t child = services.GetChildObject(container, i);
        uint8_t kind = services.GetObjectKind(child);
        // An attached object takes the place of a child that is not text, and its own kind then
        // decides whether it is gathered, entered or passed over.
        if (kind != kKindText) {
            int16_t attached = services.GetLinkedObject(child);
            if (attached > 0) {
                child = attached;
                kind = services.GetObjectKind(child);
            }
        }
        if (kind == kKindContainer)
            gathered = static_cast<int16_t>(gathered + GatherSelectionText(child));
        else if (kind == kKindText && GatherText(services, child))
            ++gathered;
    }
    return gathered;
}

} // namespace mrsole
