/*
 * Creates the floating windows, runs their window procedure and keeps them in a singly linked
 * list. The head lies in gFloat and each link in a window word; creation pushes a window at the
 * front and WM_DESTROY takes it out, so every walk meets the newest window first.
 * CreateFloatWindow passes its record through WM_CREATE, where the words are stored and the
 * caption, scroll bar and content children are made, and then settles size and layout. Hiding
 * moves a window far off the desktop and notes it in its flags. Clicks can pass the activation
 * back to the frame window.
 */
#include "shell/floating/float_window.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "shell/app/interface_drawing.h"
#include "shell/floating/float_geometry.h"
#include "shell/floating/float_scroll_bar.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_protocol.h"
#include "win/user.h"

namespace {

// Added to or taken from both coordinates. A window at 100 is parked at -32667 and returns to
// exactly 100.
constexpr int kParkDistance = 32767;
constexpr int kClassNameLength = 50;
// Titles are read up to this length in FindFloatWindowByTitle, so a longer search text cannot
// match.
constexpr int kTitleCompareLength = 30;
constexpr int kTitleLength = 50;
constexpr int32_t kVarActiveDocWindow = 258;

// Shared by all floating windows. Once handBack is set, it stays set.
struct FloatState {
    HWND head = 0;
    // Set at the first click that would activate a floating window; from then
    // on clicks into floating windows give the activation to the frame.
    bool handBack = false;
};

FloatState gFloat;

HWND FrameWindowHandle()
{
    return static_cast<HWND>(GetAppGlobalShort(kAppGlobalFrameWindow));
}

HWND ActiveDocumentWindow()
{
    return static_cast<HWND>(GetAppGlobalShort(kVarActiveDocWindow));
}

void HandBackActivation(HWND floating)
{
    // Child windows pass in their parent, which need not be a floating window, so its class is
    // checked here.
    if (!gFloat.handBack || !IsFloatWindow(floating))
        return;
    HWND frame = FrameWindowHandle();
    if (frame != 0)
        SetActiveWindow(frame);
}

void Park(HWND window, int distance, BOOL repaint)
{
    RECT rect;
    GetWindowRect(window, &rect);
    MoveWindow(window, rect.left + distance, rect.top + distance, rect.right - rect.left, rect.bottom - rect.top,
               repaint);
}

void SetFlags(HWND floating, uint16_t flags)
{
    SetWindowWord(floating, kFloatWordFlags, flags);
}

LRESULT OnMouseMove(HWND hwnd, LPARAM lParam)
{
    int16_t zone = FloatResizeZone(hwnd, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
    LPCSTR name = FloatResizeCursorName(hwnd, zone);
    // Without a cursor name for the zone, the current cursor is left alone.
    if (name != nullptr)
        SetCursorShape(LoadCursor(0, name));
    return 0;
}

// Links the window before its children are made, so a content window can already find it in the
// list during its own creation. The words are stored first, while the new link still has the old
// head to point to.
LRESULT OnCreate(HWND hwnd, LPARAM lParam)
{
    const CREATESTRUCT* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
    const FloatWindowRecord* record =
        create != nullptr ? static_cast<const FloatWindowRecord*>(create->lpCreateParams) : nullptr;
    // Refusing here makes CreateWindow fail, and the window has not entered the list yet.
    if (record == nullptr)
        return -1;
    StoreFloatWords(hwnd, record);
    SetWindowWord(hwnd, kFloatWordNext, gFloat.head);
    gFloat.head = hwnd;
    CreateFloatChildren(hwnd, record);
    return 0;
}

} // namespace

bool HasWindowClass(HWND window, const char* name)
{
    if (window == 0 || !IsWindow(window) || name == nullptr)
        return false;
    char buffer[kClassNameLength + 1] = {};
    GetClassName(window, buffer, kClassNameLength);
    // The comparison is exact, including upper and lower case.
    return std::strcmp(buffer, name) == 0;
}

LRESULT ForwardToFloatContent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND content = FloatContentWindow(window);
    // The content's answer is the result here, because the sender needs the brush it returns. For
    // the scroll messages the content is only informed and the default procedure supplies the
    // result.
    if (message == WM_CTLCOLOR)
        return content != 0 ? SendMessage(content, message, wParam, lParam)
                            : DefWindowProc(window, message, wParam, lParam);
    if (content != 0)
        SendMessage(content, message, wParam, lParam);
    return DefWindowProc(window, message, wParam, lParam);
}

HINSTANCE FloatClassInstance()
{
    HWND frame = FrameWindowHandle();
    // Before there is a frame window, the program's resource instance stands in for the frame's.
    return frame != 0 ? static_cast<HINSTANCE>(GetWindowWord(frame, GWW_HINSTANCE)) : ProgramResourceInstance();
}

void StoreFloatWords(HWND window, const FloatWindowRecord* record)
{
    if (window == 0 || record == nullptr)
        return;
    SetWindowWord(window, kFloatWordFlags, record->flags);
    SetWindowWord(window, kFloatWordMinWidth, static_cast<WORD>(record->minWidth));
    SetWindowWord(window, kFloatWordMinHeight, static_cast<WORD>(record->minHeight));
    SetWindowWord(window, kFloatWordMaxWidth, static_cast<WORD>(record->maxWidth));
    SetWindowWord(window, kFloatWordMaxHeight, static_cast<WORD>(record->maxHeight));
    SetWindowLong(window, kFloatLongPaletteId, record->paletteId);
}

// Makes only the children the record asks for, so the lookups for the others return 0. They are
// created without a size and rely on LayoutFloatWindow to place them.
void CreateFloatChildren(HWND window, const FloatWindowRecord* record)
{
    if (window == 0 || record == nullptr)
        return;
    HINSTANCE instance = static_cast<HINSTANCE>(GetWindowWord(window, GWW_HINSTANCE));
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    if (record->flags & kFloatHasCaption)
        CreateWindow("FWCaptionClass", nullptr, style, 0, 0, 0, 0, window, static_cast<HMENU>(kFloatCaptionId),
                     instance, nullptr);
    if (record->flags & kFloatAnyBar)
        CreateWindow("FWScrollBarClass", nullptr, style, 0, 0, 0, 0, window,
                     static_cast<HMENU>(kFloatScrollBarId), instance, nullptr);
    if (record->contentClass != nullptr)
        CreateWindow(record->contentClass, nullptr, style, 0, 0, 0, 0, window,
                     static_cast<HMENU>(kFloatContentId), instance, record->contentParam);
}

HWND CreateFloatWindow(const FloatWindowRecord* record)
{
    if (record == nullptr)
        return 0;
    // Works on a copy because the titled flag is added to it; the caller's record is left
    // unchanged. WM_CREATE arrives before CreateWindow returns, so the copy's address is still
    // good when OnCreate reads it.
    FloatWindowRecord copy = *record;
    char title[kTitleLength + 1] = {};
    LPCSTR text = nullptr;
    if (copy.title != nullptr) {
        copy.flags |= kFloatTitled;
        if (IS_INTRESOURCE(copy.title)) {
            LoadProgramString(static_cast<UINT>(reinterpret_cast<uintptr_t>(copy.title)), title, sizeof title);
            text = title;
        } else {
            text = copy.title;
        }
    }
    // As a popup with the frame for its owner, the window stays above the frame.
    HWND floating = CreateWindow("FloatWndClass", text, WS_POPUP, copy.x, copy.y, copy.width, copy.height,
                                 FrameWindowHandle(), 0, FloatClassInstance(), &copy);
    if (floating == 0)
        return 0;
    RECT rect;
    GetWindowRect(floating, &rect);
    int16_t width = static_cast<int16_t>(rect.right - rect.left);
    int16_t height = static_cast<int16_t>(rect.bottom - rect.top);
    AdjustFloatWindowSize(floating, &width, &height);
    // The wanted size may break the window's size rules. If it already fits, no resizing takes
    // place, and the children are laid out directly instead.
    if (width != rect.right - rect.left || height != rect.bottom - rect.top)
        ResizeFloatWindow(floating, static_cast<int16_t>(rect.left), static_cast<int16_t>(rect.top), width, height);
    else
        LayoutFloatWindow(floating, width, height);
    // Shown without activation, so opening a palette does not take the focus from the user's work.
    ShowWindow(floating, SW_SHOWNOACTIVATE);
    return floating;
}

int16_t IsFloatWindow(HWND window)
{
    return HasWindowClass(window, "FloatWndClass") ? 1 : 0;
}

// Common default for the child windows: a click in one of them counts as a click in the floating
// window around it.
LRESULT DefFloatChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)
        HandBackActivation(GetParent(window));
    return DefWindowProc(window, message, wParam, lParam);
}

void DestroyWindowIfAny(HWND window)
{
    if (window != 0)
        DestroyWindow(window);
}

HWND FirstFloatWindow()
{
    return gFloat.head;
}

HWND NextFloatWindow(HWND window)
{
    return window != 0 ? static_cast<HWND>(GetWindowWord(window, kFloatWordNext)) : 0;
}

// Works for the head and for later entries: with C, B and A in the list, taking out B makes C
// point to A. A window that is not in the list only has its own link cleared, so a second call
// does no harm.
void UnlinkFloatWindow(HWND window)
{
    if (window == 0)
        return;
    // Read before anything changes, since the window's own link is cleared at the end.
    HWND next = NextFloatWindow(window);
    if (gFloat.head == window) {
        gFloat.head = next;
    } else {
        for (HWND w = gFloat.head; w != 0; w = NextFloatWindow(w)) {
            if (NextFloatWindow(w) == window) {
                SetWindowWord(w, kFloatWordNext, next);
                break;
            }
        }
    }
    SetWindowWord(window, kFloatWordNext, 0);
}

uint16_t FloatWindowFlags(HWND floating)
{
    return floating != 0 ? GetWindowWord(floating, kFloatWordFlags) : 0;
}

HWND FloatContentWindow(HWND floating)
{
    return floating != 0 ? GetDlgItem(floating, kFloatContentId) : 0;
}

HWND FloatCaptionWindow(HWND floating)
{
    return floating != 0 ? GetDlgItem(floating, kFloatCaptionId) : 0;
}

HWND FloatScrollBarWindow(HWND floating)
{
    return floating != 0 ? GetDlgItem(floating, kFloatScrollBarId) : 0;
}

void HideFloatWindow(HWND window)
{
    uint16_t flags = FloatWindowFlags(window);
    // A null window has no flags, so this test covers it too. It also keeps a second call from
    // moving a parked window further away.
    if (!(flags & kFloatShown))
        return;
    Park(window, -kParkDistance, FALSE);
    SetFlags(window, flags & ~kFloatShown);
}

void ShowFloatWindow(HWND window)
{
    uint16_t flags = FloatWindowFlags(window);
    // Null needs its own test here, because its flags of 0 look just like those of a hidden
    // window.
    if (window == 0 || (flags & kFloatShown))
        return;
    Park(window, kParkDistance, TRUE);
    SetFlags(window, flags | kFloatShown);
}

void ShowAllFloatWindows()
{
    for (HWND w = gFloat.head; w != 0; w = NextFloatWindow(w))
        ShowFloatWindow(w);
}

void HideAllFloatWindows()
{
    for (HWND w = gFloat.head; w != 0; w = NextFloatWindow(w))
        HideFloatWindow(w);
}

void EnableAllFloatWindows()
{
    for (HWND w = gFloat.head; w != 0; w = NextFloatWindow(w))
        EnableWindow(w, TRUE);
}

void DisableAllFloatWindows()
{
    for (HWND w = gFloat.head; w != 0; w = NextFloatWindow(w))
        EnableWindow(w, FALSE);
}

void CloseAllFloatWindows()
{
    // Starts again from the head each time, because destroying a window unlinks it and may take
    // others with it; a saved next handle could be stale.
    while (gFloat.head != 0) {
        HWND window = gFloat.head;
        DestroyWindow(window);
        // A window that could not be destroyed must not hold up the rest.
        if (gFloat.head == window)
            UnlinkFloatWindow(window);
    }
}

void RefreshAllPalettes()
{
    HWND active = ActiveDocumentWindow();
    // Each content window gets the active document window, which is 0 when there is none.
    for (HWND w = gFloat.head; w != 0; w = NextFloatWindow(w))
        if (HWND content = FloatContentWindow(w))
            SendMessage(content, kPaletteRefresh, active, 0);
}

LRESULT RefreshPalette(HWND floating)
{
    HWND content = FloatContentWindow(floating);
    return content != 0 ? SendMessage(content, kPaletteRefresh, ActiveDocumentWindow(), 0) : 0;
}

HWND FindFloatWindowByTitle(LPCSTR text)
{
    if (text == nullptr)
        return 0;
    size_t length = std::strlen(text);
    for (HWND w = gFloat.head; w != 0; w = NextFloatWindow(w)) {
        char title[kTitleCompareLength + 1] = {};
        GetWindowText(w, title, sizeof title);
        // Only the length of the search text is compared, so "Brush" also finds "Brushes". The
        // newest matching window wins.
        if (std::strncmp(title, text, length) == 0)
            return w;
    }
    return 0;
}

HWND FindFloatWindowById(int32_t paletteId)
{
    for (HWND w = gFloat.head; w != 0; w = NextFloatWindow(w))
        if (GetWindowLong(w, kFloatLongPaletteId) == paletteId)
            return w;
    return 0;
}

LRESULT FLOATWINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate(hwnd, lParam);
    case WM_DESTROY:
        UnlinkFloatWindow(hwnd);
        return 0;
    case WM_SIZE:
        // Every size change lays the children out again from the new client size.
        LayoutFloatWindow(hwnd, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        DrawFloatFrame(dc, hwnd);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ENABLE: {
        // The default handling comes first; then the caption is redrawn at once and a resizable
        // window's frame is queued for WM_PAINT, so both can follow the new state.
        LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
        if (HWND caption = FloatCaptionWindow(hwnd))
            RedrawWindow(caption, nullptr, 0, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        if (FloatWindowFlags(hwnd) & (kFloatResizable | kFloatCornerResize | kFloatVerticalResize
                                      | kFloatHorizontalResize))
            InvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    case WM_CTLCOLOR:
    case WM_HSCROLL:
    case WM_VSCROLL:
        return ForwardToFloatContent(hwnd, message, wParam, lParam);
    case WM_MOUSEMOVE:
        return OnMouseMove(hwnd, lParam);
    case WM_LBUTTONDOWN:
        // Returns when the resizing is over, so the activation is handed back only afterwards.
        TrackFloatResize(hwnd, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
        HandBackActivation(hwnd);
        return 0;
    case WM_LBUTTONDBLCLK:
        HandBackActivation(hwnd);
        return 0;
    case WM_MOUSEACTIVATE:
        // wParam holds the top-level window about to be activated, so the flag goes up at the
        // first click that would activate a floating window, and that same click is already handed
        // back below.
        if (IsFloatWindow(static_cast<HWND>(wParam)))
            gFloat.handBack = true;
        HandBackActivation(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_WININICHANGE:
        AdjustFloatFrameWidth(hwnd);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
