#include "document/layer_list_dialog.h"

#include <new>

#include "win/user.h"
#include "win/user_controls.h"

namespace {

void EnableChoiceButtons(HWND dialog, bool enable)
{
    EnableWindow(GetDlgItem(dialog, kLayerSelectNone), enable ? TRUE : FALSE);
    EnableWindow(GetDlgItem(dialog, IDOK), enable ? TRUE : FALSE);
}

} // namespace

void InitLayerListDialog(HWND dialog, const LayerRecord* table, int16_t count)
{
    EnableChoiceButtons(dialog, false);
    HWND list = GetDlgItem(dialog, kLayerListBox);
    for (int16_t layer = static_cast<int16_t>(count - 1); table != nullptr && layer >= 0; --layer) {
        const uint8_t* name = table[layer].layerName;
        char text[sizeof table[layer].layerName + 1];
        size_t length = name[0] < sizeof table[layer].layerName ? name[0] : sizeof table[layer].layerName - 1;
        for (size_t i = 0; i < length; ++i)
            text[i] = static_cast<char>(name[1 + i]);
        text[length] = '\0';
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
}

bool ReadChosenLayers(HWND dialog, int16_t count, std::vector<int16_t>* chosen)
{
    chosen->clear();
    HWND list = GetDlgItem(dialog, kLayerListBox);
    try {
        for (int16_t layer = 0; layer < count; ++layer) {
            int item = count - 1 - layer;
            if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(item), 0) > 0)
                chosen->push_back(layer);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

BOOL LayerListDialogCommand(HWND dialog, WPARAM id, LPARAM lParam)
{
    HWND list = GetDlgItem(dialog, kLayerListBox);
    switch (id) {
    case kLayerSelectAll:
    case kLayerSelectNone: {
        bool all = id == kLayerSelectAll;
        SendMessage(list, LB_SETSEL, all ? TRUE : FALSE, static_cast<LPARAM>(-1));
        EnableChoiceButtons(dialog, all && SendMessage(list, LB_GETCOUNT, 0, 0) > 0);
        return TRUE;
    }
    case kLayerListBox:
        if (HIWORD(lParam) == LBN_SELCHANGE)
            EnableChoiceButtons(dialog, SendMessage(list, LB_GETSELCOUNT, 0, 0) > 0);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL RunLayerListMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const LayerRecord* table,
                         int16_t count, std::vector<int16_t>* chosen)
{
    switch (message) {
    case WM_INITDIALOG:
        InitLayerListDialog(dialog, table, table != nullptr ? count : 0);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            bool ok = chosen != nullptr && ReadChosenLayers(dialog, count, chosen);
            EndDialog(dialog, ok ? 1 : -1);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return LayerListDialogCommand(dialog, wParam, lParam);
    default:
        return FALSE;
    }
}
