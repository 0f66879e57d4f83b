/*
 * Moves or copies the selected objects to another layer, shows and hides layers, and changes which
 * layer is current. Both transfers work from a list of ids taken beforehand and pass each object
 * through TransferToLayer, which selects the target for the insertion and then returns to the
 * layer it began on. Visibility lives in the layer records, with a working copy for the current
 * layer that SetLayerShown keeps equal. Commands that change it then repaint the view and raise a
 * change counter.
 */
#include "shell/palettes/layer_commands.h"

#include <vector>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "document/document_state.h"
#include "document/duplicate.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/selection.h"
#include "document/selection_lock.h"
#include "document/undo_record.h"
#include "render/bit_cache.h"
#include "shell/app/interface_drawing.h"
#include "shell/document/document_window.h"
#include "shell/floating/float_window.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarChangeCounter = 58;
constexpr int32_t kLayersPaletteId = 268;

// Goes up in steps of 2 within 16 bits, so it wraps: 32766 becomes -32768.
void GrowChangeCounter()
{
    SetAppGlobalShort(kVarChangeCounter, static_cast<int16_t>(GetAppGlobalShort(kVarChangeCounter) + 2));
}

// A layer without a record reads as hidden.
bool LayerShown(int16_t layer)
{
    const LayerRecord* record = GetLayerRecord(layer);
    return record != nullptr && record->active != 0;
}

void SetLayerShown(int16_t layer, bool shown)
{
    if (LayerRecord* record = GetLayerRecord(layer))
        record->active = shown ? 1 : 0;
    // The current layer's working copy follows its record.
    if (layer == CurrentLayer())
        CurrentLayerCopy()->active = shown ? 1 : 0;
}

// The view shows the layers as they are now: repainted from the drawing.
void RepaintAfterVisibility()
{
    InvalidateActiveView();
    InvalidateBackingStore();
    GrowChangeCounter();
}

// The object leaves the current layer's list and goes to the top of the
// target's; the current layer is the working one again afterwards.
void TransferToLayer(int16_t object, int16_t target)
{
    int16_t current = CurrentLayer();
    RemoveObjectFromLayer(object);
    // Each list is saved before the next SelectLayer: first the one the object left, then the one
    // it joined.
    SaveLayerObjectList(current);
    SelectLayer(target);
    // The number of live entries is the position just past the last one, which is the top.
    InsertObjectInLayer(object, static_cast<int16_t>(CurrentLayerLiveEntries()));
    SaveLayerObjectList(target);
    SelectLayer(current);
    SpinBusyCursor();
}

// The selected objects as they are before any of them moves.
std::vector<int16_t> SelectedIds()
{
    std::vector<int16_t> ids;
    for (int16_t i = 0; i < CountSelected(); ++i)
        ids.push_back(GetSelectedObject(i));
    return ids;
}

} // namespace

void MoveSelectionToLayer(int16_t target)
{
    int16_t current = CurrentLayer();
    if (GetLayerRecord(target) == nullptr || GetLayerRecord(current) == nullptr)
        return;
    SaveLayerObjectList(current);
    DocumentState& doc = TheDocumentState();
    if (BeginUndo(kUndoLayer) == 0) {
        // Two pairs of entry count and layer, taken before anything moves: from layer 0 with 5
        // entries to layer 2 with 3 they are 5, 0, 3, 2. After the loop the counts would be
        // different.
        doc.undoLayerPairs[0] = static_cast<int16_t>(CurrentLayerLiveEntries());
        doc.undoLayerPairs[1] = current;
        doc.undoLayerPairs[2] = static_cast<int16_t>(GetLayerRecord(target)->entries);
        doc.undoLayerPairs[3] = target;
    }
    for (int16_t object : SelectedIds()) {
        // A refused object stays where it is and the others still move.
        if (CheckObjectLocked(object) != kLockRefused)
            TransferToLayer(object, target);
    }
}

void CopySelectionToLayer(int16_t target)
{
    if (GetLayerRecord(target) == nullptr)
        return;
    // Unlike the move, the copy begins no undo record of its own.
    ClearUndo();
    for (int16_t object : SelectedIds()) {
        int16_t copy = DuplicateObject(object);
        // The duplicate, not the original, changes layer. An answer of 0 or less is no copy, and
        // the loop goes on with the next object.
        if (copy > 0)
            TransferToLayer(copy, target);
    }
}

namespace {

void SetOtherLayersShown(bool shown)
{
    // Done up front, even if no layer turns out to need a change.
    GrowChangeCounter();
    int16_t current = CurrentLayer();
    bool changed = false;
    for (int16_t layer = 0; layer < LayerCount(); ++layer) {
        // Layers already in the wanted state are passed over, so the repaint below is skipped when
        // nothing differs.
        if (layer == current || LayerShown(layer) == shown || GetLayerRecord(layer) == nullptr)
            continue;
        SetLayerShown(layer, shown);
        changed = true;
    }
    if (!changed)
        return;
    InvalidateActiveView();
    InvalidateBackingStore();
    if (HWND palette = FindFloatWindowById(kLayersPaletteId))
        RefreshPalette(palette);
}

} // namespace

void HideOtherLayers()
{
    SetOtherLayersShown(false);
}

void ShowOtherLayers()
{
    SetOtherLayersShown(true);
}

void UpdateLayerBox()
{
    if (HWND palette = FindFloatWindowById(kLayersPaletteId))
        RefreshPalette(palette);
    HWND document = GetActiveDocWindow();
    HWND box = document != 0 ? GetDlgItem(document, kLayerBoxId) : 0;
    if (box != 0) {
        InvalidateRect(box, nullptr, FALSE);
        UpdateWindow(box);
    }
}

int16_t SwitchLayerFromBox(int16_t layer, int16_t toggle, int16_t hideCurrent)
{
    int16_t current = CurrentLayer();
    if (layer < 0 || layer >= LayerCount() || layer == current || GetLayerRecord(layer) == nullptr)
        return 0;
    bool visibilityChanged = false;
    // A toggle flips only the given layer: the current layer stays and `hideCurrent` is not read.
    if (toggle) {
        bool hide = LayerShown(layer);
        // Objects of a hidden layer cannot stay selected.
        if (hide && MultiLayerSelection())
            DeselectAll();
        SetLayerShown(layer, !hide);
        visibilityChanged = true;
    } else {
        if (hideCurrent) {
            DeselectAll();
            SetLayerShown(current, false);
            visibilityChanged = true;
        }
        // The layer is made visible before it becomes the current one.
        if (!LayerShown(layer)) {
            SetLayerShown(layer, true);
            visibilityChanged = true;
        }
        SwitchToLayer(layer);
    }
    if (visibilityChanged)
        RepaintAfterVisibility();
    UpdateLayerBox();
    return 1;
}

void SelectAdjacentLayer(int16_t forward, int16_t show, int16_t hideCurrent)
{
    int16_t count = LayerCount();
    int16_t current = CurrentLayer();
    if (count <= 1 || current < 0)
        return;
    auto step = [count, forward](int16_t layer) {
        // Adding the count before subtracting keeps the remainder from going negative: backwards
        // from layer 0 of 4 is (0 + 4 - 1) % 4 = 3.
        return static_cast<int16_t>(forward ? (layer + 1) % count : (layer + count - 1) % count);
    };
    int16_t next = step(current);
    bool visibilityChanged = false;
    // With either flag the direct neighbour is taken and shown if hidden; with neither, hidden
    // layers are stepped over.
    if (show || hideCurrent) {
        if (hideCurrent) {
            DeselectAll();
            SetLayerShown(current, false);
            visibilityChanged = true;
        }
        if (!LayerShown(next)) {
            SetLayerShown(next, true);
            visibilityChanged = true;
        }
    } else {
        // One round of the layers at most: with none visible the current
        // layer stays.
        while (next != current && !LayerShown(next))
            next = step(next);
        if (next == current)
            return;
    }
    SwitchToLayer(next);
    if (visibilityChanged)
        RepaintAfterVisibility();
    UpdateLayerBox();
}
