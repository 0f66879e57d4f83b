// Dialog item helpers: finding items by id and reading or writing their text,
// numbers and check states.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "win/user.h"

HWND GetDlgItem(HWND dialog, int id)
{
    if (!IsWindow(dialog))
        return 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowWord(child, GWW_ID) == static_cast<WORD>(id))
            return child;
    return 0;
}

int GetDlgCtrlID(HWND hwnd)
{
    if (!IsWindow(hwnd) || !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD))
        return 0;
    return GetWindowWord(hwnd, GWW_ID);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessage(item, message, wParam, lParam) : 0;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    HWND item = GetDlgItem(dialog, id);
    if (item)
        SetWindowText(item, text ? text : "");
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    return GetWindowText(item, buffer, size);
}

void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    char text[8];
    if (isSigned)
        snprintf(text, sizeof(text), "%d", static_cast<int16_t>(value));
    else
        snprintf(text, sizeof(text), "%u", static_cast<WORD>(value));
    SetDlgItemText(dialog, id, text);
}

// Leading and trailing blanks are allowed; anything else but digits (and one
// leading minus when signed) fails, as does a value outside 16 bits.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE;
    char text[64];
    if (!GetDlgItem(dialog, id))
        return 0;
    GetDlgItemText(dialog, id, text, sizeof(text));
    const char* at = text;
    while (*at == ' ')
        at++;
    bool negative = false;
    if (isSigned && *at == '-') {
        negative = true;
        at++;
    }
    if (*at < '0' || *at > '9')
        return 0;
    long value = 0;
    while (*at >= '0' && *at <= '9') {
        value = value * 10 + (*at - '0');
        if (value > 65535)
            return 0;
        at++;
    }
    while (*at == ' ')
        at++;
    if (*at)
        return 0;
    if (negative)
        value = -value;
    if (isSigned ? (value < -32768 || value > 32767) : value > 65535)
        return 0;
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(static_cast<WORD>(value));
}

void CheckDlgButton(HWND dialog, int id, UINT check)
{
    SendDlgItemMessage(dialog, id, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return static_cast<UINT>(-1);
    return static_cast<UINT>(SendMessage(item, BM_GETCHECK, 0, 0));
}

void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId)
{
    for (int id = firstId; id <= lastId; id++)
        SendDlgItemMessage(dialog, id, BM_SETCHECK, id == checkId, 0);
}
