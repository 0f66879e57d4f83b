// Dialog boxes: creation from a template, DefDlgProc, the modal loop and
// EndDialog. A dialog's state lives beside the window, keyed by its handle;
// the DLGWINDOWEXTRA bytes keep the Win16 message result (offset 0) and the
// application's word at offset 8, as programs read them with GetWindowLong.
#include "platform/user/dialog.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <strings.h>

#include "platform/display/display.h"
#include "platform/user/control_classes.h"
#include "platform/user/dialog_template.h"
#include "win/testing/dialog.h"
#include "platform/kernel/resource_bytes.h"
#include "platform/user/startup.h"
#include "platform/user/window_record.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/resource.h"

namespace {

constexpr int kMsgResultOffset = 0;
constexpr LPCSTR kDialogClass = "#32770";

struct DialogState {
    DLGPROC proc = nullptr;
    HFONT font = 0;
    bool ownsFont = false;
    int baseX = 8;   // dialog base units: average character width and height
    int baseY = 16;
    bool modal = false;
    bool ended = false;
    int result = 0;
    WORD defaultId = 0;
    HWND savedFocus = 0;
};

int ScaleUnits(int value, int numerator, int denominator)
{
    int64_t product = static_cast<int64_t>(value) * numerator;
    int64_t half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

std::map<HWND, DialogState>& States()
{
    static std::map<HWND, DialogState> states;
    return states;
}

DialogState* StateOf(HWND hwnd)
{
    auto found = States().find(hwnd);
    return found == States().end() ? nullptr : &found->second;
}

void FontUnits(HFONT font, int* x, int* y)
{
    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    *x = metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : 8;
    *y = metrics.tmHeight > 0 ? metrics.tmHeight : 16;
}

HBRUSH WindowBrush()
{
    static HBRUSH brush = 0;
    static COLORREF colour = 0;
    COLORREF wanted = GetSysColor(COLOR_WINDOW);
    if (!brush || colour != wanted) {
        if (brush)
            DeleteObject(brush);
        brush = CreateSolidBrush(wanted);
        colour = wanted;
    }
    return brush;
}

// Messages whose answer is the dialog procedure's own return value rather
// than the message result it stored.
bool AnswersDirectly(UINT message)
{
    return message == WM_CTLCOLOR || message == WM_INITDIALOG || message == WM_QUERYDRAGICON;
}

HWND FirstTabItem(HWND dialog)
{
    return GetNextDlgTabItem(dialog, 0, FALSE);
}

void RestoreFocus(HWND dialog, DialogState* state)
{
    HWND target = state && IsWindow(state->savedFocus) && IsChild(dialog, state->savedFocus)
                      ? state->savedFocus
                      : FirstTabItem(dialog);
    if (target)
        SetFocus(target);
}

LRESULT DefaultHandling(HWND dialog, DialogState* state, UINT message, WPARAM wParam,
                        LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        HDC dc = static_cast<HDC>(wParam);
        HBRUSH brush = static_cast<HBRUSH>(
            SendMessage(dialog, WM_CTLCOLOR, wParam, MAKELPARAM(dialog, CTLCOLOR_DLG)));
        RECT rect;
        GetClientRect(dialog, &rect);
        FillRect(dc, &rect, brush ? brush : WindowBrush());
        return 1;
    }
    case WM_CTLCOLOR: {
        HDC dc = static_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return static_cast<LRESULT>(WindowBrush());
    }
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PostMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
        return 0;
    }
    case WM_SETFOCUS:
        RestoreFocus(dialog, state);
        return 0;
    case WM_ACTIVATE:
        if (state && LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(dialog, focus))
                state->savedFocus = focus;
        } else if (state) {
            RestoreFocus(dialog, state);
        }
        return 0;
    case WM_GETFONT:
        return state ? static_cast<LRESULT>(state->font) : 0;
    case DM_GETDEFID:
        return state && state->defaultId ? MAKELONG(state->defaultId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (state)
            state->defaultId = static_cast<WORD>(wParam);
        return TRUE;
    case WM_NCDESTROY:
        if (state) {
            if (state->ownsFont)
                DeleteObject(state->font);
            States().erase(dialog);
        }
        return DefWindowProc(dialog, message, wParam, lParam);
    default:
        return DefWindowProc(dialog, message, wParam, lParam);
    }
}

// A numbered item text only means something to an icon static, which takes
// "#n" as the name of its icon.
static std::string NumberedItemText(const DialogItemTemplate& item)
{
    bool iconStatic = strcasecmp(item.className.c_str(), "Static") == 0 && (item.style & 0x0F) == SS_ICON;
    if (!iconStatic)
        return std::string();
    char name[8];
    snprintf(name, sizeof name, "#%u", item.text.number);
    return name;
}

HWND CreateFromTemplate(HINSTANCE instance, const BYTE* bytes, DWORD size, HWND owner,
                        DLGPROC proc, LPARAM param, bool modal)
{
    DialogTemplate dialog;
    if (!ParseDialogTemplate(bytes, size, &dialog))
        return 0;
    LPCSTR className = dialog.className.empty() ? kDialogClass : dialog.className.c_str();
    WNDCLASS wc{};
    if (!GetClassInfo(instance, className, &wc) || wc.cbWndExtra < DLGWINDOWEXTRA)
        return 0;
    if (owner && !IsWindow(owner))
        return 0;

    DialogState state;
    state.proc = proc;
    state.modal = modal;
    if (dialog.style & DS_SETFONT) {
        HDC dc = GetDC(0);
        int height = -ScaleUnits(dialog.pointSize, GetDeviceCaps(dc, LOGPIXELSY), 72);
        ReleaseDC(0, dc);
        state.font = CreateFont(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                                dialog.faceName.c_str());
        state.ownsFont = state.font != 0;
    }
    FontUnits(state.font, &state.baseX, &state.baseY);

    RECT rect{0, 0, static_cast<int16_t>(ScaleUnits(dialog.cx, state.baseX, 4)),
              static_cast<int16_t>(ScaleUnits(dialog.cy, state.baseY, 8))};
    DWORD exStyle = (dialog.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    if (dialog.style & DS_SYSMODAL)
        exStyle |= WS_EX_TOPMOST;
    DWORD style = dialog.style & ~WS_VISIBLE;
    AdjustWindowRectEx(&rect, style, dialog.menu.present, exStyle);
    POINT origin{static_cast<int16_t>(ScaleUnits(dialog.x, state.baseX, 4)),
                 static_cast<int16_t>(ScaleUnits(dialog.y, state.baseY, 8))};
    if (owner && !(style & WS_CHILD) && !(dialog.style & DS_ABSALIGN))
        ClientToScreen(owner, &origin);

    HWND hwnd = CreateWindowEx(exStyle, className, dialog.caption.c_str(), style,
                               origin.x + rect.left, origin.y + rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, owner, 0, instance, nullptr);
    if (!hwnd) {
        if (state.ownsFont)
            DeleteObject(state.font);
        return 0;
    }
    States()[hwnd] = state;
    if (state.font)
        SendMessage(hwnd, WM_SETFONT, state.font, FALSE);

    for (const DialogItemTemplate& item : dialog.items) {
        std::string text = item.text.isNumber ? NumberedItemText(item) : item.text.text;
        HWND control = CreateWindowEx(
            WS_EX_NOPARENTNOTIFY, item.className.c_str(), text.c_str(), item.style | WS_CHILD,
            ScaleUnits(item.x, state.baseX, 4), ScaleUnits(item.y, state.baseY, 8),
            ScaleUnits(item.cx, state.baseX, 4), ScaleUnits(item.cy, state.baseY, 8), hwnd,
            static_cast<HMENU>(item.id), instance, nullptr);
        if (!control) {
            DestroyWindow(hwnd);
            return 0;
        }
        // Items follow the template in z-order: that order is the tab order.
        SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (state.font)
            SendMessage(control, WM_SETFONT, state.font, FALSE);
        DialogState* live = StateOf(hwnd);
        if (live && !live->defaultId && (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            live->defaultId = item.id;
    }

    HWND first = FirstTabItem(hwnd);
    if (SendMessage(hwnd, WM_INITDIALOG, first, param) && first)
        SetFocus(first);
    DialogState* live = StateOf(hwnd);
    if (!IsWindow(hwnd) || !live)
        return 0;
    if ((dialog.style & WS_VISIBLE) && !live->ended)
        ShowWindow(hwnd, SW_SHOWNORMAL);
    return hwnd;
}

bool TemplateFromResource(HINSTANCE instance, LPCSTR name, WinplatResourceBytes* bytes)
{
    return WinplatFindResourceBytes(instance, RT_DIALOG, name, bytes);
}

// Disables what a modal dialog blocks: its owner, or for a system-modal one
// every other enabled top-level window. Answers the windows to enable again.
std::vector<HWND> DisableForModal(HWND owner, bool systemModal)
{
    std::vector<HWND> disabled;
    if (systemModal) {
        for (HWND hwnd = GetWindow(GetDesktopWindow(), GW_CHILD); hwnd;
             hwnd = GetWindow(hwnd, GW_HWNDNEXT))
            disabled.push_back(hwnd);
    } else if (owner) {
        disabled.push_back(owner);
    }
    std::vector<HWND> changed;
    for (HWND hwnd : disabled) {
        if (IsWindowEnabled(hwnd)) {
            EnableWindow(hwnd, FALSE);
            changed.push_back(hwnd);
        }
    }
    return changed;
}

std::deque<int>& PendingPresses()
{
    static std::deque<int> presses;
    return presses;
}

// The test interface's answer for a dialog that waits for input.
bool PressPendingButton(HWND dialog)
{
    if (PendingPresses().empty())
        return false;
    int id = PendingPresses().front();
    PendingPresses().pop_front();
    HWND item = GetDlgItem(dialog, id);
    if (item && (SendMessage(item, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON))
        UserButtonClick(item);
    else
        SendMessage(dialog, WM_COMMAND, id, MAKELPARAM(item, BN_CLICKED));
    return true;
}

// A box only input can answer, waiting when none can come: timers and paints
// would go on for ever without ending it.
[[noreturn]] void StopUnanswered(const std::string& description)
{
    fprintf(stderr, "winplat: %s waits for an answer that cannot come\n", description.c_str());
    abort();
}

// `unanswered`: the description of a box only input can answer, or null.
int RunModal(HWND dialog, HWND owner, bool noIdle, const std::string* unanswered)
{
    bool pressed = false;
    bool idleSent = false;
    for (;;) {
        DialogState* state = StateOf(dialog);
        if (!state || state->ended || !IsWindow(dialog))
            break;
        MSG msg;
        if (!PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE)) {
            if (!pressed && PressPendingButton(dialog)) {
                pressed = true;
                continue;
            }
            if (!noIdle && !idleSent && owner) {
                idleSent = true;
                SendMessage(owner, WM_ENTERIDLE, MSGF_DIALOGBOX, MAKELPARAM(dialog, 0));
                continue;
            }
            if (unanswered && !DisplayInputMayCome())
                StopUnanswered(*unanswered);
        }
        idleSent = false;
        if (!GetMessage(&msg, 0, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (CallMsgFilter(&msg, MSGF_DIALOGBOX))
            continue;
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    DialogState* state = StateOf(dialog);
    return state ? state->result : 0;
}

int ModalFromBytes(HINSTANCE instance, const BYTE* bytes, DWORD size, HWND owner, DLGPROC proc,
                   LPARAM param, const std::string* unanswered = nullptr)
{
    DialogTemplate probe;
    if (!ParseDialogTemplate(bytes, size, &probe))
        return -1;
    if (owner && !IsWindow(owner))
        return -1;
    // A child window cannot own a dialog: its top-level window does.
    while (owner && (GetWindowLong(owner, GWL_STYLE) & WS_CHILD))
        owner = GetParent(owner);
    std::vector<HWND> disabled = DisableForModal(owner, (probe.style & DS_SYSMODAL) != 0);
    HWND dialog = CreateFromTemplate(instance, bytes, size, owner, proc, param, true);
    int result = -1;
    if (dialog) {
        DialogState* state = StateOf(dialog);
        if (state && !state->ended)
            ShowWindow(dialog, SW_SHOWNORMAL);
        result = RunModal(dialog, owner, (probe.style & DS_NOIDLEMSG) != 0, unanswered);
    }
    for (HWND hwnd : disabled)
        EnableWindow(hwnd, TRUE);
    if (dialog && IsWindow(dialog)) {
        if (owner && IsWindow(owner))
            SetActiveWindow(owner);
        DestroyWindow(dialog);
    }
    return result;
}

}  // namespace

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogState* state = StateOf(dialog);
    if (state && state->proc) {
        SetWindowLong(dialog, kMsgResultOffset, 0);
        BOOL handled = state->proc(dialog, message, wParam, lParam);
        state = StateOf(dialog);
        if (AnswersDirectly(message) && (handled || message == WM_INITDIALOG))
            return handled;
        if (handled)
            return IsWindow(dialog) ? GetWindowLong(dialog, kMsgResultOffset) : 0;
    }
    if (message == WM_INITDIALOG)
        return TRUE;
    return DefaultHandling(dialog, state, message, wParam, lParam);
}

void EndDialog(HWND dialog, int result)
{
    DialogState* state = StateOf(dialog);
    if (!state)
        return;
    state->ended = true;
    state->result = result;
    if (state->modal)
        ShowWindow(dialog, SW_HIDE);
}

HWND CreateDialogIndirectParam(HINSTANCE instance, const void* dialogTemplate, DWORD size,
                               HWND owner, DLGPROC proc, LPARAM param)
{
    return CreateFromTemplate(instance, static_cast<const BYTE*>(dialogTemplate), size, owner,
                              proc, param, false);
}

HWND CreateDialogIndirect(HINSTANCE instance, const void* dialogTemplate, DWORD size, HWND owner,
                          DLGPROC proc)
{
    return CreateDialogIndirectParam(instance, dialogTemplate, size, owner, proc, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                       LPARAM param)
{
    WinplatResourceBytes bytes{};
    if (!TemplateFromResource(instance, templateName, &bytes))
        return 0;
    return CreateDialogIndirectParam(instance, bytes.data, bytes.size, owner, proc, param);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc)
{
    return CreateDialogParam(instance, templateName, owner, proc, 0);
}

int DialogBoxIndirectParam(HINSTANCE instance, const void* dialogTemplate, DWORD size, HWND owner,
                           DLGPROC proc, LPARAM param)
{
    return ModalFromBytes(instance, static_cast<const BYTE*>(dialogTemplate), size, owner, proc,
                          param);
}

int UserRunMessageBox(const void* dialogTemplate, DWORD size, HWND owner, DLGPROC proc, LPARAM param,
                      const std::string& description)
{
    return ModalFromBytes(0, static_cast<const BYTE*>(dialogTemplate), size, owner, proc, param, &description);
}

int DialogBoxIndirect(HINSTANCE instance, const void* dialogTemplate, DWORD size, HWND owner,
                      DLGPROC proc)
{
    return DialogBoxIndirectParam(instance, dialogTemplate, size, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param)
{
    WinplatResourceBytes bytes{};
    if (!TemplateFromResource(instance, templateName, &bytes))
        return -1;
    return ModalFromBytes(instance, bytes.data, bytes.size, owner, proc, param);
}

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc)
{
    return DialogBoxParam(instance, templateName, owner, proc, 0);
}

void MapDialogRect(HWND dialog, LPRECT rect)
{
    DialogState* state = StateOf(dialog);
    if (!state || !rect)
        return;
    rect->left = static_cast<int16_t>(ScaleUnits(rect->left, state->baseX, 4));
    rect->right = static_cast<int16_t>(ScaleUnits(rect->right, state->baseX, 4));
    rect->top = static_cast<int16_t>(ScaleUnits(rect->top, state->baseY, 8));
    rect->bottom = static_cast<int16_t>(ScaleUnits(rect->bottom, state->baseY, 8));
}

DWORD GetDialogBaseUnits()
{
    int x = 0, y = 0;
    FontUnits(0, &x, &y);
    return MAKELONG(x, y);
}

HFONT UserDialogFont(HWND dialog)
{
    DialogState* state = StateOf(dialog);
    return state && state->font ? state->font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

void WinplatTestPressInNextDialog(int id)
{
    PendingPresses().push_back(id);
}

int WinplatTestPendingDialogPresses()
{
    return static_cast<int>(PendingPresses().size());
}

void UserResetDialogs()
{
    PendingPresses().clear();
    for (auto& entry : States())
        if (entry.second.ownsFont)
            DeleteObject(entry.second.font);
    States().clear();
}

void UserRegisterDialogClass()
{
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
    wc.lpfnWndProc = DefDlgProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kDialogClass;
    UserRegisterSystemClass(&wc);
}
