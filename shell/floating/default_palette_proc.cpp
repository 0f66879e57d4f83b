#include "shell/floating/default_palette_proc.h"

#include <algorithm>
#include <cmath>

#include "core/events.h"
#include "shell/app/three_d_objects.h"
#include "shell/controls/gray_shading.h"
#include "shell/dialogs/popup_box.h"
#include "shell/floating/float_scroll_bar.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_popup.h"
#include "win/gdi.h"
#include "win/system.h"
#include "win/user.h"

namespace {

constexpr int16_t kOwnBarMargin = 10;
constexpr DWORD kPressDelay = 250;
constexpr int16_t kDefaultMaximum = 10000;

struct Margins {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

Margins GetMargins(HWND content)
{
    return Margins{static_cast<int16_t>(GetWindowWord(content, kContentWordTopMargin)),
                   static_cast<int16_t>(GetWindowWord(content, kContentWordLeftMargin)),
                   static_cast<int16_t>(GetWindowWord(content, kContentWordBottomMargin)),
                   static_cast<int16_t>(GetWindowWord(content, kContentWordRightMargin))};
}

PaletteLayout Layout(HWND content)
{
    PaletteLayout layout{};
    GetPaletteWindowWords(content, &layout);
    return layout;
}

int16_t Visible(const PaletteLayout& layout)
{
    return static_cast<int16_t>(layout.columns * layout.rows);
}

bool BarIsVertical(HWND bar)
{
    FloatScrollParts parts;
    CalcFloatScrollBarParts(bar, &parts);
    return (GetWindowWord(bar, kBarWordState) & kBarVertical) != 0;
}

// The bar moves by lines of the grid when its direction follows the
// numbering: a vertical bar over row-numbered cells, a horizontal one over
// column-numbered cells.
bool BarFollowsNumbering(HWND bar, const PaletteLayout& layout)
{
    bool rowOrder = (layout.flags & kLayoutRowOrder) != 0;
    return BarIsVertical(bar) == rowOrder;
}

int16_t FramedOffset(const PaletteLayout& layout)
{
    return (layout.flags & kLayoutFramedCells) ? 1 : 0;
}

HWND LinkedBox(HWND content)
{
    return static_cast<HWND>(GetWindowWord(content, kContentWordLinkedBox));
}

void SendCell(HWND content, UINT message, int16_t cell)
{
    SendMessage(content, message, static_cast<WPARAM>(cell), 0);
}

bool InPopupMenu(HWND content)
{
    return IsPopupMenuWindow(GetParent(content)) != 0;
}

LRESULT DrawMark(HWND content, UINT message, int16_t cell)
{
    RECT rect;
    if (!SendMessage(content, kPaletteCellRect, static_cast<WPARAM>(cell), reinterpret_cast<LPARAM>(&rect)))
        return 0;
    PaletteLayout layout = Layout(content);
    HDC dc = GetDC(content);
    if (layout.flags & kLayoutInvert) {
        bool valueMark = message == kPaletteMark || message == kPaletteUnmark;
        if (!valueMark || !InPopupMenu(content)) {
            RECT less = rect;
            less.right = static_cast<int16_t>(less.right - 1);
            less.bottom = static_cast<int16_t>(less.bottom - 1);
            InvertRect(dc, &less);
        }
    } else {
        RECT frame = rect;
        InflateRect(&frame, -1, -1);
        HBRUSH brush = static_cast<HBRUSH>(GetStockObject(message == kPaletteHighlight ? BLACK_BRUSH : WHITE_BRUSH));
        FrameRect(dc, &frame, brush);
        if (message == kPaletteMark)
            DrawFocusRect(dc, &frame);
    }
    ReleaseDC(content, dc);
    return 1;
}

LRESULT OnCellRect(HWND content, int16_t cell, RECT* rect)
{
    if (rect == nullptr)
        return 0;
    *rect = RECT{};
    PaletteLayout layout = Layout(content);
    int16_t first = GetPaletteScrollPos(content);
    int16_t end = static_cast<int16_t>(std::min<int>(layout.count + 1, first + Visible(layout)));
    if (cell < first || cell >= end || layout.columns <= 0 || layout.rows <= 0)
        return 0;
    int i = cell - first;
    int x;
    int y;
    if (layout.flags & kLayoutRowOrder) {
        x = (i % layout.columns) * layout.cellWidth;
        y = (i / layout.columns) * layout.cellHeight;
    } else {
        x = (i / layout.rows) * layout.cellWidth;
        y = (i % layout.rows) * layout.cellHeight;
    }
    Margins margins = GetMargins(content);
    x += margins.left + FramedOffset(layout);
    y += margins.top + FramedOffset(layout);
    SetRect(rect, x, y, x + layout.cellWidth, y + layout.cellHeight);
    return 1;
}

void PlaceOwnScrollBar(HWND content)
{
    HWND bar = GetPaletteScrollBar(content);
    if (bar == 0 || !(Layout(content).flags & kLayoutOwnScrollBar))
        return;
    RECT client;
    GetClientRect(content, &client);
    Margins margins = GetMargins(content);
    POINT corner{static_cast<int16_t>(client.right - margins.right), static_cast<int16_t>(margins.top - 1)};
    ClientToScreen(content, &corner);
    ScreenToClient(GetParent(content), &corner);
    MoveWindow(bar, corner.x, corner.y, margins.right + 1, client.bottom - margins.top - margins.bottom + 2, TRUE);
}

void ScrollTo(HWND content, int16_t position)
{
    HWND bar = GetPaletteScrollBar(content);
    int16_t minimum = 0;
    int16_t maximum = 0;
    GetFloatScrollRange(bar, &minimum, &maximum);
    position = std::clamp(position, minimum, std::max(minimum, maximum));
    if (position == GetFloatScrollPos(bar))
        return;
    SendCell(content, kPaletteUnmark, Layout(content).value);
    SetFloatScrollPos(bar, position, TRUE);
    HDC dc = GetDC(content);
    SendMessage(content, kPalettePaint, 0, static_cast<LPARAM>(dc));
    ReleaseDC(content, dc);
}

void OnScroll(HWND content, WPARAM code, LPARAM lParam)
{
    HWND bar = GetPaletteScrollBar(content);
    if (bar == 0)
        return;
    PaletteLayout layout = Layout(content);
    int16_t position = GetFloatScrollPos(bar);
    int line = PaletteLineStep(content);
    int next = position;
    switch (code) {
    case SB_LINEUP: next -= line; break;
    case SB_LINEDOWN: next += line; break;
    case SB_PAGEUP: next -= PalettePageStep(content); break;
    case SB_PAGEDOWN: next += PalettePageStep(content); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        next = static_cast<int16_t>(LOWORD(lParam));
        if (BarFollowsNumbering(bar, layout) && line > 1) {
            int offset = (position - 1) % line;
            next = (std::max(next - 1, 0) / line) * line + 1 + offset;
        }
        break;
    }
    default:
        return;
    }
    ScrollTo(content, static_cast<int16_t>(std::clamp(next, -32768, 32767)));
}

void OnCreate(HWND content)
{
    for (int word : {kContentWordTopMargin, kContentWordLeftMargin, kContentWordBottomMargin, kContentWordRightMargin})
        SetWindowWord(content, word, 0);
    PaletteLayout layout{};
    SendMessage(content, kPaletteDescribe, 0, reinterpret_cast<LPARAM>(&layout));
    SetPaletteLayout(content, &layout);
    layout = Layout(content);
    HWND parent = GetParent(content);
    if (layout.flags & kLayoutOwnScrollBar) {
        HINSTANCE instance = static_cast<HINSTANCE>(GetWindowWord(parent, GWW_HINSTANCE));
        HWND bar = CreateWindow("FWScrollBarClass", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                                parent, static_cast<HMENU>(kFloatScrollBarId), instance, nullptr);
        SetPaletteScrollBar(content, bar);
        if (bar != 0 && layout.value > 0) {
            // Until it is placed the bar has no size, which counts as vertical.
            int16_t page = PalettePageStep(content);
            int start = page > 0 ? ((layout.value - 1) / page) * page + 1 : 1;
            int last = std::max(layout.count - Visible(layout) + 1, 1);
            SetFloatScrollPos(bar, static_cast<int16_t>(std::min(start, last)), FALSE);
        }
    }
    if (!IsFloatWindow(parent))
        return;
    if (GetPaletteScrollBar(content) == 0 && (FloatWindowFlags(parent) & kFloatAnyBar))
        SetPaletteScrollBar(content, FloatScrollBarWindow(parent));
    Margins margins = GetMargins(content);
    if (static_cast<int16_t>(GetWindowWord(parent, kFloatWordMinWidth)) == 1)
        SetWindowWord(parent, kFloatWordMinWidth, static_cast<WORD>(std::max(margins.left + margins.right, 1)));
    if (static_cast<int16_t>(GetWindowWord(parent, kFloatWordMinHeight)) == 1)
        SetWindowWord(parent, kFloatWordMinHeight, static_cast<WORD>(std::max(margins.top + margins.bottom, 1)));
}

void OnDestroy(HWND content)
{
    HWND box = LinkedBox(content);
    if (box == 0 || !IsWindow(box))
        return;
    HWND floating = GetParent(content);
    if (static_cast<HWND>(SendMessage(box, kPaletteGetBoxPalette, 0, 0)) == floating)
        SendMessage(box, kPaletteSetBoxPalette, 0, 0);
}

LRESULT OnGetValue(HWND content)
{
    HWND box = LinkedBox(content);
    if (box != 0) {
        // Room for the widest variable a palette keeps (a Fixed scale or size).
        int32_t variable = 0;
        if (SendMessage(box, kPaletteReadVariable, 0, reinterpret_cast<LPARAM>(&variable)))
            return SendMessage(box, kPaletteVariableToCell, 0, reinterpret_cast<LPARAM>(&variable));
    }
    return Layout(content).value;
}

LRESULT OnSetValue(HWND content, int16_t value)
{
    HWND box = LinkedBox(content);
    if (box != 0) {
        int32_t variable = 0;
        if (SendMessage(box, kPaletteCellToVariable, static_cast<WPARAM>(value), reinterpret_cast<LPARAM>(&variable)))
            SendMessage(box, kPaletteWriteVariable, 0, reinterpret_cast<LPARAM>(&variable));
        return 0;
    }
    SendMessage(content, kPaletteMoveMark, static_cast<WPARAM>(value), 0);
    PaletteLayout layout = Layout(content);
    layout.value = value;
    SetPaletteLayout(content, &layout);
    return 0;
}

LRESULT OnMoveMark(HWND content, int16_t value, LPARAM lParam)
{
    int16_t old = HIWORD(lParam) != 0 ? static_cast<int16_t>(LOWORD(lParam)) : PaletteGetValue(content);
    if (old == value)
        return 0;
    SendCell(content, kPaletteUnmark, old);
    SendCell(content, kPaletteMark, value);
    return 0;
}

LRESULT OnTrackHighlight(HWND content, int16_t cell, LPARAM lParam)
{
    int16_t old = static_cast<int16_t>(LOWORD(lParam));
    int16_t value = static_cast<int16_t>(HIWORD(lParam));
    if (old == cell)
        return 0;
    SendCell(content, kPaletteUnhighlight, old);
    if (old == value)
        SendCell(content, kPaletteMark, old);
    if (cell == value)
        SendCell(content, kPaletteUnmark, cell);
    SendCell(content, kPaletteHighlight, cell);
    return 1;
}

void TrackToolButtonPress(HWND content, POINT point)
{
    int16_t cell = PaletteCellFromPoint(content, point);
    if (cell == 0)
        return;
    SendCell(content, kPaletteUnmark, Layout(content).value);
    SendCell(content, kPaletteMark, cell);
    SendMessage(content, kPaletteSetValue, static_cast<WPARAM>(cell), 0);
    DWORD start = GetTickCount();
    while (PumpMessagesUntilAnyClick() != 0) {
        if (GetTickCount() - start < kPressDelay)
            continue;
        PaletteTrackRecord record;
        InitPaletteTrack(content, cell, &record);
        SendMessage(content, kPalettePress, static_cast<WPARAM>(cell), reinterpret_cast<LPARAM>(&record));
        return;
    }
}

// Takes the next mouse message of the captured window; FALSE once the button
// is up and nothing more is queued.
bool NextTrackMessage(HWND content, MSG* msg)
{
    for (;;) {
        if (PeekMessage(msg, content, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
            return true;
        if (!(GetAsyncKeyState(VK_LBUTTON) & 0x8000))
            return false;
        WaitMessage();
    }
}

void TrackPaletteClick(HWND content, POINT point)
{
    PaletteLayout layout = Layout(content);
    if ((layout.flags & kLayoutToolButtons) && !InPopupMenu(content)) {
        TrackToolButtonPress(content, point);
        return;
    }
    HWND previous = SetCapture(content);
    int16_t start = PaletteGetValue(content);
    int16_t shown = 0;
    LRESULT answer = 0;
    POINT at = point;
    for (bool down = true; down;) {
        int16_t cell = PaletteHitTest(content, at);
        if (PaletteMoveHighlight(content, cell, shown, start) && cell != 0) {
            PaletteTrackRecord record;
            InitPaletteTrack(content, cell, &record);
            answer = SendMessage(content, kPalettePress, static_cast<WPARAM>(cell), reinterpret_cast<LPARAM>(&record));
        }
        shown = cell;
        if (answer >= kTrackCancelled)
            break;
        MSG msg;
        if (!NextTrackMessage(content, &msg))
            break;
        at = POINT{static_cast<int16_t>(LOWORD(msg.lParam)), static_cast<int16_t>(HIWORD(msg.lParam))};
        if (msg.message == WM_LBUTTONUP)
            down = false;
    }
    int16_t last = PaletteHitTest(content, at);
    if (last != shown) {
        PaletteMoveHighlight(content, last, shown, start);
        shown = last;
    }
    SendCell(content, kPaletteUnhighlight, shown);
    if (shown == start)
        SendCell(content, kPaletteMark, shown);
    ReleaseCapture();
    if (previous != 0)
        SetCapture(previous);
    if (answer < kTrackCancelled)
        SendMessage(content, kPaletteSetValue, static_cast<WPARAM>(shown), 0);
}

void OnPaint(HWND content)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(content, &ps);
    SendMessage(content, kPalettePaint, 0, static_cast<LPARAM>(dc));
    EndPaint(content, &ps);
}

void OnSize(HWND content)
{
    InvalidateRect(content, nullptr, TRUE);
    PlaceOwnScrollBar(content);
    UpdatePaletteScrollBar(content, TRUE);
}

void FillDefaultRecord(LPARAM lParam)
{
    FloatWindowRecord* record = reinterpret_cast<FloatWindowRecord*>(lParam);
    if (record == nullptr)
        return;
    record->width = 0;
    record->height = 0;
    record->minWidth = 1;
    record->minHeight = 1;
    record->maxWidth = kDefaultMaximum;
    record->maxHeight = kDefaultMaximum;
}

LRESULT OnRefresh(HWND content)
{
    HWND floating = GetParent(content);
    InvalidateRect(floating, nullptr, TRUE);
    UpdateWindow(floating);
    return 0;
}

LRESULT OnBoxValueFace(HWND window, HDC dc, const RECT* rect)
{
    if (dc == 0 || rect == nullptr || IsWindowEnabled(window))
        return 0;
    COLORREF back = SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    ShadeRectGray(dc, rect);
    SetBkColor(dc, back);
    return 0;
}

LRESULT OnBoxFrame(HDC dc, RECT* rect)
{
    if (dc == 0 || rect == nullptr)
        return 0;
    DrawPopupBoxFrame(dc, rect);
    SetRect(rect, rect->left + 1, rect->top + 1, rect->right - 2, rect->bottom - 2);
    return 0;
}

LRESULT OnBoxEmpty(HWND box, HDC dc, const RECT* rect)
{
    if (dc == 0 || rect == nullptr)
        return 0;
    HBRUSH brush = static_cast<HBRUSH>(GetWindowWord(box, kBoxWordBrush));
    if (brush == 0)
        brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    FillRect(dc, rect, brush);
    return 0;
}

LRESULT OnBoxClick(HWND box)
{
    RECT rect;
    GetWindowRect(box, &rect);
    if (GetWindowWord(box, kBoxWordTearOff))
        TrackPopupBoxPalette(box, static_cast<int16_t>(rect.right - 2), rect.top, &rect);
    else
        TrackPopupBoxPalette(box, rect.left, static_cast<int16_t>(rect.bottom - 2), &rect);
    return 0;
}

} // namespace

int16_t PaletteCellFromPoint(HWND content, POINT point)
{
    if (content == 0)
        return 0;
    PaletteLayout layout = Layout(content);
    if (layout.cellWidth <= 0 || layout.cellHeight <= 0 || layout.columns <= 0 || layout.rows <= 0)
        return 0;
    Margins margins = GetMargins(content);
    int x = point.x - margins.left - FramedOffset(layout);
    int y = point.y - margins.top - FramedOffset(layout);
    if (x < 0 || y < 0 || x >= layout.columns * layout.cellWidth || y >= layout.rows * layout.cellHeight)
        return 0;
    int column = x / layout.cellWidth;
    int row = y / layout.cellHeight;
    int index = (layout.flags & kLayoutRowOrder) ? row * layout.columns + column : column * layout.rows + row;
    int cell = index + GetPaletteScrollPos(content);
    return cell > layout.count ? static_cast<int16_t>(0) : static_cast<int16_t>(cell);
}

int16_t UpdatePaletteScrollBar(HWND content, BOOL redraw)
{
    if (content == 0)
        return 0;
    PaletteLayout layout = Layout(content);
    int positions = layout.count - Visible(layout) + 1;
    HWND bar = GetPaletteScrollBar(content);
    if (bar != 0) {
        if (positions > 1) {
            int16_t position = GetFloatScrollPos(bar);
            SetFloatScrollRange(bar, 1, static_cast<int16_t>(positions), FALSE);
            position = position <= 0 ? static_cast<int16_t>(1) : std::min<int16_t>(position, static_cast<int16_t>(positions));
            SetFloatScrollPos(bar, position, redraw);
        } else {
            SetFloatScrollRange(bar, 1, 1, FALSE);
            SetFloatScrollPos(bar, 1, redraw);
        }
    }
    return positions > 1 && (layout.flags & kLayoutOwnScrollBar) ? 1 : 0;
}

int16_t PaletteLineStep(HWND content)
{
    HWND bar = GetPaletteScrollBar(content);
    PaletteLayout layout = Layout(content);
    if (bar == 0)
        return 1;
    bool vertical = BarIsVertical(bar);
    bool rowOrder = (layout.flags & kLayoutRowOrder) != 0;
    if (vertical && rowOrder)
        return std::max<int16_t>(layout.columns, 1);
    if (!vertical && !rowOrder)
        return std::max<int16_t>(layout.rows, 1);
    return 1;
}

int16_t PalettePageStep(HWND content)
{
    HWND bar = GetPaletteScrollBar(content);
    PaletteLayout layout = Layout(content);
    bool rowOrder = (layout.flags & kLayoutRowOrder) != 0;
    bool vertical = bar != 0 && BarIsVertical(bar);
    if (bar != 0 && vertical && rowOrder && layout.rows > 1)
        return static_cast<int16_t>((layout.rows - 1) * layout.columns);
    if (bar != 0 && !vertical && !rowOrder && layout.columns > 1)
        return static_cast<int16_t>((layout.columns - 1) * layout.rows);
    return std::max<int16_t>(rowOrder ? layout.columns : layout.rows, 1);
}

void SnapPaletteSize(HWND content, int16_t* width, int16_t* height)
{
    if (content == 0 || width == nullptr || height == nullptr)
        return;
    PaletteLayout layout = Layout(content);
    Margins margins = GetMargins(content);
    bool zero = *width == 0 && *height == 0;
    int w = *width;
    int h = *height;
    if (!zero) {
        w = std::max(w - margins.left - margins.right, 1);
        h = std::max(h - margins.top - margins.bottom, 1);
    }
    if ((layout.flags & kLayoutRefit) && !zero && layout.cellWidth > 0 && layout.cellHeight > 0) {
        if (layout.flags & kLayoutGridLines) {
            ++w;
            ++h;
        }
        if (layout.flags & kLayoutFramedCells) {
            w = std::max(w - 2, 1);
            h = std::max(h - 2, 1);
        }
        int c = std::max((w + layout.cellWidth / 2) / layout.cellWidth, 1);
        int r = std::max((h + layout.cellHeight / 2) / layout.cellHeight, 1);
        int columns;
        int rows;
        if (r < c) {
            long double x = static_cast<long double>(layout.count) * r / c;
            rows = x <= 1 ? 1 : static_cast<int>(std::sqrt(x) + 0.5L);
            columns = layout.count / std::max(rows, 1);
        } else {
            long double x = static_cast<long double>(layout.count) * c / r;
            columns = x <= 1 ? 1 : static_cast<int>(std::sqrt(x) + 0.5L);
            rows = layout.count / std::max(columns, 1);
        }
        columns = std::max(columns, 1);
        rows = std::max(rows, 1);
        if (GetPaletteScrollBar(content) != 0) {
            columns = std::min(columns, c);
            rows = std::min(rows, r);
        } else if (columns * rows < layout.count) {
            if (columns >= rows)
                ++columns;
            else
                ++rows;
        }
        layout.columns = static_cast<int16_t>(columns);
        layout.rows = static_cast<int16_t>(rows);
    }
    w = layout.columns * layout.cellWidth;
    h = layout.rows * layout.cellHeight;
    if (layout.flags & kLayoutGridLines) {
        --w;
        --h;
    }
    if (layout.flags & kLayoutFramedCells) {
        w += 2;
        h += 2;
    }
    SetPaletteLayout(content, &layout);
    margins.right = UpdatePaletteScrollBar(content, FALSE) ? kOwnBarMargin : 0;
    SetWindowWord(content, kContentWordRightMargin, static_cast<WORD>(margins.right));
    *width = static_cast<int16_t>(std::max(w, 0) + margins.left + margins.right);
    *height = static_cast<int16_t>(std::max(h, 0) + margins.top + margins.bottom);
}

void DrawPaletteGrid(HWND content, HDC dc)
{
    if (content == 0 || dc == 0)
        return;
    PaletteLayout layout = Layout(content);
    Margins margins = GetMargins(content);
    int left = margins.left + FramedOffset(layout);
    int top = margins.top + FramedOffset(layout);
    int gridWidth = layout.columns * layout.cellWidth;
    int gridHeight = layout.rows * layout.cellHeight;
    if (layout.flags & kLayoutGridLines) {
        for (int i = 0; i <= layout.columns; ++i) {
            MoveTo(dc, left + i * layout.cellWidth - 1, top - 1);
            LineTo(dc, left + i * layout.cellWidth - 1, top + gridHeight);
        }
        for (int i = 0; i <= layout.rows; ++i) {
            MoveTo(dc, left - 1, top + i * layout.cellHeight - 1);
            LineTo(dc, left + gridWidth, top + i * layout.cellHeight - 1);
        }
    }
    if (!(layout.flags & (kLayoutRowOrder | kLayoutPaintColumns)))
        return;
    int16_t first = GetPaletteScrollPos(content);
    int16_t end = static_cast<int16_t>(std::min<int>(layout.count + 1, first + Visible(layout)));
    for (int16_t cell = first; cell < end; ++cell) {
        RECT inner;
        if (!SendMessage(content, kPaletteInnerCellRect, static_cast<WPARAM>(cell), reinterpret_cast<LPARAM>(&inner)))
            continue;
        SendMessage(content, kPaletteDrawCell, static_cast<WPARAM>(cell), reinterpret_cast<LPARAM>(&inner));
        // An inverted mark is drawn only on the value's cell: inverting the
        // others would mark them. A repainted cell has lost its mark, so the
        // value's cell gets it again.
        if (layout.flags & kLayoutInvert) {
            if (cell == layout.value)
                SendCell(content, kPaletteMark, cell);
            continue;
        }
        SendCell(content, cell == layout.value ? kPaletteMark : kPaletteUnmark, cell);
    }
}

int16_t NextPaletteCell(HWND content, UINT key, int16_t cell)
{
    PaletteLayout layout = Layout(content);
    if (layout.count <= 0 || layout.columns <= 0 || layout.rows <= 0)
        return 0;
    if (cell <= 0)
        cell = std::max<int16_t>(PaletteGetValue(content), 1);
    bool rowOrder = (layout.flags & kLayoutRowOrder) != 0;
    int i = cell - GetPaletteScrollPos(content);
    int column = rowOrder ? i % layout.columns : i / layout.rows;
    int row = rowOrder ? i / layout.columns : i % layout.rows;
    bool scrolls = layout.count > Visible(layout);
    switch (key) {
    case VK_LEFT: column = (column + layout.columns - 1) % layout.columns; break;
    case VK_RIGHT: column = (column + 1) % layout.columns; break;
    case VK_UP:
        if (--row < 0) {
            row = 0;
            if (scrolls)
                SendMessage(content, WM_VSCROLL, SB_LINEUP, 0);
        }
        break;
    case VK_DOWN:
        if (++row >= layout.rows) {
            row = layout.rows - 1;
            if (scrolls)
                SendMessage(content, WM_VSCROLL, SB_LINEDOWN, 0);
        }
        break;
    default:
        break;
    }
    int index = rowOrder ? row * layout.columns + column : column * layout.rows + row;
    int next = index + GetPaletteScrollPos(content);
    return static_cast<int16_t>(std::clamp(next, 1, static_cast<int>(layout.count)));
}

void InsetPaletteCell(uint16_t flags, RECT* rect)
{
    if (rect == nullptr)
        return;
    if (flags & kLayoutFramedCells)
        InflateRect(rect, -2, -2);
    if (flags & kLayoutGridLines) {
        rect->right = static_cast<int16_t>(rect->right - 1);
        rect->bottom = static_cast<int16_t>(rect->bottom - 1);
    }
}

void DrawPopupBoxFrame(HDC dc, const RECT* rect)
{
    if (dc == 0 || rect == nullptr)
        return;
    RECT frame{rect->left, rect->top, static_cast<int16_t>(rect->right - 1), static_cast<int16_t>(rect->bottom - 1)};
    FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The shadow: down the right edge from 3 pixels below the top, then along
    // the bottom back to 2 pixels from the left.
    HPEN shadow = DarkPen();
    HGDIOBJ old = SelectObject(dc, shadow ? static_cast<HGDIOBJ>(shadow) : GetStockObject(BLACK_PEN));
    MoveTo(dc, rect->right - 1, rect->top + 3);
    LineTo(dc, rect->right - 1, rect->bottom - 1);
    LineTo(dc, rect->left + 1, rect->bottom - 1);
    SelectObject(dc, old);
}

LRESULT DefPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int16_t cell = static_cast<int16_t>(wParam);
    switch (message) {
    case WM_NCCREATE:
        OnCreate(window);
        return DefWindowProc(window, message, wParam, lParam);
    case WM_DESTROY:
        OnDestroy(window);
        return DefFloatChildProc(window, message, wParam, lParam);
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_SIZE:
        OnSize(window);
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        OnScroll(window, wParam, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (SendMessage(window, kPaletteDoubleClick, static_cast<WPARAM>(PaletteGetValue(window)), static_cast<LPARAM>(wParam)))
            return 0;
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        DefFloatChildProc(window, message, wParam, lParam);
        TrackPaletteClick(window, POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))});
        return 0;
    case kPaletteFillRecord:
        FillDefaultRecord(lParam);
        return 0;
    case kPaletteSnapSize: {
        int16_t* size = reinterpret_cast<int16_t*>(lParam);
        if (size != nullptr)
            SnapPaletteSize(window, &size[0], &size[1]);
        return 0;
    }
    case kPaletteRefresh:
        return OnRefresh(window);
    case kPalettePaint:
        DrawPaletteGrid(window, static_cast<HDC>(LOWORD(lParam)));
        return 0;
    case kPaletteGetValue:
        return OnGetValue(window);
    case kPaletteSetValue:
        return OnSetValue(window, cell);
    case kPaletteChoose:
        SendMessage(window, kPaletteMoveMark, wParam, 0);
        SendMessage(window, kPaletteSetValue, wParam, 0);
        SendMessage(window, kPaletteDrawBoxValue, wParam, 0);
        return 0;
    case kPaletteTrackHighlight:
        return OnTrackHighlight(window, cell, lParam);
    case kPaletteHitTest:
        return PaletteCellFromPoint(window, POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))});
    case kPaletteHighlight:
    case kPaletteUnhighlight:
    case kPaletteMark:
    case kPaletteUnmark:
        return DrawMark(window, message, cell);
    case kPaletteCellRect:
        return OnCellRect(window, cell, reinterpret_cast<RECT*>(lParam));
    case kPaletteDoubleClick:
        return SendMessage(window, kPaletteOpenTool, 0, 0);
    case kPaletteNextCell:
        return NextPaletteCell(window, static_cast<UINT>(wParam), static_cast<int16_t>(lParam));
    case kPaletteDrawBoxValue:
        return OnBoxValueFace(window, static_cast<HDC>(wParam), reinterpret_cast<const RECT*>(lParam));
    case kPaletteDrawBoxFrame:
        return OnBoxFrame(static_cast<HDC>(wParam), reinterpret_cast<RECT*>(lParam));
    case kPaletteDrawBoxEmpty:
        return OnBoxEmpty(window, static_cast<HDC>(wParam), reinterpret_cast<const RECT*>(lParam));
    case kPaletteReadVariable: {
        int16_t* out = reinterpret_cast<int16_t*>(lParam);
        const int16_t* variable = reinterpret_cast<const int16_t*>(GetWindowLongPtr(window, kBoxValueOffset));
        if (out != nullptr && variable != nullptr)
            *out = *variable;
        return 0;
    }
    case kPaletteWriteVariable: {
        const int16_t* in = reinterpret_cast<const int16_t*>(lParam);
        int16_t* variable = reinterpret_cast<int16_t*>(GetWindowLongPtr(window, kBoxValueOffset));
        if (in != nullptr && variable != nullptr)
            *variable = *in;
        NotifyPopupBoxChanged(window);
        return 0;
    }
    case kPaletteVariableToCell: {
        const int16_t* in = reinterpret_cast<const int16_t*>(lParam);
        return in != nullptr ? *in : 0;
    }
    case kPaletteCellToVariable: {
        int16_t* out = reinterpret_cast<int16_t*>(lParam);
        if (cell == 0 || out == nullptr)
            return 0;
        *out = cell;
        return 1;
    }
    case kPaletteBoxDoubleClick:
        return GetWindowWord(window, kBoxWordTearOff) ? SendMessage(window, kPaletteOpenTool, 0, 0) : 0;
    case kPaletteBoxClick:
        return OnBoxClick(window);
    case kPaletteGetBoxPalette:
        return GetWindowWord(window, kBoxWordPalette);
    case kPaletteSetBoxPalette:
        SetWindowWord(window, kBoxWordPalette, static_cast<WORD>(lParam));
        return 0;
    case kPaletteGetLinkedBox:
        return GetWindowWord(window, kContentWordLinkedBox);
    case kPaletteSetLinkedBox:
        SetWindowWord(window, kContentWordLinkedBox, static_cast<WORD>(lParam));
        return 0;
    case kPaletteInnerCellRect: {
        RECT* rect = reinterpret_cast<RECT*>(lParam);
        LRESULT visible = OnCellRect(window, cell, rect);
        InsetPaletteCell(static_cast<uint16_t>(Layout(window).flags), rect);
        return visible;
    }
    case kPaletteMoveMark:
    case kPaletteEndChoice:
        return OnMoveMark(window, cell, lParam);
    case kPaletteGetBoxPopup:
        return GetWindowWord(window, kBoxWordPopup);
    case kPaletteSetBoxPopup:
        SetWindowWord(window, kBoxWordPopup, static_cast<WORD>(lParam));
        return 0;
    default:
        if (message >= kPaletteDescribe)
            return 0;
        return DefFloatChildProc(window, message, wParam, lParam);
    }
}
