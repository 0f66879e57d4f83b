// Text typed with the text tool into a painting: it is typed as any text, and
// when it is ended it becomes the painting's pixels (no text object is kept),
// one step that Undo takes back, saved with the painting.
#include <gtest/gtest.h>

#include "basalt/offscreen_pixmap.h"
#include "document/document_state.h"
#include "document/object_table.h"
#include "paint/float_selection.h"
#include "paint/paint_drawing.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "text/text_edit.h"
#include "win/user.h"
#include "win/user_rect.h"

using namespace scenario;

namespace {

constexpr int kKindPaintObject = 55;

bool Ink(COLORREF c)
{
    return c != RGB(255, 255, 255);
}

// Where the typed text lies (the click is at 120, 130).
RECT TextArea()
{
    return ScreenRectOf({112, 112}, {230, 150});
}

// A painting from (100, 100) to (250, 200), closed again, then opened for
// painting with a double click, as a user comes back to it.
void PaintingOpenedAgain(Script& user)
{
    ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
    user.Drag({100, 100}, {250, 200});
    user.Tool(kSelectionTool);
    user.Click({400, 400});
    user.DoubleClick({180, 180});
    user.Do([] { ASSERT_EQ(TheDocumentState().mode, 30) << "the double click did not open the painting"; });
}

TEST(PaintTextScenario, TypedTextBecomesThePaintingsPixels)
{
    TempDir dir;
    const std::string path = dir.file("typed.mrs");
    int16_t paint = -1;
    int typedInk = 0;
    Script user;
    PaintingOpenedAgain(user);
    user.Do([&] {
        paint = TheDocumentState().paintObject;
        EXPECT_EQ(CountScreenPixels(TextArea(), Ink), 0) << "the new painting is not blank";
    });
    user.Tool(kTextTool);
    user.Click({120, 130});
    user.Type("Mardel");
    user.Do([&] {
        ASSERT_EQ(TheDocumentState().mode, 30) << "the click left the painting";
        int16_t text = TEEditedObject();
        ASSERT_GT(text, 1) << "the click began no text";
        EXPECT_EQ(TheDocumentState().paintTextObject, text);
        typedInk = CountScreenPixels(TextArea(), Ink);
        EXPECT_GT(typedInk, 40) << "the typed text is not shown";
    });
    user.Snapshot("paint_text_typed");
    // Esc ends the text: it floats over the painting, shaped like its glyphs,
    // with the lasso in hand.
    user.Key(VK_ESCAPE);
    user.Do([&] {
        EXPECT_EQ(TEEditedObject(), -1);
        EXPECT_EQ(TheDocumentState().paintTextObject, 0);
        EXPECT_EQ(TheDocumentState().toolNumber, 11) << "the lasso is not in hand";
        FloatingSelection* selection = FloatingPaintSelection();
        ASSERT_NE(selection, nullptr);
        EXPECT_FALSE(IsRectEmpty(&selection->pixelBounds)) << "the text's pixels do not float";
        EXPECT_NE(selection->mask, nullptr) << "the floating text has no shape";
        EXPECT_EQ(TopLevelObjects().size(), 1u) << "a text object was kept";
    });
    user.Snapshot("paint_text_floating");
    user.ExpectStableRepaint("paint_text_floating");
    // The text's commit is one step: Undo takes it back, a second Undo
    // brings it again.
    user.Menu(kUndo);
    user.Do([&] { EXPECT_EQ(CountScreenPixels(TextArea(), Ink), 0) << "Undo left the text in the painting"; });
    user.Menu(kUndo);
    user.Do([&] { EXPECT_GT(CountScreenPixels(TextArea(), Ink), typedInk / 2) << "Redo did not bring the text back"; });
    // Out of the painting: the pixels are the painting's.
    user.Tool(kSelectionTool);
    user.Click({400, 400});
    user.Do([&] {
        ASSERT_EQ(TheDocumentState().mode, 29) << "the painting is still open";
        ASSERT_EQ(TopLevelObjects().size(), 1u);
        EXPECT_EQ(TopLevelObjects()[0], paint);
        EXPECT_EQ(GetObjectRecord(paint)->kind, kKindPaintObject);
        int ink = CountScreenPixels(TextArea(), Ink);
        EXPECT_GT(ink, typedInk / 2) << "the painting lost the text";
        EXPECT_LT(ink, typedInk * 2);
    });
    user.Snapshot("paint_text_in_painting");
    user.ExpectStableRepaint("paint_text_in_painting");
    user.SaveAs(path);
    user.Quit();
    EXPECT_EQ(user.Run(), 0);

    std::vector<std::string> reopened = ReopenInFreshProgram(path);
    ASSERT_EQ(reopened.size(), 2u) << testing::PrintToString(reopened);
    EXPECT_NE(reopened[1].find("kind 55"), std::string::npos) << reopened[1];

    // The saved painting holds the text's pixels.
    Script again;
    again.Do([&] { EXPECT_GT(CountScreenPixels(TextArea(), Ink), typedInk / 2) << "the saved painting lost the text"; });
    again.Snapshot("paint_text_reopened");
    again.Quit();
    EXPECT_EQ(again.Run(Dos(path)), 0);
}

// An empty text leaves the painting as it was, and a click elsewhere with the
// text tool ends a typed text as Esc does.
TEST(PaintTextScenario, EmptyTextLeavesNothingAndAClickEndsTheText)
{
    Script user;
    PaintingOpenedAgain(user);
    user.Tool(kTextTool);
    user.Click({120, 130});
    // The click ends the empty text and begins another: the painting and
    // the new text are all there is.
    user.Click({120, 170});
    user.Do([&] {
        EXPECT_EQ(TopLevelObjects().size(), 2u) << "the empty text was kept";
        EXPECT_GT(TEEditedObject(), 1);
        EXPECT_EQ(TheDocumentState().paintTextObject, TEEditedObject());
        EXPECT_EQ(CountScreenPixels(TextArea(), Ink), 0) << "the empty text left pixels";
    });
    user.Type("Ab");
    user.Click({200, 185});
    user.Do([&] {
        EXPECT_EQ(TEEditedObject(), -1) << "the click did not end the text";
        EXPECT_EQ(TopLevelObjects().size(), 1u) << "the click began another text";
        EXPECT_GT(CountScreenPixels(ScreenRectOf({112, 150}, {230, 190}), Ink), 20) << "the text is not painted";
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
}

// The text's pixels reach paintings of every depth, 24 bits through the
// masked drawing.
TEST(PaintTextScenario, TextIsPaintedAtEveryDepth)
{
    // How far down the depth menu each depth is ("1 Bit" first).
    const struct {
        int depth;
        int downs;
    } depths[] = {{1, 1}, {8, 3}, {24, 4}};
    for (const auto& d : depths) {
        SCOPED_TRACE(d.depth);
        int typedInk = 0;
        Script user;
        HoldOnGroupCell(user, kPaintToolsGroup, kPaintObjectCell);
        for (int i = 0; i < d.downs; ++i)
            user.Key(VK_DOWN);
        user.Key(VK_RETURN);
        user.Key(VK_ESCAPE);
        ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
        user.Drag({100, 100}, {250, 200});
        user.Tool(kTextTool);
        user.Click({120, 130});
        user.Type("Depth");
        user.Do([&] {
            ASSERT_EQ(EditedPaintMap()->GetPixelDepth(), d.depth);
            typedInk = CountScreenPixels(TextArea(), Ink);
        });
        user.Key(VK_ESCAPE);
        user.Tool(kSelectionTool);
        user.Click({400, 400});
        user.Do([&] {
            ASSERT_EQ(TheDocumentState().mode, 29);
            EXPECT_EQ(TopLevelObjects().size(), 1u);
            int ink = CountScreenPixels(TextArea(), Ink);
            EXPECT_GT(ink, typedInk / 2) << "the painting lost the text";
            EXPECT_LT(ink, typedInk * 2);
        });
        if (d.depth == 24)
            user.Snapshot("paint_text_24bit");
        user.Quit({IDNO});
        EXPECT_EQ(user.Run(), 0);
    }
}

} // namespace
