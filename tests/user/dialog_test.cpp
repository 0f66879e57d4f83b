#include <string>
#include <vector>

#include <cstdlib>

#include "tests/support/temp_dir.h"
#include "tests/user/dialog_template_writer.h"
#include "tests/user/user_fixture.h"
#include "win/user.h"

namespace {

constexpr WORD kIdName = 100;
constexpr WORD kIdCheck = 101;
constexpr WORD kIdRadioA = 102;
constexpr WORD kIdRadioB = 103;
constexpr WORD kIdRadioC = 104;

// A dialog with its own class: a label, an automatic check box, a group of
// three automatic radio buttons, OK (the default) and Cancel.
std::vector<BYTE> KeyboardTemplate(const char* className)
{
    TemplateWriter writer(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 10, 10,
                          160, 100, className, "Options", 8, "Helv");
    writer.Item(kStatic, "&Name:", kIdName, WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 4, 60, 10)
        .Item(kButton, "&Bold", kIdCheck, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 4,
              18, 60, 12)
        .Item(kButton, "Red", kIdRadioA,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 4, 34, 60, 12)
        .Item(kButton, "Green", kIdRadioB, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 4, 48, 60,
              12)
        .Item(kButton, "Blue", kIdRadioC, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 4, 62, 60,
              12)
        .Item(kButton, "OK", IDOK,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 100, 4, 50, 14)
        .Item(kButton, "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
              100, 22, 50, 14);
    return writer.Bytes();
}

struct DialogRun {
    std::vector<std::string> events;
    int enterIdle = 0;
    int filterCalls = 0;
    std::vector<std::pair<BYTE, bool>> keys;  // what the idle procedure presses
    size_t nextKey = 0;
    bool endInInit = false;
};

DialogRun* run = nullptr;

std::string FocusName()
{
    HWND focus = GetFocus();
    char text[32] = "";
    GetWindowText(focus, text, sizeof(text));
    return text;
}

BOOL KeyboardDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        run->events.push_back("init " + std::to_string(lParam));
        if (run->endInInit) {
            EndDialog(dialog, -1);
            return FALSE;
        }
        CheckRadioButton(dialog, kIdRadioA, kIdRadioC, kIdRadioA);
        return TRUE;
    case WM_COMMAND:
        run->events.push_back("command " + std::to_string(wParam) + " focus " + FocusName());
        if (wParam == IDOK || wParam == IDCANCEL) {
            int radio = IsDlgButtonChecked(dialog, kIdRadioB) ? 2 : IsDlgButtonChecked(dialog, kIdRadioA) ? 1 : 3;
            EndDialog(dialog, static_cast<int>(wParam) * 10 + radio +
                                  100 * static_cast<int>(IsDlgButtonChecked(dialog, kIdCheck)));
        }
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CustomDialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProc(hwnd, message, wParam, lParam);
}

BOOL PressNextKey()
{
    if (!run || run->nextKey >= run->keys.size())
        return FALSE;
    auto [key, down] = run->keys[run->nextKey++];
    WinplatTestKey(key, down, 0);
    return TRUE;
}

LRESULT CountingFilter(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == MSGF_DIALOGBOX && run)
        run->filterCalls++;
    return CallNextHookEx(0, code, wParam, lParam);
}

class DialogTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        run = &state;
        WNDCLASS wc{};
        wc.lpfnWndProc = CustomDialogClassProc;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hInstance = kInstance;
        wc.lpszClassName = "OptionsDialog";
        ASSERT_NE(RegisterClass(&wc), 0);
        RegisterLoggedClass("Owner");
        log.handler = [this](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT*) {
            if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX)
                state.enterIdle++;
            return false;
        };
        owner = CreateWindow("Owner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                             0, 0, kInstance, nullptr);
        ASSERT_NE(owner, 0);
    }
    void TearDown() override
    {
        WinplatTestSetIdleProc(nullptr);
        run = nullptr;
        UserTest::TearDown();
    }
    static void Press(DialogRun& to, BYTE key)
    {
        to.keys.push_back({key, true});
        to.keys.push_back({key, false});
    }
    DialogRun state;
    HWND owner = 0;
};

TEST_F(DialogTest, CustomClassDialogIsDrivenByKeyboard)
{
    std::vector<BYTE> bytes = KeyboardTemplate("OptionsDialog");
    // Focus starts on the check box (the first tab stop): Space checks it,
    // Tab goes to the checked radio button, Down moves to and checks Green,
    // Alt+B (the check box's mnemonic) clears it again, Enter presses OK.
    Press(state, VK_SPACE);
    Press(state, VK_TAB);
    Press(state, VK_DOWN);
    Press(state, VK_SPACE);  // Space on a radio button keeps it checked
    state.keys.push_back({VK_MENU, true});
    Press(state, 'B');
    state.keys.push_back({VK_MENU, false});
    Press(state, 'B');       // and then plain B sets it again
    Press(state, VK_RETURN);
    WinplatTestSetIdleProc(PressNextKey);
    HHOOK hook = SetWindowsHookEx(WH_MSGFILTER, CountingFilter, kInstance, 0);

    int result = DialogBoxIndirectParam(kInstance, bytes.data(), static_cast<DWORD>(bytes.size()),
                                        owner, KeyboardDialogProc, 77);
    UnhookWindowsHookEx(hook);

    EXPECT_EQ(result, 100 + IDOK * 10 + 2);
    std::vector<std::string> expected = {
        "init 77",
        "command 101 focus &Bold",   // Space
        "command 103 focus Green",   // Down
        "command 103 focus Green",   // Space
        "command 101 focus &Bold",   // Alt+B
        "command 101 focus &Bold",   // B
        "command 1 focus &Bold",     // Enter: the default button
    };
    EXPECT_EQ(state.events, expected);
    EXPECT_GT(state.enterIdle, 0);
    EXPECT_GT(state.filterCalls, 0);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, EscapeAndCloseAnswerCancel)
{
    std::vector<BYTE> bytes = KeyboardTemplate("");
    Press(state, VK_ESCAPE);
    WinplatTestSetIdleProc(PressNextKey);
    EXPECT_EQ(DialogBoxIndirect(kInstance, bytes.data(), static_cast<DWORD>(bytes.size()), owner,
                                KeyboardDialogProc),
              IDCANCEL * 10 + 1);
}

TEST_F(DialogTest, EndDialogDuringInitNeverShowsTheDialog)
{
    std::vector<BYTE> bytes = KeyboardTemplate("OptionsDialog");
    state.endInInit = true;
    EXPECT_EQ(DialogBoxIndirect(kInstance, bytes.data(), static_cast<DWORD>(bytes.size()), owner,
                                KeyboardDialogProc),
              -1);
    EXPECT_EQ(state.enterIdle, 0);
    EXPECT_EQ(FindWindow("OptionsDialog", nullptr), 0);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, TruncatedOrInconsistentTemplatesAreRefused)
{
    std::vector<BYTE> bytes = KeyboardTemplate("OptionsDialog");
    for (size_t size = 0; size < bytes.size(); size++) {
        std::vector<BYTE> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        EXPECT_EQ(CreateDialogIndirect(kInstance, cut.data(), static_cast<DWORD>(size), owner,
                                       KeyboardDialogProc),
                  0)
            << size;
        EXPECT_EQ(DialogBoxIndirect(kInstance, cut.data(), static_cast<DWORD>(size), owner,
                                    KeyboardDialogProc),
                  -1)
            << size;
    }
    // A class byte beyond the predefined ones, a class too small for a dialog,
    // and an unknown control class.
    std::vector<BYTE> badClassByte = TemplateWriter(WS_POPUP, 0, 0, 50, 50, "", "")
                                         .Item(0x86, "x", 1, WS_CHILD, 0, 0, 10, 10)
                                         .Bytes();
    RegisterLoggedClass("TooSmall", 0, 4);
    std::vector<BYTE> smallClass = TemplateWriter(WS_POPUP, 0, 0, 50, 50, "TooSmall", "").Bytes();
    TemplateWriter unknown(WS_POPUP, 0, 0, 50, 50, "", "");
    std::vector<BYTE> unknownControl = unknown.Bytes();
    const char name[] = "NoSuchClass";
    for (int i = 0; i < 10; i++)
        unknownControl.push_back(0);
    unknownControl[4]++;
    unknownControl.insert(unknownControl.end(), name, name + sizeof(name));
    unknownControl.push_back(0);
    unknownControl.push_back(0);
    for (const auto* bad : {&badClassByte, &smallClass, &unknownControl})
        EXPECT_EQ(CreateDialogIndirect(kInstance, bad->data(), static_cast<DWORD>(bad->size()),
                                       owner, KeyboardDialogProc),
                  0);
    EXPECT_NE(CreateDialogIndirect(kInstance, bytes.data(), static_cast<DWORD>(bytes.size()), owner,
                                   KeyboardDialogProc),
              0);
}

TEST_F(DialogTest, DialogUnitsFollowTheFont)
{
    std::vector<BYTE> bytes = KeyboardTemplate("OptionsDialog");
    HWND dialog = CreateDialogIndirect(kInstance, bytes.data(), static_cast<DWORD>(bytes.size()),
                                       owner, KeyboardDialogProc);
    ASSERT_NE(dialog, 0);
    RECT units{0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    EXPECT_GT(units.right, 0);
    EXPECT_GT(units.bottom, 0);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, (160 * units.right + 2) / 4);
    HWND ok = GetDlgItem(dialog, IDOK);
    RECT okRect;
    GetWindowRect(ok, &okRect);
    EXPECT_EQ(okRect.right - okRect.left, (50 * units.right + 2) / 4);

    // Without DS_SETFONT the units are the system font's.
    std::vector<BYTE> plain = TemplateWriter(WS_POPUP, 0, 0, 40, 40, "", "").Bytes();
    HWND plainDialog =
        CreateDialogIndirect(kInstance, plain.data(), static_cast<DWORD>(plain.size()), owner, nullptr);
    ASSERT_NE(plainDialog, 0);
    RECT systemUnits{0, 0, 4, 8};
    MapDialogRect(plainDialog, &systemUnits);
    DWORD base = GetDialogBaseUnits();
    EXPECT_EQ(systemUnits.right, LOWORD(base));
    EXPECT_EQ(systemUnits.bottom, HIWORD(base));
    EXPECT_FALSE(IsWindowVisible(plainDialog));  // no WS_VISIBLE in its template
}

TEST_F(DialogTest, ItemHelpersAndNavigation)
{
    std::vector<BYTE> bytes = KeyboardTemplate("OptionsDialog");
    HWND dialog = CreateDialogIndirect(kInstance, bytes.data(), static_cast<DWORD>(bytes.size()),
                                       owner, KeyboardDialogProc);
    ASSERT_NE(dialog, 0);
    HWND check = GetDlgItem(dialog, kIdCheck);
    HWND ok = GetDlgItem(dialog, IDOK);
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    HWND red = GetDlgItem(dialog, kIdRadioA);
    HWND blue = GetDlgItem(dialog, kIdRadioC);
    EXPECT_EQ(GetDlgCtrlID(cancel), IDCANCEL);
    EXPECT_EQ(GetDlgItem(dialog, 999), 0);
    EXPECT_EQ(GetNextDlgTabItem(dialog, check, FALSE), red);
    EXPECT_EQ(GetNextDlgTabItem(dialog, cancel, FALSE), check);   // wraps
    EXPECT_EQ(GetNextDlgTabItem(dialog, check, TRUE), cancel);
    EXPECT_EQ(GetNextDlgGroupItem(dialog, blue, FALSE), red);     // wraps in the group
    EXPECT_EQ(GetNextDlgGroupItem(dialog, red, TRUE), blue);
    EXPECT_EQ(GetNextDlgGroupItem(dialog, ok, FALSE), cancel);
    EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));

    CheckRadioButton(dialog, kIdRadioA, kIdRadioC, kIdRadioC);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kIdRadioA), 0u);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kIdRadioC), 1u);
    CheckDlgButton(dialog, kIdCheck, 1);
    EXPECT_EQ(SendDlgItemMessage(dialog, kIdCheck, BM_GETCHECK, 0, 0), 1);

    struct IntCase {
        const char* text;
        BOOL isSigned;
        BOOL translated;
        UINT value;
    } cases[] = {
        {"123", FALSE, TRUE, 123},   {"  42 ", FALSE, TRUE, 42},  {"-5", TRUE, TRUE, 0xFFFB},
        {"-5", FALSE, FALSE, 0},     {"65535", FALSE, TRUE, 65535}, {"65536", FALSE, FALSE, 0},
        {"32768", TRUE, FALSE, 0},   {"12a", FALSE, FALSE, 0},    {"", FALSE, FALSE, 0},
    };
    for (const IntCase& c : cases) {
        SetDlgItemText(dialog, kIdName, c.text);
        BOOL translated = 2;
        EXPECT_EQ(GetDlgItemInt(dialog, kIdName, &translated, c.isSigned), c.value) << c.text;
        EXPECT_EQ(translated, c.translated) << c.text;
    }
    SetDlgItemInt(dialog, kIdName, static_cast<UINT>(-7), TRUE);
    char text[16];
    EXPECT_EQ(GetDlgItemText(dialog, kIdName, text, sizeof(text)), 2);
    EXPECT_STREQ(text, "-7");
}

}  // namespace

namespace {

// A dialog with several kinds of control, drawn on the headless screen.
TEST_F(DialogTest, DialogWithControlsIsDrawn)
{
    TemplateWriter writer(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 20,
                          180, 110, "", "Brush");
    writer.Item(kStatic, "&Width of the brush, in pixels:", 1, WS_CHILD | WS_VISIBLE | SS_LEFT, 6,
                6, 110, 10)
        .Item(kStatic, "", 2, WS_CHILD | WS_VISIBLE | SS_BLACKFRAME, 6, 20, 110, 12)
        .Item(kButton, "Shape", 3, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 6, 36, 110, 52)
        .Item(kButton, "&Round", 4,
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 12, 48, 90, 12)
        .Item(kButton, "&Square", 5, WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 12, 62, 90, 12)
        .Item(kButton, "Soft &edge", 6, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 6, 92,
              100, 12)
        .Item(kButton, "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 124, 6, 50,
              14)
        .Item(kButton, "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 124,
              24, 50, 14)
        .Item(kStatic, "", 9, WS_CHILD | WS_VISIBLE | SS_GRAYRECT, 124, 44, 50, 20);
    const std::vector<BYTE>& bytes = writer.Bytes();
    HWND dialog = CreateDialogIndirect(kInstance, bytes.data(), static_cast<DWORD>(bytes.size()),
                                       owner, nullptr);
    ASSERT_NE(dialog, 0);
    CheckRadioButton(dialog, 4, 5, 4);
    CheckDlgButton(dialog, 6, 1);
    WinplatTestRunUntilIdle();

    RECT gray;
    GetWindowRect(GetDlgItem(dialog, 9), &gray);
    EXPECT_EQ(WinplatTestScreenPixel(gray.left + 3, gray.top + 3), GetSysColor(COLOR_BACKGROUND));
    RECT frame;
    GetWindowRect(GetDlgItem(dialog, 2), &frame);
    EXPECT_EQ(WinplatTestScreenPixel(frame.left, frame.top + 4), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(WinplatTestScreenPixel(frame.left + 4, frame.top + 4), GetSysColor(COLOR_WINDOW));

    TempDir temp;
    std::string path = temp.file("dialog.png");
    ASSERT_TRUE(WinplatTestSaveScreen(path.c_str()));
    const char* keep = getenv("MARDEL_KEEP_SCREEN");
    if (keep)
        WinplatTestSaveScreen(keep);
}

}  // namespace
