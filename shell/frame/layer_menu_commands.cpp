#include "shell/frame/layer_menu_commands.h"

#include "core/app_globals.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_helpers.h"
#include "document/object_pen.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_record.h"
#include "render/document_draw.h"
#include "shell/frame/frame_window.h"
#include "shell/frame/menu_numbers.h"
#include "shell/palettes/layer_commands.h"
#include "shell/palettes/layers_palette.h"

namespace {

constexpr int32_t kVarUndoTime = 100;
constexpr int32_t kVarSelectionState = 43;
constexpr int32_t kVarRedrawFlags = 40;
constexpr int16_t kSelectionObject = 1;
constexpr int16_t kShortcutLayers = 10;

bool MemoryGuardPasses()
{
    SetAppGlobalLong(kVarUndoTime, 0);
    return CheckFreeMemory() == 0;
}

// The layer a Send To or Copy To item names: the items list the top layer first.
int16_t TargetOfItem(int16_t item)
{
    return static_cast<int16_t>(LayerCount() - item);
}

void TransferSelection(int16_t item, bool copy)
{
    if (!MemoryGuardPasses() || GetAppGlobalShort(kVarSelectionState) == kSelectionNone)
        return;
    int16_t target = TargetOfItem(item);
    const LayerRecord* record = GetLayerRecord(target);
    if (record == nullptr)
        return;
    // Objects that land above the current layer are drawn over it.
    if (target > CurrentLayer() && record->active != 0)
        SetAppGlobalShort(kVarRedrawFlags, static_cast<int16_t>(GetAppGlobalShort(kVarRedrawFlags) | 1));
    RedrawSelectionHandles();
    InvalidateObject(kSelectionObject);
    if (copy) {
        CopySelectionToLayer(target);
        ClearUndo();
    } else {
        MoveSelectionToLayer(target);
        if (MultiLayerSelection())
            ClearUndo();
    }
    RedrawObject(kSelectionObject);
    ClearSelection();
    SetWideOpenClip();
}

} // namespace

void DoSendToLayerCommand(int16_t item, const EventRecord*)
{
    TransferSelection(item, false);
}

void DoCopyToLayerCommand(int16_t item, const EventRecord*)
{
    TransferSelection(item, true);
}

void DoLayersCommand(int16_t item, const EventRecord*)
{
    if (!MemoryGuardPasses())
        return;
    uint16_t command = MenuCommandId(kMenuLayers, item);
    switch (command) {
    case 5633:
        HideOtherLayers();
        return;
    case 5634:
        ShowOtherLayers();
        return;
    case 5636:
        SelectAdjacentLayer(1, 0, 0);
        return;
    case 5637:
        SelectAdjacentLayer(0, 0, 0);
        return;
    default:
        break;
    }
    if (command < kFirstLayersMenuCommand)
        return;
    int16_t k = static_cast<int16_t>(command - kFirstLayersMenuCommand);
    int16_t layer = 0;
    if (TranslatingAccelerators()) {
        // Ctrl+Shift+1 ... 0 count from the bottom layer.
        if (k >= kShortcutLayers || k >= LayerCount())
            return;
        layer = k;
    } else {
        layer = LayerOfMenuItem(LayerCount(), k);
    }
    if (layer < 0 || layer >= LayerCount() || layer == CurrentLayer())
        return;
    SwitchLayerFromBox(layer, 0, 0);
}
