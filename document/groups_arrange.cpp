// The Arrange menu's stacking commands.
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/app_globals.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "document/groups.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/selection_lock.h"
#include "document/undo_record.h"
#include "render/document_draw.h"

namespace {

// A shuffle compares at most this much of the selection's list.
constexpr int32_t kShuffleCompareLimit = 30000;
constexpr int32_t kVarRedrawFlags = 40;

uint16_t* CurrentSlots(int32_t* live)
{
    *live = CurrentLayerLiveEntries();
    LayerRecord* layer = GetLayerRecord(CurrentLayer());
    if (!layer || !layer->objectList || GetHandleSize(layer->objectList) < *live * 2)
        return nullptr;
    return static_cast<uint16_t*>(LockDocumentHandle(layer->objectList));
}

void SwapSlots(uint16_t* slots, int32_t a, int32_t b)
{
    uint16_t held = slots[a];
    slots[a] = slots[b];
    slots[b] = held;
    for (int32_t slot : {a, b}) {
        int16_t id = static_cast<int16_t>(slots[slot]);
        if (IsObjectIdInUse(id))
            GetObjectRecord(id)->zIndex = static_cast<int16_t>(slot);
    }
}

void StepUp(const std::vector<int16_t>& selected)
{
    int32_t live = 0;
    uint16_t* slots = CurrentSlots(&live);
    if (!slots)
        return;
    int32_t limit = live;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        int32_t s = GetObjectRecord(*it)->zIndex;
        if (s < 1 || s >= live || static_cast<int16_t>(slots[s]) != *it)
            continue;
        if (s + 1 < limit) {
            SwapSlots(slots, s, s + 1);
            limit = s + 1;
        } else {
            limit = s;
        }
    }
}

void StepDown(const std::vector<int16_t>& selected)
{
    int32_t live = 0;
    uint16_t* slots = CurrentSlots(&live);
    if (!slots)
        return;
    int32_t limit = 1;
    for (int16_t id : selected) {
        int32_t s = GetObjectRecord(id)->zIndex;
        if (s < 1 || s >= live || static_cast<int16_t>(slots[s]) != id)
            continue;
        if (limit < s) {
            SwapSlots(slots, s, s - 1);
            limit = s;
        } else {
            limit = s + 1;
        }
    }
}

// Repeated shuffles of one selection are one undo step: a new step begins
// unless the last one was a shuffle of the same selection list.
void BeginArrangeUndo(int16_t mode)
{
    bool shuffle = mode == kArrangeStepUp || mode == kArrangeStepDown;
    if (shuffle && TheDocumentState().undoKind == kUndoShuffle) {
        Handle saved = UndoBuffer(kUndoSelectionBuffer);
        const auto* selection = static_cast<const uint8_t*>(GetObjectDataPtr(kSelectionObject));
        int32_t size = static_cast<int32_t>(GetObjectRecord(kSelectionObject)->dataSize);
        // The list proper: its count and ids, not the slack behind them.
        int32_t listBytes = 2 + 2 * CountSelected();
        if (size > listBytes)
            size = listBytes;
        if (size > kShuffleCompareLimit)
            size = kShuffleCompareLimit;
        if (saved != 0 && selection != nullptr && GetHandleSize(saved) >= size
            && std::memcmp(HLock(saved), selection, static_cast<size_t>(size)) == 0)
            return;
    }
    BeginUndo(shuffle ? kUndoShuffle : kUndoReorder);
}

} // namespace

void ArrangeSelection(int16_t mode)
{
    if (mode < kArrangeToBack || mode > kArrangeStepDown)
        return;
    int16_t count = CountSelected();
    if (count == 0)
        return;
    for (int16_t i = 0; i < count; ++i) {
        int16_t lock = CheckObjectLocked(GetSelectedObject(i));
        if (lock != 0 && lock != kLockGuide)
            return;
    }
    std::vector<int16_t> selected;
    for (int16_t i = 0; i < count; ++i) {
        int16_t id = GetSelectedObject(i);
        if (id > 1 && IsObjectIdInUse(id))
            selected.push_back(id);
    }
    BeginArrangeUndo(mode);
    RedrawSelectionHandles();
    switch (mode) {
    case kArrangeToBack:
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            RemoveObjectFromLayer(*it);
            InsertObjectInLayer(*it, 1);
        }
        break;
    case kArrangeToFront:
        for (int16_t id : selected) {
            RemoveObjectFromLayer(id);
            AppendToCurrentLayer(id);
        }
        break;
    case kArrangeStepUp:
        StepUp(selected);
        break;
    default:
        StepDown(selected);
        break;
    }
    RaiseChangeCounter();
    if (mode == kArrangeToFront && !TreeHasDrawMode2(kSelectionObject)) {
        // Brought to the front, the selection is simply drawn over the rest.
        DrawObjectOnPages(kSelectionObject);
        SetAppGlobalShort(kVarRedrawFlags, static_cast<int16_t>(GetAppGlobalShort(kVarRedrawFlags) | 1));
    }
    InvalidateObject(kSelectionObject);
    RedrawObject(kSelectionObject);
    RedrawSelectionHandles();
}

void SendToBack()
{
    ArrangeSelection(kArrangeToBack);
}

void BringToFront()
{
    ArrangeSelection(kArrangeToFront);
}
