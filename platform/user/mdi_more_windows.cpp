// "More Windows...": past nine children the Window menu lists only the first
// nine and this entry, whose dialog lists them all to choose one from.
#include "platform/user/mdi.h"

#include "win/user_controls.h"
#include "win/user_dialog.h"

static constexpr WORD kListId = 100;

static void Put(std::vector<BYTE>& bytes, int value)
{
    bytes.push_back(static_cast<BYTE>(value & 0xFF));
    bytes.push_back(static_cast<BYTE>((value >> 8) & 0xFF));
}

static void PutLong(std::vector<BYTE>& bytes, DWORD value)
{
    Put(bytes, static_cast<int>(value & 0xFFFF));
    Put(bytes, static_cast<int>(value >> 16));
}

static void PutString(std::vector<BYTE>& bytes, const char* text)
{
    for (; *text; ++text)
        bytes.push_back(static_cast<BYTE>(*text));
    bytes.push_back(0);
}

static void PutItem(std::vector<BYTE>& bytes, int x, int y, int cx, int cy, WORD id, DWORD style,
                    BYTE classByte, const char* text)
{
    Put(bytes, x), Put(bytes, y), Put(bytes, cx), Put(bytes, cy), Put(bytes, id);
    PutLong(bytes, style);
    bytes.push_back(classByte);
    PutString(bytes, text);
    bytes.push_back(0);  // no creation data
}

// The dialog: a list of every child's title, OK and Cancel.
static std::vector<BYTE> SelectWindowTemplate()
{
    std::vector<BYTE> bytes;
    PutLong(bytes, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    bytes.push_back(3);
    Put(bytes, 20), Put(bytes, 20), Put(bytes, 150), Put(bytes, 120);
    bytes.push_back(0);  // no menu
    bytes.push_back(0);  // the dialog class
    PutString(bytes, "Select Window");
    PutItem(bytes, 6, 6, 138, 86, kListId,
            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_GROUP | LBS_NOTIFY, 0x83, "");
    PutItem(bytes, 30, 98, 40, 14, IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
            0x80, "OK");
    PutItem(bytes, 80, 98, 40, 14, IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0x80,
            "Cancel");
    return bytes;
}

struct SelectWindowState {
    const std::vector<HWND>* children;
    HWND active;
};

// Ends with the chosen child's index plus one, or 0 when nothing is chosen.
static BOOL SelectWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* state = reinterpret_cast<const SelectWindowState*>(lParam);
        if (!state || !state->children)
            return TRUE;
        int selected = 0;
        for (size_t i = 0; i < state->children->size(); ++i) {
            HWND child = (*state->children)[i];
            char title[128] = {};
            GetWindowText(child, title, sizeof title);
            SendDlgItemMessage(dialog, kListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title));
            if (child == state->active)
                selected = static_cast<int>(i);
        }
        SendDlgItemMessage(dialog, kListId, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    bool chosen = wParam == IDOK || (wParam == kListId && HIWORD(lParam) == LBN_DBLCLK);
    if (chosen) {
        LRESULT index = SendDlgItemMessage(dialog, kListId, LB_GETCURSEL, 0, 0);
        EndDialog(dialog, index >= 0 ? static_cast<int>(index) + 1 : 0);
        return TRUE;
    }
    if (wParam == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

void UserMdiMoreWindows(HWND client, MdiClient* mdi)
{
    std::vector<HWND> children = mdi->children;
    SelectWindowState state{&children, mdi->active};
    std::vector<BYTE> bytes = SelectWindowTemplate();
    HINSTANCE instance = static_cast<HINSTANCE>(GetWindowWord(client, GWW_HINSTANCE));
    int answer = DialogBoxIndirectParam(instance, bytes.data(), static_cast<DWORD>(bytes.size()),
                                        mdi->frame, SelectWindowProc, reinterpret_cast<LPARAM>(&state));
    if (answer <= 0 || static_cast<size_t>(answer) > children.size())
        return;
    HWND chosen = children[static_cast<size_t>(answer - 1)];
    if (IsWindow(client) && IsWindow(chosen))
        SendMessage(client, WM_MDIACTIVATE, chosen, 0);
}
