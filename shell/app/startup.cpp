#include "shell/frame/clipboard_viewer.h"
#include "shell/app/startup.h"
#include "shell/floating/float_places.h"
#include "shell/floating/float_window.h"
#include "shell/palettes/patterns_palette_caches.h"

#include <cstring>

#include "basalt/display_caps.h"
#include "basalt/offscreen_pixmap.h"
#include "core/active_document.h"
#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/cursors.h"
#include "core/input_state.h"
#include "core/memory.h"
#include "core/services.h"
#include "core/settings_file.h"
#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/file_commands.h"
#include "document/file_commands_ole.h"
#include "document/file_dialogs.h"
#include "document/native_writer.h"
#include "document/object_helpers.h"
#include "document/selection_lock.h"
#include "paint/screen_palette.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "shapes/kinds/arrow_styles.h"
#include "shapes/kinds/object_styles.h"
#include "shell/app/about_panel.h"
#include "shell/app/interface_drawing.h"
#include "shell/app/three_d_objects.h"
#include "shell/dialogs/fancy_dialog.h"
#include "shell/dialogs/popup_box.h"
#include "shell/palettes/colors_palette.h"
#include "shell/app/user_dir.h"
#include "shell/app/winmain.h"
#include "shell/document/document_scroll_bar.h"
#include "shell/document/document_window.h"
#include "shell/document/drag_readout.h"
#include "shell/document/info_bar.h"
#include "shell/document/rulers.h"
#include "text/japanese.h"
#include "win/gdi.h"
#include "shell/document/actual_size_view.h"
#include "shell/document/view_window.h"
#include "shell/frame/frame_window.h"
#include "shell/frame/long_menus.h"
#include "core/tool_file_types.h"
#include "core/tool_loading.h"
#include "core/tool_menus.h"
#include "core/tool_messages.h"
#include "shell/frame/menu_numbers.h"
#include "shell/frame/menu_state.h"
#include "paint/brush_shapes.h"
#include "shell/palettes/pattern_brushes.h"
#include "win/global_memory.h"
#include "win/system.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/toolhelp.h"
#include "win/user.h"
#include "text/font_menu.h"

namespace {

constexpr UINT kTitleString = 12;
constexpr int kTitleLength = 50;
constexpr UINT kDecimalPointString = 116;
constexpr int16_t kSelectionTool = 1;
constexpr int16_t kMapSide = 10;

// Program variables set here.
constexpr int32_t kVar2 = 2;
constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarChangeCounter = 58;
constexpr int32_t kVar60 = 60;
constexpr int32_t kVar67 = 67;
constexpr int32_t kVarArrowheadIndex = 95;
constexpr int32_t kVarTickStamp = 100;
constexpr int32_t kVar197 = 197;
constexpr int32_t kVar222 = 222;
constexpr int32_t kVar225 = 225;
constexpr int32_t kVarDecimalPoint = 248;
constexpr int32_t kVarNextDocumentStyle = 267;
constexpr int32_t kVarResourceInstance = 273;

struct StartupState {
    HINSTANCE instance = 0;
    HACCEL accelerators = 0;
    COffscrnPixMap* sharedMap = nullptr;
    void* sharedIndexBuffer = nullptr;
    POINT lastCursor{};
    BOOL cursorRefresh = FALSE;
};

StartupState gStartup;

// --- the running instance ---

bool HoldsOnlyBlanks(LPCSTR text)
{
    for (; text != nullptr && *text; ++text) {
        if (*text != ' ' && *text != '\t')
            return false;
    }
    return true;
}

void SendPathToInstance(HWND frame, LPCSTR commandLine)
{
    size_t length = strlen(commandLine);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(length + 1));
    if (block == 0)
        return;
    char* bytes = static_cast<char*>(GlobalLock(block));
    if (bytes == nullptr) {
        GlobalFree(block);
        return;
    }
    memcpy(bytes, commandLine, length + 1);
    GlobalUnlock(block);
    SendMessage(frame, kMessageOpenPath, 0, MAKELPARAM(block, 0));
}

// The document named on the command line replaces the untitled one (the
// command line is the path, blanks around it dropped).
void OpenCommandLineDocument(LPCSTR commandLine, int showCommand)
{
    if (commandLine == nullptr)
        return;
    char path[260];
    while (*commandLine == ' ' || *commandLine == '\t')
        ++commandLine;
    size_t length = strnlen(commandLine, sizeof path - 1);
    memcpy(path, commandLine, length);
    while (length > 0 && (path[length - 1] == ' ' || path[length - 1] == '\t'))
        --length;
    path[length] = '\0';
    if (path[0] != '\0')
        OpenDocumentByPath(path, static_cast<int16_t>(showCommand), 0);
}

// --- stale modules ---

bool HasToolList(HMODULE module)
{
    return FindResource(module, MAKEINTRESOURCE(1), "TLST") != 0;
}

void FreeModuleCompletely(HMODULE module)
{
    while (GetModuleUsage(module) > 0) {
        int before = GetModuleUsage(module);
        FreeLibrary(module);
        if (GetModuleUsage(module) >= before)
            return;
    }
}

void FreeStaleToolModules()
{
    MODULEENTRY entry{};
    entry.dwSize = sizeof entry;
    HMODULE program = GetModuleHandle(nullptr);
    for (BOOL more = ModuleFirst(&entry); more;) {
        HMODULE module = entry.hModule;
        bool stale = module != program && strcmp(entry.szModule, "MRSOLE") != 0 && HasToolList(module);
        more = ModuleNext(&entry);
        if (stale)
            FreeModuleCompletely(module);
    }
}

bool FreeSurplusUsage(LPCSTR name)
{
    bool freed = false;
    for (HMODULE module = GetModuleHandle(name); module != 0 && GetModuleUsage(module) > 1;) {
        int before = GetModuleUsage(module);
        FreeLibrary(module);
        if (GetModuleUsage(module) >= before)
            break;
        freed = true;
    }
    return freed;
}

// --- clean-up ---

void DeleteSharedGdiObjects()
{
    DeleteThreeDObjects(TRUE);
    DeleteGrayPatternBitmap();
    DestroyBrushSprayCursors();
}

void DestroyClassIcon(LPCSTR className)
{
    WNDCLASS info{};
    if (GetClassInfo(gStartup.instance, className, &info) && info.hIcon != 0)
        DestroyIcon(info.hIcon);
}

// --- the loop ---

void NoteCursorPosition(const MSG& msg)
{
    NoteWindowMessage(msg.message, msg.pt);
    POINT point = msg.pt;
    HWND under = WindowFromPoint(point);
    if (under != 0)
        ScreenToClient(under, &point);
    gStartup.lastCursor = point;
}

// The information bar follows the pointer across the active view.
void FollowPointerInReadout(const MSG& msg)
{
    HWND view = GetActiveView();
    if (view == 0 || msg.hwnd != view || GetActiveWindow() != FrameWindow())
        return;
    if (TheDocumentState().displayFlag238 != 0)
        UpdateDragReadout(0);
}

void RefreshCursorIfAsked()
{
    // A busy frame shown since the last message asks for the refresh too.
    if (!gStartup.cursorRefresh && !BusyCursorShown())
        return;
    gStartup.cursorRefresh = FALSE;
    ClearBusyCursorShown();
    POINT cursor;
    GetCursorPos(&cursor);
    HWND target = GetCapture();
    if (target == 0)
        target = WindowFromPoint(cursor);
    if (target == 0)
        return;
    LRESULT hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(cursor.x, cursor.y));
    SendMessage(target, WM_SETCURSOR, target, MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
}

bool TranslateForFrame(MSG* msg)
{
    HWND frame = FrameWindow();
    if (MdiClientWindow() != 0 && TranslateMDISysAccel(MdiClientWindow(), msg))
        return true;
    return frame != 0 && gStartup.accelerators != 0 && TranslateAccelerator(frame, gStartup.accelerators, msg);
}

} // namespace

HINSTANCE ProgramInstance()
{
    return gStartup.instance != 0 ? gStartup.instance : GetModuleHandle(nullptr);
}

HACCEL FrameAccelerators()
{
    return gStartup.accelerators;
}

BOOL ActivateRunningInstance(LPCSTR commandLine)
{
    HWND running = FindWindow(kFrameClassName, nullptr);
    if (running == 0)
        return FALSE;
    if (IsIconic(running))
        SendMessage(running, WM_SYSCOMMAND, SC_RESTORE, 0);
    else
        BringWindowToTop(running);
    if (!HoldsOnlyBlanks(commandLine))
        SendPathToInstance(running, commandLine);
    return TRUE;
}

BOOL FreeStaleModules()
{
    for (HMODULE resources = GetModuleHandle("MRRES.DLL"); resources != 0; resources = GetModuleHandle("MRRES.DLL")) {
        int before = GetModuleUsage(resources);
        FreeLibrary(resources);
        if (GetModuleHandle("MRRES.DLL") == resources && GetModuleUsage(resources) >= before)
            break;
    }
    FreeStaleToolModules();
    bool freed = FreeSurplusUsage("MRSOLE.DLL");
    freed = FreeSurplusUsage("BASALT.DLL") || freed;
    return freed;
}

BOOL InitApplication(HINSTANCE instance)
{
    WNDCLASS frame{};
    frame.style = CS_DBLCLKS;
    frame.lpfnWndProc = APPLWINDOWPROC;
    frame.hInstance = instance;
    frame.hIcon = LoadIcon(instance, MAKEINTRESOURCE(1));
    frame.hbrBackground = static_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    frame.lpszClassName = kFrameClassName;
    if (!RegisterClass(&frame))
        return FALSE;
    if (!RegisterDocClass(instance) || !RegisterViewClass(instance) || !RegisterInfoClass(instance))
        return FALSE;
    if (!RegisterRulerClass(instance) || !RegisterActualSizeViewClass(instance))
        return FALSE;
    if (!RegisterSaveBitsDialogClass(ProgramResourceInstance()))
        return FALSE;
    if (!RegisterFloatClasses(instance) || !RegisterClipboardViewerClass(instance))
        return FALSE;
    if (!RegisterFancyDialogClass(instance) || !RegisterPopupBoxClass(instance))
        return FALSE;
    // The document scroll bar comes last; the program cannot run without it.
    return RegisterDocumentScrollBar(instance) != 0;
}

int16_t CreateSharedOffscreenMap()
{
    DisposeSharedOffscreenMap();
    COffscrnPixMap* map = NewOffscrnPixMap();
    if (map == nullptr)
        return -108;
    int16_t display = GetDisplayDepth();
    int16_t depth = display <= 4 ? 4 : display <= 8 ? 8 : 24;
    LongRect bounds{0, 0, static_cast<Fixed>(kMapSide) << 16, static_cast<Fixed>(kMapSide) << 16};
    int16_t result = map->IOffPixMap(&bounds, depth, kMapSide, kMapSide, nullptr, 0);
    if (result != 0) {
        map->Dispose();
        return result;
    }
    gStartup.sharedMap = map;
    if (depth < 24)
        gStartup.sharedIndexBuffer = NewPtr(40 + 2 * (1 << depth));
    return 0;
}

COffscrnPixMap* SharedOffscreenMap()
{
    return gStartup.sharedMap;
}

void* SharedOffscreenIndexBuffer()
{
    return gStartup.sharedIndexBuffer;
}

void DisposeSharedOffscreenIndexBuffer()
{
    if (gStartup.sharedIndexBuffer != nullptr)
        DisposePtr(gStartup.sharedIndexBuffer);
    gStartup.sharedIndexBuffer = nullptr;
}

void DisposeSharedOffscreenMap()
{
    if (gStartup.sharedMap != nullptr)
        gStartup.sharedMap->Dispose();
    gStartup.sharedMap = nullptr;
    if (gStartup.sharedIndexBuffer != nullptr)
        DisposePtr(gStartup.sharedIndexBuffer);
    gStartup.sharedIndexBuffer = nullptr;
}

void RunStartupSequence()
{
    SetAppGlobalShort(kVar2, 1);
    SetAppGlobalShort(kVar222, 0);
    SetAppGlobalShort(kVar60, 1);
    SetAppGlobalShort(kVarArrowheadIndex, 0);
    SetAppGlobalShort(kVar225, 0);
    SpinBusyCursor();

    SetAppGlobalShort(kVarCurrentTool, kSelectionTool);
    SetAppGlobalShort(kVarChangeCounter, 0);
    SetAppGlobalShort(kVar197, 0);
    uint32_t noList = 0;
    memcpy(ActiveDocumentState() + offsetof(DocumentState, fillPatternList), &noList, sizeof noList);
    SetAppGlobalShort(kVar67, 0);
    SpinBusyCursor();

    InitCursor();
    CreateSharedOffscreenMap();
    CopyStartupDefaults();
    InitArrowStyles();
    InitDocumentArrowTable();
    SpinBusyCursor();

    if (FrameWindow() != 0)
        CacheMenuHandles(GetMenu(FrameWindow()));
    ResetDocumentList();
    SpinBusyCursor();

    // CheckFreeMemory answers 0 while memory lasts.
    if (CheckFreeMemory() != 0)
        return;
    SetAppGlobalLong(kVarTickStamp, static_cast<intptr_t>(GetTickCount()));
    if (CheckFreeMemory() == 0) {
        Handle table = NewHandle(0, 0);
        if (table == 0)
            return;
        SetMenuHookTable(table);
        SpinBusyCursor();
        StartTools();
        SpinBusyCursor();
        InitTools();
        SpinBusyCursor();
    }
    if (BuildFileTypeLists() != 0)
        return;

    SetAppGlobalLong(kVarTickStamp, static_cast<intptr_t>(GetTickCount()));
    SetAppGlobalShort(kVarCurrentTool, kSelectionTool);
    SetAppGlobalShort(kVarChangeCounter, 0);
    char decimal[4] = "";
    LoadString(ProgramResourceInstance(), kDecimalPointString, decimal, sizeof decimal);
    SetAppGlobalByte(kVarDecimalPoint, static_cast<uint8_t>(decimal[0]));
}

BOOL InitInstance(HINSTANCE instance, LPSTR commandLine, int showCommand)
{
    (void)commandLine;
    if (GetKeyState(VK_SHIFT) < 0)
        ChoosePrefsFile();
    char title[kTitleLength + 1] = "";
    LoadString(ProgramResourceInstance(), kTitleString, title, sizeof title);
    HWND frame = CreateWindow(kFrameClassName, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, CW_USEDEFAULT,
                              CW_USEDEFAULT, 0, 0, instance, nullptr);
    if (frame == 0)
        return FALSE;
    if (MdiClientWindow() == 0) {
        DestroyWindow(frame);
        return FALSE;
    }
    gStartup.accelerators = LoadAccelerators(ProgramResourceInstance(), MAKEINTRESOURCE(1));
    if (gStartup.accelerators == 0) {
        DestroyWindow(frame);
        return FALSE;
    }
    InitPortProcs();
    InitObjectDrawProcs();
    InitDrawHooks();
    RunStartupSequence();
    BuildFontMenu();
    LoadFileDirSetting();
    HDC dc = GetDC(frame);
    if (dc != 0) {
        RealizeAppPalette(dc);
        ReleaseDC(frame, dc);
    }
    ShowWindow(frame, showCommand);
    SetAppGlobalShort(kVarNextDocumentStyle, 0);
    if (showCommand != 0) {
        UpdateWindow(frame);
        NewDocumentFromPrefs();
        ReopenSavedPalettes();
    }
    return TRUE;
}

void FreeAppResources()
{
    DisposeFileTypeLists();
    DisposeMenuHookTable();
    SetPendingMenuTable(0);
    DestroyClassIcon(kFrameClassName);
    FreeLongMenus();
    DeleteAppPalette();
    DisposeSharedOffscreenMap();
    ReleaseJapaneseResources();
    ForgetMenuHandles();
    ForgetLockWarning();
}

void ClampChangeCounter()
{
    int16_t counter = GetAppGlobalShort(kVarChangeCounter);
    if (counter > 10)
        SetAppGlobalShort(kVarChangeCounter, (counter & 1) ? 3 : 2);
}

POINT LastMessageCursorPosition()
{
    return gStartup.lastCursor;
}

void RequestCursorRefresh()
{
    gStartup.cursorRefresh = TRUE;
}

int RunMessageLoop()
{
    MSG msg{};
    while (GetMessage(&msg, 0, 0, 0)) {
        NoteCursorPosition(msg);
        RevealObscuredCursor(msg.message);
        RefreshCursorIfAsked();
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
            FollowPointerInReadout(msg);
            POINT taken = msg.pt;
            OfferMouseMoveToTools(&taken);
        }
        SetTranslatingAccelerators(TRUE);
        ClampChangeCounter();
        bool translated = TranslateForFrame(&msg);
        SetTranslatingAccelerators(FALSE);
        if (!translated) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return static_cast<int>(msg.wParam);
}

namespace {

// The display's resolution goes with the document into its file: a file
// read on a display of another resolution has its texts laid out again.
void NoteDisplayResolution()
{
    DrawHookTable* hooks = LiveDrawHooks();
    bool session = hooks != nullptr && hooks->beginSession != nullptr && hooks->endSession != nullptr;
    if (session)
        hooks->beginSession();
    const DrawPort* port = CurrentPort();
    if (port != nullptr && port->dc != 0)
        TheDocumentState().displayResolution = static_cast<int16_t>(GetDeviceCaps(port->dc, LOGPIXELSX));
    if (session)
        hooks->endSession();
}

} // namespace

int PASCAL WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand)
{
    if (ActivateRunningInstance(commandLine) || previous != 0)
        return 0;
    if (FreeStaleModules())
        return 0;
    gStartup.instance = instance;
    SetAppGlobalShort(kVarResourceInstance, static_cast<int16_t>(instance));
    MakeServiceThunk();
    LoadImeEntry();
    if (IsRunFromNetworkDrive())
        CopyIniToWindowsDir();

    LoadAppSettingsFile();
    InitMouseButtons();
    CreateThreeDObjects(FALSE);
    CreateGrayPatternBitmap();
    InitDisplayDepth();
    InitMeasurementUnits();
    if (!InitApplication(instance)) {
        DeleteSharedGdiObjects();
        FreeServiceThunk();
        return 0;
    }
    // Before the frame exists: the library's main window stays 0 for now.
    OleInitCore(GetServiceEntry());
    showCommand = OleInitStuff(commandLine, showCommand);
    ShowSplashPanel();
    if (!InitInstance(instance, commandLine, showCommand)) {
        HideSplashPanel();
        DeleteSharedGdiObjects();
        FreeServiceThunk();
        return 0;
    }
    OleInitCore(GetServiceEntry());
    // Every saved document carries the library's picture of it, which the
    // Open dialog shows.
    SetDocumentThumbnailProc(OleGetThumbnail);
    HideSplashPanel();
    OpenCommandLineDocument(commandLine, showCommand);
    NoteDisplayResolution();
    ReportSettingsFileDamage();

    int result = RunMessageLoop();
    OleRegTerm();
    SetDocumentThumbnailProc(nullptr);
    SaveFileDirSetting();

    DeleteSharedGdiObjects();
    DeletePaletteFont();
    UnloadTools();
    SaveAppSettingsFile();
    FreePaletteDrawCache();
    FreePaletteBitCaches();
    FreeServiceThunk();
    return result;
}
