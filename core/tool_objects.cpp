#include "core/tool_objects.h"

#include <algorithm>
#include <cstring>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/tool_interface.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/hit_test.h"
#include "document/object_attributes.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "render/default_service_procs.h"
#include "render/view_mapping.h"
#include "shapes/effects/resize_drag.h"
#include "shapes/kinds/object_styles.h"
#include "shell/document/document_window.h"
#include "win/user.h"

namespace {

constexpr int32_t kToolMsgCreate = 2;
constexpr int32_t kToolMsgCreateNoDrag = 11;
constexpr int32_t kToolMsgCreateAfterDrag = 12;
constexpr int32_t kToolMsgAttachedBounds = 32;

constexpr uint32_t kCap0CreateDragRect = 0x80;
constexpr uint32_t kCap0CreateNoDrag = 0x100;
constexpr int16_t kSelectionContainer = 1;
constexpr int16_t kFirstAttachedKindLeftOut = 100;
constexpr int16_t kRulerOffset = 16;

// Attached chains and groups in damaged documents may loop: walks stop here.
constexpr int kWalkLimit = 256;

bool IsContainer(int16_t object)
{
    return IsObjectIdInUse(object) && GetObjectRecord(object)->kind == kKindContainer;
}

// As Windows' UnionRect: an empty rectangle adds nothing.
void AddRect(RECT* into, const RECT& add)
{
    if (!into || add.left >= add.right || add.top >= add.bottom)
        return;
    if (into->left >= into->right || into->top >= into->bottom) {
        *into = add;
        return;
    }
    into->left = std::min(into->left, add.left);
    into->top = std::min(into->top, add.top);
    into->right = std::max(into->right, add.right);
    into->bottom = std::max(into->bottom, add.bottom);
}

void UnionBounds(int16_t object, RECT* draw, RECT* frame, int depth);

void UnionChain(int16_t object, RECT* draw, RECT* frame, int depth)
{
    int steps = 0;
    for (int16_t attached = GetNextAttached(object); attached != 0 && steps < kWalkLimit;
         attached = GetNextAttached(attached), ++steps) {
        if (!IsObjectIdInUse(attached) || attached == object)
            break;
        if (IsContainer(attached)) {
            UnionBounds(attached, draw, frame, depth + 1);
            continue;
        }
        intptr_t pair = static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(attached))
                                              | static_cast<uint32_t>(static_cast<uint16_t>(object)) << 16);
        SendToolMessage(ToolIndexOfObject(attached), nullptr, kToolMsgAttachedBounds, pair);
        if (!IsObjectIdInUse(attached) || GetObjectRecord(attached)->kind >= kFirstAttachedKindLeftOut)
            continue;
        LongRect bounds{};
        GetObjectLongRect(&bounds, attached);
        RECT window{};
        LongRectToRect(&bounds, &window);
        AddRect(frame, window);
        RECT drawn = window;
        GetObjectDrawBounds(attached, &drawn);
        AddRect(draw, drawn);
    }
}

void UnionBounds(int16_t object, RECT* draw, RECT* frame, int depth)
{
    if (!IsObjectIdInUse(object) || depth > kWalkLimit)
        return;
    if (!IsContainer(object)) {
        UnionChain(object, draw, frame, depth);
        return;
    }
    const int16_t count = GetChildObject(object, -1);
    for (int16_t i = 0; i < count; ++i)
        UnionBounds(GetChildObject(object, i), draw, frame, depth + 1);
}

void NotifyAttached(int16_t object, int depth)
{
    if (!IsObjectIdInUse(object) || depth > kWalkLimit)
        return;
    if (object != kSelectionContainer) {
        int steps = 0;
        for (int16_t attached = GetNextAttached(object); attached != 0 && steps < kWalkLimit;
             attached = GetNextAttached(attached), ++steps) {
            if (!IsObjectIdInUse(attached) || attached == object)
                break;
            int16_t tool = ToolIndexOfObject(attached);
            if (ToolCapabilityLong(tool, 3) & kCap3AttachedChanged) {
                int16_t id = object;
                SendToolMessage(tool, nullptr, kToolMsgAttachedChanged, reinterpret_cast<intptr_t>(&id));
            }
        }
    }
    if (!IsContainer(object))
        return;
    const int16_t count = GetChildObject(object, -1);
    for (int16_t i = 0; i < count; ++i)
        NotifyAttached(GetChildObject(object, i), depth + 1);
}

// The object a tool's cursor is about: the topmost selected object under the
// point, else (not during a mouse move) the topmost one of the current layer.
int16_t ObjectForCursor(int16_t x, int16_t y)
{
    for (int16_t i = static_cast<int16_t>(CountSelected() - 1); i >= 0; --i) {
        int16_t selected = GetSelectedObject(i);
        if (IsObjectIdInUse(selected) && HitTestObject(x, y, selected) != 0)
            return selected;
    }
    if (CurrentWindowMessage() == WM_MOUSEMOVE)
        return 0;
    int16_t found = GetObjectAtPoint(x, y);
    return found > 0 ? found : 0;
}

// The creation point in screen coordinates, kept in the default message data
// for the tool.
void NoteCreationPoint(const LongPt* point)
{
    POINT screen{DocToWindowH(point->h), DocToWindowV(point->v)};
    if (HWND view = GetActiveView())
        ClientToScreen(view, &screen);
    if (TheDocumentState().rulersShown) {
        screen.x = static_cast<int16_t>(screen.x - kRulerOffset);
        screen.y = static_cast<int16_t>(screen.y - kRulerOffset);
    }
    if (ToolEvent* event = DefaultToolData()) {
        event->x = static_cast<int16_t>(screen.x);
        event->y = static_cast<int16_t>(screen.y);
    }
}

ToolObjectBlock ObjectBlock(int16_t object)
{
    ToolObjectBlock block = {};
    GetObjectLongRect(&block.bounds, object);
    std::memcpy(block.record, GetObjectRecord(object), sizeof block.record);
    block.object = object;
    return block;
}

} // namespace

int32_t CreateToolObject(int16_t object, const LongPt* point)
{
    if (!IsObjectIdInUse(object) || !point)
        return -1;
    NoteCreationPoint(point);
    const uint32_t code = static_cast<uint32_t>(GetAppGlobalLong(kAppGlobalCurrentToolCode));
    ObjectRecord* record = GetObjectRecord(object);
    record->toolCode = code;
    record->kind = kKindExternal;
    const int16_t dash = TheDocumentState().dashIndex;
    if (dash != 0 && AcceptsDash(object))
        SetObjectDashByIndex(object, dash);
    const int16_t tool = FindToolIndex(code);
    const ToolRecord* toolRecord = ToolRecordAt(tool);
    if (!toolRecord || !(toolRecord->descriptor.kind & (kToolExternalObjects | kToolExternalNoMode)))
        return -1;

    ToolObjectBlock block = ObjectBlock(object);
    if (int32_t answer = SendToolMessage(tool, nullptr, kToolMsgCreate, reinterpret_cast<intptr_t>(&block)))
        return answer;
    const uint32_t cap0 = ToolCapabilityLong(tool, 0);
    if (cap0 & kCap0CreateNoDrag) {
        ScalePenToPaintZoom(object);
        block = ObjectBlock(object);
        return SendToolMessage(tool, nullptr, kToolMsgCreateNoDrag, reinterpret_cast<intptr_t>(&block));
    }
    if (!(cap0 & kCap0CreateDragRect)) {
        ResizeObjectByHandle(object, point, kResizeNewShape);
        return 0;
    }
    // The rectangle the tool asked for is dragged out as a plain rectangle.
    GetObjectRecord(object)->kind = kKindRectangle;
    ResizeObjectByHandle(object, point, kResizeNewShape);
    GetObjectRecord(object)->kind = kKindExternal;
    block = ObjectBlock(object);
    return SendToolMessage(tool, nullptr, kToolMsgCreateAfterDrag, reinterpret_cast<intptr_t>(&block));
}

int32_t SendToolCursorMessage(int32_t point)
{
    const int16_t tool = CurrentToolModuleIndex();
    if (!ToolboxToolLoaded() || ToolRecordAt(tool) == nullptr)
        return 0;
    const int16_t x = static_cast<int16_t>(point & 0xFFFF);
    const int16_t y = static_cast<int16_t>(static_cast<uint32_t>(point) >> 16);
    int16_t object = 0;
    if (!(ToolCapabilityLong(tool, 1) & kCap1SkipObjectLookup))
        object = ObjectForCursor(x, y);
    ToolCursorBlock block = {};
    block.point = point;
    if (object > 0)
        std::memcpy(block.record, GetObjectRecord(object), sizeof block.record);
    block.object = object;
    return SendToolMessage(tool, nullptr, kToolMsgCursor, reinterpret_cast<intptr_t>(&block));
}

void UnionAttachedBounds(int16_t object, RECT* drawBounds, RECT* frameBounds)
{
    UnionBounds(object, drawBounds, frameBounds, 0);
}

void UnionAttachedChainBounds(int16_t object, RECT* drawBounds, RECT* frameBounds)
{
    if (IsObjectIdInUse(object))
        UnionChain(object, drawBounds, frameBounds, 0);
}

void NotifyAttachedToolObjects(int16_t object)
{
    if (!(ToolCapabilityMaskLong(3) & kCap3AttachedChanged))
        return;
    NotifyAttached(object, 0);
}

void NotifyGroupAttachedTools(int16_t group)
{
    NotifyAttachedToolObjects(group);
}
