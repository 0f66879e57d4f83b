// The program's own untitled document shows what is drawn in it.
#include <gtest/gtest.h>

#include <string>

#include "document/object_table.h"
#include "shell/document/document_window.h"
#include "tests/file_commands/file_commands_fixture.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

TEST_F(FileCommandsTest, TheUntitledDocumentsViewShowsItsObjects)
{
    int16_t id = AddRectangle(30, 20, 200, 120);
    ObjectRecord* record = GetObjectRecord(id);
    ASSERT_NE(record, nullptr);
    record->penPattern = 1;
    record->penWidth = 2;
    HWND window = GetActiveDocWindow();
    ASSERT_NE(window, 0);
    ShowWindow(frame, SW_SHOW);
    HWND view = GetDlgItem(window, 1);
    ASSERT_NE(view, 0);
    InvalidateRect(view, nullptr, TRUE);
    WinplatTestRunUntilIdle();
    std::string path = std::string(MARDEL_FIXTURE_BUILD_DIR) + "/../file_commands_view.png";
    EXPECT_TRUE(WinplatTestSaveScreen(path.c_str()));
    RECT r;
    GetWindowRect(view, &r);
    int black = 0;
    for (int x = r.left; x < r.right; ++x) {
        for (int y = r.top; y < r.bottom; ++y)
            black += WinplatTestScreenPixel(x, y) == RGB(0, 0, 0) ? 1 : 0;
    }
    EXPECT_GT(black, 300) << "the rectangle's frame is on the screen";
}

} // namespace
