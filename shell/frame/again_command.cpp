#include "shell/frame/again_command.h"

#include <cstdio>
#include <cstring>

#include "core/app_globals.h"
#include "core/tool_menus.h"
#include "core/tool_table.h"
#include "document/undo_record.h"
#include "render/interface_services_menus.h"
#include "shell/app/interface_drawing.h"
#include "shell/frame/menu_dispatch.h"
#include "shell/frame/menu_numbers.h"
#include "shell/frame/menu_state.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarUndoKind = 74;

constexpr UINT kUndoCommand = 769;
constexpr UINT kAgainCommand = 770;
constexpr int16_t kUndoItem = 1;
constexpr int16_t kAgainItem = 2;
constexpr int16_t kExitItem = 17;
constexpr int16_t kNextLayerItem = 4;
constexpr int16_t kPreviousLayerItem = 5;

constexpr UINT kUndoPrefixString = 210;     // "&Undo "
constexpr UINT kUndoSuffixString = 211;     // "\tCtrl+Z"
constexpr UINT kAgainString = 270;          // "A&gain\tAlt+Enter"
constexpr UINT kAgainSuffixString = 271;    // " A&gain\tAlt+Enter"
constexpr UINT kKindNameStrings = 3000;
constexpr int16_t kNoUndoTextId = 10000;

constexpr int kCommandTextBytes = 257;

struct RememberedCommand {
    int16_t menu = 0;
    int16_t item = 0;
    EventRecord state{};
    HMENU popup = 0;
    char text[kCommandTextBytes] = {};
    bool fromManagers = false;
};

RememberedCommand gRemembered;
bool gWorkingOutAgain = false;

// The Undo item's word for each undo kind that has one.
struct UndoWord {
    int16_t kind;
    UINT string;
};

constexpr UndoWord kUndoWords[] = {
    {kUndoPaint, 219},          {kUndoDuplicate, 219},  {kUndoTyping, 225},
    {kUndoDelete, 213},         {kUndoCreate, 212},     {kUndoDrag, 214},
    {kUndoNudge, 214},          {kUndoPaintStep, 214},  {kUndoDragSelectionOnly, 214},
    {kUndoTextEditing, 224},    {kUndoTextStyle, 226},  {kUndoReorder, 221},
    {kUndoReordered, 221},      {kUndoGuide, 217},      {kUndoGuideWithObjects, 217},
    {kUndoColors, 218},         {kUndoJustification, 227}, {kUndoLeading, 228},
    {kUndoTool, 220},           {kUndoGroup, 215},      {kUndoUngroup, 216},
    {kUndoLayer, 223},
};

// Sets the text of the item with command id `id`, keeping its state.
void SetItemText(HMENU popup, UINT id, const char* text)
{
    UINT state = GetMenuState(popup, id, MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1))
        return;
    UINT keep = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    ModifyMenu(popup, id, MF_BYCOMMAND | MF_STRING | keep, id, text);
}

void EnableCommand(HMENU popup, UINT id, bool on)
{
    EnableMenuItem(popup, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
}

// The remembered text followed by " A&gain\tAlt+Enter".
void SetAgainTextFromRemembered(HMENU edit)
{
    char suffix[64];
    LoadProgramString(kAgainSuffixString, suffix, sizeof suffix);
    char text[kCommandTextBytes + 64];
    snprintf(text, sizeof text, "%s%s", gRemembered.text, suffix);
    SetItemText(edit, kAgainCommand, text);
}

void SetPlainAgainText(HMENU edit)
{
    char text[64];
    LoadProgramString(kAgainString, text, sizeof text);
    SetItemText(edit, kAgainCommand, text);
    EnableCommand(edit, kAgainCommand, false);
}

// Brings the remembered pop-up up to date as if it were opening with the
// remembered event state; the guard keeps the Edit pop-up's own update from
// recursing into this again.
void WorkOutRememberedPopup()
{
    gWorkingOutAgain = true;
    UpdateMenuState(gRemembered.popup, 0, &gRemembered.state);
    gWorkingOutAgain = false;
}

void Remember(int16_t menu, int16_t item, const EventRecord* state, HMENU popup, const char* text,
              bool fromManagers)
{
    gRemembered.menu = menu;
    gRemembered.item = item;
    gRemembered.state = state != nullptr ? *state : EventRecord{};
    gRemembered.popup = popup;
    snprintf(gRemembered.text, sizeof gRemembered.text, "%s", text);
    gRemembered.fromManagers = fromManagers;
}

} // namespace

void CleanMenuText(char* text)
{
    if (text == nullptr)
        return;
    char* out = text;
    for (const char* in = text; *in != '\0' && *in != '\t'; ++in) {
        if (*in == '&') {
            if (in[1] != '&')
                continue;
            ++in;
        }
        *out++ = *in;
    }
    *out = '\0';
}

int16_t IsMenuItemEnabled(HMENU popup, int16_t item)
{
    if (popup == 0 || item < 1)
        return 0;
    UINT state = GetMenuState(popup, static_cast<UINT>(item - 1), MF_BYPOSITION);
    if (state == static_cast<UINT>(-1))
        return 0;
    return (state & (MF_GRAYED | MF_DISABLED)) == 0 ? 1 : 0;
}

int16_t IsHookedMenuNumber(int16_t value)
{
    int16_t count = MenuHookCount();
    for (int16_t index = 0; index < count; ++index) {
        MenuHookEntry entry;
        if (GetMenuHookEntry(index, &entry) && entry.numberFlags == static_cast<uint16_t>(value))
            return 1;
    }
    return 0;
}

void ForgetLastCommand()
{
    gRemembered = RememberedCommand{};
}

void RememberLastCommand(int16_t menu, int16_t item, const EventRecord* state)
{
    if ((menu < 1 || menu > kMenuHelp) && IsHookedMenuNumber(menu) != 1)
        return;
    if (menu == kMenuEdit && (item == kUndoItem || item == kAgainItem))
        return;
    if (menu == kMenuFile && item == kExitItem)
        return;
    ForgetLastCommand();
    if (menu == kMenuSendToLayer || menu == kMenuCopyToLayer)
        return;
    if (menu == kMenuLayers && item != kNextLayerItem && item != kPreviousLayerItem)
        return;
    HMENU popup = GetMenuHandleByNumber(menu);
    if (popup == 0)
        return;
    char text[kMenuItemTextMax + 1];
    GetMenuItemText(popup, 0, item, text);
    CleanMenuText(text);
    Remember(menu, item, state, popup, text, false);
}

void RememberManagerCommand(int16_t menu, int16_t item, const EventRecord* state)
{
    ForgetLastCommand();
    if (menu != kMenuManagers)
        return;
    int32_t index = FindMenuHookEntry(kMenuManagers, item);
    MenuHookEntry entry;
    if (index < 0 || !GetMenuHookEntry(static_cast<int16_t>(index), &entry))
        return;
    const ToolRecord* tool = ToolRecordAt(FindToolIndex(entry.code));
    if (tool == nullptr)
        return;
    char text[sizeof tool->menuText + 1] = {};
    memcpy(text, tool->menuText, sizeof tool->menuText);
    CleanMenuText(text);
    Remember(kMenuManagers, item, state, CachedMenuHandle(kMenuManagers), text, true);
}

void DoAgainCommand()
{
    if (gRemembered.menu == 0)
        return;
    EventRecord state = gRemembered.state;
    DoMenuCommand(MenuCommandId(gRemembered.menu, gRemembered.item), &state);
}

void UpdateAgainItem(HMENU edit)
{
    if (edit == 0)
        return;
    if (gRemembered.fromManagers) {
        UpdateAgainItemForManager(edit);
        return;
    }
    if (gWorkingOutAgain)
        return;
    HMENU popup = gRemembered.menu != 0 ? GetMenuHandleByNumber(gRemembered.menu) : 0;
    if (popup == 0 || !IsMenu(popup)) {
        SetPlainAgainText(edit);
        return;
    }
    gRemembered.popup = popup;
    WorkOutRememberedPopup();
    char current[kMenuItemTextMax + 1];
    GetMenuItemText(popup, 0, gRemembered.item, current);
    CleanMenuText(current);
    bool enabled = strcmp(current, gRemembered.text) == 0 && IsMenuItemEnabled(popup, gRemembered.item);
    SetAgainTextFromRemembered(edit);
    EnableCommand(edit, kAgainCommand, enabled);
}

void UpdateAgainItemForManager(HMENU edit)
{
    if (edit == 0 || !gRemembered.fromManagers || gWorkingOutAgain)
        return;
    if (gRemembered.popup == 0 || !IsMenu(gRemembered.popup)) {
        SetPlainAgainText(edit);
        return;
    }
    WorkOutRememberedPopup();
    SetAgainTextFromRemembered(edit);
    EnableCommand(edit, kAgainCommand, true);
}

void UpdateUndoItem(HMENU edit)
{
    if (edit == 0)
        return;
    int16_t kind = GetAppGlobalShort(kVarUndoKind);
    char prefix[64];
    char suffix[64];
    LoadProgramString(kUndoPrefixString, prefix, sizeof prefix);
    LoadProgramString(kUndoSuffixString, suffix, sizeof suffix);
    char text[kUndoMenuTextBytes + 128];
    if (kind == kUndoNone) {
        snprintf(text, sizeof text, "%s%s", prefix, suffix);
        SetItemText(edit, kUndoCommand, text);
        EnableCommand(edit, kUndoCommand, false);
        return;
    }
    const char* custom = GetUndoItemText();
    if (custom != nullptr && custom[0] != '\0') {
        SetItemText(edit, kUndoCommand, custom);
    } else {
        char word[64] = {};
        for (const UndoWord& entry : kUndoWords) {
            if (entry.kind == kind)
                LoadProgramString(entry.string, word, sizeof word);
        }
        snprintf(text, sizeof text, "%s%s%s", prefix, word, suffix);
        SetItemText(edit, kUndoCommand, text);
    }
    EnableCommand(edit, kUndoCommand, true);
}

int16_t SetUndoState(int16_t kind, const char* text)
{
    int16_t result = BeginUndo(kind);
    SetUndoItemText(nullptr);
    if (result == 0 && text != nullptr)
        SetUndoItemText(text);
    return result;
}

int16_t SetUndoStateById(int16_t kind, int16_t id)
{
    if (id == kNoUndoTextId) {
        int16_t result = SetUndoState(kind, nullptr);
        SetAppGlobalShort(kVarUndoKind, kUndoNone);
        return result;
    }
    char text[64];
    LoadProgramString(static_cast<UINT>(kKindNameStrings + id), text, sizeof text);
    return SetUndoState(kind, text);
}
