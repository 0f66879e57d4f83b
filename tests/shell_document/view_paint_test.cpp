// A document window's view paints the document's objects.
#include "tests/shell_document/shell_document_fixture.h"

#include <string>

#include "document/object_table.h"
#include "document/layer_lists.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr int kViewId = 1;

TEST_F(ShellDocumentTest, TheViewPaintsTheDocumentsObjects)
{
    HWND window = NewDocument(1, 1);
    SetClientSize(window, 400, 300);
    int16_t id = NewObjectId();
    ASSERT_GT(id, 1);
    ASSERT_EQ(InitObjectRecord(kKindRectangle, id), 0);
    LongRect bounds{20 << 16, 30 << 16, 120 << 16, 200 << 16};
    SetObjectLongRect(&bounds, id);
    ObjectRecord* record = GetObjectRecord(id);
    ASSERT_NE(record, nullptr);
    record->penPattern = 1;
    record->penWidth = 2;
    record->fillPattern = 1;
    HWND view = GetDlgItem(window, kViewId);
    ASSERT_NE(view, 0);
    InvalidateRect(view, nullptr, TRUE);
    WinplatTestRunUntilIdle();
    std::string path = std::string(MARDEL_FIXTURE_BUILD_DIR) + "/../shell_document_objects.png";
    EXPECT_TRUE(WinplatTestSaveScreen(path.c_str()));
    RECT r;
    GetWindowRect(view, &r);
    POINT origin{r.left, r.top};
    EXPECT_EQ(WinplatTestScreenPixel(origin.x + 30, origin.y + 70), RGB(0, 0, 0)) << "the rectangle's left edge";
    EXPECT_EQ(WinplatTestScreenPixel(origin.x + 100, origin.y + 70), RGB(255, 255, 255)) << "its white fill";
}

} // namespace
