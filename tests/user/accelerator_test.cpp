// Accelerator tables: loading, refusing bad tables, and what a translated key
// sends, in order.
#include "tests/user/user_fixture.h"

#include <string>
#include <vector>

#include "tests/fixtures/rctrip/rctrip_ids.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

class AcceleratorTest : public UserTest {
protected:
    // Takes every queued message, translating accelerators first as a
    // program's message loop does; answers how many were translated.
    int Pump(HWND hwnd, HACCEL accel)
    {
        int translated = 0;
        MSG msg{};
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (TranslateAccelerator(hwnd, accel, &msg)) {
                ++translated;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return translated;
    }
    void Press(BYTE key)
    {
        WinplatTestKey(key, TRUE, 0);
        WinplatTestKey(key, FALSE, 0);
    }
};

std::vector<BYTE> Table(std::initializer_list<std::vector<BYTE>> entries)
{
    std::vector<BYTE> bytes;
    for (const auto& entry : entries)
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    return bytes;
}

TEST_F(AcceleratorTest, TablesAreReadFromModulesAndCutTablesAreRefused)
{
    HINSTANCE module = LoadLibrary((std::string(MARDEL_FIXTURE_BUILD_DIR) + "/rctrip.mrt").c_str());
    ASSERT_GE(module, 32);
    EXPECT_NE(LoadAccelerators(module, MAKEINTRESOURCE(IDA_MAIN)), 0);
    EXPECT_EQ(LoadAccelerators(module, "Nothing"), 0);
    FreeLibrary(module);

    std::vector<BYTE> good = Table({{FVIRTKEY, 'A', 0, 1, 0}, {0x80, 'b', 0, 2, 0}});
    EXPECT_NE(WinplatLoadAcceleratorsBytes(good.data(), static_cast<DWORD>(good.size())), 0);
    for (size_t length = 0; length < good.size(); ++length)
        EXPECT_EQ(WinplatLoadAcceleratorsBytes(good.data(), static_cast<DWORD>(length)), 0) << length;
    std::vector<BYTE> badFlags = Table({{0x80 | 0x40, 'b', 0, 2, 0}});
    EXPECT_EQ(WinplatLoadAcceleratorsBytes(badFlags.data(), static_cast<DWORD>(badFlags.size())), 0);
}

TEST_F(AcceleratorTest, AKeyInTheMenuSendsInitMessagesThenTheCommand)
{
    HWND hwnd = MakeTopLevel(0, 0, 200, 150, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU edit = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 10, "&Open");
    AppendMenu(edit, MF_STRING, 20, "&Copy");
    AppendMenu(edit, MF_STRING | MF_GRAYED, 21, "&Paste");
    AppendMenu(bar, MF_POPUP, file, "&File");
    AppendMenu(bar, MF_POPUP, edit, "&Edit");
    SetMenu(hwnd, bar);
    SetFocus(hwnd);
    std::vector<BYTE> bytes = Table({{FVIRTKEY | FCONTROL, 'C', 0, 20, 0},
                                     {FVIRTKEY | FCONTROL, 'V', 0, 21, 0},
                                     {FVIRTKEY, VK_F5, 0, 77, 0},
                                     {0x80, 'q', 0, 30, 0}});
    HACCEL accel = WinplatLoadAcceleratorsBytes(bytes.data(), static_cast<DWORD>(bytes.size()));
    ASSERT_NE(accel, 0);
    Pump(hwnd, accel);
    log.Clear();

    WinplatTestKey(VK_CONTROL, TRUE, 0);
    Press('C');
    WinplatTestKey(VK_CONTROL, FALSE, 0);
    EXPECT_EQ(Pump(hwnd, accel), 1);
    const std::vector<UINT> interesting{WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND, WM_KEYDOWN, WM_CHAR};
    EXPECT_EQ(log.For(hwnd, interesting),
              (std::vector<UINT>{WM_KEYDOWN, WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}));
    EXPECT_EQ(log.Last(hwnd, WM_INITMENU)->wParam, bar);
    EXPECT_EQ(log.Last(hwnd, WM_INITMENUPOPUP)->wParam, edit);
    EXPECT_EQ(log.Last(hwnd, WM_INITMENUPOPUP)->lParam, MAKELPARAM(1, 0));
    EXPECT_EQ(log.Last(hwnd, WM_COMMAND)->wParam, 20);
    EXPECT_EQ(log.Last(hwnd, WM_COMMAND)->lParam, MAKELPARAM(0, 1));

    // A grayed item gets its init messages but no command; C alone is no
    // accelerator; a command in no menu goes straight to WM_COMMAND.
    log.Clear();
    WinplatTestKey(VK_CONTROL, TRUE, 0);
    Press('V');
    WinplatTestKey(VK_CONTROL, FALSE, 0);
    Press('C');
    Press(VK_F5);
    EXPECT_EQ(Pump(hwnd, accel), 2);
    EXPECT_EQ(log.For(hwnd, {WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}),
              (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}));
    EXPECT_EQ(log.Last(hwnd, WM_COMMAND)->wParam, 77);
    EXPECT_EQ(log.Count(hwnd, WM_CHAR), 1);  // the plain C

    // An ASCII entry matches the character, not the key.
    log.Clear();
    Press('Q');
    EXPECT_EQ(Pump(hwnd, accel), 1);
    EXPECT_EQ(log.Last(hwnd, WM_COMMAND)->wParam, 30);
    DestroyWindow(hwnd);
    DestroyMenu(bar);
}

}  // namespace
