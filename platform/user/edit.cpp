// The "Edit" control: single- and multi-line text entry with a caret, mouse
// and keyboard selection, the clipboard, a length limit and one-step undo.
// Each control's text lives in a table keyed by its window handle; the window
// record keeps a copy so that the window's text reads the same either way.
// Multi-line controls break lines only at "\r\n" (no word wrap). Text is laid
// out in the formatting rectangle: the client area less a margin unless
// EM_SETRECT gave another.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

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

// The x of a line's first character before scrolling, from the alignment.
int LineOrigin(HWND hwnd, HDC dc, const EditState& state, WORD line)
{
    RECT rect = FormatRect(hwnd, state);
    WORD start = 0, end = state.buffer.Length();
    if (IsMultiLine(hwnd)) {
        start = EditLineIndex(state.buffer, line);
        if (start == 0xFFFF)
            return rect.left;
        end = static_cast<WORD>(start + EditLineLength(state.buffer, line));
    }
    int free = rect.right - rect.left - Width(dc, Shown(hwnd, state, start, end));
    DWORD align = Style(hwnd) & 0x03;
    if (free <= 0 || align == ES_LEFT)
        return rect.left;
    return rect.left + (align == ES_CENTER ? free / 2 : free);
}

// Where the caret at `index` stands in client coordinates.
POINT CaretPoint(HWND hwnd, HDC dc, const EditState& state, WORD index)
{
    WORD line = EditLineFromChar(state.buffer, index);
    WORD lineStart = EditLineIndex(state.buffer, line);
    POINT point;
    point.x = static_cast<SHORT>(LineOrigin(hwnd, dc, state, line) - state.scrollX +
                                 Width(dc, Shown(hwnd, state, lineStart, index)));
    point.y = static_cast<SHORT>(FormatRect(hwnd, state).top + (line - state.firstLine) * LineHeight(dc));
    return point;
}

// The character boundary nearest to a client point.
WORD IndexFromPoint(HWND hwnd, HDC dc, const EditState& state, int x, int y)
{
    int height = LineHeight(dc);
    y -= FormatRect(hwnd, state).top;
    int line = state.firstLine + (y < 0 ? -1 : y / std::max(height, 1));
    line = std::clamp(line, 0, EditLineCount(state.buffer) - 1);
    WORD start = EditLineIndex(state.buffer, static_cast<WORD>(line));
    WORD length = EditLineLength(state.buffer, static_cast<WORD>(line));
    int textX = x - LineOrigin(hwnd, dc, state, static_cast<WORD>(line)) + state.scrollX;
    int previous = 0;
    for (WORD i = 1; i <= length; i++) {
        int width = Width(dc, Shown(hwnd, state, start, static_cast<WORD>(start + i)));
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
    WORD line = EditLineFromChar(state.buffer, state.buffer.caret);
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
    WORD lines = EditLineCount(state.buffer);
    for (WORD line = 0; line < lines; ++line) {
        WORD start = EditLineIndex(state.buffer, line);
        WORD end = static_cast<WORD>(start + EditLineLength(state.buffer, line));
        widest = std::max(widest, Width(dc, Shown(hwnd, state, start, end)));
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
        int last = std::min<int>(EditLineCount(state.buffer) - 1, 32767);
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

// Draws [start, end) of one line at x, the selected part highlighted.
void DrawRun(HWND hwnd, HDC dc, const EditState& state, int x, int y, WORD start, WORD end,
             bool showSelection)
{
    WORD selStart = std::clamp(state.buffer.SelStart(), start, end);
    WORD selEnd = std::clamp(state.buffer.SelEnd(), start, end);
    if (!showSelection)
        selStart = selEnd = end;
    WORD bounds[4] = {start, selStart, selEnd, end};
    for (int part = 0; part < 3; part++) {
        std::string run = Shown(hwnd, state, bounds[part], bounds[part + 1]);
        if (run.empty())
            continue;
        COLORREF oldText = 0, oldBack = 0;
        if (part == 1) {
            oldText = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            oldBack = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
            SetBkMode(dc, OPAQUE);
        }
        TextOut(dc, x, y, run.c_str(), static_cast<int>(run.size()));
        if (part == 1) {
            SetTextColor(dc, oldText);
            SetBkColor(dc, oldBack);
            SetBkMode(dc, TRANSPARENT);
        }
        x += Width(dc, run);
    }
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
    WORD lines = EditLineCount(state.buffer);
    RECT rect = FormatRect(hwnd, state);
    IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    for (WORD line = state.firstLine; line < lines; line++) {
        int y = rect.top + (line - state.firstLine) * height;
        if (y >= rect.bottom)
            break;
        WORD start = EditLineIndex(state.buffer, line);
        WORD end = static_cast<WORD>(start + EditLineLength(state.buffer, line));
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

// Words are runs of characters other than blanks and line breaks.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The start of the word at or before `index` (Ctrl+Left).
WORD WordLeft(const EditBuffer& buffer, WORD index)
{
    size_t i = std::min<size_t>(index, buffer.text.size());
    while (i > 0 && IsBlank(buffer.text[i - 1]))
        --i;
    while (i > 0 && !IsBlank(buffer.text[i - 1]))
        --i;
    return static_cast<WORD>(i);
}

// The start of the next word (Ctrl+Right); the end of the text at the last.
WORD WordRight(const EditBuffer& buffer, WORD index)
{
    size_t i = std::min<size_t>(index, buffer.text.size());
    while (i < buffer.text.size() && !IsBlank(buffer.text[i]))
        ++i;
    while (i < buffer.text.size() && IsBlank(buffer.text[i]))
        ++i;
    return static_cast<WORD>(i);
}

void KeyDown(HWND hwnd, EditState& state, WPARAM key)
{
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    EditBuffer& buffer = state.buffer;
    WORD line = EditLineFromChar(buffer, buffer.caret);
    WORD lineStart = EditLineIndex(buffer, line);
    switch (key) {
    case VK_LEFT:
        if (control)
            EditMoveCaret(buffer, WordLeft(buffer, buffer.caret), shift);
        else if (buffer.caret > lineStart || buffer.caret == 0)
            EditMoveCaret(buffer, buffer.caret ? buffer.caret - 1 : 0, shift);
        else
            EditMoveCaret(buffer, buffer.caret - 2, shift);  // over "\r\n"
        break;
    case VK_RIGHT:
        if (control)
            EditMoveCaret(buffer, WordRight(buffer, buffer.caret), shift);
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
                      control ? buffer.Length() : lineStart + EditLineLength(buffer, line), shift);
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
    if (index < t.size() && IsBlank(t[index])) {
        // On blanks: select them back to the word before.
        while (start > 0 && (t[start - 1] == ' ' || t[start - 1] == '\t'))
            --start;
    } else {
        while (start > 0 && !IsBlank(t[start - 1]))
            --start;
    }
    while (end < t.size() && !IsBlank(t[end]))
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

LRESULT GetText(const EditState& state, WPARAM size, LPARAM lParam)
{
    char* out = reinterpret_cast<char*>(lParam);
    if (!out || size == 0)
        return 0;
    size_t count = std::min<size_t>(state.buffer.text.size(), size - 1);
    std::memcpy(out, state.buffer.text.data(), count);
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
    WORD start = EditLineIndex(state.buffer, index);
    if (start == 0xFFFF)
        return 0;
    WORD length = IsMultiLine(hwnd) ? EditLineLength(state.buffer, index) : state.buffer.Length();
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
        return EditLineLength(buffer, EditLineFromChar(buffer, static_cast<WORD>(wParam)));
    WORD first = EditLineFromChar(buffer, buffer.SelStart());
    WORD last = EditLineFromChar(buffer, buffer.SelEnd());
    WORD before = buffer.SelStart() - EditLineIndex(buffer, first);
    WORD after = EditLineIndex(buffer, last) + EditLineLength(buffer, last) - buffer.SelEnd();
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
    int last = EditLineCount(state.buffer) - 1;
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
    case SB_BOTTOM: delta = vertical ? EditLineCount(state.buffer) : 0; break;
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
LRESULT GetHandle(EditState& state)
{
    DWORD size = state.buffer.Length() + 1u;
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
    std::memcpy(bytes, state.buffer.text.c_str(), size);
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
        return IsMultiLine(hwnd) ? EditLineCount(buffer) : 1;
    case EM_LINEINDEX: {
        if (!IsMultiLine(hwnd))
            return 0;
        WORD line = wParam == 0xFFFF ? EditLineFromChar(buffer, buffer.caret)
                                     : static_cast<WORD>(wParam);
        WORD index = EditLineIndex(buffer, line);
        return index == 0xFFFF ? -1 : index;
    }
    case EM_LINEFROMCHAR:
        if (!IsMultiLine(hwnd))
            return 0;
        return EditLineFromChar(buffer,
                                wParam == 0xFFFF ? buffer.SelStart() : static_cast<WORD>(wParam));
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
        return GetHandle(state);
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
        return GetText(*state, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return state->buffer.Length();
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
