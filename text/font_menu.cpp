/*
 * Fills the Font menu and the system font list together from the fonts the screen reports, and
 * marks the current font as the menu opens. UpdateFontMenu rebuilds by way of BuildFontList, whose
 * enumeration calls FONTFUNC; accepted faces go to AddSystemFont, and InsertSortedLongMenu runs
 * only after the enumeration. Enabling and checking come last, since they work on positions in the
 * finished menu.
 */
#include "text/font_menu.h"

#include <cstring>

#include "core/app_globals.h"
#include "document/font_table.h"
#include "document/system_font_list.h"
#include "shell/frame/long_menus.h"
#include "shell/frame/menu_numbers.h"
#include "text/text_attributes.h"
#include "win/module.h"
#include "win/user_menu.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

constexpr uint8_t kPitchVector = 0x02;
constexpr uint8_t kPitchTrueType = 0x04;

bool ListAllFonts()
{
    uint8_t options = 0;
    AccessAppGlobal(kAppGlobalDocumentOptions, &options, kAppGlobalGet);
    return (options & kOptionListAllFonts) != 0;
}

} // namespace

int CALLBACK FONTFUNC(const LOGFONT* logFont, const TEXTMETRIC* metrics, int fontType, LPARAM data)
{
    // A nonzero result keeps the enumeration going, so a face passed over does not cut off those
    // after it.
    if (logFont == nullptr || metrics == nullptr)
        return 1;
    if (ListAllFonts() || (metrics->tmPitchAndFamily & (kPitchTrueType | kPitchVector)) != 0)
        AddSystemFont(static_cast<HMENU>(data), logFont, static_cast<int16_t>(fontType), metrics);
    return 1;
}

void BuildFontList(HMENU menu)
{
    HWND desktop = GetDesktopWindow();
    HDC dc = GetWindowDC(desktop);
    // A failed reset leaves before any item is deleted, but the window DC must still be released.
    if (!ResetSystemFontList()) {
        if (dc != 0)
            ReleaseDC(desktop, dc);
        return;
    }
    FARPROC proc = MakeProcInstance(reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FONTFUNC)), 0);
    if (menu != 0) {
        RemoveMenuRecord(menu, 0);
        // Runs from the last position down, because deleting an item shifts those after it.
        for (int position = GetMenuItemCount(menu) - 1; position >= 0; --position)
            DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
    }
    // A null family name reports one font of each available family. The menu travels as the
    // callback's data.
    if (dc != 0)
        EnumFontFamilies(dc, nullptr, WinplatProcCast<FONTENUMPROC>(proc), static_cast<LPARAM>(menu));
    if (menu != 0)
        InsertSortedLongMenu(menu);
    if (dc != 0)
        ReleaseDC(desktop, dc);
    FreeProcInstance(proc);
}

void BuildFontMenu()
{
    BuildFontList(CachedMenuHandle(kMenuFont));
}

void RebuildFontMenu()
{
    HMENU menu = CachedMenuHandle(kMenuFont);
    if (menu != 0)
        RemoveMenuRecord(menu, 0);
    BuildFontMenu();
}

int16_t FindCurrentFontItem()
{
    HMENU menu = CachedMenuHandle(kMenuFont);
    // The font of the text selection: of the edited text or the selected
    // objects, else the current attributes.
    TextAttributeSet selection = CurrentTextAttributes();
    GetTextSelectionAttributes(reinterpret_cast<TextAttributes*>(&selection));
    int16_t font = selection.font;
    if (menu == 0 || font < 0)
        return -1;
    unsigned char counted[32] = {};
    if (GetFontName(font, counted) == 0 || counted[0] == 0)
        return -1;
    char name[33] = {};
    // The first byte of counted is the length. At most 31 characters are copied, so the zeroed
    // name keeps its terminator.
    memcpy(name, counted + 1, counted[0] < 31 ? counted[0] : 31);
    // The terminating zero takes part, so a longer name that begins alike
    // does not match.
    return FindLongMenuItem(menu, 0, name, static_cast<int16_t>(strlen(name) + 1), kFindLongMenuByText);
}

void UpdateFontMenu(HMENU popup)
{
    if (popup == 0 || popup != CachedMenuHandle(kMenuFont))
        return;
    RebuildFontMenu();
    for (int position = GetMenuItemCount(popup) - 1; position >= 0; --position)
        EnableMenuItem(popup, static_cast<UINT>(position), MF_BYPOSITION | MF_ENABLED);
    // With -1 no position matches, so every item loses its check mark. Positions are 1-based here,
    // while the loop above counts from 0.
    int16_t current = FindCurrentFontItem();
    for (int position = GetMenuItemCount(popup); position >= 1; --position)
        CheckLongMenuItem(popup, static_cast<int16_t>(position), position == current);
}
