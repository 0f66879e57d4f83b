// The document window procedure, its children and their layout, and the swap
// of document states on MDI activation.
#include "shell/document/document_window.h"

#include <algorithm>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/memory.h"
#include "document/document_windows.h"
#include "document/file_commands.h"
#include "document/file_commands_ole.h"
#include "paint/screen_palette.h"
#include "shell/app/interface_drawing.h"
#include "shell/controls/palette_background.h"
#include "shell/document/document_scrolling.h"
#include "shell/dialogs/popup_box.h"
#include "shell/document/named_views.h"
#include "shell/document/rulers.h"
#include "shell/floating/float_places.h"
#include "shell/floating/float_window.h"
#include "shell/palettes/colors_palette.h"
#include "shell/palettes/layers_palette.h"
#include "shell/palettes/tool_selection.h"
#include "shell/palettes/toolbox.h"
#include "shell/frame/frame_window.h"
#include "win/gdi.h"
#include "win/resource.h"
#include "win/shellapi.h"
#include "win/user_message.h"
#include "win/user_dialog.h"
#include "win/user_images.h"
#include "win/user_input.h"
#include "win/user_mdi.h"
#include "win/user_message.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;

constexpr int32_t kVarMdiClient = 255;
constexpr int32_t kVarProgramInstance = 256;
constexpr int32_t kVarFrameWindow = 257;
constexpr int32_t kVarActiveDocWindow = 258;
constexpr int32_t kVarNextWindowStyle = 267;

constexpr int16_t kDocumentIcon = 2;

HWND gActiveView = 0;
HWND gLastMet = 0;            // the document window last met by WM_SETCURSOR or activation
WPARAM gPendingSysCommand = 0;
int16_t gClosing = 0;
int16_t gCloseRefused = 0;
int16_t gCreating = 0;        // 1 while CreateDocumentWindow runs

struct ChildPlan {
    int16_t id;
    const char* className;
    DWORD style;
};

// The order of creation; the layer box (id 4), a pop-up box, is made after
// the vertical scroll bar.
constexpr ChildPlan kChildren[] = {
    {kVerticalScrollBarId, "DocumentScrollBar", WS_TABSTOP | SBS_VERT},
    {kInfoBarId, "InfoClass", 0},
    {kGrowBoxId, "GrowBoxClass", 0},
    {kHorizontalScrollBarId, "DocumentScrollBar", WS_TABSTOP | SBS_HORZ},
    {kHorizontalRulerId, "RulerClass", WS_TABSTOP},
    {kVerticalRulerId, "RulerClass", WS_TABSTOP},
    {kViewId, "ViewClass", 0},
};

bool ClassRegistered(HINSTANCE instance, const char* name)
{
    WNDCLASS wc;
    return GetClassInfo(instance, name, &wc) != FALSE;
}

// The layer box: a pop-up box of the Layers palette, which shows the box's
// own document's current layer.
bool CreateLayerBox(HWND window, HINSTANCE instance)
{
    if (!ClassRegistered(instance, kPopupBoxClass))
        return true;
    SetBuiltinPaletteProc(kLayersPaletteIndex, LayersPaletteProc);
    RECT none{0, 0, 0, 0};
    return CreatePopupBox(LayersPaletteProc, &none, nullptr, window, kLayerBoxId, instance) != 0;
}

void SetActiveDocWindow(HWND window)
{
    SetAppGlobalShort(kVarActiveDocWindow, static_cast<int16_t>(window));
}

// A child's place; sizes below 0 are 0.
void PlaceChild(HWND window, int16_t id, int x, int y, int width, int height, BOOL repaint)
{
    HWND child = GetDlgItem(window, id);
    if (!child)
        return;
    MoveWindow(child, x, y, std::max(width, 0), std::max(height, 0), repaint);
}

void Activate(HWND hwnd, LPARAM lParam)
{
    HWND deactivated = static_cast<HWND>(HIWORD(lParam));
    gLastMet = deactivated ? deactivated : hwnd;
    SetActiveDocWindow(hwnd);
    gActiveView = GetDlgItem(hwnd, kViewId);
    if (!LoadDocumentState(hwnd))
        return;
    DragAcceptFiles(hwnd, TRUE);
    ShowAllFloatWindows();
    RefreshForActiveDocument();
    // The Colors palette's saved grid shows the document left behind.
    FreePaletteDrawCache();
    // The OLE library works on one client document at a time: this one's.
    for (int16_t i = 0; i < OpenDocumentCount(); ++i) {
        const DocumentWindowEntry* entry = GetDocumentWindowEntry(i);
        if (entry != nullptr && entry->window == hwnd)
            OleSetClientDoc(static_cast<int32_t>(entry->clientDocument));
    }
}

void Deactivate()
{
    HWND active = GetActiveDocWindow();
    if (!gClosing && !gCreating && active)
        SaveDocumentState(active);
    SetActiveDocWindow(0);
    gActiveView = 0;
    gLastMet = 0;
}

LRESULT OnCreate(HWND hwnd)
{
    HINSTANCE instance = static_cast<HINSTANCE>(GetWindowWord(hwnd, GWW_HINSTANCE));
    if (CreateDocumentChildren(hwnd, instance) && !IsIconic(hwnd)) {
        if (HWND view = GetDlgItem(hwnd, kViewId))
            SetFocus(view);
    }
    RegisterDocumentWindow(hwnd);
    ApplyColorTablePalette();
    SaveDocumentState(hwnd);
    SetAppGlobalShort(kOpenDocumentsVariable, static_cast<int16_t>(OpenDocumentCount() + 1));
    return 0;
}

void OnSetFocus(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    HWND view = GetDlgItem(hwnd, kViewId);
    if (gPendingSysCommand) {
        bool minimizing = gPendingSysCommand == SC_MINIMIZE;
        gPendingSysCommand = 0;
        if (minimizing)
            DefMDIChildProc(hwnd, WM_SETFOCUS, wParam, lParam);
        else if (view)
            SetFocus(view);
        return;
    }
    if (IsIconic(hwnd) || !view)
        DefMDIChildProc(hwnd, WM_SETFOCUS, wParam, lParam);
    else
        SetFocus(view);
}

LRESULT OnMouseActivate(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    if (static_cast<HWND>(wParam) != GetActiveWindow())
        return MA_ACTIVATEANDEAT;
    if (hwnd != gLastMet && LOWORD(lParam) == HTCLIENT) {
        POINT cursor;
        GetCursorPos(&cursor);
        RECT grow{0, 0, 0, 0};
        if (HWND box = GetDlgItem(hwnd, kGrowBoxId))
            GetWindowRect(box, &grow);
        bool inGrowBox = cursor.x >= grow.left && cursor.x < grow.right && cursor.y >= grow.top
                         && cursor.y < grow.bottom;
        if (!inGrowBox)
            return MA_ACTIVATEANDEAT;
    }
    return MA_ACTIVATE;
}

} // namespace

ATOM RegisterDocClass(HINSTANCE instance)
{
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DOCWINDOWPROC;
    wc.cbWndExtra = 4;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(ProgramResourceInstance(), MAKEINTRESOURCE(kDocumentIcon));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "DocClass";
    return RegisterClass(&wc);
}

HWND CreateDocumentWindow()
{
    HWND client = static_cast<HWND>(GetAppGlobalShort(kVarMdiClient));
    if (!client)
        return 0;
    HWND frame = static_cast<HWND>(GetAppGlobalShort(kVarFrameWindow));
    MDICREATESTRUCT mcs{};
    mcs.szClass = "DocClass";
    mcs.szTitle = "";
    mcs.hOwner = static_cast<HINSTANCE>(GetAppGlobalShort(kVarProgramInstance));
    if (frame && IsWindowVisible(frame)) {
        mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
    } else {
        mcs.cx = 400;
        mcs.cy = 300;
    }
    // The remembered style is a 16-bit variable: it keeps the style's high word.
    mcs.style = static_cast<DWORD>(static_cast<uint16_t>(GetAppGlobalShort(kVarNextWindowStyle))) << 16;
    if (OpenDocumentCount() == 0)
        mcs.style = WS_MAXIMIZE;
    // The layout updates the scroll bars at once; the window's own erasing
    // must not paint over them afterwards.
    mcs.style |= WS_CLIPCHILDREN;
    gCreating = 1;
    LRESULT made = SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs));
    gCreating = 0;
    return static_cast<HWND>(made);
}

int16_t CreateDocumentChildren(HWND window, HINSTANCE instance)
{
    if (!window)
        return 0;
    for (const ChildPlan& plan : kChildren) {
        if (!ClassRegistered(instance, plan.className))
            continue;
        HWND child = CreateWindow(plan.className, "", WS_CHILD | WS_VISIBLE | plan.style, 0, 0, 0, 0,
                                  window, static_cast<HMENU>(plan.id), instance, nullptr);
        if (!child)
            return 0;
        DocumentState* state = GetDocumentStatePtr(window, 0);
        if (plan.id == kVerticalScrollBarId)
            state->verticalScrollBar = child;
        else if (plan.id == kHorizontalScrollBarId)
            state->horizontalScrollBar = child;
        // The layer box comes right after the vertical scroll bar.
        if (plan.id == kVerticalScrollBarId && !CreateLayerBox(window, instance))
            return 0;
    }
    return 1;
}

void LayoutDocumentWindow(HWND window, int16_t width, int16_t height)
{
    if (!window)
        return;
    const DocumentState* state = GetDocumentStatePtr(window, 1);
    const int r = state->rulersShown ? kRulerThickness : 0;
    const int info = state->displayFlag238 ? kInfoBarWidth : 0;
    const int v = GetSystemMetrics(SM_CXVSCROLL);
    const int s = GetSystemMetrics(SM_CYHSCROLL);
    const int x = width - v + 1;
    const int y = height - s + 1;
    const int l = std::min(0, x);
    const int a = std::min(l + kLayerBoxWidth, x);
    const int b = std::min(a + info, x);

    PlaceChild(window, kViewId, l + r, r, x - l - r, y - r, TRUE);
    PlaceChild(window, kVerticalScrollBarId, x, -1, v, height - s + 3, FALSE);
    PlaceChild(window, kHorizontalScrollBarId, b, y, x - b + 1, s, FALSE);
    PlaceChild(window, kLayerBoxId, l, y, a - l, s, FALSE);
    PlaceChild(window, kInfoBarId, a, y, b - a, s, FALSE);
    PlaceChild(window, kGrowBoxId, x, y, v, s, FALSE);
    PlaceChild(window, kHorizontalRulerId, l, 0, x - l, r, FALSE);
    PlaceChild(window, kVerticalRulerId, l, 0, r, y, FALSE);
    for (int16_t id = kVerticalScrollBarId; id <= kHorizontalRulerId; ++id) {
        if (HWND child = GetDlgItem(window, id))
            InvalidateRect(child, nullptr, TRUE);
    }
    UpdateDocumentScrollBars(window);
}

void RefreshForActiveDocument()
{
    ReapplyColorTablePalette();
    SetCurrentTool(GetAppGlobalShort(kVarCurrentTool));
    // The attribute boxes are the toolbox's children: they show the values
    // of the document now in front.
    if (HWND toolbox = ToolboxWindow())
        RedrawWindow(toolbox, nullptr, 0, RDW_INVALIDATE | RDW_ALLCHILDREN);
    RefreshAllPalettes();
    if (HWND window = GetActiveDocWindow())
        ShowRulers(window, TheDocumentState().rulersShown);
    RebuildViewsMenu();
    RebuildLayerMenus();
}

HWND NextDocumentWindow(HWND window)
{
    if (!window)
        return 0;
    for (HWND next = GetWindow(window, GW_HWNDNEXT); next; next = GetWindow(next, GW_HWNDNEXT)) {
        if (!GetWindow(next, GW_OWNER))
            return next;
    }
    return 0;
}

HWND GetActiveDocWindow()
{
    return static_cast<HWND>(GetAppGlobalShort(kVarActiveDocWindow));
}

HWND GetActiveView()
{
    return GetActiveDocWindow() ? gActiveView : 0;
}

DocumentState* GetDocumentStatePtr(HWND window, int16_t force)
{
    if (!window || (window == GetActiveDocWindow() && !force))
        return &TheDocumentState();
    Handle copy = static_cast<Handle>(GetWindowLong(window, 0));
    if (copy == 0 || GetHandleSize(copy) < DocumentStateCopySize())
        return &TheDocumentState();
    void* bytes = HLock(copy);
    return bytes ? static_cast<DocumentState*>(bytes) : &TheDocumentState();
}

int16_t DocumentClosingFlag()
{
    return gClosing;
}

void SetDocumentClosingFlag(int16_t closing)
{
    gClosing = closing;
}

int16_t DocumentCloseRefused()
{
    return gCloseRefused;
}

void SetDocumentCloseRefused(int16_t refused)
{
    gCloseRefused = refused;
}

LRESULT DOCWINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate(hwnd);
    case WM_SIZE:
        LayoutDocumentWindow(hwnd, static_cast<int16_t>(LOWORD(lParam)),
                             static_cast<int16_t>(HIWORD(lParam)));
        return DefMDIChildProc(hwnd, message, wParam, lParam);
    case WM_SETFOCUS:
        OnSetFocus(hwnd, wParam, lParam);
        return 0;
    case WM_CLOSE: {
        if (CloseDocumentWindow(hwnd) != 0) {
            gCloseRefused = 1;
            return 0;
        }
        int16_t previous = gClosing;
        gClosing = 1;
        LRESULT result = DefMDIChildProc(hwnd, message, wParam, lParam);
        gClosing = previous;
        // The document that came forward was laid out while none was active.
        if (HWND next = GetActiveDocWindow())
            UpdateDocumentScrollBars(next);
        return result;
    }
    case WM_SETCURSOR:
        gLastMet = hwnd;
        return DefMDIChildProc(hwnd, message, wParam, lParam);
    case WM_MOUSEACTIVATE:
        return OnMouseActivate(hwnd, wParam, lParam);
    case WM_CHAR:
        if (wParam == 13 && IsIconic(hwnd)) {
            if (HWND client = GetParent(hwnd))
                SendMessage(client, WM_MDIRESTORE, GetActiveDocWindow(), 0);
            return 0;
        }
        return DefMDIChildProc(hwnd, message, wParam, lParam);
    case WM_SYSCOMMAND: {
        WPARAM command = wParam & 0xFFF0;
        bool kept = command == SC_MAXIMIZE || command == SC_MINIMIZE || command == SC_RESTORE;
        if (kept)
            gPendingSysCommand = command;
        LRESULT result = DefMDIChildProc(hwnd, message, wParam, lParam);
        if (kept)
            gPendingSysCommand = 0;
        return result;
    }
    case WM_CTLCOLOR:
        if (HIWORD(lParam) == CTLCOLOR_SCROLLBAR && PaletteBackgroundBrush()) {
            HDC dc = static_cast<HDC>(wParam);
            SetBkColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
            SetTextColor(dc, GetSysColor(COLOR_WINDOWFRAME));
            UnrealizeObject(PaletteBackgroundBrush());
            return static_cast<LRESULT>(PaletteBackgroundBrush());
        }
        return DefMDIChildProc(hwnd, message, wParam, lParam);
    case WM_HSCROLL:
    case WM_VSCROLL:
        ScrollDocument(hwnd, static_cast<HWND>(HIWORD(lParam)), static_cast<int16_t>(wParam),
                       message == WM_VSCROLL ? 1 : 0, static_cast<int16_t>(LOWORD(lParam)));
        return 0;
    case WM_DESTROY: {
        LRESULT result = DefMDIChildProc(hwnd, message, wParam, lParam);
        // With the last document gone the palettes have nothing to act on.
        if (OpenDocumentCount() == 0) {
            HighlightToolButton(0);
            InvalidateToolbox();
            HideAllFloatWindows();
        }
        return result;
    }
    case WM_DROPFILES:
        OleObjCreateWrap(static_cast<HANDLE>(wParam));
        return 0;
    case WM_MDIACTIVATE:
        if (wParam)
            Activate(hwnd, lParam);
        else
            Deactivate();
        return DefMDIChildProc(hwnd, message, wParam, lParam);
    default:
        return DefMDIChildProc(hwnd, message, wParam, lParam);
    }
}
