#include <cstring>
#include <string>
#include <vector>

#include "tests/user/user_fixture.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/global_memory.h"
#include "win/user.h"
#include "win/user_clipboard.h"

namespace {

class EditTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        RegisterLoggedClass("Parent");
        parent = CreateWindow("Parent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0, kInstance,
                              nullptr);
    }
    HWND Make(DWORD style, LPCSTR text = "", int width = 200)
    {
        HWND edit = CreateWindow("Edit", text, WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10,
                                 width, 24, parent, static_cast<HMENU>(kId), kInstance, nullptr);
        SetFocus(edit);
        WinplatTestRunUntilIdle();
        log.Clear();
        return edit;
    }
    void Press(BYTE key)
    {
        WinplatTestKey(key, TRUE, 0);
        WinplatTestKey(key, FALSE, 0);
        WinplatTestRunUntilIdle();
    }
    void Chord(BYTE modifier, BYTE key)
    {
        WinplatTestKey(modifier, TRUE, 0);
        Press(key);
        WinplatTestKey(modifier, FALSE, 0);
        WinplatTestRunUntilIdle();
    }
    void Type(const char* text)
    {
        for (; *text; text++) {
            char c = *text;
            if (c >= 'A' && c <= 'Z')
                Chord(VK_SHIFT, static_cast<BYTE>(c));
            else if (c >= 'a' && c <= 'z')
                Press(static_cast<BYTE>(c - 'a' + 'A'));
            else
                Press(static_cast<BYTE>(c));  // digits and space share their key codes
        }
    }
    static std::string Text(HWND edit)
    {
        char text[256];
        GetWindowText(edit, text, sizeof(text));
        return text;
    }
    static DWORD Sel(HWND edit) { return static_cast<DWORD>(SendMessage(edit, EM_GETSEL, 0, 0)); }
    // The edit notifications the parent got, in order.
    std::vector<WORD> Notifications() const
    {
        std::vector<WORD> codes;
        for (const LoggedMessage& entry : log.entries)
            if (entry.hwnd == parent && entry.message == WM_COMMAND && entry.wParam == kId)
                codes.push_back(HIWORD(entry.lParam));
        return codes;
    }
    static void PutClipboardText(HWND owner, const char* text)
    {
        ASSERT_TRUE(OpenClipboard(owner));
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
        std::strcpy(static_cast<char*>(GlobalLock(block)), text);
        GlobalUnlock(block);
        SetClipboardData(CF_TEXT, block);
        CloseClipboard();
    }
    static std::string ClipboardText()
    {
        std::string text;
        if (!OpenClipboard(0))
            return text;
        HANDLE block = GetClipboardData(CF_TEXT);
        if (block) {
            text = static_cast<const char*>(GlobalLock(block));
            GlobalUnlock(block);
        }
        CloseClipboard();
        return text;
    }
    static constexpr WORD kId = 7;
    HWND parent = 0;
};

TEST_F(EditTest, TypingEditsAtTheCaretAndNotifies)
{
    HWND edit = Make(ES_AUTOHSCROLL);
    EXPECT_EQ(SendMessage(edit, WM_GETDLGCODE, 0, 0),
              DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    Type("Helo");
    EXPECT_EQ(Text(edit), "Helo");
    EXPECT_EQ(Sel(edit), MAKELONG(4, 4));
    EXPECT_EQ(Notifications(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE,
                                                  EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
    // The WM_COMMAND packing: the control's handle in the low word of lParam.
    EXPECT_EQ(LOWORD(log.Last(parent, WM_COMMAND)->lParam), edit);

    Press(VK_LEFT);
    Type("l");
    EXPECT_EQ(Text(edit), "Hello");
    Press(VK_HOME);
    Press(VK_DELETE);
    EXPECT_EQ(Text(edit), "ello");
    Press(VK_END);
    Press(VK_BACK);
    EXPECT_EQ(Text(edit), "ell");
    EXPECT_EQ(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0), 3);
    EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));

    // The caret follows the text.
    POINT end;
    GetCaretPos(&end);
    Press(VK_HOME);
    POINT home;
    GetCaretPos(&home);
    EXPECT_LT(home.x, end.x);
}

TEST_F(EditTest, ShiftArrowsAndMouseSelect)
{
    HWND edit = Make(ES_AUTOHSCROLL, "abcdef");
    Press(VK_END);
    WinplatTestKey(VK_SHIFT, TRUE, 0);
    Press(VK_LEFT);
    Press(VK_LEFT);
    WinplatTestKey(VK_SHIFT, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(Sel(edit), MAKELONG(4, 6));
    Type("X");  // typing replaces the selection
    EXPECT_EQ(Text(edit), "abcdX");

    // Dragging from the left edge to past the end selects everything.
    RECT rect;
    GetWindowRect(edit, &rect);
    int y = (rect.top + rect.bottom) / 2;
    WinplatTestMouseMove(rect.left + 1, y, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    WinplatTestMouseMove(rect.right - 2, y, 0);
    WinplatTestMouseButton(0, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(Sel(edit), MAKELONG(0, 5));
    EXPECT_EQ(GetCapture(), 0);
}

TEST_F(EditTest, SelectionAndReplaceMessages)
{
    HWND edit = Make(ES_AUTOHSCROLL, "Hello world");
    EXPECT_FALSE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(6, 11));
    EXPECT_EQ(Sel(edit), MAKELONG(6, 11));
    SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("there"));
    EXPECT_EQ(Text(edit), "Hello there");
    EXPECT_EQ(Sel(edit), MAKELONG(11, 11));
    EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(Notifications(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE}));

    EXPECT_TRUE(SendMessage(edit, EM_CANUNDO, 0, 0));
    EXPECT_TRUE(SendMessage(edit, EM_UNDO, 0, 0));
    EXPECT_EQ(Text(edit), "Hello world");
    EXPECT_TRUE(SendMessage(edit, EM_UNDO, 0, 0));  // undoing the undo
    EXPECT_EQ(Text(edit), "Hello there");

    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(3, 0xFFFF));  // -1: to the end
    EXPECT_EQ(Sel(edit), MAKELONG(3, 11));
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(2, 400));  // clamped
    EXPECT_EQ(Sel(edit), MAKELONG(2, 11));

    SendMessage(edit, EM_SETMODIFY, FALSE, 0);
    EXPECT_FALSE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    SetWindowText(edit, "new");
    EXPECT_EQ(Text(edit), "new");
    EXPECT_EQ(Sel(edit), MAKELONG(0, 0));
    EXPECT_FALSE(SendMessage(edit, EM_CANUNDO, 0, 0));

    char small[3];
    EXPECT_EQ(SendMessage(edit, WM_GETTEXT, sizeof(small), reinterpret_cast<LPARAM>(small)), 2);
    EXPECT_STREQ(small, "ne");
}

TEST_F(EditTest, FocusNotifiesAndOwnsTheCaret)
{
    HWND edit = Make(ES_AUTOHSCROLL, "text");
    HWND other = Make(ES_AUTOHSCROLL);  // takes the focus
    SetFocus(edit);
    EXPECT_EQ(Notifications(), (std::vector<WORD>{EN_KILLFOCUS, EN_SETFOCUS}));
    EXPECT_EQ(LOWORD(log.Last(parent, WM_COMMAND)->lParam), edit);
    POINT caret{-1, -1};
    GetCaretPos(&caret);
    EXPECT_EQ(caret.y, 0);
    SetFocus(other);
    EXPECT_EQ(LOWORD(log.Last(parent, WM_COMMAND)->lParam), other);
}

TEST_F(EditTest, LimitTextStopsTheUserNotTheProgram)
{
    HWND edit = Make(ES_AUTOHSCROLL);
    SendMessage(edit, EM_LIMITTEXT, 3, 0);
    Type("abcd");
    EXPECT_EQ(Text(edit), "abc");
    std::vector<WORD> codes = Notifications();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), EN_MAXTEXT);

    PutClipboardText(parent, "xyz");
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(1, 1));
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), "abc");  // nothing fits

    SetWindowText(edit, "longer than three");  // the program may set more
    EXPECT_EQ(Text(edit), "longer than three");
}

TEST_F(EditTest, FixedWidthFieldTakesOnlyWhatFits)
{
    HWND edit = Make(0, "", 40);  // no ES_AUTOHSCROLL
    Type("mmmmmmmmmmmmmmmmmmmm");
    std::string text = Text(edit);
    EXPECT_GT(text.size(), 0u);
    EXPECT_LT(text.size(), 20u);
    EXPECT_EQ(Notifications().back(), EN_MAXTEXT);
}

TEST_F(EditTest, ClipboardKeys)
{
    HWND edit = Make(ES_AUTOHSCROLL, "cut and paste");
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 4));
    Chord(VK_CONTROL, 'X');
    EXPECT_EQ(Text(edit), "and paste");
    EXPECT_EQ(ClipboardText(), "cut ");

    Press(VK_END);
    Chord(VK_CONTROL, 'V');
    EXPECT_EQ(Text(edit), "and pastecut ");

    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 3));
    Chord(VK_CONTROL, VK_INSERT);
    EXPECT_EQ(ClipboardText(), "and");
    Press(VK_HOME);
    Chord(VK_SHIFT, VK_INSERT);
    EXPECT_EQ(Text(edit), "andand pastecut ");

    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 3));
    Chord(VK_SHIFT, VK_DELETE);  // Shift+Del cuts
    EXPECT_EQ(Text(edit), "and pastecut ");
    EXPECT_EQ(ClipboardText(), "and");

    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 4));
    Chord(VK_CONTROL, 'C');
    EXPECT_EQ(ClipboardText(), "and ");
    SendMessage(edit, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(edit), "pastecut ");

    // A single-line field pastes only the first line.
    PutClipboardText(parent, "one\r\ntwo");
    SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(edit), "one");
}

TEST_F(EditTest, StylesShapeWhatIsEntered)
{
    struct Case {
        DWORD style;
        const char* typed;
        const char* stored;
    } cases[] = {
        {ES_UPPERCASE, "aBc", "ABC"},
        {ES_LOWERCASE, "aBc", "abc"},
        {ES_READONLY, "aBc", ""},
        {ES_PASSWORD, "aBc", "aBc"},
    };
    for (const Case& c : cases) {
        HWND edit = Make(ES_AUTOHSCROLL | c.style);
        Type(c.typed);
        EXPECT_EQ(Text(edit), c.stored) << c.style;
        DestroyWindow(edit);
    }
    // A password is never copied out.
    HWND secret = Make(ES_AUTOHSCROLL | ES_PASSWORD, "secret");
    PutClipboardText(parent, "before");
    SendMessage(secret, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    SendMessage(secret, WM_COPY, 0, 0);
    EXPECT_EQ(ClipboardText(), "before");
    // Read-only text can still be copied, and the program can lift the style.
    HWND fixed = Make(ES_AUTOHSCROLL | ES_READONLY, "fixed");
    SendMessage(fixed, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    SendMessage(fixed, WM_COPY, 0, 0);
    EXPECT_EQ(ClipboardText(), "fixed");
    SendMessage(fixed, EM_SETREADONLY, FALSE, 0);
    Type("x");
    EXPECT_EQ(Text(fixed), "x");
}

TEST_F(EditTest, MultiLineLines)
{
    HWND edit = CreateWindow("Edit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 10, 10, 200, 100,
                             parent, static_cast<HMENU>(kId), kInstance, nullptr);
    SetFocus(edit);
    WinplatTestRunUntilIdle();
    EXPECT_TRUE(SendMessage(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS);
    Type("ab");
    Press(VK_RETURN);
    Type("cde");
    Press(VK_RETURN);
    EXPECT_EQ(Text(edit), "ab\r\ncde\r\n");
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, 1, 0), 4);
    EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, 2, 0), 9);
    EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, 3, 0), -1);
    EXPECT_EQ(SendMessage(edit, EM_LINELENGTH, 5, 0), 3);
    EXPECT_EQ(SendMessage(edit, EM_LINEFROMCHAR, 5, 0), 1);

    char line[8] = {};
    WORD size = sizeof(line);
    std::memcpy(line, &size, sizeof(size));
    EXPECT_EQ(SendMessage(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 3);
    EXPECT_EQ(std::string(line, 3), "cde");

    // Up from the empty last line lands on the line above; Backspace joins lines.
    Press(VK_UP);
    EXPECT_EQ(LOWORD(Sel(edit)), 4);
    Press(VK_BACK);
    EXPECT_EQ(Text(edit), "abcde\r\n");
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(EditTest, PasswordCharacterIsSetAndRead)
{
    HWND edit = Make(ES_PASSWORD | ES_AUTOHSCROLL, "secret");
    EXPECT_EQ(SendMessage(edit, EM_GETPASSWORDCHAR, 0, 0), '*');
    PutClipboardText(parent, "before");
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 6));
    SendMessage(edit, WM_COPY, 0, 0);
    EXPECT_EQ(ClipboardText(), "before");  // a password stays in its field
    SendMessage(edit, EM_SETPASSWORDCHAR, '#', 0);
    EXPECT_EQ(SendMessage(edit, EM_GETPASSWORDCHAR, 0, 0), '#');
    // Character 0 shows the text as typed: it is no password any more.
    SendMessage(edit, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_EQ(SendMessage(edit, EM_GETPASSWORDCHAR, 0, 0), 0);
    EXPECT_FALSE(GetWindowLong(edit, GWL_STYLE) & ES_PASSWORD);
    SendMessage(edit, WM_COPY, 0, 0);
    EXPECT_EQ(ClipboardText(), "secret");
    // A plain field becomes one; a multi-line control takes none.
    HWND plain = Make(ES_AUTOHSCROLL, "x");
    SendMessage(plain, EM_SETPASSWORDCHAR, '*', 0);
    EXPECT_TRUE(GetWindowLong(plain, GWL_STYLE) & ES_PASSWORD);
    HWND multi = Make(ES_MULTILINE, "x");
    SendMessage(multi, EM_SETPASSWORDCHAR, '*', 0);
    EXPECT_EQ(SendMessage(multi, EM_GETPASSWORDCHAR, 0, 0), 0);
}

TEST_F(EditTest, LineScrollAndScrollMoveTheFirstVisibleLine)
{
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += "line " + std::to_string(i) + (i < 9 ? "\r\n" : "");
    HWND edit = Make(ES_MULTILINE, text.c_str());
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_TRUE(SendMessage(edit, EM_LINESCROLL, 0, MAKELPARAM(3, 0)));
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 3);
    SendMessage(edit, EM_LINESCROLL, 0, MAKELPARAM(100, 0));
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 9);  // the last line at the top
    SendMessage(edit, EM_LINESCROLL, 0, MAKELPARAM(static_cast<WORD>(-20), 0));
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);

    LRESULT answer = SendMessage(edit, EM_SCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(HIWORD(answer), TRUE);
    EXPECT_EQ(LOWORD(answer), 1);
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    SendMessage(edit, EM_SCROLL, SB_PAGEDOWN, 0);  // the control shows one line: a page is one
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
    SendMessage(edit, EM_SCROLL, SB_LINEUP, 0);
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    EXPECT_EQ(SendMessage(edit, EM_SCROLL, SB_THUMBPOSITION, 0), FALSE);

    HWND single = Make(ES_AUTOHSCROLL, "one");
    EXPECT_FALSE(SendMessage(single, EM_LINESCROLL, 0, MAKELPARAM(1, 0)));
    EXPECT_FALSE(SendMessage(single, EM_SCROLL, SB_LINEDOWN, 0));
    EXPECT_EQ(SendMessage(single, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(EditTest, FormattingRectangleIsWhereTextLiesAndIsHit)
{
    HWND edit = Make(ES_MULTILINE, "abc\r\ndef");
    RECT client, rect;
    GetClientRect(edit, &client);
    SendMessage(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, client.right - 1);
    EXPECT_EQ(rect.bottom, client.bottom);

    RECT wanted{40, 2, 150, 40};
    SendMessage(edit, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&wanted));
    SendMessage(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 150);
    // A press just inside the rectangle's left edge lands before the first
    // character; one far to the right after the line's last.
    SendMessage(edit, WM_LBUTTONDOWN, 0, MAKELPARAM(42, 4));
    SendMessage(edit, WM_LBUTTONUP, 0, MAKELPARAM(42, 4));
    EXPECT_EQ(Sel(edit), MAKELONG(0, 0));
    SendMessage(edit, WM_LBUTTONDOWN, 0, MAKELPARAM(300, 4));
    SendMessage(edit, WM_LBUTTONUP, 0, MAKELPARAM(300, 4));
    EXPECT_EQ(Sel(edit), MAKELONG(3, 3));
    // Nothing is drawn left of the rectangle.
    WinplatTestRunUntilIdle();
    POINT origin{0, 0};
    ClientToScreen(edit, &origin);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < client.bottom; ++y)
            ASSERT_EQ(WinplatTestScreenPixel(origin.x + x, origin.y + y), GetSysColor(COLOR_WINDOW))
                << x << "," << y;

    // A single-line field keeps its own.
    HWND single = Make(ES_AUTOHSCROLL, "one");
    SendMessage(single, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&wanted));
    SendMessage(single, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(rect.left, 1);
}

TEST_F(EditTest, ControlArrowsMoveByWordsAndDoubleClickSelectsOne)
{
    HWND edit = Make(ES_AUTOHSCROLL, "one two  three");
    Press(VK_END);
    std::vector<DWORD> stops;
    for (int i = 0; i < 4; ++i) {
        Chord(VK_CONTROL, VK_LEFT);
        stops.push_back(LOWORD(Sel(edit)));
    }
    EXPECT_EQ(stops, (std::vector<DWORD>{9, 4, 0, 0}));
    stops.clear();
    for (int i = 0; i < 4; ++i) {
        Chord(VK_CONTROL, VK_RIGHT);
        stops.push_back(HIWORD(Sel(edit)));
    }
    EXPECT_EQ(stops, (std::vector<DWORD>{4, 9, 14, 14}));
    // With Shift the moves select.
    WinplatTestKey(VK_SHIFT, TRUE, 0);
    Chord(VK_CONTROL, VK_LEFT);
    WinplatTestKey(VK_SHIFT, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(Sel(edit), MAKELONG(9, 14));

    // A double click on "two" takes the word and the blanks after it.
    HDC dc = GetDC(edit);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int x = 1 + LOWORD(GetTextExtent(dc, "one tw", 6));
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    SendMessage(edit, WM_LBUTTONDBLCLK, 0, MAKELPARAM(x, 5));
    EXPECT_EQ(Sel(edit), MAKELONG(4, 9));
}

TEST_F(EditTest, MultiLineAlignmentPlacesEachLine)
{
    // The caret after each line's end shows where the line ends.
    auto caretXAtEnd = [&](HWND edit, WORD line) {
        LRESULT start = SendMessage(edit, EM_LINEINDEX, line, 0);
        LRESULT length = SendMessage(edit, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
        SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(start + length, start + length));
        POINT caret;
        GetCaretPos(&caret);
        return static_cast<int>(caret.x);
    };
    RECT rect;
    HWND right = Make(ES_MULTILINE | ES_RIGHT, "a\r\nlonger line");
    SendMessage(right, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(caretXAtEnd(right, 0), rect.right);
    EXPECT_EQ(caretXAtEnd(right, 1), rect.right);
    HWND center = Make(ES_MULTILINE | ES_CENTER, "a\r\nlonger line");
    int shortEnd = caretXAtEnd(center, 0);
    int longEnd = caretXAtEnd(center, 1);
    EXPECT_LT(shortEnd, rect.right);
    EXPECT_GT(shortEnd, rect.left + (rect.right - rect.left) / 2);  // past the middle
    EXPECT_LT(shortEnd, longEnd);
    HWND left = Make(ES_MULTILINE, "a\r\nlonger line");
    EXPECT_LT(caretXAtEnd(left, 0), shortEnd);
}

TEST_F(EditTest, HandlesHoldTheTextAndPassOwnership)
{
    HWND edit = Make(ES_MULTILINE, "first\r\nsecond");
    HGLOBAL handle = static_cast<HGLOBAL>(SendMessage(edit, EM_GETHANDLE, 0, 0));
    ASSERT_NE(handle, 0);
    const char* bytes = static_cast<const char*>(GlobalLock(handle));
    ASSERT_NE(bytes, nullptr);
    EXPECT_STREQ(bytes, "first\r\nsecond");
    GlobalUnlock(handle);

    HGLOBAL given = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    char* into = static_cast<char*>(GlobalLock(given));
    std::memcpy(into, "ab\r\ncd", 6);
    GlobalUnlock(given);
    SendMessage(edit, EM_SETHANDLE, given, 0);
    EXPECT_EQ(Text(edit), "ab\r\ncd");
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_FALSE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(GlobalSize(handle), 0u);  // the old block was freed
    EXPECT_EQ(SendMessage(edit, EM_GETHANDLE, 0, 0), given);
    SendMessage(edit, EM_SETHANDLE, 0, 0);  // not a block: nothing changes
    EXPECT_EQ(Text(edit), "ab\r\ncd");

    // A block without a terminating zero is read no further than its size.
    HGLOBAL unterminated = GlobalAlloc(GMEM_MOVEABLE, 40);
    DWORD size = GlobalSize(unterminated);
    into = static_cast<char*>(GlobalLock(unterminated));
    std::memset(into, 'x', size);
    GlobalUnlock(unterminated);
    SendMessage(edit, EM_SETHANDLE, unterminated, 0);
    EXPECT_EQ(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(size));
    EXPECT_EQ(GlobalSize(given), 0u);
    given = unterminated;
    DestroyWindow(edit);
    EXPECT_EQ(GlobalSize(given), 0u);  // the control frees what it owns
}

TEST_F(EditTest, OwnScrollBarsFollowAndMoveTheView)
{
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += "a rather long line number " + std::to_string(i) + (i < 7 ? "\r\n" : "");
    HWND edit = CreateWindow("Edit", text.c_str(),
                             WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE,
                             10, 10, 120, 80, parent, static_cast<HMENU>(kId), kInstance, nullptr);
    SetFocus(edit);
    WinplatTestRunUntilIdle();
    SendMessage(edit, EM_LINESCROLL, 0, MAKELPARAM(3, 0));
    EXPECT_EQ(GetScrollPos(edit, SB_VERT), 3);
    log.Clear();
    SendMessage(edit, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 4);
    EXPECT_EQ(GetScrollPos(edit, SB_VERT), 4);
    EXPECT_EQ(Notifications(), (std::vector<WORD>{EN_VSCROLL}));
    SendMessage(edit, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(1, 0));
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    SendMessage(edit, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 7);
    SendMessage(edit, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(GetScrollPos(edit, SB_VERT), 0);

    // Across: the caret at a line's end scrolls the view, and the bar shows it.
    Press(VK_END);
    int across = GetScrollPos(edit, SB_HORZ);
    EXPECT_GT(across, 0);
    log.Clear();
    SendMessage(edit, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(0, 0));
    EXPECT_EQ(GetScrollPos(edit, SB_HORZ), 0);
    EXPECT_EQ(Notifications(), (std::vector<WORD>{EN_HSCROLL}));
    SendMessage(edit, WM_HSCROLL, SB_LINEDOWN, 0);
    EXPECT_GT(GetScrollPos(edit, SB_HORZ), 0);
}

// The display lines of a multi-line control, read through EM_GETLINE.
std::vector<std::string> ShownLines(HWND edit)
{
    std::vector<std::string> lines;
    int count = static_cast<int>(SendMessage(edit, EM_GETLINECOUNT, 0, 0));
    for (int i = 0; i < count; i++) {
        char line[256] = {};
        WORD size = sizeof(line);
        std::memcpy(line, &size, sizeof(size));
        LRESULT length = SendMessage(edit, EM_GETLINE, i, reinterpret_cast<LPARAM>(line));
        lines.emplace_back(line, static_cast<size_t>(length));
    }
    return lines;
}

int TextWidth(HWND edit, const std::string& text)
{
    HDC dc = GetDC(edit);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int width = LOWORD(GetTextExtent(dc, text.c_str(), static_cast<int>(text.size())));
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    return width;
}

std::string GivenText(HWND edit)
{
    char text[512] = "";
    SendMessage(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

TEST_F(EditTest, WordWrapBreaksBetweenWordsAndTheLineMessagesCountShownLines)
{
    const std::string text = "one two three four five six seven eight\r\nnine";
    HWND edit = Make(ES_MULTILINE, text.c_str(), 110);
    RECT rect;
    SendMessage(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    std::vector<std::string> lines = ShownLines(edit);
    ASSERT_GT(lines.size(), 3u);
    std::string joined;
    for (const std::string& line : lines) {
        joined += line;
        // Each line fits; a wrapped line ends after a whole word and its blank.
        EXPECT_LE(TextWidth(edit, line.substr(0, line.find_last_not_of(' ') + 1)), rect.right - rect.left) << line;
        bool endsHardLine = line.find("eight") != std::string::npos || line == "nine";
        if (!endsHardLine) {
            EXPECT_EQ(line.back(), ' ') << line;
        }
    }
    EXPECT_EQ(joined, "one two three four five six seven eightnine");
    EXPECT_EQ(lines.back(), "nine");
    EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, 1, 0), LRESULT(lines[0].size()));
    EXPECT_EQ(SendMessage(edit, EM_LINEFROMCHAR, lines[0].size(), 0), 1);
    SetWindowPos(edit, 0, 0, 0, 110, 90, SWP_NOMOVE | SWP_NOZORDER);
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(4, 12));
    WinplatTestRunUntilIdle();
    WinplatTestSaveScreen("/tmp/platform_wrapped_edit.png");

    // EM_FMTLINES: each wrap shows as "\r\r\n"; the hard break stays.
    EXPECT_EQ(SendMessage(edit, EM_FMTLINES, TRUE, 0), TRUE);
    std::string formatted = GivenText(edit);
    size_t soft = 0;
    for (size_t at = formatted.find("\r\r\n"); at != std::string::npos; at = formatted.find("\r\r\n", at + 3))
        soft++;
    EXPECT_EQ(soft, lines.size() - 2);
    EXPECT_EQ(formatted.rfind(lines[0] + "\r\r\n", 0), 0u);
    EXPECT_NE(formatted.find("eight\r\nnine"), std::string::npos);
    EXPECT_EQ(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0), LRESULT(formatted.size()));
    SendMessage(edit, EM_FMTLINES, FALSE, 0);
    EXPECT_EQ(GivenText(edit), text);

    // Sideways scrolling turns wrapping off; a word wider than the control is cut.
    HWND wide = Make(ES_MULTILINE | ES_AUTOHSCROLL, text.c_str(), 110);
    EXPECT_EQ(SendMessage(wide, EM_GETLINECOUNT, 0, 0), 2);
    HWND narrow = Make(ES_MULTILINE, "abcdefghijklmnopqrstuvwxyz", 60);
    std::vector<std::string> pieces = ShownLines(narrow);
    ASSERT_GT(pieces.size(), 1u);
    std::string whole;
    for (const std::string& piece : pieces) {
        EXPECT_FALSE(piece.empty());
        whole += piece;
    }
    EXPECT_EQ(whole, "abcdefghijklmnopqrstuvwxyz");
}

int breakCalls = 0;
// Words end at hyphens only.
int HyphenBreak(LPSTR text, int current, int count, int action)
{
    breakCalls++;
    if (action == WB_ISDELIMITER)
        return current < count && text[current] == '-';
    if (action == WB_LEFT) {
        while (current > 0 && text[current - 1] != '-')
            current--;
        return current;
    }
    while (current < count && text[current] != '-')
        current++;
    return current < count ? current + 1 : count;
}

TEST_F(EditTest, WordBreakProcedureDecidesWrapsAndWordMoves)
{
    HWND edit = Make(ES_MULTILINE, "", 110);
    EXPECT_EQ(SendMessage(edit, EM_GETWORDBREAKPROC, 0, 0), 0);
    breakCalls = 0;
    SendMessage(edit, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(&HyphenBreak));
    EXPECT_EQ(SendMessage(edit, EM_GETWORDBREAKPROC, 0, 0), reinterpret_cast<LRESULT>(&HyphenBreak));
    SetWindowText(edit, "alpha beta-gamma delta-epsilon zeta-eta");
    std::vector<std::string> lines = ShownLines(edit);
    ASSERT_GT(lines.size(), 1u);
    EXPECT_GT(breakCalls, 0);
    for (size_t i = 0; i + 1 < lines.size(); i++)
        EXPECT_EQ(lines[i].back(), '-') << lines[i];  // blanks no longer break

    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0, 0));
    Chord(VK_CONTROL, VK_RIGHT);
    EXPECT_EQ(LOWORD(Sel(edit)), 11);  // after "alpha beta-"
    Chord(VK_CONTROL, VK_LEFT);
    EXPECT_EQ(LOWORD(Sel(edit)), 0);
}

TEST_F(EditTest, TabStopsPlaceWhatFollowsATab)
{
    int unit = LOWORD(GetDialogBaseUnits());
    HWND single = Make(0, "a\tb");
    int16_t stops[] = {40, 20};
    EXPECT_FALSE(SendMessage(single, EM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops)));
    HWND edit = Make(ES_MULTILINE, "a\tb\tc", 250);
    EXPECT_FALSE(SendMessage(edit, EM_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops)));  // must rise
    RECT rect;
    SendMessage(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    auto caretAt = [&](int index) {
        SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(index, index));
        POINT point;
        GetCaretPos(&point);
        return point.x - rect.left;
    };
    struct Case {
        std::vector<int16_t> stops;
        int afterFirst, afterSecond;  // dialog units
    } cases[] = {
        {{}, 32, 64},
        {{24}, 24, 48},
        {{40, 60}, 40, 60},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SendMessage(edit, EM_SETTABSTOPS, c.stops.size(),
                                reinterpret_cast<LPARAM>(c.stops.empty() ? nullptr : c.stops.data())));
        EXPECT_EQ(caretAt(2), c.afterFirst * unit / 4) << c.afterFirst;
        EXPECT_EQ(caretAt(4), c.afterSecond * unit / 4) << c.afterSecond;
    }
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(1, 4));
    WinplatTestRunUntilIdle();
    WinplatTestSaveScreen("/tmp/platform_tabbed_edit.png");
}

}  // namespace
