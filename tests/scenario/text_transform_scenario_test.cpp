// Texts turned and flipped in a user's hands: Rotate Right on a plain and on
// a flipped text turns its lines into turned pixels without an error, Undo
// gives the text back, and the turned text survives saving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/object_table.h"
#include "shapes/effects/object_frames.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "text/text_attributes.h"
#include "win/testing/display.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr UINT kRotateRight30 = 6148;
constexpr UINT kRotateLeft90 = 6401;
constexpr UINT kFlipHorizontal = 5893;
constexpr DocPoint kEmptyPaper{420, 330};

int16_t OnlyObject()
{
    std::vector<int16_t> ids = TopLevelObjects();
    return ids.size() == 1 ? ids.front() : int16_t{-1};
}

bool IsInk(COLORREF c)
{
    return GetRValue(c) < 110 && GetGValue(c) < 110 && GetBValue(c) < 110;
}

// The inked screen pixels of the object's box, as 1 and 0, row by row.
std::vector<int> InkOf(int16_t object)
{
    const ObjectRecord* r = GetObjectRecord(object);
    RECT screen = ScreenRectOf({r->bounds[0], r->bounds[1]}, {r->bounds[2], r->bounds[3]});
    std::vector<int> ink;
    for (COLORREF c : ScreenPixels(screen))
        ink.push_back(IsInk(c) ? 1 : 0);
    return ink;
}

struct TurnCase {
    const char* name;
    bool flipped;
    bool grouped;  // with a rectangle below it
    UINT command = kRotateRight30;
    int16_t rotation = -30;
};

// The text of the drawing, or the text member of its one group.
int16_t TextOrMember()
{
    int16_t id = OnlyObject();
    if (id > 0 && GetObjectRecord(id)->kind == kKindContainer) {
        for (int16_t member : ContainerMembers(id))
            if (GetObjectRecord(member)->kind != kKindRectangle && GetObjectRecord(member)->kind != kKindPolygon)
                return member;
        return -1;
    }
    return id;
}

class TextTurn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(TextTurn, RotateRightTurnsTheTextsLinesAndUndoGivesTheTextBack)
{
    const TurnCase c = GetParam();
    TempDir folder;
    const std::string path = folder.file("turned.mrs");
    std::string alert;
    int kindTurned = 0, kindUndone = 0, kindRedone = 0, kindSource = 0, inked = 0;
    int16_t rotation = 0;
    Script user;
    user.Do([] {
        TextAttributeSet a = CurrentTextAttributes();
        a.size = 24;
        SetCurrentTextAttributes(a);
    });
    user.Tool(kTextTool);
    user.Click({100, 100});
    user.Type("Turned");
    user.Tool(kSelectionTool);
    user.Click(kEmptyPaper);
    user.Menu(kSelectAll);
    if (c.flipped)
        user.Menu(kFlipHorizontal);
    if (c.grouped) {
        user.Tool(kRectangleTool);
        user.Drag({90, 140}, {200, 170});
        user.Tool(kSelectionTool);
        user.Menu(kSelectAll);
        user.Menu(kGroup);
    }
    user.Menu(c.command);
    user.Do([&] {
        alert = LastMessageBoxText();
        int16_t id = TextOrMember();
        ASSERT_GT(id, 0);
        const ObjectRecord* r = GetObjectRecord(id);
        kindTurned = r->kind;
        rotation = r->rotation;
        if (r->linked > 1 && IsObjectIdInUse(r->linked))
            kindSource = GetObjectRecord(r->linked)->kind;
        for (int on : InkOf(id))
            inked += on;
    });
    user.Snapshot(std::string("text_turned_") + c.name);
    ExpectStableViewRepaint(user, std::string("text_turned_") + c.name);
    user.Menu(kUndo);
    user.Do([&] {
        int16_t id = TextOrMember();
        ASSERT_GT(id, 0);
        kindUndone = GetObjectRecord(id)->kind;
    });
    user.Snapshot(std::string("text_turned_undone_") + c.name);
    user.Menu(kUndo);
    user.Do([&] {
        int16_t id = TextOrMember();
        ASSERT_GT(id, 0);
        kindRedone = GetObjectRecord(id)->kind;
    });
    user.SaveAs(path);
    user.Quit();
    ASSERT_EQ(user.Run(), 0);
    EXPECT_EQ(alert, "");
    EXPECT_EQ(kindTurned, kKindPaint);
    EXPECT_EQ(kindSource, kKindText) << "the turned pixels keep the text they were made from";
    EXPECT_EQ(rotation, c.rotation);
    EXPECT_GT(inked, 60) << "the glyphs of \"Turned\" at 24 points";
    EXPECT_EQ(kindUndone, kKindText);
    EXPECT_EQ(kindRedone, kKindPaint);

    std::vector<std::string> reopened = ReopenInFreshProgram(path);
    ASSERT_FALSE(reopened.empty());
    bool turnedPaint = false;
    for (const std::string& line : reopened)
        turnedPaint = turnedPaint || (line.find("kind 55") != std::string::npos
                                      && line.find("rotation " + std::to_string(c.rotation)) != std::string::npos);
    EXPECT_TRUE(turnedPaint);
}

INSTANTIATE_TEST_SUITE_P(TextTransformScenario, TextTurn,
                         ::testing::Values(TurnCase{"plain", false, false}, TurnCase{"flipped", true, false},
                                           TurnCase{"flipped_in_a_group", true, true},
                                           TurnCase{"left_a_quarter", false, false, kRotateLeft90, 90}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A turned text clicked with the text tool is edited as text and turned
// again by its angle when the edit ends.
TEST(TextTransformScenario, ATurnedTextIsEditedAndTurnedAgain)
{
    int kindAfter = 0;
    int16_t rotationAfter = 0;
    std::string textAfter, alert;
    Script user;
    user.Do([] {
        TextAttributeSet a = CurrentTextAttributes();
        a.size = 24;
        SetCurrentTextAttributes(a);
    });
    user.Tool(kTextTool);
    user.Click({100, 100});
    user.Type("Turned");
    user.Tool(kSelectionTool);
    user.Click(kEmptyPaper);
    user.Menu(kSelectAll);
    user.Menu(kRotateRight30);
    user.Tool(kTextTool);
    user.Click({140, 113});
    user.Key(VK_END);
    user.Type("!");
    // The turned pixels are gone while the text is edited unturned.
    user.Snapshot("text_turned_edited_open");
    ExpectStableViewRepaint(user, "text_turned_edited_open");
    user.Tool(kSelectionTool);
    user.Click(kEmptyPaper);
    user.Do([&] {
        int16_t id = OnlyObject();
        ASSERT_GT(id, 0);
        const ObjectRecord* r = GetObjectRecord(id);
        alert = LastMessageBoxText();
        kindAfter = r->kind;
        rotationAfter = r->rotation;
        if (r->linked > 1 && IsObjectIdInUse(r->linked))
            textAfter = ObjectText(r->linked);
    });
    user.Snapshot("text_turned_edited");
    user.Quit({IDNO});
    ASSERT_EQ(user.Run(), 0);
    EXPECT_EQ(alert, "");
    EXPECT_EQ(kindAfter, kKindPaint);
    EXPECT_EQ(rotationAfter, -30);
    EXPECT_EQ(textAfter, "Turned!");
}

} // namespace
