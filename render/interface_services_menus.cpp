// Menus addressed by number and 1-based item.
#include "render/interface_services_menus.h"

#include <cstring>
#include <string>

#include "core/app_globals.h"
#include "core/memory.h"
#include "win/user.h"

namespace {

HMENU gProgramMenus[kLastProgramMenu + 1] = {};
int16_t gToolPopupNumber = kFirstToolPopupNumber;

constexpr int32_t kMenuHookEntryBytes = 12;

bool IsProgramMenuNumber(int16_t number)
{
    return number >= 1 && number <= kLastProgramMenu && number != kToolMenuNumber;
}

// Calls visit(menu value, word at +8) for each menu-hook entry until it
// answers true.
template <typename Visit>
void ForEachMenuHook(Visit visit)
{
    const uint8_t* place = AppGlobalAddress(kAppGlobalMenuHookTable);
    if (!place)
        return;
    Handle table;
    std::memcpy(&table, place, sizeof table);
    int32_t size = table ? GetHandleSize(table) : 0;
    if (size < kMenuHookEntryBytes)
        return;
    const uint8_t* entries = static_cast<const uint8_t*>(GlobalLock(static_cast<HGLOBAL>(table & 0xFFFF)));
    if (!entries)
        return;
    for (int32_t at = 0; at + kMenuHookEntryBytes <= size; at += kMenuHookEntryBytes) {
        uint32_t menu;
        uint16_t word;
        std::memcpy(&menu, entries + at + 4, sizeof menu);
        std::memcpy(&word, entries + at + 8, sizeof word);
        if (visit(menu, word))
            break;
    }
    GlobalUnlock(static_cast<HGLOBAL>(table & 0xFFFF));
}

HWND FrameWindow()
{
    return static_cast<HWND>(GetAppGlobalShort(kAppGlobalFrameWindow));
}

std::string ItemText(HMENU menu, int position)
{
    char text[kMenuItemTextMax + 1] = {};
    GetMenuString(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

UINT Position(int16_t item)
{
    return static_cast<UINT>(item - 1);
}

bool ValidItem(HMENU menu, int16_t item)
{
    return menu && IsMenu(menu) && item >= 1 && item <= GetMenuItemCount(menu);
}

// The pop-up with its items renumbered by the current tool pop-up number.
HMENU RenumberedPopup(const PopupMenuRecord* popup)
{
    RenumberMenuItems(popup->menu, gToolPopupNumber);
    return popup->menu;
}

// The bar item (or sub-menu item) that opens `popup`, depth first.
bool FindPopupItem(HMENU in, HMENU popup, std::string* text)
{
    int count = GetMenuItemCount(in);
    for (int i = 0; i < count; ++i) {
        HMENU sub = GetSubMenu(in, i);
        if (!sub)
            continue;
        if (sub == popup) {
            *text = ItemText(in, i);
            return true;
        }
        if (FindPopupItem(sub, popup, text))
            return true;
    }
    return false;
}

} // namespace

void SetProgramMenuHandle(int16_t number, HMENU menu)
{
    if (IsProgramMenuNumber(number))
        gProgramMenus[number] = menu;
}

void ClearProgramMenuHandles()
{
    std::memset(gProgramMenus, 0, sizeof gProgramMenus);
}

int16_t ToolPopupNumber()
{
    return gToolPopupNumber;
}

void SetToolPopupNumber(int16_t number)
{
    gToolPopupNumber = number;
}

HMENU GetMenuHandleByNumber(int16_t number)
{
    if (IsProgramMenuNumber(number))
        return gProgramMenus[number];
    HMENU found = 0;
    ForEachMenuHook([&](uint32_t menu, uint16_t word) {
        if ((word & kMenuNumberMask) != static_cast<uint16_t>(number))
            return false;
        found = static_cast<HMENU>(menu & 0xFFFF);
        return true;
    });
    return found;
}

int16_t GetMenuNumber(HMENU menu, int16_t)
{
    if (!menu)
        return 0;
    for (int16_t n = 1; n <= kLastProgramMenu; ++n) {
        if (IsProgramMenuNumber(n) && gProgramMenus[n] == menu)
            return n;
    }
    int16_t number = 0;
    ForEachMenuHook([&](uint32_t value, uint16_t word) {
        if (value != static_cast<uint32_t>(menu))
            return false;
        number = static_cast<int16_t>(word);
        return true;
    });
    return number;
}

int16_t CountMItems(HMENU menu)
{
    if (!menu || !IsMenu(menu))
        return 0;
    return static_cast<int16_t>(GetMenuItemCount(menu));
}

void RenumberMenuItems(HMENU menu, int16_t number)
{
    if (!menu || !IsMenu(menu))
        return;
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & (MF_POPUP | MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW))
            continue;
        std::string text = ItemText(menu, i);
        if (text.empty())
            continue;
        UINT id = static_cast<UINT>(GetMenuItemID(menu, i) + number * 256);
        UINT keep = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBREAK | MF_MENUBARBREAK);
        ModifyMenu(menu, static_cast<UINT>(i), MF_BYPOSITION | MF_STRING | keep, id, text.c_str());
    }
}

void InsertPopupInMenuBar(const PopupMenuRecord* popup, int16_t position)
{
    HWND frame = FrameWindow();
    HMENU bar = frame ? GetMenu(frame) : 0;
    if (!popup || !popup->menu || !bar)
        return;
    HMENU menu = RenumberedPopup(popup);
    UINT at = position < 1 ? static_cast<UINT>(-1) : static_cast<UINT>(position);
    InsertMenu(bar, at, MF_BYPOSITION | MF_POPUP, static_cast<UINT>(menu), PopupMenuTitle(popup));
    DrawMenuBar(frame);
}

int16_t MenusEqual(HMENU a, int16_t, HMENU b)
{
    int16_t count = CountMItems(a);
    if (count != CountMItems(b))
        return 0;
    for (int i = 0; i < count; ++i) {
        if (ItemText(a, i) != ItemText(b, i))
            return 0;
    }
    return 1;
}

void DeleteMenuItem(HMENU menu, int16_t item)
{
    if (ValidItem(menu, item))
        DeleteMenu(menu, Position(item), MF_BYPOSITION);
}

int16_t NextMenuItemId(HMENU menu, int16_t high)
{
    return static_cast<int16_t>(GetMenuNumber(menu, high) * 256 + CountMItems(menu) + 1);
}

void InsertMenuItem(HMENU menu, int16_t high, const char* text, int16_t after)
{
    if (!menu || !IsMenu(menu) || !text)
        return;
    int index = after + 1;
    // -1 (and any index past the last item) appends.
    UINT at = index < 0 || index >= GetMenuItemCount(menu) ? static_cast<UINT>(-1) : static_cast<UINT>(index);
    if (text[0] == '-') {
        InsertMenu(menu, at, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        return;
    }
    UINT id = static_cast<UINT>(NextMenuItemId(menu, high));
    InsertMenu(menu, at, MF_BYPOSITION | MF_STRING, id, text);
}

void AppendMenuItemOrPopup(HMENU menu, int16_t high, const char* text, const PopupMenuRecord* popup)
{
    if (!popup) {
        InsertMenuItem(menu, high, text, -2);
        return;
    }
    if (!menu || !IsMenu(menu) || !text || !popup->menu)
        return;
    AppendMenu(menu, MF_POPUP, static_cast<UINT>(RenumberedPopup(popup)), text);
}

void AppendBitmapMenuItem(HMENU menu, int16_t high, HBITMAP bitmap, const PopupMenuRecord* popup)
{
    if (!menu || !IsMenu(menu) || !bitmap)
        return;
    // A bitmap item carries the bitmap handle in the text argument's place.
    LPCSTR item = reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(bitmap));
    if (!popup) {
        AppendMenu(menu, MF_BITMAP, static_cast<UINT>(NextMenuItemId(menu, high)), item);
        return;
    }
    if (!popup->menu)
        return;
    AppendMenu(menu, MF_POPUP | MF_BITMAP, static_cast<UINT>(RenumberedPopup(popup)), item);
}

void InsertMenuItemOrPopup(uint32_t menuValue, const char* text, const PopupMenuRecord* popup, int16_t position)
{
    HMENU menu = static_cast<HMENU>(menuValue & 0xFFFF);
    if (!popup) {
        InsertMenuItem(menu, static_cast<int16_t>(menuValue >> 16), text, position);
        return;
    }
    if (!menu || !IsMenu(menu) || !text || !popup->menu)
        return;
    UINT at = position < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(position);
    InsertMenu(menu, at, MF_BYPOSITION | MF_POPUP, static_cast<UINT>(RenumberedPopup(popup)), text);
}

void SetMenuItemText(HMENU menu, int16_t, int16_t item, const char* text)
{
    if (!ValidItem(menu, item) || !text)
        return;
    UINT position = Position(item);
    UINT state = GetMenuState(menu, position, MF_BYPOSITION);
    UINT keep = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (state & MF_POPUP) {
        HMENU sub = GetSubMenu(menu, static_cast<int>(position));
        ModifyMenu(menu, position, MF_BYPOSITION | MF_POPUP | keep, static_cast<UINT>(sub), text);
        return;
    }
    std::string next = text;
    if (next.find('\t') == std::string::npos) {
        std::string old = ItemText(menu, static_cast<int>(position));
        size_t tab = old.find('\t');
        if (tab != std::string::npos)
            next += old.substr(tab);
    }
    keep = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBREAK | MF_MENUBARBREAK);
    UINT id = GetMenuItemID(menu, static_cast<int>(position));
    ModifyMenu(menu, position, MF_BYPOSITION | MF_STRING | keep, id, next.c_str());
}

int16_t GetMenuItemText(HMENU menu, int16_t, int16_t item, char* out)
{
    if (!out)
        return 0;
    out[0] = '\0';
    if (!ValidItem(menu, item))
        return 0;
    return static_cast<int16_t>(GetMenuString(menu, Position(item), out, kMenuItemTextMax + 1, MF_BYPOSITION));
}

void EnableItem(HMENU menu, int16_t, int16_t item)
{
    if (ValidItem(menu, item))
        EnableMenuItem(menu, Position(item), MF_BYPOSITION | MF_ENABLED);
}

void DisableItem(HMENU menu, int16_t, int16_t item)
{
    if (ValidItem(menu, item))
        EnableMenuItem(menu, Position(item), MF_BYPOSITION | MF_DISABLED | MF_GRAYED);
}

void EnableAllItems(HMENU menu, int16_t high)
{
    for (int16_t item = CountMItems(menu); item >= 1; --item)
        EnableItem(menu, high, item);
}

void DisableAllItems(HMENU menu, int16_t high)
{
    for (int16_t item = CountMItems(menu); item >= 1; --item)
        DisableItem(menu, high, item);
}

void CheckItem(HMENU menu, int16_t, int16_t item, int16_t on)
{
    if (ValidItem(menu, item))
        CheckMenuItem(menu, Position(item), MF_BYPOSITION | (on ? MF_CHECKED : MF_UNCHECKED));
}

int16_t GetPopupTitle(HMENU popup, char* out)
{
    if (!out)
        return 0;
    out[0] = '\0';
    HWND frame = FrameWindow();
    HMENU bar = frame ? GetMenu(frame) : 0;
    std::string title;
    if (!popup || !bar || !FindPopupItem(bar, popup, &title))
        return 0;
    std::string clean;
    for (char c : title) {
        if (c == '.' || c == '\t')
            break;
        if (c != '&')
            clean += c;
    }
    if (!clean.empty() && clean.back() == ' ')
        clean.pop_back();
    clean.resize(std::min<size_t>(clean.size(), kMenuItemTextMax));
    std::memcpy(out, clean.c_str(), clean.size() + 1);
    return 1;
}

int16_t GetItemSubmenuMark(HMENU menu, int16_t item)
{
    if (!ValidItem(menu, item))
        return 0;
    return GetSubMenu(menu, static_cast<int>(Position(item))) ? kSubmenuMark : 0;
}

int16_t GetItemCheckMarkStub()
{
    return 0;
}
