// The About box and the start-up panel (dialog 2000). Both show the same
// pictures and figures; the panel is modeless while the program starts and
// carries a status line, the box is modal and closes on the first click or key.
#include "shell/app/about_panel.h"

#include <cstdio>
#include <initializer_list>
#include <cstring>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "shell/app/interface_drawing.h"
#include "shell/app/logo_animation.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/system.h"
#include "win/user.h"

namespace {

// Fills and runs one dialog template in two ways, as a modeless start-up panel and as a modal box.
// Both dialog procedures hand shared work to AboutPanelCommonProc, which fills the texts and
// subclasses the two picture controls on WM_INITDIALOG and undoes the subclassing on WM_DESTROY.
// The picture controls then paint through DRAWABOUTBITMAPPROC, which passes messages other than
// WM_PAINT to the procedure it replaced. gPanel holds the panel window, the procedure instances
// and the focus to give back, so window teardown must come before the instances are freed.
constexpr char kSaveBitsClass[] = "SaveBitsDialogClass";
constexpr int32_t kAppGlobalObjectListLength = 61;
constexpr int32_t kAppGlobalActiveDocWindow = 258;
constexpr int kStatusSize = 256;
constexpr int kVersionSize = 50;

// A picture control's subclassing: the procedure instance put in and the
// procedure it replaced.
struct PictureProcs {
    // Released only after the control has its old procedure back.
    FARPROC instance = nullptr;
    // Zero means not subclassed; DRAWABOUTBITMAPPROC then answers 0 to anything but WM_PAINT.
    intptr_t previous = 0;
};

struct PanelState {
    HWND panel = 0;
    FARPROC panelProc = nullptr;  // the instance of ABOUTMODELESSPROC
    HWND focusTaken = 0;          // the window the About box took the focus from
    PictureProcs left;
    PictureProcs right;
};

PanelState gPanel;

template <typename Proc>
FARPROC AsFarProc(Proc* proc)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(proc));
}

HWND FrameWindow()
{
    return static_cast<HWND>(GetAppGlobalShort(kAppGlobalFrameWindow));
}

PictureProcs& ProcsFor(int id)
{
    return id == kAboutLeftPicture ? gPanel.left : gPanel.right;
}

// The palette font is the panel's dialog font at normal weight, made once.
void MakePaletteFont(HWND dialog)
{
    // Must run before SetPanelFont, which applies the font made here. When the dialog reports no
    // font, or its description can't be read, nothing is stored and the controls keep the font
    // they have.
    if (PaletteFontIfMade())
        return;
    HFONT dialogFont = static_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
    LOGFONT logFont{};
    if (!dialogFont || GetObject(dialogFont, sizeof logFont, &logFont) != sizeof logFont)
        return;
    logFont.lfWeight = FW_NORMAL;
    SetPaletteFont(CreateFontIndirect(&logFont));
}

void SetPanelFont(HWND dialog)
{
    HFONT font = PaletteFontIfMade();
    if (!font)
        return;
    // Walks the dialog's direct children in window order; FALSE asks them not to redraw for the
    // change.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessage(child, WM_SETFONT, font, FALSE);
}

void SubclassPicture(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return;
    PictureProcs& procs = ProcsFor(id);
    procs.instance = MakeProcInstance(AsFarProc(&DRAWABOUTBITMAPPROC), ProgramResourceInstance());
    // The call swaps the procedure and returns the old one, which is needed both for forwarding
    // messages and for the later restore.
    procs.previous = SetWindowLongPtr(control, GWL_WNDPROC,
                                      reinterpret_cast<intptr_t>(WinplatProcCast<WNDPROC>(procs.instance)));
}

void RestorePictureControlProcs(HWND dialog)
{
    for (int id : {kAboutLeftPicture, kAboutRightPicture}) {
        PictureProcs& procs = ProcsFor(id);
        HWND control = GetDlgItem(dialog, id);
        // The control gets its old procedure back before the instance is freed, otherwise its next
        // message would call a freed address. This works from WM_DESTROY because a parent receives
        // that message while its children still exist.
        if (control && procs.previous)
            SetWindowLongPtr(control, GWL_WNDPROC, procs.previous);
        if (procs.instance)
            FreeProcInstance(procs.instance);
        // Clearing the record makes a repeated call harmless and lets the next dialog start from
        // empty.
        procs = PictureProcs{};
    }
}

void SetUpAboutPanel(HWND dialog)
{
    // Placed 40 pixels above the exact centre.
    CenterPanelOnDesktop(dialog, 0, -40);
    MakePaletteFont(dialog);
    SetPanelFont(dialog);
    char text[kStatusSize];
    FormatFreeMemory(GetFreeSpace(0), text, sizeof text);
    SetDlgItemText(dialog, kAboutFreeMemory, text);
    DWORD version = GetVersion();
    // GetVersion puts the major number in the low byte and the minor in the next: a low word of
    // 0x0A03 gives "3.10".
    snprintf(text, sizeof text, "%d.%d", static_cast<int>(version & 0xFF),
             static_cast<int>((version >> 8) & 0xFF));
    SetDlgItemText(dialog, kAboutWindowsVersion, text);
    int objects = 0;
    // The list length counts one entry more than is shown, so a length of 5 reads as 4 objects.
    // With no active document window the figure is 0.
    if (GetAppGlobalShort(kAppGlobalActiveDocWindow))
        objects = GetAppGlobalShort(kAppGlobalObjectListLength) - 1;
    snprintf(text, sizeof text, "%d", objects);
    SetDlgItemText(dialog, kAboutObjectCount, text);
    char versionText[kVersionSize + 1];
    if (LoadString(ProgramResourceInstance(), kVersionString, versionText, kVersionSize) <= 0)
        versionText[0] = '\0';
    SetDlgItemText(dialog, kAboutVersion, versionText);
    SubclassPicture(dialog, kAboutLeftPicture);
    SubclassPicture(dialog, kAboutRightPicture);
}

bool IsCloseMessage(UINT message)
{
    // Presses count, releases do not, so letting go of the key or button that opened the box does
    // not close it.
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return true;
    default:
        return false;
    }
}

// The small area of the left picture that answers a right click.
bool InLogoSpot(LPARAM lParam)
{
    // The casts keep the sign: with the mouse captured, a click left of or above the dialog has
    // negative coordinates, which unsigned words would turn into large positive ones. The spot
    // covers 17 to 59 on both axes.
    int x = static_cast<int16_t>(LOWORD(lParam));
    int y = static_cast<int16_t>(HIWORD(lParam));
    return x > 16 && x < 60 && y > 16 && y < 60;
}

}  // namespace

BOOL RegisterSaveBitsDialogClass(HINSTANCE resources)
{
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = SAVEBITSDIALOGPROC;
    // DefDlgProc keeps its own data in these extra window bytes, so a dialog class must reserve
    // them.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = resources;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = kSaveBitsClass;
    return RegisterClass(&wc) != 0;
}

void CenterPanelOnDesktop(HWND window, int dx, int dy)
{
    RECT desktop, own;
    GetClientRect(GetDesktopWindow(), &desktop);
    GetWindowRect(window, &own);
    int width = own.right - own.left;
    int height = own.bottom - own.top;
    // On a 640 by 480 desktop a 400 by 300 panel gets 120 and 90; with the shift (0, -40) it lands
    // at (120, 50). A panel larger than the desktop gets a negative position.
    int x = ((desktop.right - desktop.left) - width) >> 1;
    int y = ((desktop.bottom - desktop.top) - height) >> 1;
    MoveWindow(window, x + dx, y + dy, width, height, FALSE);
}

void FormatFreeMemory(DWORD bytes, char* text, int size)
{
    if (!text || size <= 0)
        return;
    // Widening to 64 bits keeps the added 512 from wrapping for values near the top of a DWORD.
    // 1535 bytes give "1K", 1536 give "2K".
    snprintf(text, static_cast<size_t>(size), "%ldK", static_cast<long>((uint64_t{bytes} + 512) >> 10));
}

HWND ShowSplashPanel()
{
    if (gPanel.panel)
        return gPanel.panel;
    gPanel.panelProc = MakeProcInstance(AsFarProc(&ABOUTMODELESSPROC), ProgramResourceInstance());
    gPanel.panel = CreateDialog(ProgramResourceInstance(), MAKEINTRESOURCE(kAboutDialog), FrameWindow(),
                                WinplatProcCast<DLGPROC>(gPanel.panelProc));
    return gPanel.panel;
}

void HideSplashPanel()
{
    // DestroyWindow sends WM_DESTROY through panelProc, so the instance is freed only afterwards.
    if (gPanel.panel)
        DestroyWindow(gPanel.panel);
    gPanel.panel = 0;
    if (gPanel.panelProc)
        FreeProcInstance(gPanel.panelProc);
    gPanel.panelProc = nullptr;
}

HWND SplashPanelWindow()
{
    return gPanel.panel;
}

LRESULT SetSplashStatus(LPCSTR text, LPCSTR suffix)
{
    if (!gPanel.panel)
        return 0;
    char line[kStatusSize + 1] = "";
    // Null also passes IS_INTRESOURCE, hence the separate test first. Null text, or a string that
    // can't be loaded, leaves the line empty and the suffix stands alone.
    if (text && IS_INTRESOURCE(text)) {
        UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(text));
        if (LoadString(ProgramResourceInstance(), id, line, kStatusSize) <= 0)
            line[0] = '\0';
    } else if (text) {
        snprintf(line, sizeof line, "%s", text);
    }
    if (suffix) {
        size_t used = strlen(line);
        // At most 256 characters are used by now, so there is always room for the terminator; a
        // suffix that is too long is cut.
        snprintf(line + used, sizeof line - used, "%s", suffix);
    }
    return SendDlgItemMessage(gPanel.panel, kAboutStatusLine, WM_SETTEXT, 0,
                              reinterpret_cast<LPARAM>(line));
}

void ShowAboutBox()
{
    FARPROC proc = MakeProcInstance(AsFarProc(&ABOUTDIALOGPROC), ProgramResourceInstance());
    DialogBox(ProgramResourceInstance(), MAKEINTRESOURCE(kAboutDialog), FrameWindow(),
              WinplatProcCast<DLGPROC>(proc));
    // DialogBox returns only once the box has closed, so the instance is no longer in use.
    FreeProcInstance(proc);
}

LRESULT SAVEBITSDIALOGPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = DefDlgProc(window, message, wParam, lParam);
    // No border or caption to drag: the whole panel is client area.
    return message == WM_NCHITTEST ? HTCLIENT : result;
}

BOOL AboutPanelCommonProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetUpAboutPanel(dialog);
        // FALSE tells the dialog manager not to set the focus itself, which lets ABOUTDIALOGPROC
        // leave it with no window.
        return FALSE;
    case WM_CTLCOLOR: {
        HDC dc = static_cast<HDC>(wParam);
        // The low word of lParam is the control's handle. The version string is white on black,
        // everything else black on white; the returned stock brush fills the background and needs
        // no freeing.
        bool version = GetDlgCtrlID(static_cast<HWND>(LOWORD(lParam))) == kAboutVersion;
        SetBkColor(dc, version ? RGB(0, 0, 0) : RGB(255, 255, 255));
        SetTextColor(dc, version ? RGB(255, 255, 255) : RGB(0, 0, 0));
        return static_cast<BOOL>(GetStockObject(version ? BLACK_BRUSH : WHITE_BRUSH));
    }
    case WM_DESTROY:
        RestorePictureControlProcs(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}

LRESULT DRAWABOUTBITMAPPROC(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool left = GetDlgCtrlID(control) == kAboutLeftPicture;
    if (message != WM_PAINT) {
        intptr_t previous = ProcsFor(left ? kAboutLeftPicture : kAboutRightPicture).previous;
        if (!previous)
            return 0;
        return CallWindowProc(reinterpret_cast<WNDPROC>(previous), control, message, wParam, lParam);
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(control, &paint);
    RECT client;
    GetClientRect(control, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(left ? BLACK_BRUSH : WHITE_BRUSH)));
    HRGN clip = CreateRectRgn(client.left, client.top, client.right, client.bottom);
    if (clip) {
        // The device context takes a copy of the region, so the region can be deleted at once.
        SelectClipRgn(dc, clip);
        DeleteObject(clip);
    }
    DrawResourceBitmapCentered(dc, &client, ProgramResourceInstance(),
                               left ? kAboutBitmapLeft : kAboutBitmapRight, SRCCOPY);
    SelectClipRgn(dc, 0);
    EndPaint(control, &paint);
    return 0;
}

BOOL ABOUTMODELESSPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return AboutPanelCommonProc(dialog, message, wParam, lParam);
    BOOL result = AboutPanelCommonProc(dialog, message, wParam, lParam);
    // Shown only after the common setup has filled the texts; UpdateWindow then paints without
    // waiting for the message loop.
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
    return result;
}

BOOL ABOUTDIALOGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        BOOL result = AboutPanelCommonProc(dialog, message, wParam, lParam);
        // With no focus window, key presses reach the active dialog as WM_SYSKEYDOWN instead of
        // going to a control. The capture below likewise brings it clicks made outside its area.
        gPanel.focusTaken = SetFocus(0);
        SetCapture(dialog);
        SetCursorShape(LoadCursor(0, IDC_ARROW));
        return result;
    }
    // There is no return here: a right press in the spot plays the animation and then goes on to
    // the closing steps.
    if (message == WM_RBUTTONDOWN && InLogoSpot(lParam))
        PlayLogoAnimation(dialog);
    if (!IsCloseMessage(message))
        return AboutPanelCommonProc(dialog, message, wParam, lParam);
    // While the start-up panel is up, a closing message is swallowed and the box stays open.
    if (gPanel.panel)
        return FALSE;
    SetFocus(gPanel.focusTaken);
    ReleaseCapture();
    EndDialog(dialog, 1);
    return TRUE;
}
