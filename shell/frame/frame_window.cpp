/*
 * Runs the program's main window: it builds the menu bar, toolbox and MDI client on creation,
 * shares their handles through gFrame and the app globals, and takes them down again on
 * destruction. APPLWINDOWPROC sorts the messages to small handlers, and what they do not settle
 * goes through PassOn to DefFrameProc. The event state captured when a menu is entered stays in
 * gFrame until the command arrives, so the command sees the keys held at that time. A timer, a
 * message hook and a subclass procedure for the MDI client work from the same state.
 */
#include "shell/frame/frame_window.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/input_state.h"
#include "document/file_commands.h"
#include "document/file_commands_ole.h"
#include "paint/float_selection.h"
#include "print/printer_records.h"
#include "render/bit_cache.h"
#include "document/document_state.h"
#include "shell/document/document_window.h"
#include "core/tool_fastload.h"
#include "core/tool_loading.h"
#include "core/tool_messages.h"
#include "shell/app/help.h"
#include "shell/app/interface_drawing.h"
#include "shell/app/startup.h"
#include "shell/app/three_d_objects.h"
#include "document/document_windows.h"
#include "shell/document/view_window.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/frame/background_menu_load.h"
#include "shell/frame/clipboard_commands.h"
#include "shell/frame/menu_dispatch.h"
#include "shell/frame/menu_numbers.h"
#include "shell/frame/menu_state.h"
#include "shell/palettes/toolbox.h"
#include "text/japanese.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_selection.h"
#include "win/global_memory.h"
#include "win/profile.h"
#include "win/resource.h"
#include "win/shellapi.h"
#include "win/user.h"

namespace {

constexpr UINT kFormatNameString = 186;
constexpr int32_t kVarMdiClient = 255;
constexpr int32_t kVarProgramInstance = 256;
constexpr int32_t kVarActiveDocWindow = 258;

// There is one instance, gFrame, filled during WM_CREATE and emptied in OnDestroy. The toolbox
// handle is the exception in that it arrives through SetToolboxWindow.
struct FrameState {
    HWND frame = 0;
    HWND mdiClient = 0;
    HWND toolbox = 0;
    WNDPROC mdiClientProc = nullptr;
    HHOOK messageFilter = 0;
    EventRecord menuState{};
    BOOL translatingAccelerators = FALSE;
    DWORD menuHelpContext = 0;
    // The frame's screen bits while another program is active.
    WindowBitsCache* bitsCache = nullptr;
};

FrameState gFrame;

HWND ActiveDocumentWindow()
{
    return static_cast<HWND>(GetAppGlobalShort(kVarActiveDocWindow));
}

void InstallMessageFilter(HWND frame)
{
    HINSTANCE instance = static_cast<HINSTANCE>(GetWindowWord(frame, GWW_HINSTANCE));
    // The hook is tied to the frame's own task, so it does not see the dialogs of other programs.
    gFrame.messageFilter = SetWindowsHookEx(WH_MSGFILTER, MESSAGEFILTERFUNC, instance, GetWindowTask(frame));
}

void RemoveMessageFilter()
{
    if (gFrame.messageFilter != 0)
        UnhookWindowsHookEx(gFrame.messageFilter);
    // Zeroing the handle makes a second call harmless.
    gFrame.messageFilter = 0;
}

HWND CreateMdiClient(HWND frame, HINSTANCE instance)
{
    HMENU bar = GetMenu(frame);
    CLIENTCREATESTRUCT client{};
    // Positions count from 0, so this is the eighth menu of the bar; the MDI client lists the open
    // documents there, with command ids rising from idFirstChild. Inserting a menu before it means
    // changing this number.
    client.hWindowMenu = bar != 0 ? GetSubMenu(bar, 7) : 0;
    client.idFirstChild = kFirstDocumentCommand;
    // The window is made with no size, because OnSize places it beside the toolbox.
    HWND mdi = CreateWindow("mdiclient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0, 0, 0,
                            0, frame, static_cast<HMENU>(kMdiClientId), instance, &client);
    if (mdi == 0)
        return 0;
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(mdi, GWL_WNDPROC));
    if (previous != nullptr) {
        // The old procedure is stored before the subclass goes in: MDICLIENTSUBCLASSPROC answers 0
        // to what it would pass on while mdiClientProc is null.
        gFrame.mdiClientProc = previous;
        SetWindowLongPtr(mdi, GWL_WNDPROC, reinterpret_cast<intptr_t>(&MDICLIENTSUBCLASSPROC));
    }
    ShowWindow(mdi, SW_SHOW);
    return mdi;
}

constexpr UINT kFrameTimer = 1;
constexpr UINT kFrameTimerPeriod = 100;

// Timer 1: the caret of the edited text blinks and a floating paint
// selection's ants march, while a document of this frame is in front.
// (Inside this namespace the name hides the platform's timer type.)
void TIMERPROC(HWND, UINT, UINT, DWORD)
{
    if (gFrame.frame == 0 || GetActiveWindow() != gFrame.frame || GetAppGlobalShort(kVarActiveDocWindow) == 0)
        return;
    if (TEEditedObject() != -1) {
        Handle record = TEGlobalRecord();
        if (record != 0)
            TEIdle(&record);
    }
    // Holding Tab pauses the ants, while the caret above goes on blinking.
    if (FloatingSelection* selection = FloatingPaintSelection(); selection != nullptr && !TabKeyDown())
        selection->StepMarchingAnts();
}

LRESULT OnCreate(HWND hwnd, LPARAM lParam)
{
    const CREATESTRUCT* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
    HINSTANCE instance = create != nullptr ? create->hInstance : ProgramInstance();
    // The handle is recorded before anything else is built, so code called from here on can
    // already ask FrameWindow for it.
    gFrame.frame = hwnd;
    SetAppGlobalShort(kAppGlobalFrameWindow, static_cast<int16_t>(hwnd));
    InstallMessageFilter(hwnd);
    HMENU bar = LoadMenu(ProgramResourceInstance(), MAKEINTRESOURCE(1));
    if (bar != 0)
        SetMenu(hwnd, bar);
    CreateToolbox(hwnd);
    gFrame.mdiClient = CreateMdiClient(hwnd, instance);
    // The document windows are made through these.
    SetAppGlobalShort(kVarMdiClient, static_cast<int16_t>(gFrame.mdiClient));
    SetAppGlobalShort(kVarProgramInstance, static_cast<int16_t>(instance));
    SetTimer(hwnd, kFrameTimer, kFrameTimerPeriod, &TIMERPROC);
    gFrame.bitsCache = NewWindowBitsCache(nullptr);
    return 0;
}

void OnSize(LPARAM lParam)
{
    int width = LOWORD(lParam);
    int height = HIWORD(lParam);
    if (gFrame.toolbox != 0)
        MoveWindow(gFrame.toolbox, 0, 0, kToolboxWidth, height, TRUE);
    if (gFrame.mdiClient != 0) {
        // A frame 640 wide leaves 588 for the client; one narrower than the toolbox gives 0
        // instead of a negative width.
        int clientWidth = width > kToolboxWidth ? width - kToolboxWidth : 0;
        MoveWindow(gFrame.mdiClient, kToolboxWidth, 0, clientWidth, height, TRUE);
    }
}

// Another program's window coming to the front: the frame keeps its own
// screen bits, unless the window belongs to the drawing.
void OnActivate(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) != WA_INACTIVE)
        return;
    HWND parent = GetParent(static_cast<HWND>(LOWORD(lParam)));
    if (TheDocumentState().var136 != 0 || parent == GetActiveDocWindow() || parent == hwnd
        || parent == GetActiveView())
        return;
    CacheWindowBits(gFrame.bitsCache, hwnd);
}

// Palettes come back only when a document is open, but leaving the program hides them in any case.
// The cached bits are dropped on return, since they are wanted only while another program is in
// front.
void OnActivateApp(HWND hwnd, BOOL active)
{
    if (active) {
        if (OpenDocumentCount() > 0)
            ShowAllFloatWindows();
        ResetImeCaretCache();
        ForgetCachedWindowBits(gFrame.bitsCache, hwnd);
        // GetLastActivePopup answers the frame itself when it has no pop-up, so an open dialog
        // gets the active caption in preference to the frame.
        HWND popup = GetLastActivePopup(hwnd);
        SendMessage(popup != 0 ? popup : hwnd, WM_NCACTIVATE, TRUE, 0);
        return;
    }
    HideAllFloatWindows();
    SendMessage(hwnd, WM_NCACTIVATE, FALSE, 0);
}

// The caption stays active while a palette or pop-up takes the activation;
// the palettes are usable only while the frame is active.
bool OnNcActivate(BOOL active, LPARAM lParam)
{
    HWND other = static_cast<HWND>(LOWORD(lParam));
    // Answering true keeps the message from DefFrameProc, which would otherwise draw the caption
    // as inactive. The palettes are left enabled on this path.
    if (!active && other != 0 && (IsFloatWindow(other) || IsPopupMenuWindow(other)))
        return true;
    if (active)
        EnableAllFloatWindows();
    else
        DisableAllFloatWindows();
    return false;
}

void OnInitMenu()
{
    GetCurrentEventState(&gFrame.menuState);
    // Keys held for a shortcut belong to the shortcut. Without this, the Ctrl of a Ctrl
    // combination could reach a command as a request such as rotating a copy.
    if (gFrame.translatingAccelerators)
        gFrame.menuState.modifiers = 0;
    FreeSeenPopupList();
}

// For a plain item, the high byte of the id selects the menu and the low byte is the item: 5891 is
// 0x1703, so menu 23 is looked up and item 3 goes into the low word. A pop-up arrives as a menu
// handle instead.
void OnMenuSelect(WPARAM wParam, LPARAM lParam)
{
    UINT flags = LOWORD(lParam);
    if (flags & MF_POPUP) {
        gFrame.menuHelpContext = GetPopupHelpContext(static_cast<HMENU>(wParam));
        return;
    }
    HMENU menu = CachedMenuHandle(static_cast<int16_t>((wParam >> 8) & 0xFF));
    gFrame.menuHelpContext = MAKELONG(wParam & 0xFF, menu);
}

void OnAskFormatName(WPARAM wParam, LPARAM lParam)
{
    LPSTR buffer = reinterpret_cast<LPSTR>(lParam);
    if (buffer == nullptr || wParam == 0)
        return;
    LoadString(ProgramResourceInstance(), kFormatNameString, buffer, static_cast<int>(wParam));
}

// A second start's path: the block belongs to the receiver.
void OnOpenPath(LPARAM lParam)
{
    HGLOBAL block = LOWORD(lParam);
    if (block == 0)
        return;
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    if (bytes == nullptr) {
        GlobalFree(block);
        return;
    }
    // The block came from another program: only its own bytes are read.
    DWORD size = GlobalSize(block);
    char path[260] = "";
    // The text need not end in a zero: a 10-byte block without one gives 10 characters, and a
    // block of 260 bytes or more gives at most 259, leaving room for the terminator.
    size_t length = strnlen(bytes, size < sizeof path ? size : sizeof path - 1);
    memcpy(path, bytes, length);
    path[length] = '\0';
    GlobalUnlock(block);
    // The path is now a local copy, so the block can go before the prompt below, which may end the
    // function early.
    GlobalFree(block);
    int16_t duplicate = 0;
    if (IsDocumentPathOpen(path)) {
        if (!AskOpenDuplicateDocument())
            return;
        duplicate = 1;
    }
    // The path is opened only after NewDocument answers 0; any other answer abandons the request.
    if (NewDocument(1) == 0)
        OpenDocumentByPath(path, 1, duplicate);
}

LRESULT PassOn(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Closing the frame (or the session) closes every document first; a
// cancelled save prompt keeps the program running.
LRESULT OnClose(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Clipboard formats promised but not yet delivered are rendered while the documents still
    // exist. Returning 0 below keeps the window open for WM_CLOSE and refuses the end of the
    // session for WM_QUERYENDSESSION.
    OleRenderAllFormats();
    if (CloseAllDocuments() != 0)
        return 0;
    OleEndClient();
    return PassOn(hwnd, message, wParam, lParam);
}

void OnDestroy(HWND hwnd)
{
    char helpFile[144];
    GetProfileString("Mardel", "HelpFile", "mardel.hlp", helpFile, sizeof helpFile);
    WinHelp(hwnd, helpFile, HELP_QUIT, 0);
    RemoveMessageFilter();
    KillTimer(hwnd, kFrameTimer);
    StopBackgroundMenuLoad();
    EndSelvaner();
    // Ctrl held at exit leaves no fast-load list: the next start scans.
    if (SendToolsIdle() == 0 && (GetKeyState(VK_CONTROL) & 0x8000) == 0)
        SaveFastLoadList();
    // The tools are told to quit only after the idle call and the saving of the fast-load list.
    SendToolsQuit();
    FreeSeenPopupList();
    FlushWindowBitsCache(gFrame.bitsCache);
    DeleteWindowBitsCache(gFrame.bitsCache, 1);
    gFrame.bitsCache = nullptr;
    // Child windows outlive their parent's WM_DESTROY, so the client still has messages to come.
    // It gets its own procedure back before the stored pointer is cleared; otherwise the subclass
    // would swallow them.
    if (gFrame.mdiClient != 0 && gFrame.mdiClientProc != nullptr && IsWindow(gFrame.mdiClient))
        SetWindowLongPtr(gFrame.mdiClient, GWL_WNDPROC, reinterpret_cast<intptr_t>(gFrame.mdiClientProc));
    gFrame.mdiClientProc = nullptr;
    PostQuitMessage(0);
    FreeAppResources();
    gFrame.frame = 0;
    SetAppGlobalShort(kAppGlobalFrameWindow, 0);
    gFrame.mdiClient = 0;
    SetAppGlobalShort(kVarMdiClient, 0);
    gFrame.toolbox = 0;
}

// Frame messages must end in DefFrameProc rather than DefWindowProc, because it also serves the
// MDI client. Before the client is made, the handle passed is 0.
LRESULT PassOn(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefFrameProc(hwnd, gFrame.mdiClient, message, wParam, lParam);
}

} // namespace

HWND FrameWindow()
{
    return gFrame.frame;
}

WindowBitsCache* FrameWindowBitsCache()
{
    return gFrame.bitsCache;
}

HWND MdiClientWindow()
{
    return gFrame.mdiClient;
}

HWND ToolboxWindow()
{
    return gFrame.toolbox;
}

void SetToolboxWindow(HWND toolbox)
{
    gFrame.toolbox = toolbox;
}

// The caller gets the live record, not a copy, and the next WM_INITMENU overwrites it.
EventRecord* MenuEventState()
{
    return &gFrame.menuState;
}

BOOL TranslatingAccelerators()
{
    return gFrame.translatingAccelerators;
}

void SetTranslatingAccelerators(BOOL on)
{
    gFrame.translatingAccelerators = on;
}

DWORD MenuHelpContext()
{
    return gFrame.menuHelpContext;
}

LRESULT APPLWINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate(hwnd, lParam);
    case WM_SIZE:
        OnSize(lParam);
        return 0;
    case WM_ACTIVATE:
        OnActivate(hwnd, wParam, lParam);
        return 0;
    case WM_PALETTECHANGED:
        // The frame's own palette change is ignored, as answering it could set off another one.
        if (static_cast<HWND>(wParam) != hwnd)
            RestoreCachedWindowBits(gFrame.bitsCache, hwnd);
        return 0;
    case WM_NCACTIVATE:
        if (OnNcActivate(static_cast<BOOL>(wParam), lParam))
            return TRUE;
        return PassOn(hwnd, message, wParam, lParam);
    case WM_ACTIVATEAPP:
        OnActivateApp(hwnd, static_cast<BOOL>(wParam));
        return PassOn(hwnd, message, wParam, lParam);
    case WM_MOUSEACTIVATE:
        // A click in the client area while another window is active only brings the frame forward;
        // the click itself is discarded and does not act on what lies under it.
        if (LOWORD(lParam) == HTCLIENT && static_cast<HWND>(wParam) != GetActiveWindow())
            return MA_ACTIVATEANDEAT;
        return MA_ACTIVATE;
    // Commands do not go on to DefFrameProc from here, so ids from kFirstDocumentCommand up also
    // reach DoMenuCommand.
    case WM_COMMAND:
        FreeSeenPopupList();
        DoMenuCommand(static_cast<uint16_t>(wParam), &gFrame.menuState);
        return 0;
    case WM_INITMENU:
        OnInitMenu();
        return 0;
    case WM_INITMENUPOPUP: {
        HMENU popup = static_cast<HMENU>(wParam);
        // The list of seen pop-ups is emptied on entering the menu and on each command, so a
        // pop-up reopened in between skips the update.
        if (!NotePopupSeen(popup, 0))
            UpdateMenuState(popup, 0, &gFrame.menuState);
        return 0;
    }
    case WM_MENUSELECT:
        OnMenuSelect(wParam, lParam);
        return 0;
    case WM_ASKCBFORMATNAME:
        OnAskFormatName(wParam, lParam);
        return 0;
    case WM_RENDERFORMAT:
        OleRenderClipboardFormat(static_cast<int16_t>(wParam));
        return 0;
    case WM_RENDERALLFORMATS:
        OleRenderAllFormats();
        return 0;
    case WM_PAINTCLIPBOARD:
        OlePaintClipboard(static_cast<HANDLE>(LOWORD(lParam)));
        return 0;
    case WM_SYSCOLORCHANGE:
        DeleteThreeDObjects(FALSE);
        CreateThreeDObjects(TRUE);
        return 0;
    case WM_WININICHANGE:
        InitMouseButtons();
        UpdatePrinterFromWinIni(reinterpret_cast<const char*>(lParam));
        return 0;
    case WM_ENTERIDLE:
        // An open menu runs its own message loop, so F1 is polled here; the high bit of
        // GetAsyncKeyState means the key is down. The context comes from the last WM_MENUSELECT.
        if (wParam == MSGF_MENU && (GetAsyncKeyState(VK_F1) & 0x8000)) {
            SetContextHelpMode(1);
            HelpOnMenuItem(gFrame.menuHelpContext);
        }
        if (BackgroundMenuLoadRunning() && BackgroundMenuLoadCounter() >= kBackgroundMenuCount)
            StopBackgroundMenuLoad();
        return 0;
    case WM_CLOSE:
    case WM_QUERYENDSESSION:
        return OnClose(hwnd, message, wParam, lParam);
    case WM_DESTROY:
        OnDestroy(hwnd);
        return 0;
    case kMessageOpenPath:
        OnOpenPath(lParam);
        return 0;
    case kMessageContextHelp:
        ContextHelp();
        return 0;
    default:
        return PassOn(hwnd, message, wParam, lParam);
    }
}

LRESULT MDICLIENTSUBCLASSPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Return restores the active document when it is minimized; in all other cases the character
    // goes on to the client's own procedure.
    if (message == WM_CHAR && wParam == VK_RETURN) {
        HWND active = ActiveDocumentWindow();
        if (active != 0 && IsIconic(active)) {
            SendMessage(hwnd, WM_MDIRESTORE, active, 0);
            return 0;
        }
    }
    if (gFrame.mdiClientProc == nullptr)
        return 0;
    return CallWindowProc(gFrame.mdiClientProc, hwnd, message, wParam, lParam);
}

LRESULT MESSAGEFILTERFUNC(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    // The help request is posted, so it is handled after the hook returns, and the key still goes
    // to the next hook.
    if (code == MSGF_DIALOGBOX && msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 &&
        gFrame.frame != 0)
        PostMessage(gFrame.frame, kMessageContextHelp, 0, 0);
    return CallNextHookEx(gFrame.messageFilter, code, wParam, lParam);
}
