/*
 * Keeps the handles of the program's pop-ups in a table indexed by menu number, beside a short
 * second table in the order of the background loader. CacheMenuHandles walks the menu bar by
 * position and passes the handles on to the menu primitives; the lookups afterwards only read the
 * tables. Handles are not followed when menus change, so a rebuilt bar needs another fill.
 */
#include "shell/frame/menu_numbers.h"

#include <array>

#include "render/interface_services_menus.h"
#include "win/user_menu.h"

namespace {

// Slot 0 is unused, so a menu number indexes directly. Numbers without a row in kPlaces, such as
// 26 and 32, stay 0.
std::array<HMENU, kLastMenuNumber + 1> gMenus{};
std::array<HMENU, 8> gBackgroundMenus{};

// Where each cached pop-up sits: the menu number of its holder (0 = the bar)
// and its zero-based position there. Holders come before what they hold.
struct MenuPlace {
    int16_t menu;
    int16_t holder;
    int16_t position;
};

// A row may only name a holder that an earlier row has filled: kMenuSendToLayer is found through
// kMenuArrange, itself found through kMenuObject. Positions count separators, so inserting an item
// above a submenu shifts its row.
constexpr MenuPlace kPlaces[] = {
    {kMenuFile, 0, 0},
    {kMenuEdit, 0, 1},
    {kMenuText, 0, 2},
    {kMenuObject, 0, 3},
    {kMenuLayout, 0, 4},
    {kMenuEffects, 0, 5},
    {kMenuManagers, 0, 6},
    {kMenuWindow, 0, 7},
    {kMenuHelp, 0, 8},
    {kMenuPrintSpecial, kMenuFile, 13},
    {kMenuEditSpecial, kMenuEdit, 8},
    {kMenuFont, kMenuText, 0},
    {kMenuSize, kMenuText, 1},
    {kMenuStyle, kMenuText, 2},
    {kMenuJustification, kMenuText, 3},
    {kMenuLeading, kMenuText, 4},
    {kMenuKerning, kMenuText, 5},
    {kMenuArrange, kMenuObject, 0},
    {kMenuCurves, kMenuObject, 15},
    {kMenuSendToLayer, kMenuArrange, 5},
    {kMenuCopyToLayer, kMenuArrange, 6},
    {kMenuConvertTo, kMenuObject, 18},
    {kMenuShowHide, kMenuLayout, 0},
    {kMenuDisplay, kMenuLayout, 1},
    {kMenuViews, kMenuLayout, 3},
    {kMenuLayers, kMenuLayout, 6},
    {kMenuRotateRight, kMenuEffects, 0},
    {kMenuRotateLeft, kMenuEffects, 1},
    {kMenuSpecialEffects, kMenuEffects, 10},
    {kMenuImageEffects, kMenuEffects, 11},
    {kMenuLasso, kMenuEffects, 12},
};

constexpr int16_t kBackgroundOrder[8] = {kMenuText,   kMenuManagers, kMenuEdit,    kMenuObject,
                                         kMenuLayout, kMenuEffects,  kMenuFile,    kMenuWindow};

} // namespace

BOOL CacheMenuHandles(HMENU menuBar)
{
    ForgetMenuHandles();
    if (menuBar == 0 || !IsMenu(menuBar))
        return FALSE;
    for (const MenuPlace& place : kPlaces) {
        HMENU holder = place.holder == 0 ? menuBar : gMenus[place.holder];
        // A holder that was not found passes its 0 on to the pop-ups below it instead of reaching
        // GetSubMenu.
        gMenus[place.menu] = holder != 0 ? GetSubMenu(holder, place.position) : 0;
    }
    for (size_t i = 0; i < gBackgroundMenus.size(); ++i)
        gBackgroundMenus[i] = gMenus[kBackgroundOrder[i]];
    // The menu primitives translate the program's own numbers through their
    // own table.
    for (int16_t menu = 1; menu <= kLastProgramMenu; ++menu)
        SetProgramMenuHandle(menu, gMenus[menu]);
    return TRUE;
}

void ForgetMenuHandles()
{
    ClearProgramMenuHandles();
    gMenus.fill(0);
    gBackgroundMenus.fill(0);
}

HMENU CachedMenuHandle(int16_t menu)
{
    if (menu < 1 || menu > kLastMenuNumber)
        return 0;
    return gMenus[menu];
}

int16_t CachedMenuNumber(HMENU popup)
{
    // Empty slots hold 0 too, so without this test a null pop-up would match the first uncached
    // number.
    if (popup == 0)
        return 0;
    for (int16_t menu = 1; menu <= kLastMenuNumber; ++menu) {
        if (gMenus[menu] == popup)
            return menu;
    }
    return 0;
}

HMENU BackgroundMenuAt(int index)
{
    if (index < 0 || index >= static_cast<int>(gBackgroundMenus.size()))
        return 0;
    return gBackgroundMenus[index];
}
