// The tool senders and the notifications built on them.
#include "core/tool_messages.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/services.h"
#include "core/tool_hooks.h"
#include "core/tool_loading.h"
#include "core/tool_table.h"
#include "document/object_fields.h"
#include "document/object_helpers.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "render/gdi_shape_procs.h"
#include "render/port_procs.h"
#include "shell/document/rulers.h"
#include "text/text_layout.h"
#include "text/text_record.h"
#include "win/system.h"
#include "win/user_input.h"

namespace {

constexpr int32_t kAppGlobalCurrentToolNumber = 6;
constexpr int32_t kAppGlobalToolCallTime = 100;
constexpr int16_t kFirstModuleToolNumber = 52;
constexpr int16_t kLastModuleToolNumber = 97;

// The record at `index` when it still carries `code`, else the first record
// with that code; null when the tool is gone.
ToolRecord* FindRecordAgain(int16_t index, uint32_t code)
{
    ToolRecord* record = ToolRecordAt(index);
    if (record && record->descriptor.code == code)
        return record;
    return ToolRecordAt(FindToolIndex(code));
}

uint32_t Capability(const ToolRecord* record, int which)
{
    return record->descriptor.capability[which];
}

void NoteToolCallTime()
{
    uint32_t now = GetTickCount();
    if (uint8_t* place = AppGlobalAddress(kAppGlobalToolCallTime))
        memcpy(place, &now, sizeof now);
}

constexpr int32_t kToolMsgDrawFrame = 0;
constexpr int32_t kToolMsgDrawFill = 1;
constexpr uint16_t kObjectHasToolRecord = 0x0008;

// Frame or fill of an external object: its tool draws it, or a placeholder
// stands in for a tool that is not there.
void DrawToolObject(const LongRect* bounds, int16_t object, bool frame)
{
    if (!bounds || !IsObjectIdInUse(object))
        return;
    uint32_t code = GetObjectToolCode(object);
    int16_t tool = code != 0 ? FindToolIndex(code) : static_cast<int16_t>(-1);
    if (tool >= 0) {
        ToolObjectBlock block = {};
        block.bounds = *bounds;
        memcpy(block.record, GetObjectRecord(object), sizeof block.record);
        block.object = object;
        SendToolMessage(tool, nullptr, frame ? kToolMsgDrawFrame : kToolMsgDrawFill,
                        reinterpret_cast<intptr_t>(&block));
        return;
    }
    PortProcTable* procs = LivePortProcs();
    if (code == FourCharCodeOf("MASK") || !procs)
        return;
    if (!frame) {
        procs->rect(kVerbFill, bounds);
        return;
    }
    procs->rect(kVerbFrame, bounds);
    LongPt topLeft = {bounds->top, bounds->left};
    LongPt bottomRight = {bounds->bottom, bounds->right};
    LongPt topRight = {bounds->top, bounds->right};
    LongPt bottomLeft = {bounds->bottom, bounds->left};
    procs->line(&topLeft, &bottomRight);
    procs->line(&topRight, &bottomLeft);
}

} // namespace

int16_t ToolIndexOfObject(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return -1;
    uint32_t code = GetObjectToolCode(object);
    return code != 0 ? FindToolIndex(code) : static_cast<int16_t>(-1);
}

ToolEvent* DefaultToolData()
{
    return reinterpret_cast<ToolEvent*>(AppGlobalAddress(kAppGlobalDefaultToolData));
}

void NoteWindowMessage(UINT message, POINT screen)
{
    ToolEvent* event = DefaultToolData();
    if (!event)
        return;
    event->message = message;
    event->x = static_cast<int16_t>(screen.x);
    event->y = static_cast<int16_t>(screen.y);
}

uint32_t CurrentWindowMessage()
{
    const ToolEvent* event = DefaultToolData();
    return event ? event->message : 0;
}

void DrawToolObjectFrame(const LongRect* bounds, int16_t object)
{
    DrawToolObject(bounds, object, true);
}

void DrawToolObjectFill(const LongRect* bounds, int16_t object)
{
    DrawToolObject(bounds, object, false);
}

int16_t SendObjectToolMessage(int16_t object, int32_t message, const RECT* rect)
{
    if (!IsObjectIdInUse(object) || !(GetObjectFlags(object) & kObjectHasToolRecord) || GetObjectDataSize(object) < 4)
        return 0;
    Handle toolRecord = 0;
    memcpy(&toolRecord, GetObjectDataPtr(object), sizeof toolRecord);
    if (toolRecord == 0 || GetHandleSize(toolRecord) < 6)
        return 0;
    uint32_t code = GetObjectToolCode(object);
    int16_t tool = FindToolIndex(code);
    if (tool < 0)
        return 0;
    ToolObjectRequest request = {};
    request.object = object;
    if (rect)
        request.rect = *rect;
    request.toolIndex = tool;
    request.code = code;
    memcpy(&request.value, static_cast<const uint8_t*>(HLock(toolRecord)) + 2, sizeof request.value);
    SendToolMessage(tool, nullptr, message, reinterpret_cast<intptr_t>(&request));
    return 1;
}

int32_t SendToolMessage(int16_t index, void* data, int32_t message, intptr_t argument)
{
    if (ToolTableHandle() == 0 || index < 0 || index >= ToolCount())
        return -1;
    int16_t paired = GetAppGlobalShort(kAppGlobalPairedSource);
    int16_t partner = GetAppGlobalShort(kAppGlobalPairedTarget);
    if (index == paired && partner != index)
        SendToolMessage(partner, data, message + kToolMsgPairedOffset, argument);

    ToolRecord* record = ToolRecordAt(index);
    if (!record)
        return -1;
    uint32_t code = record->descriptor.code;
    if (record->entry == 0 && !(message == kToolMsgQuit && record->instance == 0)) {
        LoadToolModule(index);
        record = FindRecordAgain(index, code);
        if (!record)
            return 0;
    }
    ToolEntryProc entry = EntryOfToken(record->entry);
    if (!entry)
        return 0;

    ToolParamBlock block = {};
    block.data = data ? data : AppGlobalAddress(kAppGlobalDefaultToolData);
    block.module = record->module;
    CopyToolText(block.name, record->name, sizeof block.name);
    block.argument = argument;
    block.service = GetServiceEntry();
    block.entry = entry;
    block.record = record;
    block.code = code;
    block.instance = record->instance;
    int32_t result = 0;
    entry(message, &block, &result);

    // The tool may have grown, reordered or emptied the table meanwhile.
    record = FindRecordAgain(index, code);
    if (record)
        record->instance = block.instance;
    return result;
}

int32_t BroadcastToolMessage(int32_t message, int16_t which, uint32_t mask, void* data,
                             intptr_t argument)
{
    if (which < 0 || which > 4)
        return 0;
    if (mask != 0 && (ToolCapabilityMaskLong(which) & mask) == 0)
        return 0;
    int32_t result = 0;
    for (int16_t i = 0; i < ToolCount(); ++i) {
        const ToolRecord* record = ToolRecordAt(i);
        if (!record)
            break;
        if (mask == 0 || (Capability(record, which) & mask) != 0)
            result = SendToolMessage(i, data, message, argument);
    }
    return result;
}

namespace {

constexpr int16_t kToolEventTextKey = 7;
constexpr int32_t kVarEditedText = 46;

// A key event of the edited text tells the character just before its
// insertion point.
void PutCharacterBeforeInsertion(ToolEvent* event)
{
    if (GetAppGlobalShort(kVarEditedText) == -1)
        return;
    const TextEditRecord* record = TERecordPtr(TEGlobalRecord());
    if (record == nullptr || record->selStart <= 0 || record->selStart > record->textLength || record->text == 0
        || GetHandleSize(record->text) < record->selStart)
        return;
    const auto* text = static_cast<const uint8_t*>(HLock(record->text));
    if (text != nullptr)
        event->message = text[record->selStart - 1];
}

} // namespace

void NotifyToolsOfEvent(ToolEvent* event, int16_t type)
{
    if (!(ToolCapabilityMaskLong(0) & kCap0AllEvents) && !(ToolCapabilityMaskLong(1) & kCap1Type8Events))
        return;
    ToolEvent made = {};
    if (!event) {
        POINT cursor = {};
        GetCursorPos(&cursor);
        made.time = GetTickCount();
        made.x = cursor.x;
        made.y = cursor.y;
        event = &made;
    }
    if (type == kToolEventTextKey)
        PutCharacterBeforeInsertion(event);
    for (int16_t i = 0; i < ToolCount(); ++i) {
        const ToolRecord* record = ToolRecordAt(i);
        if (!record)
            break;
        bool wants = (Capability(record, 0) & kCap0AllEvents) != 0
            || (type == 8 && (Capability(record, 1) & kCap1Type8Events) != 0);
        if (wants)
            SendToolMessage(i, event, kToolMsgEvent, type);
    }
}

BOOL OfferMouseMoveToTools(POINT* point)
{
    int16_t current = -1;
    int16_t number = GetAppGlobalShort(kAppGlobalCurrentToolNumber);
    uint32_t currentCode = static_cast<uint32_t>(GetAppGlobalLong(kAppGlobalCurrentToolCode));
    if (number >= kFirstModuleToolNumber && number <= kLastModuleToolNumber && currentCode != 0)
        current = FindToolIndex(currentCode);
    int32_t answer = 0;
    if (const ToolRecord* record = ToolRecordAt(current)) {
        if ((Capability(record, 0) & kCap0MouseMoves) || (Capability(record, 1) & kCap1CurrentMouseMoves))
            answer = SendToolMessage(current, nullptr, kToolMsgMouseMoved, 0);
    }
    for (int16_t i = 0; answer == 0 && i < ToolCount(); ++i) {
        const ToolRecord* record = ToolRecordAt(i);
        if (!record)
            break;
        if (i != current && (Capability(record, 0) & kCap0MouseMoves))
            answer = SendToolMessage(i, nullptr, kToolMsgMouseMoved, 0);
    }
    if (answer == 0)
        return FALSE;
    if (point) {
        point->x = static_cast<int16_t>(answer & 0xFFFF);
        point->y = static_cast<int16_t>((static_cast<uint32_t>(answer) >> 16) & 0xFFFF);
    }
    return TRUE;
}

void OfferPointToTools(LongPt* point)
{
    if (!(ToolCapabilityMaskLong(0) & kCap0PointOffers))
        return;
    bool found = false;
    for (int16_t i = 0; i < ToolCount(); ++i) {
        const ToolRecord* record = ToolRecordAt(i);
        if (!record)
            break;
        if (Capability(record, 0) & kCap0PointOffers) {
            found = true;
            SendToolMessage(i, nullptr, kToolMsgPointOffer, reinterpret_cast<intptr_t>(point));
        }
    }
    if (!found)
        SetToolCapabilityMaskLong(0, ToolCapabilityMaskLong(0) & ~kCap0PointOffers);
}

void NotifyToolsViewPaint(int32_t argument)
{
    BroadcastToolMessage(kToolMsgViewPaint, 1, kCap1ViewPaint, nullptr, argument);
}

int16_t SendToolsIdle()
{
    for (int16_t i = 0; i < ToolCount(); ++i) {
        const ToolRecord* record = ToolRecordAt(i);
        if (!record)
            break;
        if (!(Capability(record, 1) & kCap1Idle) || record->instance == 0)
            continue;
        NoteToolCallTime();
        if (CheckFreeMemory() != 0)
            return memFullErr;
        SendToolMessage(i, nullptr, kToolMsgIdle, 0);
    }
    return 0;
}

void SendToolsQuit()
{
    for (int16_t i = 0; i < ToolCount(); ++i) {
        const ToolRecord* record = ToolRecordAt(i);
        if (!record)
            break;
        if (!(Capability(record, 0) & kCap0Quit))
            continue;
        NoteToolCallTime();
        if (CheckFreeMemory() != 0) {
            ErrorReportHook(129, 138, memFullErr, 2000 + i);
            return;
        }
        SendToolMessage(i, nullptr, kToolMsgQuit, 0);
    }
}

int32_t SendMouseDownToCurrentTool()
{
    int16_t current = CurrentToolModuleIndex();
    if (!ToolRecordAt(current))
        return 0;
    return SendToolMessage(current, nullptr, kToolMsgViewMouseDown, 0);
}

int16_t ActivateToolModule(int16_t index)
{
    if (ToolTableHandle() == 0 || !ToolboxToolLoaded())
        return 0;
    const ToolRecord* record = ToolRecordAt(index);
    if (!record)
        return 0;
    uint32_t kind = record->descriptor.kind;
    SetAppGlobalLong(kAppGlobalCurrentToolCode, static_cast<int32_t>(record->descriptor.code));
    SetCurrentToolModuleIndex(index);
    if (kind & kToolExternalObjects)
        return 52;
    if (kind & kToolViewMouseDowns)
        return 58;
    if (kind & kToolMode54)
        return 54;
    if (kind & kToolPaintMode)
        return 53;
    if (kind & kToolMode57)
        return 57;
    if (kind & kToolMode60)
        return 60;
    return 0;
}

int32_t RunToolEditor(int16_t index)
{
    const ToolRecord* record = ToolRecordAt(index);
    if (!record || CheckFreeMemory() != 0 || !(Capability(record, 0) & kCap0Manager))
        return 0;
    // The rulers show where the pointer was while the manager is up.
    RefreshRulerMarkers();
    return SendToolMessage(index, nullptr, kToolMsgManager, 0);
}

BOOL ToolObjectOwnsHandles(int16_t object)
{
    if (!IsObjectIdInUse(object) || GetObjectKind(object) != kKindExternal)
        return FALSE;
    const ToolRecord* record = ToolRecordAt(ToolIndexOfObject(object));
    return record && (Capability(record, 0) & kCap0OwnHandles) ? TRUE : FALSE;
}

int32_t HitToolObjectHandle(int16_t object, POINT point, BOOL secondForm)
{
    if (!IsObjectIdInUse(object) || GetObjectKind(object) != kKindExternal)
        return -1;
    ToolHandleHit hit = {object, point};
    int32_t message = secondForm ? kToolMsgHitHandles2 : kToolMsgHitHandles;
    int32_t answer = SendToolMessage(ToolIndexOfObject(object), nullptr, message, reinterpret_cast<intptr_t>(&hit));
    if (secondForm)
        answer = static_cast<int32_t>((static_cast<uint32_t>(answer) & 0xFFFF0000u) | 0xFFFFu);
    return answer;
}

int32_t SendToolObjectMessage57(int16_t object, int16_t value)
{
    ToolHandleDragDone done = {value, object};
    return SendToolMessage(ToolIndexOfObject(object), nullptr, kToolMsgHandleDragDone,
                           reinterpret_cast<intptr_t>(&done));
}

void NotifyToolObjectDisposed(int16_t object)
{
    int16_t tool = ToolIndexOfObject(object);
    if (tool < 0)
        return;
    int32_t message = GetObjectKind(object) == kKindExternal ? kToolMsgObjectDisposed : kToolMsgCodeObjectDisposed;
    SendToolMessage(tool, nullptr, message, object);
}

int32_t ReshapeToolObject(int16_t object)
{
    int16_t tool = ToolIndexOfObject(object);
    const ToolRecord* record = ToolRecordAt(tool);
    if (!record || !(Capability(record, 0) & kCap0Reshape))
        return 0;
    return SendToolMessage(tool, nullptr, kToolMsgReshape, object);
}

int32_t ScaleToolObject(int16_t object, LongRect* bounds)
{
    ToolScaleRequest request = {object, bounds};
    return SendToolMessage(ToolIndexOfObject(object), nullptr, kToolMsgScale, reinterpret_cast<intptr_t>(&request));
}
