#include "shell/app/help.h"

#include <cstring>

#include "core/app_globals.h"
#include "render/interface_services_menus.h"
#include "shell/app/interface_drawing.h"
#include "shell/frame/menu_numbers.h"
#include "win/profile.h"
#include "win/shellapi.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarFrameWindow = 257;
constexpr int kHelpFileBytes = 256;
constexpr int kKeywordBytes = 50;
constexpr int kClassNameBytes = 40;
constexpr int kTextBytes = 256;
constexpr unsigned kManagerText = 3556;
constexpr int16_t kHelpLabelId = -2;
constexpr int16_t kFirstViewItem = 6;

struct PopupSearch {
    bool found = false;
    uint32_t context = 0;
};

PopupSearch gSearch;

HWND FrameWindow()
{
    return static_cast<HWND>(GetAppGlobalShort(kVarFrameWindow));
}

HMENU MenuOfContext(uint32_t context)
{
    return static_cast<HMENU>(static_cast<uint16_t>(context >> 16));
}

void FindPopupInMenu(HMENU menu, HMENU popup)
{
    if (gSearch.found || !menu)
        return;
    int count = GetMenuItemCount(menu);
    for (int position = 0; position < count && !gSearch.found; ++position) {
        HMENU sub = GetSubMenu(menu, position);
        if (!sub)
            continue;
        if (sub == popup) {
            gSearch.context = static_cast<uint32_t>(static_cast<uint16_t>(menu)) << 16
                              | static_cast<uint32_t>(position + 1);
            gSearch.found = true;
            return;
        }
        FindPopupInMenu(sub, popup);
    }
}

// A Managers entry named "Name..." asks for "Name Manager".
void ManagerKeyword(char* text, int size)
{
    char manager[32];
    LoadProgramString(kManagerText, manager, sizeof manager);
    char* dot = std::strchr(text, '.');
    size_t at = dot ? static_cast<size_t>(dot - text) : std::strlen(text);
    size_t room = static_cast<size_t>(size) - 1 - at;
    std::strncpy(text + at, manager, room);
    text[size - 1] = 0;
}

} // namespace

void ShowHelpTopic(intptr_t key)
{
    char file[kHelpFileBytes];
    GetProfileString("Mardel", "HelpFile", "mardel.hlp", file, sizeof file);
    if (key == 1) {
        WinHelp(FrameWindow(), file, HELP_CONTENTS, 0);
        return;
    }
    WinHelp(FrameWindow(), file, HELP_PARTIALKEY, static_cast<uintptr_t>(key));
}

void ShowHelpKeyword(UINT id)
{
    char keyword[kTextBytes];
    LoadProgramString(id, keyword, sizeof keyword);
    ShowHelpTopic(reinterpret_cast<intptr_t>(keyword));
}

void AdjustHelpMenuItem(HMENU* menu, int16_t* item)
{
    if (!menu || !item)
        return;
    int16_t number = GetMenuNumber(*menu, 0);
    int16_t parent = 0;
    int16_t becomes = *item;
    switch (number) {
    case kMenuFont:
    case kMenuSize:
        parent = kMenuText;
        becomes = static_cast<int16_t>(number - 6);
        break;
    case kMenuSendToLayer:
    case kMenuCopyToLayer:
        parent = kMenuArrange;
        becomes = static_cast<int16_t>(number - 9);
        break;
    case kMenuShowHide:
        parent = kMenuLayout;
        becomes = 1;
        break;
    case kMenuViews:
        if (*item >= kFirstViewItem) {
            parent = kMenuLayout;
            becomes = 4;
        }
        break;
    case kMenuRotateRight:
    case kMenuRotateLeft:
        parent = kMenuEffects;
        becomes = static_cast<int16_t>(number - 23);
        break;
    default:
        break;
    }
    if (parent != 0) {
        *menu = GetMenuHandleByNumber(parent);
        *item = becomes;
    }
    int count = *menu ? GetMenuItemCount(*menu) : 0;
    if (*item > count)
        *item = static_cast<int16_t>(count);
}

void MenuTextToKeyword(const char* text, char* out, int size)
{
    if (!out || size < 1)
        return;
    out[0] = 0;
    if (!text)
        return;
    int n = 0;
    for (const char* c = text; *c && *c != '.' && *c != '\t' && n < size - 1; ++c) {
        if (*c == '&' && c[1] != ' ')
            continue;
        out[n++] = *c;
    }
    if (n > 0 && out[n - 1] == ' ')
        --n;
    out[n] = 0;
}

void HelpOnMenuItem(uint32_t context)
{
    HMENU menu = MenuOfContext(context);
    int16_t item = static_cast<int16_t>(context & 0xFFFF);
    AdjustHelpMenuItem(&menu, &item);
    char text[kKeywordBytes] = {0};
    if (menu && GetMenuNumber(menu, 0) == kMenuManagers) {
        UINT command = static_cast<UINT>(static_cast<uint16_t>(item) | (kMenuManagers << 8));
        GetMenuString(menu, command, text, sizeof text, MF_BYCOMMAND);
        ManagerKeyword(text, sizeof text);
    } else if (menu && item > 0) {
        GetMenuString(menu, static_cast<UINT>(item - 1), text, sizeof text, MF_BYPOSITION);
    }
    char keyword[kKeywordBytes];
    MenuTextToKeyword(text, keyword, sizeof keyword);
    if (keyword[0] != 0)
        ShowHelpTopic(reinterpret_cast<intptr_t>(keyword));
}

uint32_t GetPopupHelpContext(HMENU popup)
{
    gSearch.found = false;
    HWND frame = FrameWindow();
    FindPopupInMenu(frame ? GetMenu(frame) : 0, popup);
    return gSearch.context;
}

void ContextHelp()
{
    HWND active = GetActiveWindow();
    char className[kClassNameBytes] = {0};
    if (active)
        GetClassName(active, className, sizeof className);
    char text[kTextBytes] = {0};
    if (std::strcmp(className, "FancyDialogBoxClass") == 0) {
        HWND label = GetDlgItem(active, kHelpLabelId);
        if (label)
            SendMessage(label, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    }
    if (text[0] == 0 && active)
        GetWindowText(active, text, sizeof text);
    ShowHelpTopic(reinterpret_cast<intptr_t>(text));
}
