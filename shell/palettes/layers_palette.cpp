#include "shell/palettes/layers_palette.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "shell/app/interface_drawing.h"
#include "shell/frame/long_menus.h"
#include "shell/frame/menu_numbers.h"
#include "win/user.h"

namespace {

constexpr UINT kShortcutString = 3548; // "\tCtrl Shift+"
constexpr int kNameLength = 19;
constexpr int16_t kShortcutLayers = 10;
constexpr int kItemTextLength = 64;

// The layer's counted name as text; empty when the table does not hold it.
void LayerName(const LayerRecord* table, int16_t layer, char* out)
{
    out[0] = '\0';
    if (table == nullptr)
        return;
    const uint8_t* name = table[layer].layerName;
    int length = name[0] > kNameLength ? kNameLength : name[0];
    std::memcpy(out, name + 1, static_cast<size_t>(length));
    out[length] = '\0';
}

// The 1-based position of a menu's first layer item: the Layers menu lists
// its commands and a separator before the layers.
constexpr int16_t kLayersMenuFirstPosition = 7;

int16_t FirstLayerPosition(UINT firstCommand)
{
    return firstCommand == kFirstLayersMenuCommand ? kLayersMenuFirstPosition : int16_t{1};
}

// True when the menu's items from `first` on are exactly these, with their
// commands in order.
bool ListsTheseItems(HMENU menu, int16_t first, UINT firstCommand, const std::vector<std::string>& texts)
{
    if (GetMenuItemCount(menu) - (first - 1) != static_cast<int>(texts.size()))
        return false;
    for (size_t k = 0; k < texts.size(); ++k) {
        int position = first - 1 + static_cast<int>(k);
        char text[kItemTextLength] = {};
        GetMenuString(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
        if (GetMenuItemID(menu, position) != firstCommand + k || texts[k] != text)
            return false;
    }
    return true;
}

} // namespace

void FillLayerMenu(HMENU menu, UINT firstCommand)
{
    if (menu == 0)
        return;
    int16_t first = FirstLayerPosition(firstCommand);
    Handle tableHandle = LayerTableHandle();
    int16_t count = LayerCount();
    const LayerRecord* table = tableHandle != 0 ? static_cast<const LayerRecord*>(HLock(tableHandle)) : nullptr;
    // A table shorter than the count it claims names no layers.
    if (table == nullptr || count <= 0 || GetHandleSize(tableHandle) < count * static_cast<int32_t>(sizeof(LayerRecord)))
        count = 0;
    std::vector<std::string> texts;
    char shortcut[24] = {};
    bool layersMenu = firstCommand == kFirstLayersMenuCommand;
    if (layersMenu && count > 0)
        LoadProgramString(kShortcutString, shortcut, sizeof shortcut);
    for (int16_t k = 0; k < count; ++k) {
        int16_t layer = LayerOfMenuItem(count, k);
        char text[kItemTextLength] = {};
        LayerName(table, layer, text);
        if (layersMenu && layer < kShortcutLayers) {
            size_t used = std::strlen(text);
            std::snprintf(text + used, sizeof text - used, "%s%d", shortcut, (layer + 1) % 10);
        }
        texts.emplace_back(text);
    }
    // A menu that already lists these layers is left as it is: activating a
    // window rebuilds the menus, and most often nothing changed.
    if (ListsTheseItems(menu, first, firstCommand, texts))
        return;
    while (GetMenuItemCount(menu) >= first)
        if (!DeleteMenu(menu, first - 1, MF_BYPOSITION))
            break;
    RemoveMenuRecord(menu, 0);
    for (int16_t k = 0; k < static_cast<int16_t>(texts.size()); ++k)
        InsertMenuItemAt(menu, MF_STRING, firstCommand + static_cast<UINT>(k), texts[static_cast<size_t>(k)].c_str(),
                         static_cast<int16_t>(first + k));
}

void RebuildLayerMenus()
{
    FillLayerMenu(CachedMenuHandle(kLayersMenu), kFirstLayersMenuCommand);
    FillLayerMenu(CachedMenuHandle(kSendToLayerMenu), kFirstSendToLayerCommand);
    FillLayerMenu(CachedMenuHandle(kCopyToLayerMenu), kFirstCopyToLayerCommand);
}
