// Printing a chosen subset of the layers.
#include "print/print_layers.h"

#include <cstring>

#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "print/print_job.h"
#include "shell/app/interface_drawing.h"
#include "shell/document/document_window.h"
#include "shell/document/select_list_dialog.h"
#include "win/commdlg.h"
#include "win/global_memory.h"
#include "win/user.h"

namespace {

// Prints a chosen subset of layers by standing a temporary layer table in for the document's own.
// PrintSelectedLayers runs the list dialog, whose OK procedure TakeChosenLayers builds the table,
// and hands it to PrintChosenLayers, which disposes it. The layer count, the current layer number,
// the table handle and the working copy of the current layer are shared state, so they are
// switched together and put back together once the Print dialog returns.
constexpr int kTextSize = 64;
constexpr int kSelectionButton = rad2;

void SetTextFromString(HWND window, UINT id)
{
    char text[kTextSize];
    LoadProgramString(id, text, sizeof text);
    SetWindowText(window, text);
}

// The current layer's record becomes the document's working copy again.
void TakeCurrentLayer()
{
    LayerRecord* layer = GetLayerRecord(CurrentLayer());
    if (!layer)
        return;
    LayerRecord copy;
    std::memcpy(&copy, layer, sizeof copy);
    std::memcpy(CurrentLayerCopy(), &copy, sizeof copy);
    SetCurrentLayerLiveEntries(copy.entries);
}

} // namespace

void InitPrintLayersList(HWND dialog, int16_t list, int16_t ok, int16_t label, intptr_t)
{
    SetTextFromString(dialog, kPrintLayersTitle);
    SetTextFromString(GetDlgItem(dialog, ok), kPrintLayersButton);
    SetTextFromString(GetDlgItem(dialog, label), kPrintLayersLabel);
    for (int16_t i = 0; i < LayerCount(); ++i) {
        const LayerRecord* layer = GetLayerRecord(i);
        char name[sizeof layer->layerName] = {};
        // The name is length-prefixed: byte 0 holds the count and the text follows. The count is
        // cut to leave room for the NUL. A layer without a record still gets an empty item,
        // because TakeChosenLayers reads list index i as layer i.
        size_t n = layer ? layer->layerName[0] : 0;
        if (n > sizeof name - 1)
            n = sizeof name - 1;
        if (layer)
            std::memcpy(name, layer->layerName + 1, n);
        SendDlgItemMessage(dialog, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
}

void TakeChosenLayers(HWND dialog, int16_t list, intptr_t data)
{
    auto* out = reinterpret_cast<Handle*>(data);
    if (!out)
        return;
    *out = 0;
    LRESULT n = SendDlgItemMessage(dialog, list, LB_GETSELCOUNT, 0, 0);
    // LB_GETSELCOUNT answers the negative LB_ERR for a single-selection list box, which ends here
    // like an empty selection.
    if (n <= 0 || n > LayerCount())
        return;
    // The current layer's live list goes into its record before it is copied.
    SaveLayerObjectList(CurrentLayer());
    Handle table = NewHandle(static_cast<int32_t>(n * sizeof(LayerRecord)), GMEM_MOVEABLE);
    auto* entries = table ? static_cast<uint8_t*>(HLock(table)) : nullptr;
    if (!entries) {
        if (table)
            DisposeHandle(table);
        return;
    }
    LRESULT written = 0;
    for (int16_t i = 0; i < LayerCount() && written < n; ++i) {
        if (SendDlgItemMessage(dialog, list, LB_GETSEL, static_cast<WPARAM>(i), 0) <= 0)
            continue;
        LayerRecord copy;
        std::memcpy(&copy, GetLayerRecord(i), sizeof copy);
        copy.active = 1;
        copy.dimmed = 0;
        std::memcpy(entries + written * sizeof copy, &copy, sizeof copy);
        ++written;
    }
    // The table is cut to what was written, because PrintChosenLayers takes the layer count from
    // the handle's size alone.
    if (written < n)
        SetHandleSize(&table, static_cast<int32_t>(written * sizeof(LayerRecord)));
    *out = written > 0 ? table : 0;
    if (written == 0)
        DisposeHandle(table);
}

UINT PrintLayersDialogHook(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        SetTextFromString(dialog, kPrintLayersTitle);
        EnableWindow(GetDlgItem(dialog, kSelectionButton), FALSE);
    }
    return 0;
}

int16_t PrintChosenLayers(Handle table)
{
    int32_t size = table ? GetHandleSize(table) : 0;
    int16_t count = static_cast<int16_t>(size / static_cast<int32_t>(sizeof(LayerRecord)));
    if (count <= 0) {
        if (table)
            DisposeHandle(table);
        return 0;
    }
    int16_t savedCount = LayerCount();
    int16_t savedLayer = CurrentLayer();
    Handle savedTable = LayerTableHandle();
    // This has to come before the swap: it stores the current layer's live list in the document's
    // own table, from which TakeCurrentLayer fetches it again at the end.
    SaveLayerObjectList(savedLayer);

    SetCurrentLayer(0);
    SetLayerCount(count);
    SetLayerTableHandle(table);
    TakeCurrentLayer();

    RunPrintDialog(GetActiveDocWindow(), PrintDocument, PrintLayersDialogHook);

    SetLayerCount(savedCount);
    // The document's table is back in place before the temporary one is disposed. TakeCurrentLayer
    // comes last because it looks the record up through the restored table and layer number.
    SetLayerTableHandle(savedTable);
    SetCurrentLayer(savedLayer);
    DisposeHandle(table);
    TakeCurrentLayer();
    return 0;
}

int16_t PrintSelectedLayers()
{
    Handle table = 0;
    if (RunSelectListDialog(GetActiveDocWindow(), InitPrintLayersList, 0, TakeChosenLayers,
                            reinterpret_cast<intptr_t>(&table)) != 1
        || table == 0) {
        if (table != 0)
            DisposeHandle(table);
        return 0;
    }
    return PrintChosenLayers(table);
}
