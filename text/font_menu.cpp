#include "text/font_menu.h"

#include "core/app_globals.h"
#include "document/system_font_list.h"
#include "shell/frame/long_menus.h"
#include "shell/frame/menu_numbers.h"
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
    if (!ResetSystemFontList()) {
        if (dc != 0)
            ReleaseDC(desktop, dc);
        return;
    }
    FARPROC proc = MakeProcInstance(reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&FONTFUNC)), 0);
    if (menu != 0) {
        RemoveMenuRecord(menu, 0);
        for (int position = GetMenuItemCount(menu) - 1; position >= 0; --position)
            DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
    }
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
