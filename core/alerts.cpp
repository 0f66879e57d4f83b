// Alerts by error code. The problem and cause texts are string resources; the
// cause is the first of strings 5201, 5202 ... whose text holds the error code
// as text (a plain substring search, so "-10" finds "-108").
#include "core/alerts.h"

#include <cstdio>
#include <cstring>

#include "core/app_globals.h"
#include "core/settings_file.h"
#include "shell/app/about_panel.h"
#include "shell/app/interface_drawing.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

constexpr int kCauseSize = 256;
constexpr int kInfoSize = 40;
constexpr int kMessageSize = 256;

// What the alert dialog shows; filled before the dialog runs.
struct AlertContent {
    char problem[kAlertProblemLimit + 1];
    char cause[kCauseSize];
    char info[kInfoSize];
    HICON icon;
};

AlertContent gAlert;
BOOL gAlertShown = FALSE;
const char* gMessageText = nullptr;

HWND FrameWindow()
{
    return static_cast<HWND>(GetAppGlobalShort(kAppGlobalFrameWindow));
}

// The text after the codes: everything after the first ':'.
const char* CauseText(const char* cause)
{
    const char* colon = strchr(cause, ':');
    return colon ? colon + 1 : cause;
}

// The OLE server of mrsole, when that library is loaded and reports one: its
// OLE 1.0 server handle is the record's second 32-bit field.
uint32_t OleServerHandle()
{
    HMODULE ole = GetModuleHandle("MRSOLE");
    if (!ole)
        return 0;
    FARPROC proc = GetProcAddress(ole, "_GetServer");
    if (!proc)
        return 0;
    const void* server = WinplatProcCast<const void* (*)()>(proc)();
    if (!server)
        return 0;
    uint32_t handle = 0;
    memcpy(&handle, static_cast<const uint8_t*>(server) + 4, sizeof handle);
    return handle;
}

// Requests to the program's OLE server wait while the alert is up: the server
// library blocks them (export 4) and lets them through after (export 5, once
// for each request that queued meanwhile).
struct OleBlock {
    HINSTANCE library = 0;
    uint32_t server = 0;
};

OleBlock BlockOleServer()
{
    OleBlock block;
    uint32_t server = OleServerHandle();
    if (!server)
        return block;
    HINSTANCE library = LoadLibrary("OLESVR.DLL");
    if (library < 32)
        return block;
    FARPROC proc = GetProcAddress(library, MAKEINTRESOURCE(4));
    if (!proc) {
        FreeLibrary(library);
        return block;
    }
    WinplatProcCast<int16_t (*)(uint32_t)>(proc)(server);
    block.library = library;
    block.server = server;
    return block;
}

void UnblockOleServer(const OleBlock& block)
{
    if (!block.library)
        return;
    FARPROC proc = GetProcAddress(block.library, MAKEINTRESOURCE(5));
    if (proc) {
        auto unblock = WinplatProcCast<int16_t (*)(uint32_t, BOOL*)>(proc);
        constexpr int kMostQueued = 1000;  // a server that always has more stops here
        BOOL more = TRUE;
        for (int i = 0; more && i < kMostQueued; ++i) {
            more = FALSE;
            if (unblock(block.server, &more) != 0)
                break;
        }
    }
    FreeLibrary(block.library);
}

// Runs the alert once gAlert.problem holds the problem text.
void ShowAlert(int32_t error, int32_t location)
{
    gAlertShown = TRUE;
    HINSTANCE resources = ProgramResourceInstance();
    bool panelWasUp = SplashPanelWindow() != 0;
    if (panelWasUp)
        HideSplashPanel();
    FormatAlertInfo(error, location, gAlert.info, sizeof gAlert.info);
    FindAlertCause(resources, error, gAlert.cause, sizeof gAlert.cause);
    OleBlock block = BlockOleServer();
    DialogBox(resources, MAKEINTRESOURCE(kAlertDialog), FrameWindow(), ALERTDLGPROC);
    UnblockOleServer(block);
    if (panelWasUp)
        ShowSplashPanel();
}

void CenterOnDesktop(HWND dialog)
{
    CenterPanelOnDesktop(dialog, 0, 0);
}

}  // namespace

void FormatAlertInfo(int32_t error, int32_t location, char* text, size_t size)
{
    if (!text || size == 0)
        return;
    snprintf(text, size, "%ld / %ld", static_cast<long>(error), static_cast<long>(location));
}

UINT FindAlertCause(HINSTANCE resources, int32_t error, char* cause, int size)
{
    if (!cause || size <= 0)
        return 0;
    char code[8];
    snprintf(code, sizeof code, "%d", static_cast<int>(static_cast<int16_t>(error & 0xFFFF)));
    char text[kCauseSize];
    for (UINT id = kAlertFirstCauseString;; ++id) {
        if (LoadString(resources, id, text, sizeof text) <= 0)
            break;
        if (strstr(text, code)) {
            snprintf(cause, static_cast<size_t>(size), "%s", text);
            return id;
        }
    }
    if (LoadString(resources, kAlertDefaultCauseString, cause, size) <= 0)
        cause[0] = '\0';
    return kAlertDefaultCauseString;
}

void AlertWithText(const char* problem, int32_t error, int32_t location)
{
    snprintf(gAlert.problem, sizeof gAlert.problem, "%s", problem ? problem : "");
    ShowAlert(error, location);
}

void AlertByNumber(int32_t n, int32_t error, int32_t location)
{
    gAlert.problem[0] = '\0';
    int64_t id = int64_t{kAlertProblemStringBase} + n;
    if (id > 0 && id <= 0xFFFF &&
        LoadString(ProgramResourceInstance(), static_cast<UINT>(id), gAlert.problem,
                   sizeof gAlert.problem) <= 0)
        gAlert.problem[0] = '\0';
    ShowAlert(error, location);
}

int16_t AlertOutOfMemory()
{
    AlertByNumber(1, -108, 0);
    return 0;
}

BOOL AlertWasShown()
{
    return gAlertShown;
}

void ClearAlertShown()
{
    gAlertShown = FALSE;
}

BOOL ReportSettingsFileDamage()
{
    if (!TakeSettingsFileDamageNotice())
        return FALSE;
    char problem[kAlertProblemLimit + 1];
    if (LoadString(ProgramResourceInstance(), kSettingsDamagedString, problem, sizeof problem) <= 0)
        problem[0] = '\0';
    AlertWithText(problem, kStoreFileDamaged, 0);
    return TRUE;
}

BOOL ALERTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        CenterOnDesktop(dialog);
        SetDlgItemText(dialog, kAlertProblemItem, gAlert.problem);
        SetDlgItemText(dialog, kAlertCauseItem, CauseText(gAlert.cause));
        SetDlgItemText(dialog, kAlertInfoItem, gAlert.info);
        gAlert.icon = LoadIcon(0, IDI_HAND);
        InvalidateRect(dialog, nullptr, TRUE);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        RECT place{16, 15, 16, 15};  // dialog units of the client area
        MapDialogRect(dialog, &place);
        if (gAlert.icon)
            DrawIcon(dc, place.left, place.top, gAlert.icon);
        EndPaint(dialog, &paint);
        return TRUE;
    }
    case WM_COMMAND:
        if (wParam != IDOK)
            return FALSE;
        if (gAlert.icon)
            DestroyIcon(gAlert.icon);
        gAlert.icon = 0;
        EndDialog(dialog, 1);
        return TRUE;
    default:
        return FALSE;
    }
}

int16_t ShowMessageBox(const char* text)
{
    MessageBeep(0);
    gMessageText = text ? text : "";
    int result = DialogBox(ProgramResourceInstance(), MAKEINTRESOURCE(kMessageDialog), FrameWindow(),
                           TKSMESSAGEPROC);
    gMessageText = nullptr;
    return result > 0 ? 1 : 0;
}

int16_t ShowMessageString(int16_t id, HINSTANCE module)
{
    char text[kMessageSize];
    HINSTANCE from = module ? module : ProgramResourceInstance();
    if (LoadString(from, static_cast<UINT>(static_cast<uint16_t>(id)), text, sizeof text) <= 0)
        return 0;
    return ShowMessageBox(text);
}

BOOL TKSMESSAGEPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        CenterOnDesktop(dialog);
        SetDlgItemText(dialog, kMessageTextItem, gMessageText ? gMessageText : "");
        return TRUE;
    case WM_COMMAND:
        if (wParam != IDOK)
            return FALSE;
        EndDialog(dialog, 1);
        return TRUE;
    default:
        return FALSE;
    }
}
