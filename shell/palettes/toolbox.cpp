#include "shell/palettes/toolbox.h"

#include "core/memory.h"
#include "core/tool_menus.h"
#include "shell/frame/frame_window.h"
#include "win/user.h"

namespace {

constexpr int kItemTextLength = 256;

} // namespace

void InvalidateToolbox()
{
    if (HWND toolbox = ToolboxWindow())
        InvalidateRect(toolbox, nullptr, FALSE);
}

int16_t GetHookedMenuItemText(uint32_t code, char* text)
{
    if (text == nullptr)
        return 0;
    text[0] = '\0';
    Handle table = MenuHookTable();
    int16_t count = MenuHookCount();
    MenuHookEntry* entries = table != 0 ? static_cast<MenuHookEntry*>(HLock(table)) : nullptr;
    if (entries == nullptr || GetHandleSize(table) < static_cast<int32_t>(count * sizeof(MenuHookEntry)))
        return 0;
    for (int16_t i = 0; i < count; ++i) {
        MenuHookEntry& entry = entries[i];
        if (entry.code != code)
            continue;
        // A replaced item's number is kept as the item itself from now on.
        if (entry.item > kReplacedItemOffset)
            entry.item = static_cast<int16_t>(entry.item - kReplacedItemOffset);
        UINT command = static_cast<UINT>((entry.numberFlags & kMenuNumberMask) << 8 | (entry.item & 0xFF));
        HMENU menu = static_cast<HMENU>(entry.menu);
        return GetMenuString(menu, command, text, kItemTextLength, MF_BYCOMMAND) > 0 ? 1 : 0;
    }
    return 0;
}
