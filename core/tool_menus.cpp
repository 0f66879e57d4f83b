// The menu-hook table, the pending entries and the command-id counter.
#include "core/tool_menus.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/tool_hooks.h"
#include "core/tool_loading.h"
#include "core/tool_table.h"
#include "render/interface_services_menus.h"
#include "shell/app/interface_drawing.h"
#include "win/global_memory.h"
#include "win/user.h"

namespace {

Handle gPendingMenuTable = 0;
int16_t gCommandIdCounter = kFirstToolCommandId;

Handle* TableVariable()
{
    return reinterpret_cast<Handle*>(AppGlobalAddress(kAppGlobalMenuHookTable));
}

int16_t EntriesIn(Handle table)
{
    return table != 0 ? static_cast<int16_t>(GetHandleSize(table) / int32_t(sizeof(MenuHookEntry))) : 0;
}

constexpr int16_t kManagersMenu = 5;
constexpr int16_t kLastItemKeptMenu = 23;
constexpr int16_t kNoSeparatorMenu = 30;
constexpr UINT kMenuMaintenanceString = 3538;
constexpr int kItemTextSize = 256;
constexpr int kKeptItemTextSize = 50;
constexpr int kNameInAlert = 32;

// Grows the hook table by `count` entries (the new ones uninitialised); false
// when memory fails, the table then unchanged.
bool GrowTable(int16_t count)
{
    Handle* table = TableVariable();
    if (*table == 0) {
        *table = NewHandle(0, GMEM_MOVEABLE);
        if (*table == 0)
            return false;
    }
    int32_t size = (MenuHookCount() + count) * int32_t(sizeof(MenuHookEntry));
    return SetHandleSize(table, size) == 0;
}

void PutEntry(int16_t index, const MenuHookEntry& entry)
{
    memcpy(static_cast<uint8_t*>(HLock(MenuHookTable())) + index * sizeof entry, &entry, sizeof entry);
}

void ItemText(HMENU menu, int position, char* text, int size)
{
    if (GetMenuString(menu, static_cast<UINT>(position - 1), text, size, MF_BYPOSITION) <= 0)
        text[0] = '\0';
}

// A tool without the menu-maintenance bit that adds a plain item gets the bit
// and one alert.
void CheckMenuMaintenance(uint32_t code, int16_t number, uint16_t flags, const char* text, const ToolPopup* popup)
{
    bool separator = !popup && text && strcmp(text, "-") == 0;
    if (flags != 0 || number == kManagersMenu || separator)
        return;
    int16_t index = FindToolIndex(code);
    ToolRecord* record = ToolRecordAt(index);
    if (!record || (record->descriptor.capability[0] & kCap0MenuMaintenance))
        return;
    record->descriptor.capability[0] |= kCap0MenuMaintenance;
    char problem[kNameInAlert + kItemTextSize];
    CopyToolText(problem, record->name, kNameInAlert + 1);
    size_t used = strlen(problem);
    HINSTANCE resources = ProgramResourceInstance();
    if (LoadString(resources, kMenuMaintenanceString, problem + used, static_cast<int>(sizeof problem - used)) <= 0)
        problem[used] = '\0';
    AlertWithText(problem, index, static_cast<int32_t>(code));
}

const PopupMenuRecord* AsPopupRecord(const ToolPopup* popup)
{
    return reinterpret_cast<const PopupMenuRecord*>(popup);
}

// The next free pop-up command id, or -1.
int16_t FreeCommandId()
{
    while (gCommandIdCounter < kToolCommandIdLimit && CommandIdInUseHook(gCommandIdCounter) != 0)
        ++gCommandIdCounter;
    return gCommandIdCounter < kToolCommandIdLimit ? gCommandIdCounter : static_cast<int16_t>(-1);
}

void AdvanceCommandId()
{
    ++gCommandIdCounter;
}

int32_t AddBarPopup(uint32_t code, uint16_t flags, int16_t position, ToolPopup* popup)
{
    if (!popup || !IsMenu(popup->menu))
        return -1;
    for (int16_t i = 0; i < MenuHookCount(); ++i) {
        MenuHookEntry entry;
        GetMenuHookEntry(i, &entry);
        if (entry.code == code && (entry.numberFlags & kMenuFlagsMask) == flags && entry.item == kBarPopupItem
            && MenusEqual(static_cast<HMENU>(entry.menu & 0xFFFF), 0, popup->menu)) {
            DestroyMenu(popup->menu);
            return entry.numberFlags & kMenuNumberMask;
        }
    }
    int16_t id = FreeCommandId();
    if (id < 0 || !GrowTable(1))
        return -1;
    InsertPopupInMenuBar(AsPopupRecord(popup), position);
    MenuHookEntry entry = {code, popup->menu, static_cast<uint16_t>(id | flags), kBarPopupItem};
    PutEntry(static_cast<int16_t>(MenuHookCount() - 1), entry);
    AdvanceCommandId();
    return id;
}

// Where a text goes among the items in alphabetical order ('&' ignored): the
// 0-based position of the first item that does not sort lower.
int SortedPosition(HMENU menu, const char* text)
{
    char wanted[kItemTextSize];
    CopyToolText(wanted, text, sizeof wanted);
    StripAmpersands(wanted);
    int count = GetMenuItemCount(menu);
    for (int i = 1; i <= count; ++i) {
        char item[kItemTextSize];
        ItemText(menu, i, item, sizeof item);
        StripAmpersands(item);
        if (lstrcmp(item, wanted) >= 0)
            return i - 1;
    }
    return count;
}

void InsertItemAt(HMENU menu, int at, const char* text, const ToolPopup* popup, UINT id)
{
    if (popup)
        InsertMenu(menu, static_cast<UINT>(at), MF_BYPOSITION | MF_POPUP, popup->menu, text);
    else
        InsertMenu(menu, static_cast<UINT>(at), MF_BYPOSITION | MF_STRING, id, text);
}

// The text with the accelerator text of `old` (after its tab) kept when the
// new text brings none.
void KeepAccelerator(char* text, int size, const char* old)
{
    const char* tab = strchr(old, '\t');
    if (!tab || strchr(text, '\t'))
        return;
    size_t used = strlen(text);
    snprintf(text + used, static_cast<size_t>(size) - used, "%s", tab);
}

int16_t ReplaceItem(HMENU menu, int position, const char* text, const ToolPopup* popup)
{
    UINT at = static_cast<UINT>(position - 1);
    if (popup) {
        DeleteMenu(menu, at, MF_BYPOSITION);
        InsertItemAt(menu, position - 1, text, popup, 0);
        return static_cast<int16_t>(position + kReplacedItemOffset);
    }
    char old[kItemTextSize];
    ItemText(menu, position, old, sizeof old);
    char replaced[kItemTextSize];
    CopyToolText(replaced, text, sizeof replaced);
    KeepAccelerator(replaced, sizeof replaced, old);
    UINT state = GetMenuState(menu, at, MF_BYPOSITION);
    UINT keep = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (HMENU sub = GetSubMenu(menu, position - 1))
        ModifyMenu(menu, at, MF_BYPOSITION | MF_POPUP | keep, sub, replaced);
    else
        ModifyMenu(menu, at, MF_BYPOSITION | MF_STRING | keep, GetMenuItemID(menu, position - 1), replaced);
    return static_cast<int16_t>(position + kReplacedItemOffset);
}

int16_t AddToManagers(HMENU menu, const char* text, const ToolPopup* popup, int n, UINT id)
{
    char first[kItemTextSize];
    ItemText(menu, 1, first, sizeof first);
    if (n > 0 && strlen(first) == 1) {
        // A one-character item is the empty menu's placeholder.
        DeleteMenu(menu, 0, MF_BYPOSITION);
        InsertItemAt(menu, 0, text, popup, id);
        return 1;
    }
    InsertItemAt(menu, SortedPosition(menu, text), text, popup, id);
    return static_cast<int16_t>(n + 1);
}

// Menu 23 keeps its last item last: it is taken out with the separator the
// earlier additions put before it, and put back after the new item.
int16_t AddKeepingLastItem(HMENU menu, const char* text, const ToolPopup* popup, UINT id, bool again)
{
    int count = GetMenuItemCount(menu);
    if (count <= 0) {
        InsertItemAt(menu, 0, text, popup, id);
        return 1;
    }
    char kept[kKeptItemTextSize + 1];
    ItemText(menu, count, kept, sizeof kept);
    UINT keptState = GetMenuState(menu, static_cast<UINT>(count - 1), MF_BYPOSITION)
        & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    UINT keptId = GetMenuItemID(menu, count - 1);
    DeleteMenu(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
    --count;
    if (again && count > 0 && (GetMenuState(menu, static_cast<UINT>(count - 1), MF_BYPOSITION) & MF_SEPARATOR)) {
        DeleteMenu(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
        --count;
    }
    InsertItemAt(menu, count, text, popup, id);
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING | keptState, keptId, kept);
    return static_cast<int16_t>(count + 1);
}

// Adds the item to an existing menu: replacement, managers, menu 23, or
// appended. Answers the entry's item.
int16_t PlaceItem(HMENU menu, int16_t number, const char* text, int16_t position, const ToolPopup* popup,
                  bool firstToolItem)
{
    int n = GetMenuItemCount(menu);
    UINT id = (static_cast<UINT>(number) << 8) + static_cast<UINT>(n + 1);
    if (position >= 1 && position <= n)
        return ReplaceItem(menu, position, text, popup);
    if (number == kManagersMenu)
        return AddToManagers(menu, text, popup, n, id);
    if (number == kLastItemKeptMenu)
        return AddKeepingLastItem(menu, text, popup, id, !firstToolItem);
    if (number != kNoSeparatorMenu && n > 0 && firstToolItem) {
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        ++n;
        id = (static_cast<UINT>(number) << 8) + static_cast<UINT>(n + 1);
    }
    if (popup)
        AppendMenu(menu, MF_POPUP, popup->menu, text);
    else
        AppendMenu(menu, MF_STRING, id, text);
    return static_cast<int16_t>(GetMenuItemCount(menu));
}

} // namespace

Handle MenuHookTable()
{
    return *TableVariable();
}

int16_t MenuHookCount()
{
    return EntriesIn(MenuHookTable());
}

BOOL GetMenuHookEntry(int16_t index, MenuHookEntry* entry)
{
    if (!entry || index < 0 || index >= MenuHookCount())
        return FALSE;
    memcpy(entry, static_cast<uint8_t*>(HLock(MenuHookTable())) + index * sizeof *entry, sizeof *entry);
    return TRUE;
}

void SetMenuHookTable(Handle table)
{
    if (Handle* variable = TableVariable())
        *variable = table;
}

int16_t FindMenuHookEntry(int16_t menu, int16_t item)
{
    MenuHookEntry entry;
    for (int16_t index = 0; GetMenuHookEntry(index, &entry); ++index) {
        if ((entry.numberFlags & kMenuNumberMask) != static_cast<uint16_t>(menu))
            continue;
        int16_t stored = ToolItemIndex(entry.item);
        if (stored == item || stored == kBarPopupItem || stored == kItemPopupItem)
            return index;
    }
    return -1;
}

void DisposeMenuHookTable()
{
    if (MenuHookTable() != 0)
        DisposeHandle(MenuHookTable());
    *TableVariable() = 0;
}

Handle PendingMenuTable()
{
    return gPendingMenuTable;
}

void SetPendingMenuTable(Handle table)
{
    if (gPendingMenuTable != 0 && gPendingMenuTable != table)
        DisposeHandle(gPendingMenuTable);
    gPendingMenuTable = table;
}

int16_t ClearPendingMenuEntries(uint32_t code)
{
    int16_t count = EntriesIn(gPendingMenuTable);
    if (count == 0 || code == 0)
        return 0;
    auto* entries = static_cast<MenuHookEntry*>(HLock(gPendingMenuTable));
    int16_t cleared = 0;
    for (int16_t i = 0; i < count; ++i) {
        if (entries[i].code == code) {
            entries[i].code = 0;
            ++cleared;
        }
    }
    return cleared;
}

int16_t LoadToolsForMenu(HMENU popup, int16_t stopAfterFirst)
{
    if (gPendingMenuTable == 0)
        return 1;
    int16_t menu = GetMenuNumber(popup, 0);
    if (menu == 0)
        return 0;
    // Loading a tool spends its entries and may add items (or grow the
    // table): each entry is read afresh.
    for (int16_t i = 0; i < EntriesIn(gPendingMenuTable); ++i) {
        MenuHookEntry entry;
        memcpy(&entry, static_cast<uint8_t*>(HLock(gPendingMenuTable)) + i * sizeof entry, sizeof entry);
        if (entry.code == 0 || (entry.numberFlags & kMenuNumberMask) != static_cast<uint16_t>(menu))
            continue;
        int16_t index = FindToolIndex(entry.code);
        if (index >= 0)
            LoadToolModule(index);
        // The load spent the entries (and sent message 7); a tool that is
        // absent, already loaded or whose module fails to load would owe
        // them for ever.
        ClearPendingMenuEntries(entry.code);
        if (index >= 0 && stopAfterFirst)
            return 1;
    }
    return 0;
}

int16_t ToolCommandIdCounter()
{
    return gCommandIdCounter;
}

void ResetToolCommandIds()
{
    gCommandIdCounter = kFirstToolCommandId;
}

int16_t ToolItemIndex(int16_t item)
{
    return item > kReplacedItemOffset ? static_cast<int16_t>(item - kReplacedItemOffset) : item;
}

void StripAmpersands(char* text)
{
    if (!text)
        return;
    char* out = text;
    for (const char* in = text; *in; ++in) {
        if (*in == '&' && in[1] != ' ')
            continue;
        *out++ = *in;
    }
    *out = '\0';
}

int16_t MenuLacksToolItems(int16_t menu, int16_t entries)
{
    if (entries > MenuHookCount())
        entries = MenuHookCount();
    for (int16_t i = 0; i < entries; ++i) {
        MenuHookEntry entry;
        GetMenuHookEntry(i, &entry);
        if ((entry.numberFlags & kMenuNumberMask) == menu && entry.item > 0 && entry.item <= kReplacedItemOffset)
            return 0;
    }
    return 1;
}

int16_t InsertMenuItemSorted(HMENU menu, const char* text)
{
    if (!IsMenu(menu) || !text)
        return 0;
    int count = GetMenuItemCount(menu);
    int at = SortedPosition(menu, text);
    InsertMenu(menu, static_cast<UINT>(at), MF_BYPOSITION | MF_STRING, 0, text);
    return static_cast<int16_t>(count + 1);
}

int32_t AddToolMenuItem(char* text, int16_t menuArgument, uint32_t code, int16_t position, ToolPopup* popup)
{
    int16_t number = static_cast<int16_t>(static_cast<uint16_t>(menuArgument) & kMenuNumberMask);
    if (!text && number == 0) {
        uint16_t flags = static_cast<uint16_t>(static_cast<uint16_t>(menuArgument) & kMenuFlagsMask);
        CheckMenuMaintenance(code, number, flags, text, popup);
        return AddBarPopup(code, flags, position, popup);
    }
    return AddToolMenuItemTo(GetMenuHandleByNumber(number), text, menuArgument, code, position, popup);
}

int32_t AddToolMenuItemTo(HMENU menu, char* text, int16_t menuArgument, uint32_t code, int16_t position,
                          ToolPopup* popup)
{
    int16_t number = static_cast<int16_t>(static_cast<uint16_t>(menuArgument) & kMenuNumberMask);
    uint16_t flags = static_cast<uint16_t>(static_cast<uint16_t>(menuArgument) & kMenuFlagsMask);
    CheckMenuMaintenance(code, number, flags, text, popup);
    if (!menu || !IsMenu(menu) || (popup && !IsMenu(popup->menu)))
        return -1;
    char itemText[kItemTextSize];
    if (text)
        CopyToolText(itemText, text, sizeof itemText);
    else
        ItemText(menu, position, itemText, sizeof itemText);
    MenuTextHook(itemText, 1);

    for (int16_t i = 0; i < MenuHookCount(); ++i) {
        MenuHookEntry entry;
        GetMenuHookEntry(i, &entry);
        if (entry.code != code || (entry.menu & 0xFFFF) != menu || entry.numberFlags != (number | flags)
            || entry.item <= 0)
            continue;
        char shown[kItemTextSize];
        ItemText(menu, ToolItemIndex(entry.item), shown, sizeof shown);
        if (strcmp(shown, itemText) != 0)
            continue;
        if (!popup)
            return ToolItemIndex(entry.item);
        DestroyMenu(popup->menu);
        MenuHookEntry next;
        return GetMenuHookEntry(static_cast<int16_t>(i + 1), &next) ? next.numberFlags & kMenuNumberMask : -1;
    }

    int16_t id = -1;
    if (popup && (id = FreeCommandId()) < 0)
        return -1;
    bool firstToolItem = MenuLacksToolItems(number, MenuHookCount()) != 0;
    int16_t at = MenuHookCount();
    if (!GrowTable(popup ? 2 : 1))
        return -1;
    if (popup)
        RenumberMenuItems(popup->menu, id);
    int16_t item = PlaceItem(menu, number, itemText, position, popup, firstToolItem);
    PutEntry(at, {code, menu, static_cast<uint16_t>(number | flags), item});
    if (!popup)
        return ToolItemIndex(item);
    PutEntry(static_cast<int16_t>(at + 1), {code, popup->menu, static_cast<uint16_t>(id | flags), kItemPopupItem});
    AdvanceCommandId();
    return id;
}

int32_t InsertToolMenuItem(char* text, int16_t menu, uint32_t code, ToolPopup* popup)
{
    struct Fixed {
        FourCharCode code;
        bool needsPopup;
        int16_t position;
    };
    static const Fixed kPositions[] = {
        {FourCharCodeOf("TRCE"), true, 9},   {FourCharCodeOf("ObjM"), false, 4},
        {FourCharCodeOf("DSzM"), false, 253}, {FourCharCodeOf("GrdM"), false, 10},
        {FourCharCodeOf("RulM"), false, 11}, {FourCharCodeOf("DupM"), false, 20},
        {FourCharCodeOf("Pref"), false, 11},
    };
    int16_t position = 32000;
    for (const Fixed& fixed : kPositions) {
        if (fixed.code == code && (!fixed.needsPopup || popup)) {
            position = fixed.position;
            break;
        }
    }
    return AddToolMenuItem(text, menu, code, position, popup);
}
