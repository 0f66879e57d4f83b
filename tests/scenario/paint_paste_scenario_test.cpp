// Painted pixels copied and pasted in the running program: into the painting
// they came from, undone, and into the drawing as a paint object of their
// own that survives saving.
#include <gtest/gtest.h>

#include <cstdlib>

#include "document/document_state.h"
#include "document/object_table.h"
#include "mrsole/clipboard_state.h"
#include "paint/float_selection.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "win/user.h"
#include "win/user_clipboard.h"
#include "win/user_rect.h"

using namespace scenario;

namespace {

int CountKind(const std::vector<std::string>& described, const std::string& kind)
{
    int n = 0;
    for (const std::string& line : described)
        n += line.find(kind) != std::string::npos ? 1 : 0;
    return n;
}

TEST(PaintPasteScenario, CopiedPixelsPasteIntoThePaintingAndIntoTheDrawing)
{
    TempDir dir;
    const std::string path = dir.file("pasted.mrs");
    int16_t paint = -1;
    RECT lifted{};
    Script user;
    ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
    user.Drag({100, 100}, {250, 200});
    user.Drag({120, 120}, {200, 180});
    user.Do([&] {
        ASSERT_EQ(TheDocumentState().mode, 30) << "the new paint object is not being painted";
        paint = TheDocumentState().paintObject;
    });
    ToolFromGroup(user, kPaintToolsGroup, kMarqueeCell);
    user.Menu(kSelectAll);
    user.Do([&] {
        FloatingSelection* selection = FloatingPaintSelection();
        ASSERT_NE(selection, nullptr);
        lifted = selection->pixelBounds;
        ASSERT_FALSE(IsRectEmpty(&lifted)) << "the marquee lifted nothing";
    });
    user.Menu(kCopy);
    user.Do([&] {
        EXPECT_TRUE(IsClipboardFormatAvailable(mrsole::ClipboardFormat(mrsole::kFormatLasso)));
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    });
    user.Menu(kPaste);
    user.Do([&] {
        ASSERT_EQ(TheDocumentState().mode, 30);
        FloatingSelection* selection = FloatingPaintSelection();
        RECT pasted = selection->pixelBounds;
        EXPECT_EQ(pasted.right - pasted.left, lifted.right - lifted.left);
        EXPECT_EQ(pasted.bottom - pasted.top, lifted.bottom - lifted.top);
        // All of the image was copied: the image grew by a pixel or two so
        // that the paste fits around its centre.
        EXPECT_LE(std::abs(pasted.left - lifted.left), 2);
        EXPECT_LE(std::abs(pasted.top - lifted.top), 2);
    });
    user.Snapshot("paint_paste_into_painting");
    user.ExpectStableRepaint("paint_paste_into_painting");
    user.Menu(kUndo);
    user.Do([&] {
        // The pixels lifted before the paste float again where they were.
        RECT back = FloatingPaintSelection()->pixelBounds;
        EXPECT_TRUE(EqualRect(&back, &lifted)) << "Undo did not bring back what floated before";
    });
    // Out of the painting, the same clipboard gives a paint object.
    user.Tool(kSelectionTool);
    user.Click({400, 400});
    user.Do([&] { ASSERT_EQ(TheDocumentState().mode, 29) << "still painting"; });
    user.Menu(kPaste);
    user.Do([&] {
        EXPECT_EQ(CountKind(DescribeDocument(), "kind 55 "), 2);
    });
    user.Snapshot("paint_paste_into_drawing");
    user.SaveAs(path);
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(CountKind(ReopenInFreshProgram(path), "kind 55 "), 2);
    (void)paint;
}

// A marquee dragged over painted pixels lifts just them; copied and pasted,
// they float again with the same size.
TEST(PaintPasteScenario, AMarqueeDragLiftsThePixelsItFramesForCopyAndPaste)
{
    RECT lifted{};
    Script user;
    ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
    user.Drag({100, 100}, {250, 200});
    user.Drag({120, 120}, {200, 180});
    ToolFromGroup(user, kPaintToolsGroup, kMarqueeCell);
    user.Drag({130, 130}, {170, 160});
    user.Do([&] {
        ASSERT_EQ(TheDocumentState().mode, 30) << "the marquee drag left the painting";
        FloatingSelection* selection = FloatingPaintSelection();
        ASSERT_NE(selection, nullptr);
        lifted = selection->pixelBounds;
        ASSERT_FALSE(IsRectEmpty(&lifted)) << "the marquee lifted nothing";
        // Smaller than the whole image: only what was framed.
        EXPECT_LT(lifted.right - lifted.left, 140);
        EXPECT_LT(lifted.bottom - lifted.top, 90);
    });
    user.Snapshot("paint_marquee_dragged");
    user.Menu(kCopy);
    user.Do([&] { EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP)); });
    user.Menu(kPaste);
    user.Do([&] {
        FloatingSelection* selection = FloatingPaintSelection();
        ASSERT_NE(selection, nullptr);
        RECT pasted = selection->pixelBounds;
        EXPECT_EQ(pasted.right - pasted.left, lifted.right - lifted.left);
        EXPECT_EQ(pasted.bottom - pasted.top, lifted.bottom - lifted.top);
    });
    user.ExpectStableRepaint("paint_marquee_pasted");
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

} // namespace
