#include "shell/frame/long_menus.h"

#include <cstdio>
#include <cstring>

#include "core/app_globals.h"
#include "core/memory.h"
#include "render/interface_services_menus.h"
#include "shell/app/interface_drawing.h"
#include "shell/app/startup.h"
#include "shell/dialogs/dialog_geometry.h"
#include "shell/frame/frame_window.h"
#include "win/gdi.h"
#include "win/resource.h"
#include "win/system.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarActiveDocWindow = 258;
constexpr UINT kMoreString = 7049;  // "More..."
constexpr int kMoreDialog = 20993;
constexpr int kMoreList = 20996;

#pragma pack(push, 1)
struct LongMenuRecord {
    uint16_t documentWindow;
    int16_t basePosition;  // 1-based position of the first variable item; 0 means the top
    uint32_t popup;        // the pop-up's handle in the low word
    uint16_t firstCommand; // its high byte is the menu number
    int16_t itemCount;
    uint32_t itemList;     // memory handle of LongMenuEntry records, or 0
};

struct LongMenuEntry {
    uint16_t command;
    int16_t position;
    char text[kLongMenuEntryTextBytes];
};
#pragma pack(pop)
static_assert(sizeof(LongMenuRecord) == 16, "a long-menu record is 16 bytes");
static_assert(sizeof(LongMenuEntry) == 54, "a long-menu entry is 54 bytes");

Handle gTable = 0;
int16_t gRecordCount = 0;

// The switches of AddLongMenuItem, changed by its variants for one call.
bool gRecordItems = true;
bool gInsertItems = true;
int16_t gPositionOverride = 0;

// What the More dialog works on and answers.
UINT gMoreCommand = 0;
int16_t gChosenIndex = -1;
UINT gChosenCommand = 0;

LongMenuRecord* Records()
{
    return gTable != 0 ? static_cast<LongMenuRecord*>(HLock(gTable)) : nullptr;
}

LongMenuRecord* RecordAt(int16_t index)
{
    LongMenuRecord* records = Records();
    if (records == nullptr || index < 0 || index >= gRecordCount)
        return nullptr;
    return records + index;
}

LongMenuEntry* Entries(const LongMenuRecord* record)
{
    if (record == nullptr || record->itemList == 0)
        return nullptr;
    return static_cast<LongMenuEntry*>(HLock(static_cast<Handle>(record->itemList)));
}

int16_t MenuNumberOf(const LongMenuRecord* record)
{
    return static_cast<int16_t>(record->firstCommand >> 8);
}

// The 0-based index in the pop-up where variable item i goes.
UINT InsertIndex(const LongMenuRecord* record, int16_t i)
{
    int16_t base = record->basePosition > 0 ? record->basePosition : 1;
    return static_cast<UINT>(base - 1 + i);
}

void CopyEntryText(char* to, LPCSTR text)
{
    snprintf(to, kLongMenuEntryTextBytes, "%s", text != nullptr ? text : "");
}

// Appends a record for the pop-up; its index, or -1 when memory is short.
int16_t MakeRecord(HMENU popup, UINT id)
{
    int32_t bytes = (gRecordCount + 1) * static_cast<int32_t>(sizeof(LongMenuRecord));
    if (gTable == 0) {
        gTable = NewHandle(bytes, 0);
        if (gTable == 0)
            return -1;
    } else if (SetHandleSize(&gTable, bytes) != 0) {
        return -1;
    }
    LongMenuRecord* record = Records() + gRecordCount;
    *record = LongMenuRecord{};
    record->documentWindow = static_cast<uint16_t>(GetAppGlobalShort(kVarActiveDocWindow));
    record->basePosition = gPositionOverride;
    record->popup = static_cast<uint32_t>(popup);
    record->firstCommand = static_cast<uint16_t>(id);
    return gRecordCount++;
}

// Adds an entry to the record; the new entry's index, or -1.
int16_t AddEntry(int16_t recordIndex, UINT id, LPCSTR text)
{
    LongMenuRecord* record = RecordAt(recordIndex);
    if (record == nullptr || record->itemCount == INT16_MAX)
        return -1;
    int32_t bytes = (record->itemCount + 1) * static_cast<int32_t>(sizeof(LongMenuEntry));
    Handle list = static_cast<Handle>(record->itemList);
    if (list == 0) {
        list = NewHandle(bytes, 0);
        if (list == 0)
            return -1;
    } else if (SetHandleSize(&list, bytes) != 0) {
        return -1;
    }
    record = RecordAt(recordIndex);
    record->itemList = list;
    int16_t index = record->itemCount;
    LongMenuEntry* entry = Entries(record) + index;
    *entry = LongMenuEntry{};
    entry->command = static_cast<uint16_t>(id);
    entry->position = static_cast<int16_t>(InsertIndex(record, index) + 1);
    CopyEntryText(entry->text, text);
    record->itemCount = static_cast<int16_t>(index + 1);
    return index;
}

// Inserts variable item i, "More..." in its place at the limit, nothing after.
BOOL InsertVariableItem(HMENU popup, const LongMenuRecord* record, int16_t i, UINT flags, UINT id, LPCSTR text)
{
    int16_t limit = GetLongMenuLimit(popup);
    if (i > limit)
        return TRUE;
    UINT index = gPositionOverride > 0 ? static_cast<UINT>(gPositionOverride - 1) : InsertIndex(record, i);
    if (i < limit)
        return InsertMenu(popup, index, flags | MF_BYPOSITION, id, text);
    char more[32];
    if (LoadString(ProgramResourceInstance(), kMoreString, more, sizeof more) <= 0)
        snprintf(more, sizeof more, "More...");
    return InsertMenu(popup, InsertIndex(record, limit), MF_STRING | MF_BYPOSITION, id | kMoreItemNumber, more);
}

int TextHeightOf(HWND window)
{
    HDC dc = GetDC(window);
    if (dc == 0)
        return 0;
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    ReleaseDC(window, dc);
    return metrics.tmHeight;
}

void AddEntriesToList(HWND list, const LongMenuRecord* record)
{
    const LongMenuEntry* entries = Entries(record);
    for (int16_t i = 0; entries != nullptr && i < record->itemCount; ++i)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entries[i].text));
}

void InitMoreDialog(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kMoreList);
    SendMessage(list, WM_SETFONT, SendMessage(dialog, WM_GETFONT, 0, 0), 0);
    CenterWindow(dialog, FrameWindow());
    LongMenuRecord* record = RecordAt(FindLongMenuByNumber(gMoreCommand));
    if (record == nullptr)
        return;
    HMENU popup = static_cast<HMENU>(record->popup & 0xFFFF);
    char title[kMenuItemTextMax + 1];
    if (GetPopupTitle(popup, title) != 0)
        SetWindowText(dialog, title);
    AddEntriesToList(list, record);
    // The first entry the pop-up could not show is selected and in view.
    int16_t limit = GetLongMenuLimit(popup);
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(limit + 3), 0);
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(limit), 0);
}

void ChooseSelectedEntry(HWND dialog)
{
    LRESULT selected = SendMessage(GetDlgItem(dialog, kMoreList), LB_GETCURSEL, 0, 0);
    const LongMenuRecord* record = RecordAt(FindLongMenuByNumber(gMoreCommand));
    const LongMenuEntry* entries = Entries(record);
    if (selected >= 0 && entries != nullptr && selected < record->itemCount) {
        gChosenIndex = static_cast<int16_t>(selected + 1);
        gChosenCommand = entries[selected].command;
    }
    EndDialog(dialog, 1);
}

void DrawMoreListItem(const DRAWITEMSTRUCT* item)
{
    if (item == nullptr || item->itemID == static_cast<UINT>(-1))
        return;
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        bool selected = (item->itemState & ODS_SELECTED) != 0;
        HBRUSH brush = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        FillRect(item->hDC, &item->rcItem, brush);
        DeleteObject(brush);
        char text[kLongMenuEntryTextBytes + 1] = {};
        SendMessage(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
        SetBkMode(item->hDC, TRANSPARENT);
        SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        TextOut(item->hDC, item->rcItem.left + 2, item->rcItem.top, text, static_cast<int>(strlen(text)));
    }
    if (item->itemState & ODS_FOCUS)
        DrawFocusRect(item->hDC, &item->rcItem);
}

} // namespace

BOOL AddLongMenuItem(HMENU popup, UINT flags, UINT id, LPCSTR text)
{
    if (popup == 0)
        return AppendMenu(0, flags, id, text);
    int16_t recordIndex = FindLongMenuRecord(popup);
    if (gRecordItems) {
        if (gTable == 0 || recordIndex < 0)
            recordIndex = MakeRecord(popup, id);
        if (recordIndex < 0 || AddEntry(recordIndex, id, text) < 0)
            return FALSE;
    }
    const LongMenuRecord* record = RecordAt(recordIndex);
    if (!gInsertItems || record == nullptr)
        return TRUE;
    return InsertVariableItem(popup, record, static_cast<int16_t>(record->itemCount - 1), flags, id, text);
}

BOOL InsertMenuItemAt(HMENU popup, UINT flags, UINT id, LPCSTR text, int16_t position)
{
    gPositionOverride = position;
    BOOL result = AddLongMenuItem(popup, flags, id, text);
    gPositionOverride = 0;
    return result;
}

void QueueLongMenuItem(HMENU popup, UINT id, LPCSTR text)
{
    gInsertItems = false;
    AddLongMenuItem(popup, MF_STRING, id, text);
    gInsertItems = true;
}

int16_t InsertSortedLongMenu(HMENU popup)
{
    LongMenuRecord* record = RecordAt(FindLongMenuRecord(popup));
    LongMenuEntry* entries = Entries(record);
    if (entries == nullptr)
        return 1;
    int16_t count = record->itemCount;
    for (int16_t i = 0; i < count; ++i) {
        for (int16_t j = static_cast<int16_t>(i + 1); j < count; ++j) {
            if (lstrcmp(entries[j].text, entries[i].text) < 0) {
                LongMenuEntry swap = entries[i];
                entries[i] = entries[j];
                entries[j] = swap;
            }
        }
    }
    int16_t menu = MenuNumberOf(record);
    for (int16_t i = 0; i < count; ++i) {
        record = RecordAt(FindLongMenuRecord(popup));
        entries = Entries(record);
        entries[i].command = static_cast<uint16_t>((menu << 8) | (i + 1));
        entries[i].position = static_cast<int16_t>(InsertIndex(record, i) + 1);
        LongMenuEntry entry = entries[i];
        InsertVariableItem(popup, record, i, MF_STRING, entry.command, entry.text);
    }
    return 1;
}

int16_t RemoveMenuRecord(HMENU popup, int16_t second)
{
    (void)second;
    int16_t index = FindLongMenuRecord(popup);
    LongMenuRecord* record = RecordAt(index);
    if (record == nullptr)
        return 0;
    if (record->itemList != 0)
        DisposeHandle(static_cast<Handle>(record->itemList));
    LongMenuRecord* records = Records();
    memmove(records + index, records + index + 1, (gRecordCount - index - 1) * sizeof(LongMenuRecord));
    --gRecordCount;
    if (gRecordCount == 0) {
        DisposeHandle(gTable);
        gTable = 0;
    } else {
        SetHandleSize(&gTable, gRecordCount * static_cast<int32_t>(sizeof(LongMenuRecord)));
    }
    return 1;
}

int16_t FindLongMenuRecord(HMENU popup)
{
    if (gTable == 0)
        return 0;
    for (int16_t i = 0; i < gRecordCount; ++i) {
        if ((RecordAt(i)->popup & 0xFFFF) == static_cast<uint32_t>(popup))
            return i;
    }
    return -1;
}

int16_t FindLongMenuByNumber(UINT id)
{
    for (int16_t i = 0; i < gRecordCount; ++i) {
        if ((RecordAt(i)->firstCommand >> 8) == ((id >> 8) & 0xFF))
            return i;
    }
    return -1;
}

int16_t GetLongMenuItemText(HMENU popup, UINT item, LPSTR buffer, int16_t size, UINT flags)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    buffer[0] = '\0';
    const LongMenuRecord* record = gTable != 0 ? RecordAt(FindLongMenuRecord(popup)) : nullptr;
    const LongMenuEntry* entries = Entries(record);
    for (int16_t i = 0; entries != nullptr && i < record->itemCount; ++i) {
        bool match = (flags & MF_BYPOSITION) ? entries[i].position == static_cast<int16_t>(item)
                                             : entries[i].command == item;
        if (match)
            return static_cast<int16_t>(snprintf(buffer, static_cast<size_t>(size), "%s", entries[i].text));
    }
    UINT position = (flags & MF_BYPOSITION) ? item - 1 : item;
    return static_cast<int16_t>(GetMenuString(popup, position, buffer, size, flags & MF_BYPOSITION));
}

void CheckLongMenuItem(HMENU popup, int16_t item, BOOL on)
{
    if (popup == 0 || item < 1)
        return;
    UINT position = static_cast<UINT>(item - 1);
    bool hasCommand = GetMenuItemID(popup, static_cast<int>(position)) != static_cast<UINT>(-1);
    CheckMenuItem(popup, position, MF_BYPOSITION | (hasCommand && on ? MF_CHECKED : MF_UNCHECKED));
}

int16_t FindLongMenuItem(HMENU popup, UINT id, LPCSTR text, int16_t size, UINT flags)
{
    const LongMenuRecord* record = gTable != 0 ? RecordAt(FindLongMenuRecord(popup)) : nullptr;
    const LongMenuEntry* entries = Entries(record);
    for (int16_t i = 0; entries != nullptr && i < record->itemCount; ++i) {
        bool match = (flags & kFindLongMenuByText)
                         ? text != nullptr && strncmp(entries[i].text, text, static_cast<size_t>(size)) == 0
                         : entries[i].command == id;
        if (match)
            return static_cast<int16_t>(i + 1);
    }
    return -1;
}

int16_t GetLongMenuLimit(HMENU popup)
{
    HWND window = static_cast<HWND>(GetAppGlobalShort(kVarActiveDocWindow));
    if (window == 0 || !IsWindow(window))
        window = GetDesktopWindow();
    int height = TextHeightOf(window);
    if (height <= 0)
        return 0;
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    const LongMenuRecord* record = gTable != 0 ? RecordAt(FindLongMenuRecord(popup)) : nullptr;
    const LongMenuEntry* entries = Entries(record);
    int fixed = entries != nullptr ? (entries[0].command & 0xFF) : GetMenuItemCount(popup);
    int limit = ((desktop.bottom - desktop.top) / height - fixed) * 3 / 4;
    return static_cast<int16_t>(limit > 0 ? limit : 0);
}

void FreeLongMenus()
{
    for (int16_t i = 0; i < gRecordCount; ++i) {
        if (RecordAt(i)->itemList != 0)
            DisposeHandle(static_cast<Handle>(RecordAt(i)->itemList));
    }
    if (gTable != 0)
        DisposeHandle(gTable);
    gTable = 0;
    gRecordCount = 0;
}

int32_t ChooseFromMoreList(UINT id)
{
    gMoreCommand = id;
    gChosenIndex = -1;
    gChosenCommand = 0;
    DialogBox(ProgramResourceInstance(), MAKEINTRESOURCE(kMoreDialog), FrameWindow(), MOREDLGPROC);
    if (gChosenIndex < 0)
        return 0;
    const LongMenuRecord* record = RecordAt(FindLongMenuByNumber(id));
    const LongMenuEntry* entries = Entries(record);
    int32_t first = entries != nullptr ? (entries[0].command & 0xFF) : 1;
    int32_t item = first + gChosenIndex - 1;
    int32_t menu = (id >> 8) & 0xFF;
    return (menu << 16) | (item & 0xFFFF);
}

BOOL CALLBACK MOREDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        InitMoreDialog(dialog);
        return TRUE;
    case WM_MEASUREITEM: {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (measure != nullptr)
            measure->itemHeight = static_cast<UINT>(TextHeightOf(dialog));
        return TRUE;
    }
    case WM_DRAWITEM:
        DrawMoreListItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK || (wParam == kMoreList && HIWORD(lParam) == LBN_DBLCLK)) {
            ChooseSelectedEntry(dialog);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// Windows 3.10 and later hook a task; earlier versions only the system's
// one chain.
bool HasTaskHooks()
{
    WORD version = LOWORD(GetVersion());
    int major = version & 0xFF;
    int minor = version >> 8;
    return major > 3 || (major == 3 && minor >= 10);
}

int16_t InstallTaskHook(HOOKPROC proc, int16_t type, HHOOK* out)
{
    HHOOK hook = 0;
    if (HasTaskHooks())
        hook = SetWindowsHookEx(type, proc, ProgramInstance(), GetCurrentTask());
    else
        hook = SetWindowsHook(type, proc);
    if (out != nullptr)
        *out = hook;
    return hook != 0 ? 1 : 0;
}

int16_t RemoveTaskHook(HOOKPROC proc, int16_t type, HHOOK hook)
{
    if (HasTaskHooks()) {
        if (hook == 0)
            return 0;
        return UnhookWindowsHookEx(hook) ? 1 : 0;
    }
    return UnhookWindowsHook(type, proc) ? 1 : 0;
}
