/*
 * Puts palette procedures into windows. A content window keeps the address of its procedure in its
 * window long and passes its messages there, so most helpers here just send a palette message and
 * return the answer. On creation the procedure first fills a record while it has no window yet;
 * the window made from that record then receives the procedure through its creation parameter. A
 * floating palette is later found again by comparing procedure addresses along the chain of
 * floating windows. The layout, with the marked value, lives in the content's window words.
 */
#include "shell/floating/palette_frame.h"

#include <cmath>
#include <cstring>

#include "shell/floating/float_window.h"
#include "shell/floating/float_scroll_bar.h"
#include "win/user.h"

namespace {

constexpr int16_t kMinimumDefault = 1;
constexpr int16_t kMaximumDefault = 10000;

// An out-of-range value becomes 0, not the nearest bound: with a count of 8, both 9 and -1 give 0,
// while 8 stays.
int16_t ClampValue(int16_t value, int16_t count)
{
    return value < 0 || value > count ? static_cast<int16_t>(0) : value;
}

} // namespace

LRESULT PALETTEPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const CREATESTRUCT* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        const PaletteContentParam* param =
            create != nullptr ? static_cast<const PaletteContentParam*>(create->lpCreateParams) : nullptr;
        if (param != nullptr) {
            SetWindowLongPtr(hwnd, kContentProcOffset, reinterpret_cast<intptr_t>(param->procedure));
            // The procedure learns its linked box before it sees WM_NCCREATE itself, so it can
            // already rely on the link while handling creation.
            if (param->procedure != nullptr)
                param->procedure(hwnd, kPaletteSetLinkedBox, 0, static_cast<LPARAM>(param->box));
        }
    }
    WNDPROC procedure = GetContentPaletteProc(hwnd);
    // A content window without a procedure can still be created, because WM_NCCREATE needs a
    // nonzero answer; its other messages are answered with 0.
    if (procedure == nullptr)
        return message == WM_NCCREATE ? DefWindowProc(hwnd, message, wParam, lParam) : 0;
    return procedure(hwnd, message, wParam, lParam);
}

HWND CreateLinkedPaletteWindow(WNDPROC procedure, HWND box, int16_t x, int16_t y)
{
    if (procedure == nullptr)
        return 0;
    // May live on the stack: PALETTEPROC copies both fields out while the window is being created,
    // and the pointer is not needed afterwards.
    PaletteContentParam param{procedure, box};
    FloatWindowRecord record{};
    record.x = x;
    record.y = y;
    record.minWidth = kMinimumDefault;
    record.minHeight = kMinimumDefault;
    record.maxWidth = kMaximumDefault;
    record.maxHeight = kMaximumDefault;
    record.contentClass = "PaletteClass";
    record.contentParam = &param;
    procedure(0, kPaletteFillRecord, 0, reinterpret_cast<LPARAM>(&record));
    // Set again because the procedure has just had the whole record in its hands and may have
    // overwritten both fields; PALETTEPROC depends on them.
    record.contentClass = "PaletteClass";
    record.contentParam = &param;
    return CreateFloatWindow(&record);
}

HWND CreatePaletteWindow(WNDPROC procedure, POINT point)
{
    return CreateLinkedPaletteWindow(procedure, 0, point.x, point.y);
}

WNDPROC GetContentPaletteProc(HWND content)
{
    if (!HasWindowClass(content, "PaletteClass"))
        return nullptr;
    return reinterpret_cast<WNDPROC>(GetWindowLongPtr(content, kContentProcOffset));
}

WNDPROC GetFloatPaletteProc(HWND floating)
{
    return GetContentPaletteProc(FloatContentWindow(floating));
}

HWND FindPaletteContent(WNDPROC procedure)
{
    if (procedure == nullptr)
        return 0;
    for (HWND w = FirstFloatWindow(); w != 0; w = NextFloatWindow(w))
        if (GetFloatPaletteProc(w) == procedure)
            return FloatContentWindow(w);
    return 0;
}

void ClosePaletteWindow(WNDPROC procedure)
{
    if (procedure == nullptr)
        return;
    // Closes the newest match and stops there. The return matters: once destroyed, w can no longer
    // be used to find the next window in the chain.
    for (HWND w = FirstFloatWindow(); w != 0; w = NextFloatWindow(w)) {
        if (GetFloatPaletteProc(w) == procedure) {
            UnlinkFloatWindow(w);
            DestroyWindow(w);
            return;
        }
    }
}

HWND CreatePaletteChild(WNDPROC procedure, int16_t x, int16_t y, HWND parent, int16_t id)
{
    if (procedure == nullptr || parent == 0)
        return 0;
    PaletteContentParam param{procedure, 0};
    HINSTANCE instance = static_cast<HINSTANCE>(GetWindowWord(parent, GWW_HINSTANCE));
    HWND child = CreateWindow("PaletteClass", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, 0, 0, parent,
                              static_cast<HMENU>(static_cast<uint16_t>(id)), instance,
                              &param);
    if (child == 0)
        return 0;
    // The child starts at 0 x 0 because its natural size can be asked for only once the procedure
    // is attached. A procedure that leaves the array alone keeps it at 0 x 0.
    int16_t size[2] = {0, 0};
    SendMessage(child, kPaletteSnapSize, 0, reinterpret_cast<LPARAM>(size));
    MoveWindow(child, x, y, size[0], size[1], TRUE);
    return child;
}

LRESULT PaletteGetItemRect(HWND content, int16_t cell, RECT* rect)
{
    return content != 0 ? SendMessage(content, kPaletteCellRect, static_cast<WPARAM>(cell), reinterpret_cast<LPARAM>(rect)) : 0;
}

int16_t PaletteHitTest(HWND content, POINT point)
{
    if (content == 0)
        return 0;
    return static_cast<int16_t>(SendMessage(content, kPaletteHitTest, 0, MAKELPARAM(point.x, point.y)));
}

int16_t PaletteGetValue(HWND content)
{
    return content != 0 ? static_cast<int16_t>(SendMessage(content, kPaletteGetValue, 0, 0)) : 0;
}

LRESULT PaletteSetValue(HWND content, int16_t value)
{
    return content != 0 ? SendMessage(content, kPaletteSetValue, static_cast<WPARAM>(value), 0) : 0;
}

LRESULT BoxReadValue(HWND content, int16_t* value)
{
    HWND box = PaletteGetLinkedWindow(content);
    return box != 0 ? SendMessage(box, kPaletteReadVariable, 0, reinterpret_cast<LPARAM>(value)) : 0;
}

LRESULT BoxWriteValue(HWND content, int16_t* value)
{
    HWND box = PaletteGetLinkedWindow(content);
    return box != 0 ? SendMessage(box, kPaletteWriteVariable, 0, reinterpret_cast<LPARAM>(value)) : 0;
}

// A content without a linked box gives 0 even inside a pop-up menu window, since the tear-off
// permission is read from the box.
int16_t IsInPopupPalette(HWND content)
{
    if (content == 0 || !IsPopupMenuWindow(GetParent(content)))
        return 0;
    HWND box = PaletteGetLinkedWindow(content);
    return box != 0 && GetWindowWord(box, kBoxWordTearOff) != 0 ? 1 : 0;
}

void GetPaletteWindowWords(HWND content, PaletteLayout* layout)
{
    if (content == 0 || layout == nullptr)
        return;
    // Treats the seven 16-bit fields from flags onward as an array, field i at byte offset 2 * i.
    // Their order in PaletteLayout is therefore the order of the window words, and
    // SetPaletteLayout depends on the same match.
    int16_t* words = &layout->flags;
    for (int i = 0; i < 7; ++i)
        words[i] = static_cast<int16_t>(GetWindowWord(content, 2 * i));
}

void SetPaletteLayout(HWND content, const PaletteLayout* layout)
{
    if (content == 0 || layout == nullptr)
        return;
    // Works on a copy, so the caller's layout keeps its value even when the stored one is reset to
    // 0.
    PaletteLayout stored = *layout;
    stored.value = ClampValue(stored.value, stored.count);
    const int16_t* words = &stored.flags;
    for (int i = 0; i < 7; ++i)
        SetWindowWord(content, 2 * i, static_cast<WORD>(words[i]));
}

int16_t GetPaletteScrollPos(HWND content)
{
    HWND bar = GetPaletteScrollBar(content);
    return bar != 0 ? GetFloatScrollPos(bar) : static_cast<int16_t>(1);
}

HWND PaletteGetLinkedWindow(HWND content)
{
    return content != 0 ? static_cast<HWND>(SendMessage(content, kPaletteGetLinkedBox, 0, 0)) : 0;
}

LRESULT PaletteLinkControl(HWND content, HWND window)
{
    return content != 0 ? SendMessage(content, kPaletteSetLinkedBox, 0, static_cast<LPARAM>(window)) : 0;
}

// Compares the value the procedure reports now with the one stored in the window words. Going from
// 3 to 5 sends 5 in wParam and 0x10003 in lParam: the old value in the low word, 1 in the high
// word. Storing the new value last keeps the old one available for the message.
void PaletteNotifyIfChanged(HWND floating)
{
    HWND content = FloatContentWindow(floating);
    if (content == 0)
        return;
    int16_t now = PaletteGetValue(content);
    PaletteLayout layout{};
    GetPaletteWindowWords(content, &layout);
    if (now == layout.value)
        return;
    SendMessage(content, kPaletteMoveMark, static_cast<WPARAM>(now),
                static_cast<LPARAM>(0x10000 | static_cast<uint16_t>(layout.value)));
    layout.value = now;
    SetPaletteLayout(content, &layout);
}

// Tries column counts for as long as there are at least as many rows, adding the empty cells to
// the whole-number ratio of rows to columns. For 7 cells, 1 x 7 costs 7, 2 x 4 costs 1 + 2 = 3 and
// 3 x 3 costs 2 + 1 = 3; the tie stays with 2 x 4, which wastes one cell instead of two. Up to 5
// cells stay in one column.
void ChoosePaletteGrid(int16_t count, int16_t* columns, int16_t* rows)
{
    if (columns == nullptr || rows == nullptr)
        return;
    if (count <= 5) {
        *columns = 1;
        *rows = count;
        return;
    }
    int bestColumns = 1;
    int bestRows = count;
    int bestCost = -1;
    int bestWaste = 0;
    for (int i = 1;; ++i) {
        int r = (count + i - 1) / i;
        if (r < i)
            break;
        int waste = i * r - count;
        int cost = waste + r / i;
        // A tie goes to the wider grid when it wastes no more cells.
        if (bestCost < 0 || cost < bestCost || (cost == bestCost && waste <= bestWaste)) {
            bestColumns = i;
            bestRows = r;
            bestCost = cost;
            bestWaste = waste;
        }
    }
    *columns = static_cast<int16_t>(bestColumns);
    *rows = static_cast<int16_t>(bestRows);
}

LRESULT PaletteMoveHighlight(HWND content, int16_t cell, int16_t oldCell, int16_t value)
{
    if (content == 0)
        return 0;
    return SendMessage(content, kPaletteTrackHighlight, static_cast<WPARAM>(cell),
                       MAKELPARAM(static_cast<uint16_t>(oldCell), static_cast<uint16_t>(value)));
}

HWND GetPaletteScrollBar(HWND content)
{
    return content != 0 ? static_cast<HWND>(GetWindowWord(content, kContentWordScrollBar)) : 0;
}

void SetPaletteScrollBar(HWND content, HWND bar)
{
    if (content != 0)
        SetWindowWord(content, kContentWordScrollBar, bar);
}

void ClearTrackRecord(PaletteTrackRecord* record)
{
    if (record != nullptr)
        std::memset(static_cast<void*>(record), 0, sizeof *record);
}

// Clears the record first, so a caller must set opener after this call, and stayRect stays empty
// unless someone fills it. With the content's origin at screen (100, 200), a cell at (10, 20)-(30,
// 40) becomes (110, 220)-(130, 240), and openAt is (129, 219), just above its last column.
void InitPaletteTrack(HWND content, int16_t cell, PaletteTrackRecord* record)
{
    if (record == nullptr)
        return;
    ClearTrackRecord(record);
    if (content == 0)
        return;
    record->window = content;
    record->cell = cell;
    RECT rect{};
    PaletteGetItemRect(content, cell, &rect);
    POINT corner{rect.left, rect.top};
    ClientToScreen(content, &corner);
    OffsetRect(&rect, corner.x - rect.left, corner.y - rect.top);
    record->cellRect = rect;
    record->openAt = POINT{static_cast<int16_t>(rect.right - 1), static_cast<int16_t>(rect.top - 1)};
    GetWindowRect(content, &record->windowRect);
}

int16_t IsPopupMenuWindow(HWND window)
{
    return HasWindowClass(window, "PopupMenuClass") ? 1 : 0;
}
