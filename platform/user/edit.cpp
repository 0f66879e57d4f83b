// The "Edit" control: single- and multi-line text entry with a caret, mouse
// and keyboard selection, the clipboard, a length limit and one-step undo.
// Each control's text lives in a table keyed by its window handle; the window
// record keeps a copy so that the window's text reads the same either way.
// Multi-line controls break lines at "\r\n" and, unless they scroll
// sideways (ES_AUTOHSCROLL, WS_HSCROLL), wrap them at the formatting
// rectangle's width between words; the line messages count the lines shown.
// Text is laid out in the formatting rectangle: the client area less a
// margin unless EM_SETRECT gave another.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/user/control_classes.h"
#include "platform/user/control_text.h"
#include "platform/user/edit_buffer.h"
#include "platform/user/startup.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/global_memory.h"
#include "win/user_clipboard.h"

namespace {

constexpr int kMargin = 1;  // blank pixels between the client edge and the text

struct EditState {
    EditBuffer buffer;
    HFONT font = 0;
    int scrollX = 0;      // pixels of text scrolled out at the left
    WORD firstLine = 0;   // the top visible line of a multi-line control
    bool tracking = false;  // the mouse button is selecting
    char passwordChar = '*';  // shown for each character of an ES_PASSWORD field
    bool hasRect = false;   // EM_SETRECT gave the formatting rectangle
    RECT rect{};
    HGLOBAL handle = 0;     // EM_GETHANDLE/EM_SETHANDLE: the block the control owns
    EDITWORDBREAKPROC wordBreak = nullptr;  // EM_SETWORDBREAKPROC; null: break at blanks
    std::vector<int> tabStops;  // EM_SETTABSTOPS, dialog units; empty: every 32
    bool formatLines = false;   // EM_FMTLINES: the text given out marks soft breaks

    // The display lines, laid out again whenever what they come from changes.
    struct Line {
        WORD start;
        WORD length;
        bool soft;  // ends where the text wrapped, not at a line break
    };
    mutable std::vector<Line> lines;
    mutable std::string laidOutText;
    mutable int laidOutWidth = -1;
    mutable HFONT laidOutFont = 0;
    mutable bool layoutValid = false;
};

std::unordered_map<HWND, EditState>& States()
{
    static std::unordered_map<HWND, EditState> states;
    return states;
}

EditState* StateOf(HWND hwnd)
{
    auto found = States().find(hwnd);
    return found == States().end() ? nullptr : &found->second;
}

DWORD Style(HWND hwnd)
{
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

bool IsMultiLine(HWND hwnd)
{
    return (Style(hwnd) & ES_MULTILINE) != 0;
}

bool IsPassword(HWND hwnd)
{
    return (Style(hwnd) & (ES_PASSWORD | ES_MULTILINE)) == ES_PASSWORD;
}

// Where the text is laid out, in client coordinates.
RECT FormatRect(HWND hwnd, const EditState& state)
{
    if (state.hasRect)
        return state.rect;
    RECT client;
    GetClientRect(hwnd, &client);
    return RECT{kMargin, 0, static_cast<int16_t>(std::max<int>(kMargin, client.right - kMargin)),
                client.bottom};
}

void Notify(HWND hwnd, WORD code)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
                MAKELPARAM(hwnd, code));
}

// A DC of the control with its font selected; released by the destructor.
class TextDC {
public:
    TextDC(HWND hwnd, HFONT font) : hwnd_(hwnd), dc_(GetDC(hwnd))
    {
        old_ = SelectObject(dc_, font ? font : GetStockObject(SYSTEM_FONT));
    }
    ~TextDC()
    {
        SelectObject(dc_, old_);
        ReleaseDC(hwnd_, dc_);
    }
    TextDC(const TextDC&) = delete;
    TextDC& operator=(const TextDC&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
    HGDIOBJ old_;
};

// The characters as shown: a password shows one '*' per character.
std::string Shown(HWND hwnd, const EditState& state, WORD start, WORD end)
{
    if (IsPassword(hwnd) && state.passwordChar)
        return std::string(end - start, state.passwordChar);
    return state.buffer.text.substr(start, end - start);
}

int Width(HDC dc, const std::string& text)
{
    if (text.empty())
        return 0;
    return LOWORD(GetTextExtent(dc, text.c_str(), static_cast<int>(text.size())));
}

int LineHeight(HDC dc)
{
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    return metrics.tmHeight;
}

// Words for wrapping and Ctrl+arrows: the application's word-break
// procedure when it gave one, else runs of characters between blanks.
int WordBreak(const EditState& state, int current, int action)
{
    const std::string& text = state.buffer.text;
    int count = static_cast<int>(text.size());
    current = std::clamp(current, 0, count);
    if (state.wordBreak) {
        // The procedure gets a copy: what it does to the characters stays with it.
        std::string copy = text;
        int answer = state.wordBreak(copy.data(), current, count, action);
        return action == WB_ISDELIMITER ? answer : std::clamp(answer, 0, count);
    }
    auto blank = [&](int i) {
        char c = text[static_cast<size_t>(i)];
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    };
    switch (action) {
    case WB_ISDELIMITER: return current < count && blank(current);
    case WB_LEFT:
        while (current > 0 && !blank(current - 1))
            --current;
        return current;
    default:
        while (current < count && !blank(current))
            ++current;
        while (current < count && blank(current))
            ++current;
        return current;
    }
}

// A tab's next stop after `x` pixels from the line's start.
int NextTab(const EditState& state, int x)
{
    int unit = std::max<int>(1, LOWORD(GetDialogBaseUnits()));
    auto pixels = [&](int dialogUnits) { return std::max(1, dialogUnits * unit / 4); };
    if (state.tabStops.size() > 1) {
        for (int stop : state.tabStops)
            if (pixels(stop) > x)
                return pixels(stop);
    }
    int every = pixels(state.tabStops.size() == 1 ? state.tabStops[0] : 32);
    return (x / every + 1) * every;
}

// The width of `text` shown from a line's start: tabs of a multi-line
// control move to the next stop.
int LineTextWidth(HWND hwnd, HDC dc, const EditState& state, const std::string& text)
{
    if (!IsMultiLine(hwnd) || text.find('\t') == std::string::npos)
        return Width(dc, text);
    int x = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t tab = text.find('\t', start);
        x += Width(dc, text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        x = NextTab(state, x);
        start = tab + 1;
    }
    return x;
}

// A multi-line control wraps its lines unless it scrolls sideways.
bool Wraps(HWND hwnd)
{
    DWORD style = Style(hwnd);
    return (style & ES_MULTILINE) && !(style & (ES_AUTOHSCROLL | WS_HSCROLL));
}

// Splits the hard line [start, end) into display lines no wider than `width`.
void WrapLine(HWND hwnd, HDC dc, const EditState& state, WORD start, WORD end, int width)
{
    const std::string& text = state.buffer.text;
    WORD at = start;
    while (true) {
        // The most characters from `at` that fit, one at the least.
        WORD fit = at;
        while (fit < end && LineTextWidth(hwnd, dc, state, text.substr(at, fit + 1 - at)) <= width)
            ++fit;
        if (fit >= end) {
            state.lines.push_back({at, static_cast<WORD>(end - at), false});
            return;
        }
        WORD cut = fit;
        if (WordBreak(state, fit, WB_ISDELIMITER)) {
            // Blanks at the break stay on the line they end.
            while (cut < end && WordBreak(state, cut, WB_ISDELIMITER))
                ++cut;
        } else {
            int left = WordBreak(state, fit, WB_LEFT);
            cut = left > at && left <= fit ? static_cast<WORD>(left) : std::max<WORD>(fit, at + 1);
        }
        if (cut >= end) {
            state.lines.push_back({at, static_cast<WORD>(end - at), false});
            return;
        }
        state.lines.push_back({at, static_cast<WORD>(cut - at), true});
        at = cut;
    }
}

const std::vector<EditState::Line>& Lines(HWND hwnd, const EditState& state)
{
    RECT rect = FormatRect(hwnd, state);
    int width = Wraps(hwnd) ? rect.right - rect.left : 0;
    if (state.layoutValid && state.laidOutText == state.buffer.text && state.laidOutWidth == width &&
        state.laidOutFont == state.font)
        return state.lines;
    state.lines.clear();
    const EditBuffer& buffer = state.buffer;
    if (!IsMultiLine(hwnd)) {
        state.lines.push_back({0, buffer.Length(), false});
    } else {
        TextDC text(hwnd, state.font);
        WORD hard = EditLineCount(buffer);
        for (WORD line = 0; line < hard; ++line) {
            WORD start = EditLineIndex(buffer, line);
            WORD end = static_cast<WORD>(start + EditLineLength(buffer, line));
            if (width > 0)
                WrapLine(hwnd, text.dc(), state, start, end, width);
            else
                state.lines.push_back({start, static_cast<WORD>(end - start), false});
        }
    }
    state.laidOutText = buffer.text;
    state.laidOutWidth = width;
    state.laidOutFont = state.font;
    state.layoutValid = true;
    return state.lines;
}

WORD LineCount(HWND hwnd, const EditState& state)
{
    return static_cast<WORD>(Lines(hwnd, state).size());
}

// The first character of a display line; 0xFFFF when there is none.
WORD LineStart(HWND hwnd, const EditState& state, WORD line)
{
    const auto& lines = Lines(hwnd, state);
    return line < lines.size() ? lines[line].start : 0xFFFF;
}

WORD LineChars(HWND hwnd, const EditState& state, WORD line)
{
    const auto& lines = Lines(hwnd, state);
    return line < lines.size() ? lines[line].length : 0;
}

// The display line holding character `index`: a wrapped line's last
// position belongs to the line after it.
WORD LineOf(HWND hwnd, const EditState& state, WORD index)
{
    const auto& lines = Lines(hwnd, state);
    for (size_t line = lines.size(); line-- > 0;) {
        if (lines[line].start <= index)
            return static_cast<WORD>(line);
    }
    return 0;
}

// The text as given out: with EM_FMTLINES on, each soft break is "\r\r\n".
std::string GivenText(HWND hwnd, const EditState& state)
{
    if (!state.formatLines || !IsMultiLine(hwnd))
        return state.buffer.text;
    std::string text;
    const std::string& all = state.buffer.text;
    size_t done = 0;
    for (const EditState::Line& line : Lines(hwnd, state)) {
        if (!line.soft)
            continue;
        size_t cut = line.start + line.length;
        text += all.substr(done, cut - done) + "\r\r\n";
        done = cut;
    }
    return text + all.substr(done);
}

// The x of a line's first character before scrolling, from the alignment.
int LineOrigin(HWND hwnd, HDC dc, const EditState& state, WORD line)
{
    RECT rect = FormatRect(hwnd, state);
    WORD start = 0, end = state.buffer.Length();
    if (IsMultiLine(hwnd)) {
        start = LineStart(hwnd, state, line);
        if (start == 0xFFFF)
            return rect.left;
        end = static_cast<WORD>(start + LineChars(hwnd, state, line));
    }
    int free = rect.right - rect.left - LineTextWidth(hwnd, dc, state, Shown(hwnd, state, start, end));
    DWORD align = Style(hwnd) & 0x03;
    if (free <= 0 || align == ES_LEFT)
        return rect.left;
    return rect.left + (align == ES_CENTER ? free / 2 : free);
}

// Where the caret at `index` stands in client coordinates.
POINT CaretPoint(HWND hwnd, HDC dc, const EditState& state, WORD index)
{
    WORD line = LineOf(hwnd, state, index);
    WORD lineStart = LineStart(hwnd, state, line);
    POINT point;
    point.x = static_cast<SHORT>(LineOrigin(hwnd, dc, state, line) - state.scrollX +
                                 LineTextWidth(hwnd, dc, state, Shown(hwnd, state, lineStart, index)));
    point.y = static_cast<SHORT>(FormatRect(hwnd, state).top + (line - state.firstLine) * LineHeight(dc));
    return point;
}

// The character boundary nearest to a client point.
WORD IndexFromPoint(HWND hwnd, HDC dc, const EditState& state, int x, int y)
{
    int height = LineHeight(dc);
    y -= FormatRect(hwnd, state).top;
    int line = state.firstLine + (y < 0 ? -1 : y / std::max(height, 1));
    line = std::clamp(line, 0, LineCount(hwnd, state) - 1);
    WORD start = LineStart(hwnd, state, static_cast<WORD>(line));
    WORD length = LineChars(hwnd, state, static_cast<WORD>(line));
    int textX = x - LineOrigin(hwnd, dc, state, static_cast<WORD>(line)) + state.scrollX;
    int previous = 0;
    for (WORD i = 1; i <= length; i++) {
        int width = LineTextWidth(hwnd, dc, state, Shown(hwnd, state, start, static_cast<WORD>(start + i)));
        if (textX < (previous + width) / 2)
            return static_cast<WORD>(start + i - 1);
        previous = width;
    }
    return static_cast<WORD>(start + length);
}

// Scrolls so that the caret is in view and moves the caret there.
void ShowCaretPlace(HWND hwnd, EditState& state)
{
    TextDC text(hwnd, state.font);
    RECT rect = FormatRect(hwnd, state);
    int height = std::max(LineHeight(text.dc()), 1);
    WORD line = LineOf(hwnd, state, state.buffer.caret);
    int visibleLines = std::max((rect.bottom - rect.top) / height, 1);
    if (line < state.firstLine)
        state.firstLine = line;
    else if (line >= state.firstLine + visibleLines)
        state.firstLine = static_cast<WORD>(line - visibleLines + 1);
    POINT point = CaretPoint(hwnd, text.dc(), state, state.buffer.caret);
    if (point.x > rect.right)
        state.scrollX += point.x - rect.right;
    else if (point.x < rect.left)
        state.scrollX = std::max(0, state.scrollX - (rect.left - point.x));
    point = CaretPoint(hwnd, text.dc(), state, state.buffer.caret);
    if (GetFocus() == hwnd)
        SetCaretPos(point.x, point.y);
}

// The pixel width of the widest line.
int WidestLine(HWND hwnd, HDC dc, const EditState& state)
{
    int widest = 0;
    for (const EditState::Line& line : Lines(hwnd, state)) {
        WORD end = static_cast<WORD>(line.start + line.length);
        widest = std::max(widest, LineTextWidth(hwnd, dc, state, Shown(hwnd, state, line.start, end)));
    }
    return widest;
}

// A multi-line control's own scroll bars: lines down, pixels across.
void UpdateScrollBars(HWND hwnd, const EditState& state)
{
    DWORD style = Style(hwnd);
    if (!(style & ES_MULTILINE) || !(style & (WS_VSCROLL | WS_HSCROLL)))
        return;
    if (style & WS_VSCROLL) {
        int last = std::min<int>(LineCount(hwnd, state) - 1, 32767);
        SetScrollRange(hwnd, SB_VERT, 0, std::max(last, 0), FALSE);
        SetScrollPos(hwnd, SB_VERT, state.firstLine, TRUE);
    }
    if (style & WS_HSCROLL) {
        TextDC text(hwnd, state.font);
        RECT rect = FormatRect(hwnd, state);
        int room = std::max(0, WidestLine(hwnd, text.dc(), state) - (rect.right - rect.left));
        room = std::min(std::max(room, state.scrollX), 32767);
        SetScrollRange(hwnd, SB_HORZ, 0, room, FALSE);
        SetScrollPos(hwnd, SB_HORZ, std::min(state.scrollX, room), TRUE);
    }
}

void Redraw(HWND hwnd, EditState& state)
{
    ShowCaretPlace(hwnd, state);
    UpdateScrollBars(hwnd, state);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// A single-line control without ES_AUTOHSCROLL takes only what fits its width.
bool Fits(HWND hwnd, EditState& state)
{
    if (IsMultiLine(hwnd) || (Style(hwnd) & ES_AUTOHSCROLL))
        return true;
    TextDC text(hwnd, state.font);
    RECT rect = FormatRect(hwnd, state);
    return Width(text.dc(), Shown(hwnd, state, 0, state.buffer.Length())) <= rect.right - rect.left;
}

void Changed(HWND hwnd, EditState& state)
{
    DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(state.buffer.text.c_str()));
    Notify(hwnd, EN_UPDATE);
    Redraw(hwnd, state);
    Notify(hwnd, EN_CHANGE);
}

std::string Converted(HWND hwnd, std::string text)
{
    DWORD style = Style(hwnd);
    for (char& c : text) {
        if (style & ES_UPPERCASE)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        else if (style & ES_LOWERCASE)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Text the user enters: converted, limited, and kept within a fixed-width field.
void Enter(HWND hwnd, EditState& state, const std::string& insert)
{
    if (Style(hwnd) & ES_READONLY) {
        MessageBeep(0);
        return;
    }
    EditBuffer before = state.buffer;
    bool whole = EditReplaceSelection(state.buffer, Converted(hwnd, insert), true);
    if (!Fits(hwnd, state)) {
        // Take back characters until the field holds what is left.
        std::string kept = Converted(hwnd, insert);
        while (!kept.empty()) {
            kept.pop_back();
            state.buffer = before;
            EditReplaceSelection(state.buffer, kept, true);
            if (Fits(hwnd, state))
                break;
        }
        if (kept.empty())
            state.buffer = before;
        whole = false;
    }
    if (state.buffer.text != before.text || state.buffer.caret != before.caret)
        Changed(hwnd, state);
    if (!whole)
        Notify(hwnd, EN_MAXTEXT);
}

void DeleteSelection(HWND hwnd, EditState& state)
{
    if (!state.buffer.HasSelection() || (Style(hwnd) & ES_READONLY))
        return;
    EditReplaceSelection(state.buffer, "", false);
    Changed(hwnd, state);
}

void Copy(HWND hwnd, const EditState& state)
{
    // A password never leaves its field.
    if (!state.buffer.HasSelection() || IsPassword(hwnd))
        return;
    WORD start = state.buffer.SelStart(), count = state.buffer.SelEnd() - start;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, count + 1u);
    if (!block)
        return;
    char* bytes = static_cast<char*>(GlobalLock(block));
    if (!bytes) {
        GlobalFree(block);
        return;
    }
    std::memcpy(bytes, state.buffer.text.data() + start, count);
    bytes[count] = '\0';
    GlobalUnlock(block);
    if (!OpenClipboard(hwnd)) {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_TEXT, block))
        GlobalFree(block);
    CloseClipboard();
}

// The clipboard's text, read no further than its block.
std::string ClipboardText(HWND hwnd)
{
    std::string text;
    if (!OpenClipboard(hwnd))
        return text;
    HANDLE block = GetClipboardData(CF_TEXT);
    const char* bytes = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (bytes) {
        DWORD size = GlobalSize(block);
        text.assign(bytes, strnlen(bytes, size));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

void Paste(HWND hwnd, EditState& state)
{
    std::string text = ClipboardText(hwnd);
    if (!IsMultiLine(hwnd))
        text = text.substr(0, text.find_first_of("\r\n"));
    if (!text.empty())
        Enter(hwnd, state, text);
}

// Draws the line [start, end) with its start at x, the selected part on the
// highlight colour; tabs leave blank space to the next stop.
void DrawRun(HWND hwnd, HDC dc, const EditState& state, int x, int y, WORD start, WORD end,
             bool showSelection)
{
    WORD selStart = std::clamp(state.buffer.SelStart(), start, end);
    WORD selEnd = std::clamp(state.buffer.SelEnd(), start, end);
    if (!showSelection)
        selStart = selEnd = end;
    auto at = [&](WORD index) { return x + LineTextWidth(hwnd, dc, state, Shown(hwnd, state, start, index)); };
    if (selStart < selEnd) {
        RECT selected{static_cast<int16_t>(at(selStart)), static_cast<int16_t>(y), static_cast<int16_t>(at(selEnd)),
                      static_cast<int16_t>(y + LineHeight(dc))};
        UserFillSysColor(dc, selected, COLOR_HIGHLIGHT);
    }
    std::string shown = Shown(hwnd, state, start, end);
    COLORREF normal = GetTextColor(dc);
    WORD from = start;
    while (from < end) {
        // A piece without tabs, inside or outside the selection.
        WORD to = from;
        bool selected = from >= selStart && from < selEnd;
        while (to < end && shown[to - start] != '\t' && (to >= selStart && to < selEnd) == selected)
            ++to;
        if (to == from) {
            ++from;  // a tab
            continue;
        }
        std::string piece = shown.substr(from - start, to - from);
        SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : normal);
        TextOut(dc, at(from), y, piece.c_str(), static_cast<int>(piece.size()));
        from = to;
    }
    SetTextColor(dc, normal);
}

void Paint(HWND hwnd, EditState& state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    HGDIOBJ oldFont = SelectObject(dc, state.font ? state.font : GetStockObject(SYSTEM_FONT));
    HBRUSH brush = UserControlColors(hwnd, dc, CTLCOLOR_EDIT);
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, brush);
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    bool showSelection = GetFocus() == hwnd || (Style(hwnd) & ES_NOHIDESEL);
    int height = std::max(LineHeight(dc), 1);
    WORD lines = LineCount(hwnd, state);
    RECT rect = FormatRect(hwnd, state);
    IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    for (WORD line = state.firstLine; line < lines; line++) {
        int y = rect.top + (line - state.firstLine) * height;
        if (y >= rect.bottom)
            break;
        WORD start = LineStart(hwnd, state, line);
        WORD end = static_cast<WORD>(start + LineChars(hwnd, state, line));
        int x = LineOrigin(hwnd, dc, state, line) - state.scrollX;
        DrawRun(hwnd, dc, state, x, y, start, end, showSelection);
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &paint);
}

// The caret moved up or down a line, keeping its x where it can.
WORD VerticalMove(HWND hwnd, EditState& state, int lines)
{
    TextDC text(hwnd, state.font);
    POINT point = CaretPoint(hwnd, text.dc(), state, state.buffer.caret);
    int height = LineHeight(text.dc());
    return IndexFromPoint(hwnd, text.dc(), state, point.x, point.y + lines * height + height / 2);
}

// Ctrl+Left: the start of the word at or before `index`, past the blanks
// and line breaks before it.
WORD WordLeft(const EditState& state, WORD index)
{
    int i = index;
    while (i > 0 && WordBreak(state, i - 1, WB_ISDELIMITER))
        --i;
    return static_cast<WORD>(WordBreak(state, i, WB_LEFT));
}

// Ctrl+Right: the start of the next word; the end of the text at the last.
WORD WordRight(const EditState& state, WORD index)
{
    return static_cast<WORD>(WordBreak(state, index, WB_RIGHT));
}

void KeyDown(HWND hwnd, EditState& state, WPARAM key)
{
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    EditBuffer& buffer = state.buffer;
    WORD line = LineOf(hwnd, state, buffer.caret);
    WORD lineStart = LineStart(hwnd, state, line);
    switch (key) {
    case VK_LEFT:
        if (control)
            EditMoveCaret(buffer, WordLeft(state, buffer.caret), shift);
        else if (buffer.caret > lineStart || buffer.caret == 0)
            EditMoveCaret(buffer, buffer.caret ? buffer.caret - 1 : 0, shift);
        else
            EditMoveCaret(buffer, buffer.caret - 2, shift);  // over "\r\n"
        break;
    case VK_RIGHT:
        if (control)
            EditMoveCaret(buffer, WordRight(state, buffer.caret), shift);
        else if (buffer.text.compare(buffer.caret, 2, "\r\n") == 0)
            EditMoveCaret(buffer, buffer.caret + 2, shift);
        else
            EditMoveCaret(buffer, buffer.caret + 1, shift);
        break;
    case VK_HOME:
        EditMoveCaret(buffer, control ? 0 : lineStart, shift);
        break;
    case VK_END:
        EditMoveCaret(buffer,
                      control ? buffer.Length() : lineStart + LineChars(hwnd, state, line), shift);
        break;
    case VK_UP:
    case VK_DOWN:
        if (!IsMultiLine(hwnd))
            return;
        EditMoveCaret(buffer, VerticalMove(hwnd, state, key == VK_UP ? -1 : 1), shift);
        break;
    case VK_DELETE:
        if (shift) {
            Copy(hwnd, state);
            DeleteSelection(hwnd, state);
            return;
        }
        if (!buffer.HasSelection()) {
            int step = buffer.text.compare(buffer.caret, 2, "\r\n") == 0 ? 2 : 1;
            EditSelect(buffer, buffer.caret, static_cast<WORD>(buffer.caret + step));
        }
        DeleteSelection(hwnd, state);
        return;
    case VK_INSERT:
        if (control)
            Copy(hwnd, state);
        else if (shift)
            Paste(hwnd, state);
        return;
    default:
        return;
    }
    Redraw(hwnd, state);
}

void Backspace(HWND hwnd, EditState& state)
{
    EditBuffer& buffer = state.buffer;
    if (!buffer.HasSelection()) {
        if (buffer.caret == 0)
            return;
        int step = buffer.caret >= 2 && buffer.text.compare(buffer.caret - 2, 2, "\r\n") == 0 ? 2 : 1;
        EditSelect(buffer, buffer.caret, static_cast<WORD>(buffer.caret - step));
    }
    DeleteSelection(hwnd, state);
}

void Char(HWND hwnd, EditState& state, WPARAM wParam)
{
    char c = static_cast<char>(wParam);
    switch (c) {
    case 0x18:  // Ctrl+X
        SendMessage(hwnd, WM_CUT, 0, 0);
        return;
    case 0x03:  // Ctrl+C
        Copy(hwnd, state);
        return;
    case 0x16:  // Ctrl+V
        Paste(hwnd, state);
        return;
    case '\b':
        if (Style(hwnd) & ES_READONLY)
            return;
        Backspace(hwnd, state);
        return;
    case '\r':
        if (IsMultiLine(hwnd))
            Enter(hwnd, state, "\r\n");
        return;
    default:
        if (static_cast<unsigned char>(c) < 0x20 && !(c == '\t' && IsMultiLine(hwnd)))
            return;
        Enter(hwnd, state, std::string(1, c));
    }
}

void MouseDown(HWND hwnd, EditState& state, LPARAM lParam, WPARAM keys)
{
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    TextDC text(hwnd, state.font);
    WORD index = IndexFromPoint(hwnd, text.dc(), state, static_cast<SHORT>(LOWORD(lParam)),
                                static_cast<SHORT>(HIWORD(lParam)));
    EditMoveCaret(state.buffer, index, (keys & MK_SHIFT) != 0);
    state.tracking = true;
    SetCapture(hwnd);
    Redraw(hwnd, state);
}

// A double click selects the word under the pointer with the blanks after it
// on its line.
void DoubleClick(HWND hwnd, EditState& state, LPARAM lParam)
{
    TextDC text(hwnd, state.font);
    WORD index = IndexFromPoint(hwnd, text.dc(), state, static_cast<SHORT>(LOWORD(lParam)),
                                static_cast<SHORT>(HIWORD(lParam)));
    const std::string& t = state.buffer.text;
    size_t start = index, end = index;
    auto delimiter = [&](size_t i) { return WordBreak(state, static_cast<int>(i), WB_ISDELIMITER) != 0; };
    if (index < t.size() && delimiter(index)) {
        // On blanks: select them back to the word before.
        while (start > 0 && (t[start - 1] == ' ' || t[start - 1] == '\t'))
            --start;
    } else {
        while (start > 0 && !delimiter(start - 1))
            --start;
    }
    while (end < t.size() && !delimiter(end))
        ++end;
    while (end < t.size() && (t[end] == ' ' || t[end] == '\t'))
        ++end;
    EditSelect(state.buffer, static_cast<WORD>(start), static_cast<WORD>(end));
    Redraw(hwnd, state);
}

void MouseMove(HWND hwnd, EditState& state, LPARAM lParam)
{
    if (!state.tracking)
        return;
    TextDC text(hwnd, state.font);
    WORD index = IndexFromPoint(hwnd, text.dc(), state, static_cast<SHORT>(LOWORD(lParam)),
                                static_cast<SHORT>(HIWORD(lParam)));
    if (index == state.buffer.caret)
        return;
    EditMoveCaret(state.buffer, index, true);
    Redraw(hwnd, state);
}

void SetFocusCaret(HWND hwnd, EditState& state)
{
    TextDC text(hwnd, state.font);
    CreateCaret(hwnd, 0, 1, LineHeight(text.dc()));
    ShowCaretPlace(hwnd, state);
    ShowCaret(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, EN_SETFOCUS);
}

void KillFocusCaret(HWND hwnd)
{
    DestroyCaret();
    if (!(Style(hwnd) & ES_NOHIDESEL))
        InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, EN_KILLFOCUS);
}

// EM_SETSEL: start and end in lParam; an end of -1 runs to the end of the
// text and a start of -1 takes the selection away.
void SetSel(HWND hwnd, EditState& state, LPARAM lParam)
{
    WORD start = LOWORD(lParam), end = HIWORD(lParam);
    if (start == 0xFFFF)
        EditSelect(state.buffer, state.buffer.caret, state.buffer.caret);
    else
        EditSelect(state.buffer, start, end);
    Redraw(hwnd, state);
}

LRESULT GetText(HWND hwnd, const EditState& state, WPARAM size, LPARAM lParam)
{
    char* out = reinterpret_cast<char*>(lParam);
    if (!out || size == 0)
        return 0;
    std::string text = GivenText(hwnd, state);
    size_t count = std::min<size_t>(text.size(), size - 1);
    std::memcpy(out, text.data(), count);
    out[count] = '\0';
    return static_cast<LRESULT>(count);
}

// EM_GETLINE: the buffer's first word gives its size; the line is not terminated.
LRESULT GetLine(HWND hwnd, const EditState& state, WPARAM line, LPARAM lParam)
{
    char* out = reinterpret_cast<char*>(lParam);
    if (!out)
        return 0;
    WORD size;
    std::memcpy(&size, out, sizeof(size));
    WORD index = IsMultiLine(hwnd) ? static_cast<WORD>(line) : 0;
    WORD start = LineStart(hwnd, state, index);
    if (start == 0xFFFF)
        return 0;
    WORD length = LineChars(hwnd, state, index);
    WORD count = std::min(length, size);
    std::memcpy(out, state.buffer.text.data() + start, count);
    return count;
}

// EM_LINELENGTH: the length of the line holding character `index`; -1 asks for
// the characters left unselected on the lines the selection touches.
LRESULT LineLength(HWND hwnd, const EditState& state, WPARAM wParam)
{
    const EditBuffer& buffer = state.buffer;
    if (!IsMultiLine(hwnd))
        return wParam == 0xFFFF ? buffer.Length() - (buffer.SelEnd() - buffer.SelStart())
                                : buffer.Length();
    if (wParam != 0xFFFF)
        return LineChars(hwnd, state, LineOf(hwnd, state, static_cast<WORD>(wParam)));
    WORD first = LineOf(hwnd, state, buffer.SelStart());
    WORD last = LineOf(hwnd, state, buffer.SelEnd());
    WORD before = buffer.SelStart() - LineStart(hwnd, state, first);
    WORD after = LineStart(hwnd, state, last) + LineChars(hwnd, state, last) - buffer.SelEnd();
    return before + after;
}

// The lines the formatting rectangle shows whole, at least one.
int VisibleLines(HWND hwnd, const EditState& state)
{
    TextDC text(hwnd, state.font);
    RECT rect = FormatRect(hwnd, state);
    return std::max(1, (rect.bottom - rect.top) / std::max(LineHeight(text.dc()), 1));
}

// Moves the view by lines and by average character widths; the last line
// goes no higher than the top and the view no further left than the start.
LRESULT LineScroll(HWND hwnd, EditState& state, int lines, int characters)
{
    if (!IsMultiLine(hwnd))
        return FALSE;
    int last = LineCount(hwnd, state) - 1;
    state.firstLine = static_cast<WORD>(std::clamp(state.firstLine + lines, 0, std::max(last, 0)));
    TextDC text(hwnd, state.font);
    TEXTMETRIC metrics{};
    GetTextMetrics(text.dc(), &metrics);
    state.scrollX = std::max(0, state.scrollX + characters * metrics.tmAveCharWidth);
    if (GetFocus() == hwnd) {
        POINT point = CaretPoint(hwnd, text.dc(), state, state.buffer.caret);
        SetCaretPos(point.x, point.y);
    }
    UpdateScrollBars(hwnd, state);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// WM_VSCROLL and WM_HSCROLL from the control's own bars: the parent hears
// EN_VSCROLL or EN_HSCROLL first.
void OnScrollBar(HWND hwnd, EditState& state, bool vertical, WPARAM code, int thumb)
{
    if (!IsMultiLine(hwnd))
        return;
    Notify(hwnd, vertical ? EN_VSCROLL : EN_HSCROLL);
    if (!IsWindow(hwnd))
        return;
    int page = std::max(1, VisibleLines(hwnd, state) - 1);
    TextDC text(hwnd, state.font);
    TEXTMETRIC metrics{};
    GetTextMetrics(text.dc(), &metrics);
    // Down in lines, across in average character widths.
    int charWidth = std::max<int>(metrics.tmAveCharWidth, 1);
    RECT rect = FormatRect(hwnd, state);
    int current = vertical ? state.firstLine : state.scrollX / charWidth;
    int wide = vertical ? page : std::max(1, (rect.right - rect.left) / charWidth);
    int delta = 0;
    switch (code) {
    case SB_LINEUP: delta = -1; break;
    case SB_LINEDOWN: delta = 1; break;
    case SB_PAGEUP: delta = -wide; break;
    case SB_PAGEDOWN: delta = wide; break;
    case SB_TOP: delta = -current; break;
    case SB_BOTTOM: delta = vertical ? LineCount(hwnd, state) : 0; break;
    case SB_THUMBPOSITION:
        if (vertical) {
            delta = thumb - current;
        } else {
            state.scrollX = std::max(0, thumb);
            LineScroll(hwnd, state, 0, 0);
            return;
        }
        break;
    default: return;
    }
    if (vertical)
        LineScroll(hwnd, state, delta, 0);
    else
        LineScroll(hwnd, state, 0, delta);
}

// EM_SCROLL: a line or a page up or down; answers TRUE in the high word and
// the lines asked for in the low word.
LRESULT Scroll(HWND hwnd, EditState& state, WPARAM action)
{
    if (!IsMultiLine(hwnd))
        return FALSE;
    int page = std::max(1, VisibleLines(hwnd, state) - 1);
    int lines = 0;
    switch (action) {
    case SB_LINEUP: lines = -1; break;
    case SB_LINEDOWN: lines = 1; break;
    case SB_PAGEUP: lines = -page; break;
    case SB_PAGEDOWN: lines = page; break;
    default: return FALSE;
    }
    LineScroll(hwnd, state, lines, 0);
    return MAKELRESULT(static_cast<WORD>(lines), TRUE);
}

// EM_GETHANDLE: the control's block, holding the text as it is now and its
// terminating zero. The control keeps owning it.
LRESULT GetHandle(HWND hwnd, EditState& state)
{
    std::string text = GivenText(hwnd, state);
    DWORD size = static_cast<DWORD>(text.size() + 1);
    HGLOBAL block = state.handle;
    if (block && GlobalSize(block) < size) {
        HGLOBAL grown = GlobalReAlloc(block, size, GMEM_MOVEABLE);
        if (!grown)
            return 0;
        block = grown;
    }
    if (!block)
        block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return 0;
    state.handle = block;
    char* bytes = static_cast<char*>(GlobalLock(block));
    if (!bytes)
        return 0;
    std::memcpy(bytes, text.c_str(), size);
    GlobalUnlock(block);
    return block;
}

// EM_SETHANDLE: the control takes the block and its text (read no further
// than the block); the block it had is freed.
void SetHandle(HWND hwnd, EditState& state, WPARAM wParam)
{
    HGLOBAL block = static_cast<HGLOBAL>(wParam);
    DWORD size = block ? GlobalSize(block) : 0;
    const char* bytes = size ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (!bytes)
        return;
    std::string text(bytes, strnlen(bytes, size));
    GlobalUnlock(block);
    if (state.handle && state.handle != block)
        GlobalFree(state.handle);
    state.handle = block;
    if (!IsMultiLine(hwnd))
        text = text.substr(0, text.find_first_of("\r\n"));
    EditSetText(state.buffer, text.c_str());
    state.scrollX = 0;
    state.firstLine = 0;
    DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(state.buffer.text.c_str()));
    Redraw(hwnd, state);
}

// EM_SETTABSTOPS: multi-line controls only; the stops must rise.
LRESULT SetTabStops(HWND hwnd, EditState& state, WPARAM count, LPARAM lParam)
{
    const int16_t* stops = reinterpret_cast<const int16_t*>(lParam);
    if (!IsMultiLine(hwnd) || count > 256 || (count > 0 && !stops))
        return FALSE;
    std::vector<int> taken;
    for (WPARAM i = 0; i < count; i++) {
        if (stops[i] <= 0 || (!taken.empty() && stops[i] <= taken.back()))
            return FALSE;
        taken.push_back(stops[i]);
    }
    state.tabStops = std::move(taken);
    state.layoutValid = false;
    Redraw(hwnd, state);
    return TRUE;
}

LRESULT EditMessage(HWND hwnd, EditState& state, UINT message, WPARAM wParam, LPARAM lParam)
{
    EditBuffer& buffer = state.buffer;
    switch (message) {
    case EM_GETSEL:
        return MAKELRESULT(buffer.SelStart(), buffer.SelEnd());
    case EM_SETSEL:
        SetSel(hwnd, state, lParam);
        return 0;
    case EM_GETMODIFY:
        return buffer.modified;
    case EM_SETMODIFY:
        buffer.modified = wParam != 0;
        return 0;
    case EM_GETLINECOUNT:
        return IsMultiLine(hwnd) ? LineCount(hwnd, state) : 1;
    case EM_LINEINDEX: {
        if (!IsMultiLine(hwnd))
            return 0;
        WORD line = wParam == 0xFFFF ? LineOf(hwnd, state, buffer.caret) : static_cast<WORD>(wParam);
        WORD index = LineStart(hwnd, state, line);
        return index == 0xFFFF ? -1 : index;
    }
    case EM_LINEFROMCHAR:
        if (!IsMultiLine(hwnd))
            return 0;
        return LineOf(hwnd, state, wParam == 0xFFFF ? buffer.SelStart() : static_cast<WORD>(wParam));
    case EM_LINELENGTH:
        return LineLength(hwnd, state, wParam);
    case EM_GETLINE:
        return GetLine(hwnd, state, wParam, lParam);
    case EM_REPLACESEL: {
        const char* text = reinterpret_cast<const char*>(lParam);
        EditReplaceSelection(buffer, text ? text : "", false);
        Changed(hwnd, state);
        return 0;
    }
    case EM_LIMITTEXT:
        buffer.limit = wParam ? static_cast<WORD>(wParam) : 0xFFFF;
        return 0;
    case EM_CANUNDO:
        return buffer.canUndo;
    case EM_UNDO:
    case WM_UNDO:
        if (!EditUndo(buffer))
            return FALSE;
        Changed(hwnd, state);
        return TRUE;
    case EM_EMPTYUNDOBUFFER:
        buffer.canUndo = false;
        buffer.undoText.clear();
        return 0;
    case EM_GETRECT: {
        RECT* rect = reinterpret_cast<RECT*>(lParam);
        if (rect)
            *rect = FormatRect(hwnd, state);
        return 0;
    }
    case EM_SETRECT:
    case EM_SETRECTNP: {
        // Only a multi-line control takes another formatting rectangle.
        const RECT* rect = reinterpret_cast<const RECT*>(lParam);
        if (!IsMultiLine(hwnd) || !rect)
            return 0;
        state.rect = *rect;
        state.rect.right = std::max(state.rect.left, state.rect.right);
        state.rect.bottom = std::max(state.rect.top, state.rect.bottom);
        state.hasRect = true;
        ShowCaretPlace(hwnd, state);
        if (message == EM_SETRECT)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case EM_GETHANDLE:
        return GetHandle(hwnd, state);
    case EM_SETHANDLE:
        SetHandle(hwnd, state, wParam);
        return 0;
    case EM_GETFIRSTVISIBLELINE:
        return IsMultiLine(hwnd) ? state.firstLine : 0;
    case EM_LINESCROLL:
        return LineScroll(hwnd, state, static_cast<SHORT>(LOWORD(lParam)),
                          static_cast<SHORT>(HIWORD(lParam)));
    case EM_SCROLL:
        return Scroll(hwnd, state, wParam);
    case EM_SETPASSWORDCHAR: {
        if (IsMultiLine(hwnd))
            return 0;
        state.passwordChar = static_cast<char>(wParam & 0xFF);
        DWORD style = Style(hwnd);
        SetWindowLong(hwnd, GWL_STYLE,
                      static_cast<LONG>(state.passwordChar ? style | ES_PASSWORD : style & ~ES_PASSWORD));
        Redraw(hwnd, state);
        return 0;
    }
    case EM_FMTLINES:
        state.formatLines = wParam != 0;
        return state.formatLines;
    case EM_SETTABSTOPS:
        return SetTabStops(hwnd, state, wParam, lParam);
    case EM_SETWORDBREAKPROC:
        state.wordBreak = reinterpret_cast<EDITWORDBREAKPROC>(lParam);
        state.layoutValid = false;
        Redraw(hwnd, state);
        return 0;
    case EM_GETWORDBREAKPROC:
        return reinterpret_cast<LRESULT>(state.wordBreak);
    case EM_GETPASSWORDCHAR:
        return IsPassword(hwnd) ? static_cast<BYTE>(state.passwordChar) : 0;
    case EM_SETREADONLY: {
        DWORD style = Style(hwnd);
        SetWindowLong(hwnd, GWL_STYLE,
                      static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
        return TRUE;
    }
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        States()[hwnd] = EditState{};
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    EditState* state = StateOf(hwnd);
    if (!state)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: {
        const CREATESTRUCT* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        EditSetText(state->buffer, create ? create->lpszName : nullptr);
        return 0;
    }
    case WM_NCDESTROY:
        if (state->handle)
            GlobalFree(state->handle);
        States().erase(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
               (IsMultiLine(hwnd) ? DLGC_WANTALLKEYS : 0);
    case WM_SETTEXT:
        EditSetText(state->buffer, reinterpret_cast<LPCSTR>(lParam));
        state->scrollX = 0;
        state->firstLine = 0;
        Changed(hwnd, *state);
        return TRUE;
    case WM_GETTEXT:
        return GetText(hwnd, *state, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(std::min<size_t>(GivenText(hwnd, *state).size(), 0xFFFF));
    case WM_SETFONT:
        state->font = static_cast<HFONT>(wParam);
        if (GetFocus() == hwnd)
            SetFocusCaret(hwnd, *state);
        if (LOWORD(lParam))
            Redraw(hwnd, *state);
        return 0;
    case WM_GETFONT:
        return state->font;
    case WM_PAINT:
        Paint(hwnd, *state);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
        SetFocusCaret(hwnd, *state);
        return 0;
    case WM_KILLFOCUS:
        KillFocusCaret(hwnd);
        return 0;
    case WM_KEYDOWN:
        KeyDown(hwnd, *state, wParam);
        return 0;
    case WM_CHAR:
        Char(hwnd, *state, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        MouseDown(hwnd, *state, lParam, wParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        DoubleClick(hwnd, *state, lParam);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        OnScrollBar(hwnd, *state, message == WM_VSCROLL, wParam, static_cast<SHORT>(LOWORD(lParam)));
        return 0;
    case WM_MOUSEMOVE:
        MouseMove(hwnd, *state, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (state->tracking) {
            state->tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CUT:
        Copy(hwnd, *state);
        if (!IsPassword(hwnd))
            DeleteSelection(hwnd, *state);
        return 0;
    case WM_COPY:
        Copy(hwnd, *state);
        return 0;
    case WM_PASTE:
        Paste(hwnd, *state);
        return 0;
    case WM_CLEAR:
        DeleteSelection(hwnd, *state);
        return 0;
    default:
        return EditMessage(hwnd, *state, message, wParam, lParam);
    }
}

}  // namespace

void UserRegisterEditClass()
{
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = EditProc;
    wc.hCursor = LoadCursor(0, IDC_IBEAM);
    wc.lpszClassName = "Edit";
    UserRegisterSystemClass(&wc);
}
