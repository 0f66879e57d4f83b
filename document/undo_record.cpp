// The undo record: BeginUndo, ClearUndo, the all-layers list buffer and the
// small services tools use. The save step of each kind is in undo_steps.cpp.
#include "document/undo_record.h"

#include <cstdio>
#include <cstring>

#include "core/app_globals.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_helpers.h"
#include "document/object_table.h"
#include "document/undo_internal.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shell/app/interface_drawing.h"
#include "win/resource.h"
#include "win/system.h"

namespace {

constexpr int32_t kVarSkipUndoQuestion = 39;
constexpr int32_t kVarUndoTime = 100;
constexpr int32_t kVarKeepUndo = 210;
constexpr int32_t kVarUndoToolCode = 249;
constexpr int32_t kVarClearingUndo = 306;

constexpr UINT kUndoPrefixString = 210;  // "&Undo "
constexpr UINT kUndoSuffixString = 211;  // "\tCtrl+Z"

constexpr int32_t kMessageUndoCleared = 156;
constexpr int32_t kMessageUndoBegins = 157;
constexpr int32_t kMessageUndoSaved = 158;
constexpr int32_t kMessageToolUndoDropped = 59;

// Program-wide: shared by every document.
char gUndoMenuText[kUndoMenuTextBytes];

DocumentState& State() { return TheDocumentState(); }

} // namespace

void BroadcastUndoMessage(int32_t message, intptr_t argument)
{
    BroadcastToolMessage(message, 2, 0x4, nullptr, argument);
}

void BroadcastSelectionChanged()
{
    BroadcastToolMessage(91, 1, 0x10000, nullptr, 0);
}

void SendUndoToolMessage(int32_t message)
{
    int16_t index = FindToolIndex(UndoToolCode());
    if (index >= 0)
        SendToolMessage(index, nullptr, message, 0);
}

void SetUndoTime(int32_t time)
{
    SetAppGlobalLong(kVarUndoTime, time);
}

Handle UndoBuffer(int32_t which)
{
    if (which < 0 || which >= kUndoBufferSlots)
        return 0;
    return State().undoBuffers[which];
}

void SetUndoBuffer(int32_t which, Handle handle)
{
    if (which < 0 || which >= kUndoBufferSlots)
        return;
    State().undoBuffers[which] = handle;
}

int16_t SizeUndoBuffer(int32_t which, int32_t size)
{
    Handle buffer = UndoBuffer(which);
    if (buffer == 0) {
        buffer = NewHandle(size, GMEM_MOVEABLE);
        if (buffer == 0)
            return MemError() != 0 ? MemError() : memFullErr;
        SetUndoBuffer(which, buffer);
        return 0;
    }
    int16_t error = SetHandleSizeByRef(&buffer, size);
    SetUndoBuffer(which, buffer);
    return error;
}

int16_t CopyIntoUndoBuffer(int32_t which, const void* bytes, int32_t size)
{
    if (size < 0)
        return memFullErr;
    int16_t error = SizeUndoBuffer(which, size);
    if (error != 0)
        return error;
    if (size == 0)
        return 0;
    void* to = HLock(UndoBuffer(which));
    if (to == nullptr || bytes == nullptr)
        return memFullErr;
    BlockMove(bytes, to, size);
    return 0;
}

void SetUndoItemText(const char* text)
{
    std::memset(gUndoMenuText, 0, sizeof gUndoMenuText);
    if (text == nullptr)
        return;
    // The whole item text: "&Undo " + text + "\tCtrl+Z", cut to fit.
    char prefix[kUndoMenuTextBytes] = {};
    char suffix[kUndoMenuTextBytes] = {};
    HINSTANCE resources = ProgramResourceInstance();
    if (LoadString(resources, kUndoPrefixString, prefix, sizeof prefix) <= 0)
        prefix[0] = '\0';
    if (LoadString(resources, kUndoSuffixString, suffix, sizeof suffix) <= 0)
        suffix[0] = '\0';
    std::snprintf(gUndoMenuText, sizeof gUndoMenuText, "%s%s%s", prefix, text, suffix);
}

const char* GetUndoItemText()
{
    return gUndoMenuText;
}

int16_t AskContinueWithoutUndo()
{
    // The question has no dialog of its own: the operation always goes on.
    return 1;
}

int16_t BeginUndo(int16_t kind)
{
    SetUndoTime(0);
    SetUndoItemText(nullptr);
    if (CheckFreeMemory() != 0) {
        ClearUndo();
        return 0;
    }
    BroadcastUndoMessage(kMessageUndoBegins);
    int16_t result = SaveUndoState(kind);
    BroadcastUndoMessage(kMessageUndoSaved, result);
    if (result != 0)
        return result;
    SetUndoTime(static_cast<int32_t>(GetTickCount()));
    if (CheckFreeMemory() == 0)
        return 0;
    ClearUndo();
    result = static_cast<int16_t>(-kind);
    if (kind == kUndoPaint) {
        if (State().undoRefusedKind != 0) {
            result = 0;
        } else if (GetAppGlobalShort(kVarSkipUndoQuestion) != 0 || AskContinueWithoutUndo() == 1) {
            State().undoRefusedKind = kUndoPaint;
        }
    }
    return result;
}

int16_t ClearUndo()
{
    if (GetAppGlobalShort(kVarKeepUndo) != 0)
        return 0;
    BroadcastUndoMessage(kMessageUndoCleared);
    SetAppGlobalShort(kVarClearingUndo, 1);
    SetUndoItemText(nullptr);
    DocumentState& doc = State();
    if (doc.undoKind == kUndoTool)
        SendUndoToolMessage(kMessageToolUndoDropped);
    DisposeSavedPointSets(UndoPointSets());
    SetUndoPointSets(nullptr);
    int16_t copy = doc.undoCopyObject;
    if (copy != -1)
        DisposeUndoCopy(copy);
    doc.undoCopyObject = -1;
    for (int32_t which = 0; which < kUndoBufferSlots; ++which) {
        if (UndoBuffer(which) != 0)
            SizeUndoBuffer(which, 0);
    }
    doc.undoSavedState = 0;
    doc.undoKind = kUndoNone;
    doc.undoNewGroup = 0;
    int16_t dissolved = doc.undoDissolvedGroup;
    doc.undoDissolvedGroup = 0;
    if (dissolved != 0)
        DisposeUndoCopy(dissolved);
    SetAppGlobalShort(kVarClearingUndo, 0);
    return 0;
}

int16_t SaveAllLayerLists(Handle* variable)
{
    if (variable == nullptr)
        return nilHandleErr;
    SaveLayerObjectList(CurrentLayer());
    Handle buffer = *variable;
    int16_t first = buffer == 0 ? 0 : SetHandleSizeByRef(&buffer, 0);
    if (buffer == 0) {
        buffer = NewHandle(0, GMEM_MOVEABLE);
        if (buffer == 0)
            return MemError() != 0 ? MemError() : memFullErr;
    }
    *variable = buffer;
    int32_t end = 0;
    for (int16_t index = 0; index < LayerCount(); ++index) {
        const LayerRecord* layer = GetLayerRecord(index);
        if (layer == nullptr)
            break;
        uint16_t entries = layer->entries;
        Handle list = layer->objectList;
        int32_t held = list != 0 ? GetHandleSize(list) / 2 : 0;
        // A count beyond its list is damage: only the slots held are saved.
        if (entries > held)
            entries = static_cast<uint16_t>(held);
        int32_t bytes = 2 + entries * 2;
        int16_t error = SetHandleSizeByRef(&buffer, end + bytes);
        *variable = buffer;
        if (error != 0) {
            if (first == 0)
                first = error;
            continue;
        }
        auto* at = static_cast<uint8_t*>(HLock(buffer));
        std::memcpy(at + end, &entries, 2);
        if (entries > 0)
            std::memcpy(at + end + 2, HLock(list), static_cast<size_t>(entries) * 2);
        end += bytes;
    }
    return first;
}

int16_t BeginToolUndo(FourCharCode code)
{
    int16_t result = BeginUndo(kUndoTool);
    uint32_t value = code;
    AccessAppGlobal(kVarUndoToolCode, &value, kAppGlobalSet);
    State().undoKind = kUndoTool;
    return result;
}

int16_t BeginNamedToolUndo(FourCharCode code, const char* text)
{
    int16_t result = BeginUndo(kUndoTool);
    if (result == 0)
        SetUndoItemText(text);
    uint32_t value = code;
    AccessAppGlobal(kVarUndoToolCode, &value, kAppGlobalSet);
    State().undoKind = kUndoTool;
    return result;
}

FourCharCode UndoToolCode()
{
    uint32_t value = 0;
    AccessAppGlobal(kVarUndoToolCode, &value, kAppGlobalGet);
    return value;
}

int16_t SwapObjectData(int16_t a, int16_t b)
{
    if (!IsObjectIdInUse(a) || !IsObjectIdInUse(b))
        return -1;
    ObjectRecord* ra = GetObjectRecord(a);
    ObjectRecord* rb = GetObjectRecord(b);
    uint32_t size = ra->dataSize;
    uint16_t offset = ra->dataOffset;
    uint16_t block = ra->dataBlock;
    ra->dataSize = rb->dataSize;
    ra->dataOffset = rb->dataOffset;
    ra->dataBlock = rb->dataBlock;
    rb->dataSize = size;
    rb->dataOffset = offset;
    rb->dataBlock = block;
    return 0;
}
