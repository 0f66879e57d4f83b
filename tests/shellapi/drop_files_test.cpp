// Dropped files reach the window under the point that accepts them, as an
// HDROP that DragQueryFile and DragQueryPoint read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "win/global_memory.h"
#include "win/shellapi.h"
#include "win/testing/display.h"
#include "win/testing/shell.h"
#include "win/user.h"

namespace {

struct Drop {
    HWND hwnd;
    std::vector<std::string> files;
    POINT point;
    BOOL inClient;
};
std::vector<Drop> drops;

LRESULT DropProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_DROPFILES)
        return DefWindowProc(hwnd, message, wParam, lParam);
    HDROP drop = wParam;
    Drop seen{hwnd, {}, {}, FALSE};
    UINT count = DragQueryFile(drop, 0xFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::string name(DragQueryFile(drop, i, nullptr, 0), '\0');
        char buffer[260];
        EXPECT_EQ(DragQueryFile(drop, i, buffer, sizeof buffer), name.size());
        seen.files.push_back(buffer);
    }
    seen.inClient = DragQueryPoint(drop, &seen.point);
    drops.push_back(seen);
    DragFinish(drop);
    return 0;
}

class DropFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        WinplatTestResetUser();
        drops.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = DropProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "DropTarget";
        ASSERT_NE(RegisterClass(&wc), 0);
    }
    void TearDown() override { WinplatTestResetUser(); }
    HWND Make(DWORD style, int x, int y, int width, int height, HWND parent = 0)
    {
        return CreateWindow("DropTarget", "", style | WS_VISIBLE, x, y, width, height, parent, 0,
                            kInstance, nullptr);
    }
    static constexpr HINSTANCE kInstance = 0x0042;
};

TEST_F(DropFilesTest, TheNearestAcceptingWindowGetsTheFilesAndThePoint)
{
    HWND frame = Make(WS_OVERLAPPEDWINDOW, 100, 100, 300, 200);
    HWND child = Make(WS_CHILD, 10, 10, 100, 80, frame);
    ASSERT_NE(child, 0);
    const char* files[] = {"C:\\DRAWINGS\\ONE.MRS", "C:\\TWO.MRS"};

    // Nobody accepts yet.
    EXPECT_FALSE(WinplatTestDropFiles(150, 150, files, 2));
    DragAcceptFiles(frame, TRUE);
    POINT inChild{20, 20};
    ClientToScreen(child, &inChild);
    ASSERT_TRUE(WinplatTestDropFiles(inChild.x, inChild.y, files, 2));
    EXPECT_TRUE(drops.empty());  // posted, not sent
    WinplatTestRunUntilIdle();
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].hwnd, frame);
    EXPECT_EQ(drops[0].files, (std::vector<std::string>{files[0], files[1]}));
    POINT expected{20, 20};
    ClientToScreen(child, &expected);
    ScreenToClient(frame, &expected);
    EXPECT_EQ(drops[0].point.x, expected.x);
    EXPECT_EQ(drops[0].point.y, expected.y);
    EXPECT_TRUE(drops[0].inClient);

    // The child accepts too: it is the nearer one.
    DragAcceptFiles(child, TRUE);
    ASSERT_TRUE(WinplatTestDropFiles(inChild.x, inChild.y, files, 1));
    WinplatTestRunUntilIdle();
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_EQ(drops[1].hwnd, child);
    EXPECT_EQ(drops[1].point.x, 20);

    // On the caption: the frame's, outside its client area.
    RECT window;
    GetWindowRect(frame, &window);
    ASSERT_TRUE(WinplatTestDropFiles(window.left + 50, window.top + 5, files, 1));
    WinplatTestRunUntilIdle();
    ASSERT_EQ(drops.size(), 3u);
    EXPECT_EQ(drops[2].hwnd, frame);
    EXPECT_FALSE(drops[2].inClient);

    // Turned off again, and a drop over the desktop, go nowhere.
    DragAcceptFiles(child, FALSE);
    DragAcceptFiles(frame, FALSE);
    EXPECT_FALSE(WinplatTestDropFiles(inChild.x, inChild.y, files, 1));
    EXPECT_FALSE(WinplatTestDropFiles(5, 5, files, 1));
}

// An HDROP arrives in a message and is read as outside bytes.
TEST_F(DropFilesTest, ABadDropBlockAnswersNothing)
{
    char buffer[64];
    POINT point;
    EXPECT_EQ(DragQueryFile(0, 0xFFFF, nullptr, 0), 0u);
    EXPECT_FALSE(DragQueryPoint(0, &point));

    struct Case {
        std::vector<unsigned char> bytes;
        UINT count;
    };
    const Case cases[] = {
        {{8, 0, 0, 0, 0, 0, 0, 0, 'a'}, 0},           // a name never ended
        {{200, 0, 0, 0, 0, 0, 0, 0}, 0},              // names beyond the block
        {{2, 0, 0, 0, 0, 0, 0, 0, 'a', 0, 0}, 0},     // names inside the header
        {{8, 0, 0, 0, 0, 0, 0, 0, 'a', 0, 'b', 0, 0}, 2},
    };
    for (const Case& c : cases) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(c.bytes.size()));
        ASSERT_NE(block, 0);
        // Fill the whole rounded block so no zero byte ends an unended name.
        std::vector<unsigned char> filled(GlobalSize(block), 'x');
        memcpy(filled.data(), c.bytes.data(), c.bytes.size());
        memcpy(GlobalLock(block), filled.data(), filled.size());
        GlobalUnlock(block);
        EXPECT_EQ(DragQueryFile(block, 0xFFFF, nullptr, 0), c.count);
        EXPECT_EQ(DragQueryFile(block, 5, buffer, sizeof buffer), 0u);
        DragFinish(block);
    }
}

}  // namespace
