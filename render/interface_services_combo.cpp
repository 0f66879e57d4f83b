// Combo boxes and menus filled from strings and record names.
#include "render/interface_services_combo.h"

#include "core/record_store.h"
#include "render/interface_services_menus.h"
#include "win/gdi.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

constexpr int kStringChars = 256;
constexpr int kRecordNameBytes = 28;

typedef int32_t (*CountRecordsProc)(FourCharCode, FourCharCode);
typedef void (*RecordNameProc)(FourCharCode, FourCharCode, int16_t, char*);

// Selects the first entry whose text begins with the text of entry n (1-based).
void SelectEntry(HWND combo, int16_t n)
{
    char text[kStringChars + 1] = {};
    LRESULT length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(n - 1), 0);
    if (length == CB_ERR || length > kStringChars)
        return;
    if (SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(n - 1), reinterpret_cast<LPARAM>(text)) == CB_ERR)
        return;
    SendMessage(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
}

void GrowDropDown(HWND combo)
{
    RECT r;
    GetWindowRect(combo, &r);
    POINT topLeft = {r.left, r.top};
    HWND parent = GetParent(combo);
    if (parent)
        ScreenToClient(parent, &topLeft);
    int count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
    if (count < 0)
        count = 0;
    int height = r.bottom - r.top + GetWindowFontHeight(combo) * (count + 1);
    MoveWindow(combo, topLeft.x, topLeft.y, r.right - r.left, height, TRUE);
}

void FillWithRecordNames(HWND combo, FourCharCode creator, FourCharCode type, int16_t sel, CountRecordsProc count,
                         RecordNameProc nameAt)
{
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    int32_t n = count(creator, type);
    for (int32_t i = 1; i <= n && i <= 32767; ++i) {
        char name[kRecordNameBytes + 1] = {};
        nameAt(creator, type, static_cast<int16_t>(i), name);
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }
    if (sel == -1)
        sel = static_cast<int16_t>(SendMessage(combo, CB_GETCOUNT, 0, 0));
    if (sel > 0)
        SelectEntry(combo, sel);
    GrowDropDown(combo);
}

void AppendNames(HMENU menu, FourCharCode creator, FourCharCode type, CountRecordsProc count,
                 RecordNameProc nameAt)
{
    if (!menu)
        return;
    int32_t n = count(creator, type);
    for (int32_t i = 1; i <= n && i <= 32767; ++i) {
        char name[kRecordNameBytes + 1] = {};
        nameAt(creator, type, static_cast<int16_t>(i), name);
        AppendMenuItemOrPopup(menu, 0, name, nullptr);
    }
}

} // namespace

int16_t GetWindowFontHeight(HWND window)
{
    if (!window)
        return 0;
    HDC dc = GetDC(window);
    if (!dc)
        return 0;
    HFONT font = static_cast<HFONT>(SendMessage(window, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : 0;
    TEXTMETRIC metrics = {};
    GetTextMetrics(dc, &metrics);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(window, dc);
    return static_cast<int16_t>(metrics.tmHeight);
}

void FillComboFromStrings(HINSTANCE instance, HWND dialog, int16_t item, int16_t first, int16_t last,
                          int16_t sel)
{
    HWND combo = dialog ? GetDlgItem(dialog, item) : 0;
    if (!combo)
        return;
    for (int32_t id = first; id <= last; ++id) {
        char text[kStringChars + 1] = {};
        LoadString(instance, static_cast<UINT>(id), text, sizeof text);
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    if (sel != 0)
        SelectEntry(combo, sel);
    GrowDropDown(combo);
}

int16_t ComboSelectionChanged(HWND dialog, int16_t item, int16_t* sel)
{
    HWND combo = dialog ? GetDlgItem(dialog, item) : 0;
    if (!combo || !sel)
        return 0;
    LRESULT current = SendMessage(combo, CB_GETCURSEL, 0, 0);
    if (current == CB_ERR || current + 1 == *sel)
        return 0;
    *sel = static_cast<int16_t>(current + 1);
    return 1;
}

void FillComboWithRecordNames(HWND dialog, int16_t item, FourCharCode creator, FourCharCode type, int16_t sel)
{
    HWND combo = dialog ? GetDlgItem(dialog, item) : 0;
    if (combo)
        FillWithRecordNames(combo, creator, type, sel, CountDocRecords, GetIndDocRecordName);
}

void FillComboWithSettingsRecordNames(HWND dialog, int16_t item, FourCharCode creator, FourCharCode type,
                                      int16_t sel)
{
    HWND combo = dialog ? GetDlgItem(dialog, item) : 0;
    if (combo)
        FillWithRecordNames(combo, creator, type, sel, CountAppRecords, GetIndAppRecordName);
}

void AppendRecordNamesToMenu(HMENU menu, FourCharCode creator, FourCharCode type)
{
    AppendNames(menu, creator, type, CountDocRecords, GetIndDocRecordName);
}

void AppendSettingsRecordNamesToMenu(HMENU menu, FourCharCode creator, FourCharCode type)
{
    AppendNames(menu, creator, type, CountAppRecords, GetIndAppRecordName);
}
