// Menu handles and their items: creating, changing and asking about menus.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "platform/user/menu_record.h"

// Menu handles are odd 16-bit values, so that none equals a window's (even).
static constexpr WORD kFirstMenu = 0x0101;
static constexpr int kMaxNesting = 16;

struct MenuTable {
    std::map<HMENU, std::unique_ptr<Menu>> menus;
    WORD next = kFirstMenu;
};

static MenuTable& Table()
{
    static MenuTable table;
    return table;
}

Menu* UserMenuFromHandle(HMENU menu)
{
    auto found = Table().menus.find(menu);
    return found == Table().menus.end() ? nullptr : found->second.get();
}

static HMENU NewMenu(bool popup)
{
    MenuTable& table = Table();
    for (int tries = 0; tries < 0x8000; ++tries) {
        HMENU handle = table.next;
        table.next = static_cast<WORD>(table.next + 2);
        if (table.next < kFirstMenu)
            table.next = kFirstMenu;
        if (table.menus.count(handle))
            continue;
        auto menu = std::make_unique<Menu>();
        menu->handle = handle;
        menu->popup = popup;
        table.menus[handle] = std::move(menu);
        return handle;
    }
    return 0;
}

HMENU CreateMenu()
{
    return NewMenu(false);
}

HMENU CreatePopupMenu()
{
    return NewMenu(true);
}

BOOL IsMenu(HMENU menu)
{
    return UserMenuFromHandle(menu) != nullptr;
}

static void DestroyMenuTree(HMENU handle, int depth)
{
    Menu* menu = UserMenuFromHandle(handle);
    if (!menu || depth > kMaxNesting)
        return;
    std::vector<HMENU> popups;
    for (const MenuItem& item : menu->items)
        if (item.flags & MF_POPUP)
            popups.push_back(item.popup);
    Table().menus.erase(handle);
    for (HMENU popup : popups)
        DestroyMenuTree(popup, depth + 1);
}

BOOL DestroyMenu(HMENU menu)
{
    if (!UserMenuFromHandle(menu))
        return FALSE;
    DestroyMenuTree(menu, 0);
    return TRUE;
}

void UserDestroyAllMenus()
{
    Table().menus.clear();
    Table().next = kFirstMenu;
}

static Menu* FindByCommand(Menu* menu, UINT id, size_t* index, int depth)
{
    if (!menu || depth > kMaxNesting)
        return nullptr;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        if (item.flags & MF_POPUP) {
            if (Menu* inner = FindByCommand(UserMenuFromHandle(item.popup), id, index, depth + 1))
                return inner;
        } else if (item.id == id) {
            *index = i;
            return menu;
        }
    }
    return nullptr;
}

Menu* UserFindMenuItem(HMENU handle, UINT item, UINT flags, size_t* index)
{
    Menu* menu = UserMenuFromHandle(handle);
    if (!menu)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= menu->items.size())
            return nullptr;
        *index = item;
        return menu;
    }
    return FindByCommand(menu, item, index, 0);
}

// Builds an item from the flags and values AppendMenu, InsertMenu and
// ModifyMenu take. Fails for a pop-up that is not a menu or would hold itself.
static bool MakeItem(HMENU owner, UINT flags, UINT newId, LPCSTR newItem, MenuItem* item)
{
    // MF_CHANGE, MF_APPEND and MF_DELETE share bits with MF_HILITE,
    // MF_OWNERDRAW and MF_USECHECKBITMAPS: only the position flags go.
    item->flags = flags & ~(MF_BYPOSITION | MF_REMOVE | MF_USECHECKBITMAPS | MF_SYSMENU |
                            MF_MOUSESELECT);
    item->id = newId;
    if (flags & MF_POPUP) {
        HMENU popup = static_cast<HMENU>(newId);
        if (!UserMenuFromHandle(popup) || popup == owner)
            return false;
        item->popup = popup;
        item->id = popup;
    }
    uintptr_t value = reinterpret_cast<uintptr_t>(newItem);
    if (flags & MF_SEPARATOR) {
        item->flags = MF_SEPARATOR | (item->flags & (MF_MENUBREAK | MF_MENUBARBREAK));
        item->id = 0;
        item->popup = 0;
    } else if (flags & MF_OWNERDRAW) {
        item->itemData = static_cast<LPARAM>(value);
    } else if (flags & MF_BITMAP) {
        item->bitmap = static_cast<HBITMAP>(value & 0xFFFF);
    } else if (newItem) {
        item->text = newItem;
    }
    return true;
}

BOOL AppendMenu(HMENU handle, UINT flags, UINT newId, LPCSTR newItem)
{
    Menu* menu = UserMenuFromHandle(handle);
    if (!menu)
        return FALSE;
    MenuItem item;
    if (!MakeItem(handle, flags, newId, newItem, &item))
        return FALSE;
    menu->items.push_back(item);
    return TRUE;
}

BOOL InsertMenu(HMENU handle, UINT position, UINT flags, UINT newId, LPCSTR newItem)
{
    Menu* menu = UserMenuFromHandle(handle);
    if (!menu)
        return FALSE;
    MenuItem item;
    if (!MakeItem(handle, flags, newId, newItem, &item))
        return FALSE;
    size_t index = menu->items.size();
    if (flags & MF_BYPOSITION) {
        // A position past the end (-1 among them) appends.
        if (position < menu->items.size())
            index = position;
    } else {
        size_t found = 0;
        Menu* holder = UserFindMenuItem(handle, position, flags, &found);
        if (!holder)
            return FALSE;
        menu = holder;
        index = found;
    }
    menu->items.insert(menu->items.begin() + static_cast<ptrdiff_t>(index), item);
    return TRUE;
}

BOOL ModifyMenu(HMENU handle, UINT position, UINT flags, UINT newId, LPCSTR newItem)
{
    size_t index = 0;
    Menu* menu = UserFindMenuItem(handle, position, flags, &index);
    if (!menu)
        return FALSE;
    MenuItem item;
    if (!MakeItem(menu->handle, flags, newId, newItem, &item))
        return FALSE;
    item.checkedMark = menu->items[index].checkedMark;
    item.uncheckedMark = menu->items[index].uncheckedMark;
    menu->items[index] = item;
    return TRUE;
}

static BOOL TakeItem(HMENU handle, UINT position, UINT flags, bool destroyPopup)
{
    size_t index = 0;
    Menu* menu = UserFindMenuItem(handle, position, flags, &index);
    if (!menu)
        return FALSE;
    MenuItem item = menu->items[index];
    menu->items.erase(menu->items.begin() + static_cast<ptrdiff_t>(index));
    if (destroyPopup && (item.flags & MF_POPUP))
        DestroyMenu(item.popup);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    return TakeItem(menu, position, flags, true);
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    return TakeItem(menu, position, flags, false);
}

static MenuItem* ItemOf(HMENU handle, UINT position, UINT flags)
{
    size_t index = 0;
    Menu* menu = UserFindMenuItem(handle, position, flags, &index);
    return menu ? &menu->items[index] : nullptr;
}

BOOL EnableMenuItem(HMENU menu, UINT position, UINT enable)
{
    MenuItem* item = ItemOf(menu, position, enable);
    if (!item)
        return -1;
    UINT previous = item->flags & (MF_GRAYED | MF_DISABLED);
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(previous);
}

BOOL CheckMenuItem(HMENU menu, UINT position, UINT check)
{
    MenuItem* item = ItemOf(menu, position, check);
    if (!item)
        return -1;
    UINT previous = item->flags & MF_CHECKED;
    item->flags = (item->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return static_cast<BOOL>(previous);
}

UINT GetMenuState(HMENU menu, UINT position, UINT flags)
{
    MenuItem* item = ItemOf(menu, position, flags);
    if (!item)
        return static_cast<UINT>(-1);
    if (item->flags & MF_POPUP) {
        Menu* popup = UserMenuFromHandle(item->popup);
        size_t count = popup ? popup->items.size() : 0;
        return static_cast<UINT>(((count & 0xFF) << 8) | (item->flags & 0xFF));
    }
    return item->flags;
}

int GetMenuString(HMENU menu, UINT position, LPSTR text, int capacity, UINT flags)
{
    if (text && capacity > 0)
        text[0] = '\0';
    MenuItem* item = ItemOf(menu, position, flags);
    if (!item || !text || capacity <= 0)
        return 0;
    if (item->flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR))
        return 0;
    size_t length = std::min(item->text.size(), static_cast<size_t>(capacity - 1));
    std::memcpy(text, item->text.data(), length);
    text[length] = '\0';
    return static_cast<int>(length);
}

int GetMenuItemCount(HMENU handle)
{
    Menu* menu = UserMenuFromHandle(handle);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU handle, int position)
{
    Menu* menu = UserMenuFromHandle(handle);
    if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& item = menu->items[static_cast<size_t>(position)];
    if (item.flags & MF_POPUP)
        return static_cast<UINT>(-1);
    return item.id;
}

HMENU GetSubMenu(HMENU handle, int position)
{
    Menu* menu = UserMenuFromHandle(handle);
    if (!menu || position < 0 || static_cast<size_t>(position) >= menu->items.size())
        return 0;
    const MenuItem& item = menu->items[static_cast<size_t>(position)];
    return (item.flags & MF_POPUP) ? item.popup : 0;
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked)
{
    MenuItem* item = ItemOf(menu, position, flags);
    if (!item)
        return FALSE;
    item->uncheckedMark = unchecked;
    item->checkedMark = checked;
    if (unchecked || checked)
        item->flags |= MF_USECHECKBITMAPS;
    else
        item->flags &= ~MF_USECHECKBITMAPS;
    return TRUE;
}
