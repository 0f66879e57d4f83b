#include "shell/document/view_window.h"

#include <algorithm>
#include <cstring>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/input_state.h"
#include "core/tool_messages.h"
#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/object_table.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "core/record_store.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_popup.h"
#include "shell/document/document_window.h"
#include "shell/document/drag_readout.h"
#include "shell/document/mouse_down.h"
#include "shell/editing/view_keys.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/profile.h"
#include "win/shellapi.h"
#include "win/system.h"
#include "win/user_input.h"
#include "win/user_message.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

constexpr int32_t kVarDoubleClick = 197;
constexpr int32_t kVarFrameWindow = 257;
constexpr int16_t kSelectionTool = 1;
constexpr int kHelpFileBytes = 257;

LPARAM gLastLParam = 0;
int16_t gContextHelp = 0;
RECT gPendingPaint{0, 0, 0, 0};
HWND gPendingView = 0;  // the view that put the pending area off
HWND gTrackingView = 0;
int16_t gTripleClick = 0;
DWORD gLastDoubleClick = 0;

HWND FrameWindow()
{
    return static_cast<HWND>(GetAppGlobalShort(kVarFrameWindow));
}

bool IsCursorMessage(UINT message)
{
    return (message >= WM_KEYDOWN && message <= 0x108)
           || (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) || message == WM_SETCURSOR;
}

// The tool cursor is chosen again when the pointer moved with the button up,
// or at a press with a tool other than the selection tool. Outside the
// active, non-iconic document's view the cursor is the arrow.
void UpkeepCursor(HWND hwnd, UINT message, LPARAM lParam)
{
    bool moved = !PrimaryButtonDown() && lParam != gLastLParam;
    bool press = message == WM_LBUTTONDOWN && TheDocumentState().toolNumber != kSelectionTool;
    if (press || (!CursorSpinSuspended() && moved)) {
        POINT point;
        GetCursorPos(&point);
        ScreenToClient(hwnd, &point);
        RECT client;
        GetClientRect(hwnd, &client);
        HWND parent = GetParent(hwnd);
        bool inside = point.x >= client.left && point.x < client.right && point.y >= client.top
                      && point.y < client.bottom;
        bool active = GetActiveWindow() == FrameWindow() && parent == GetActiveDocWindow()
                      && !IsIconic(parent) && inside;
        if (active)
            SetToolCursor(static_cast<int32_t>(MAKELONG(point.x, point.y)));
        else
            SetCursorShape(LoadCursor(0, IDC_ARROW));
    }
    gLastLParam = lParam;
}

void UnionPending(const RECT& area)
{
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    if (gPendingPaint.right <= gPendingPaint.left || gPendingPaint.bottom <= gPendingPaint.top) {
        gPendingPaint = area;
        return;
    }
    gPendingPaint.left = std::min(gPendingPaint.left, area.left);
    gPendingPaint.top = std::min(gPendingPaint.top, area.top);
    gPendingPaint.right = std::max(gPendingPaint.right, area.right);
    gPendingPaint.bottom = std::max(gPendingPaint.bottom, area.bottom);
}

// Whether `outer` holds all of a non-empty `inner` (an empty one counts as held).
bool Covers(const RECT& outer, const RECT& inner)
{
    if (inner.right <= inner.left || inner.bottom <= inner.top)
        return true;
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
           && inner.bottom <= outer.bottom;
}

void InvalidatePutOff(const RECT& area)
{
    if (area.right > area.left && area.bottom > area.top && IsWindow(gPendingView))
        InvalidateRect(gPendingView, &area, TRUE);
}

// The update area is taken without drawing and waits in the pending rectangle.
void AccumulatePaint(HWND hwnd)
{
    PAINTSTRUCT paint;
    BeginPaint(hwnd, &paint);
    UnionPending(paint.rcPaint);
    gPendingView = hwnd;
    EndPaint(hwnd, &paint);
}

void PaintView(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    const DocumentState* state = GetDocumentStatePtr(parent, 0);
    if (GetActiveWindow() != FrameWindow() && state->var136 != 0) {
        AccumulatePaint(hwnd);
        return;
    }
    NotifyToolsViewPaint(0);
    HCURSOR cursor = GetCurrentCursor();
    Handle saved = 0;
    if (parent != GetActiveDocWindow()) {
        saved = SwapOutActiveState();
        if (saved)
            LoadDocumentState(parent);
    }
    DrawHookTable* hooks = LiveDrawHooks();
    RECT area{0, 0, 0, 0};
    if (hooks && hooks->beginPaint && hooks->beginPaint(hwnd, &area)) {
        area.left = static_cast<int16_t>(area.left - 2);
        area.top = static_cast<int16_t>(area.top - 2);
        area.right = static_cast<int16_t>(area.right + 2);
        area.bottom = static_cast<int16_t>(area.bottom + 2);
        RedrawRect(&area, 1);
        hooks->endPaint();
        // What was put off earlier and lies outside this paint is asked for
        // again, not forgotten.
        RECT putOff = gPendingPaint;
        gPendingPaint = RECT{0, 0, 0, 0};
        if (gPendingView != hwnd || !Covers(area, putOff))
            InvalidatePutOff(putOff);
    } else {
        AccumulatePaint(hwnd);
    }
    if (saved) {
        SwapInActiveState(saved);
        DisposeHandle(saved);
    }
    if (cursor)
        SetCursorShape(cursor);
}

void OpenHelp()
{
    char file[kHelpFileBytes];
    GetProfileString("Mardel", "HelpFile", "mardel.hlp", file, sizeof file);
    WinHelp(FrameWindow(), file, HELP_CONTEXT, 1);
}

LRESULT OnKeyDown(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (wParam == VK_F1) {
        if (!ShiftKeyDown()) {
            OpenHelp();
            return 0;
        }
        gContextHelp = 1;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    if (wParam == VK_ESCAPE && gContextHelp) {
        gContextHelp = 0;
        SetCursorShape(LoadCursor(0, IDC_ARROW));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    int16_t code = ViewKeyCode(wParam);
    if (code == 0)
        return DefWindowProc(hwnd, message, wParam, lParam);
    uint16_t modifiers = GetModifiers();
    if (message == WM_SYSKEYDOWN)
        modifiers |= kModifierAlt;
    HandleViewKey(code, modifiers);
    return 0;
}

void OnButtonDown(HWND hwnd, UINT message, LPARAM lParam)
{
    if (message == WM_LBUTTONDBLCLK)
        SetAppGlobalShort(kVarDoubleClick, 1);
    DWORD now = GetTickCount();
    if (gLastDoubleClick != 0 && static_cast<int32_t>(gLastDoubleClick + GetDoubleClickTime() - now) > 0) {
        gTripleClick = 1;
        gLastDoubleClick = 0;
    } else if (message == WM_LBUTTONDBLCLK) {
        gLastDoubleClick = now;
    }
    SetFocus(hwnd);
    gTrackingView = hwnd;
    HandleViewMouseDown(POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))}, GetModifiers());
    SetAppGlobalShort(kVarDoubleClick, 0);
    gTripleClick = 0;
    // A tracker's message pump drops the release it meets, so this view may
    // never see that WM_LBUTTONUP: the readout is refreshed here as the
    // release would have refreshed it, and the bar leaves the drag's readout.
    if (!PrimaryButtonDown())
        UpdateDragReadout(0);
}

} // namespace

ATOM RegisterViewClass(HINSTANCE instance)
{
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = VIEWWINDOWPROC;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "ViewClass";
    return RegisterClass(&wc);
}

int16_t ViewKeyCode(WPARAM virtualKey)
{
    switch (virtualKey) {
    case VK_LEFT: return 28;
    case VK_RIGHT: return 29;
    case VK_UP: return 30;
    case VK_DOWN: return 31;
    case VK_DELETE: return 127;
    case VK_HOME: return 4;
    case VK_END: return 5;
    case VK_PRIOR: return 6;
    case VK_NEXT: return 7;
    default: return 0;
    }
}

Handle SwapOutActiveState()
{
    Handle copy = NewHandle(DocumentStateCopySize(), GMEM_MOVEABLE);
    void* bytes = copy ? HLock(copy) : nullptr;
    if (!bytes) {
        if (copy)
            DisposeHandle(copy);
        return 0;
    }
    SaveDocRecordStoreToState();
    std::memcpy(bytes, &ActiveDocument(), DocumentStateCopySize());
    return copy;
}

int16_t SwapInActiveState(Handle saved)
{
    if (!saved)
        return 1;
    void* bytes = HLock(saved);
    if (!bytes || GetHandleSize(saved) < DocumentStateCopySize())
        return 1;
    std::memcpy(static_cast<void*>(&ActiveDocument()), bytes, DocumentStateCopySize());
    LoadDocRecordStoreFromState();
    MakeCurrentObjectTable();
    return 1;
}

void GetPendingViewPaintRect(RECT* out)
{
    if (out)
        *out = gPendingPaint;
}

void InvalidatePendingViewPaint()
{
    InvalidatePutOff(gPendingPaint);
}

HWND TrackingView()
{
    return IsWindow(gTrackingView) ? gTrackingView : 0;
}

int16_t ViewTripleClick()
{
    return gTripleClick;
}

void SetViewTripleClick(int16_t on)
{
    gTripleClick = on ? 1 : 0;
}

int16_t ContextHelpMode()
{
    return gContextHelp;
}

void SetContextHelpMode(int16_t on)
{
    gContextHelp = on ? 1 : 0;
}

LRESULT VIEWWINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (IsCursorMessage(message))
        UpkeepCursor(hwnd, message, lParam);
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return OnKeyDown(hwnd, message, wParam, lParam);
    case WM_CHAR:
        HandleViewKey(static_cast<int16_t>(wParam & 0xFF), GetModifiers());
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnButtonDown(hwnd, message, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        if (AnySelectedInPointEdit())
            ShowPointEditPopup(POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))});
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_KEYUP:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        UpdateDragReadout(0);
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_PAINT:
        PaintView(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
