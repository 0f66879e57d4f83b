// Copies whose clipboard data is larger than 64 KB: Edit Special > Copy At
// 2X, 4X and 8X, whose pictures grow with the factor, and a copy of a
// thousand objects, whose native data and colours another program asks for.
#include <gtest/gtest.h>

#include <string>

#include "tests/scenario/scenario.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/user.h"
#include "win/user_clipboard.h"

using namespace scenario;

namespace {

constexpr UINT kCopyColor = 1035;

struct Scaled {
    UINT command;
    int factor;
};

void PrintTo(const Scaled& c, std::ostream* out)
{
    *out << c.factor << "X";
}

// Width in pixels of a rendered bitmap or DIB.
int RenderedWidth(UINT format, HANDLE data)
{
    if (format == CF_BITMAP) {
        BITMAP bitmap{};
        return GetObject(data, sizeof bitmap, &bitmap) != 0 ? bitmap.bmWidth : -1;
    }
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(data));
    if (header == nullptr)
        return -1;
    int width = static_cast<int>(header->biWidth);
    GlobalUnlock(data);
    return width;
}

// Another program asks for each format once, after the copy; answers the
// size of each block (0 when it was not rendered).
std::vector<DWORD> RequestFormats(const std::vector<UINT>& formats)
{
    std::vector<DWORD> sizes;
    EXPECT_TRUE(OpenClipboard(0));
    for (UINT format : formats) {
        HANDLE data = GetClipboardData(format);
        sizes.push_back(data == 0 ? 0 : format == CF_BITMAP ? 1 : GlobalSize(data));
    }
    CloseClipboard();
    return sizes;
}

std::vector<int> PictureWidths()
{
    std::vector<int> widths;
    EXPECT_TRUE(OpenClipboard(0));
    for (UINT format : {CF_DIB, CF_BITMAP}) {
        HANDLE data = GetClipboardData(format);
        widths.push_back(data != 0 ? RenderedWidth(format, data) : 0);
    }
    CloseClipboard();
    return widths;
}

class CopyScaled : public testing::TestWithParam<Scaled> {};

TEST_P(CopyScaled, EveryPictureFormatIsRenderedAndTheImagesGrowByTheFactor)
{
    const Scaled scaled = GetParam();
    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {172, 136});
    user.Tool(kSelectionTool);
    user.Menu(kSelectAll);
    user.Menu(kCopy);
    std::vector<int> plain, large;
    user.Do([&] { plain = PictureWidths(); });
    user.Menu(scaled.command);
    user.Do([&] {
        std::vector<DWORD> sizes = RequestFormats({CF_METAFILEPICT, CF_DIB, CF_BITMAP});
        EXPECT_EQ(LastMessageBoxText(), "") << "a box came up while the formats were rendered";
        for (DWORD size : sizes)
            EXPECT_NE(size, 0u);
        large = PictureWidths();
        ASSERT_EQ(plain.size(), 2u);
        for (size_t i = 0; i < plain.size(); ++i) {
            ASSERT_GT(plain[i], 0);
            // The pen's half width is added after scaling, so allow for it.
            EXPECT_NEAR(large[i], plain[i] * scaled.factor, scaled.factor) << (i == 0 ? "DIB" : "bitmap");
        }
    });
    user.Quit({IDNO, IDNO});
    EXPECT_EQ(user.Run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Factors, CopyScaled,
                         testing::Values(Scaled{1029, 2}, Scaled{1030, 4}, Scaled{1031, 8}));

TEST(CopyLarge, AThousandObjectsGiveTheirNativeDataAndColoursToAnotherProgram)
{
    Script user;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {140, 130});
    user.Tool(kSelectionTool);
    // Each Select All and Duplicate doubles the drawing: 1,024 rectangles.
    for (int i = 0; i < 10; ++i) {
        user.Menu(kSelectAll);
        user.Menu(kDuplicate);
    }
    user.Menu(kSelectAll);
    user.Menu(kCopy);
    user.Do([] {
        std::vector<DWORD> sizes = RequestFormats({RegisterClipboardFormat("Native")});
        EXPECT_EQ(LastMessageBoxText(), "");
        EXPECT_GT(sizes[0], 65536u) << "the native data of 1,024 objects";
    });
    // And the drawing takes them back.
    user.Menu(kPaste);
    user.Do([] {
        size_t rectangles = 0;
        for (const std::string& line : DescribeDocument())
            rectangles += line.rfind("layer ", 0) != 0 ? 1 : 0;
        EXPECT_EQ(rectangles, 2048u);
    });
    user.Menu(kSelectAll);
    user.Menu(kCopyColor);
    user.Do([] {
        std::vector<DWORD> sizes = RequestFormats({RegisterClipboardFormat("CF_MARDEL_COLORS")});
        EXPECT_GE(sizes[0], 1024u * 92u) << "a colour pair for each object";
    });
    user.Quit({IDNO, IDNO});
    EXPECT_EQ(user.Run(), 0);
}

} // namespace
