// Special effects on texts in a user's hands: Skew turns a text into skewed
// pixels (or, with the outlines tool, into skewed outlines), the effect frame
// is kept beside the text so a later Skew goes on from it, an edit of the
// text redoes the effect for the new text, and saved documents keep it all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/tool_interface.h"
#include "core/tool_table.h"
#include "document/groups.h"
#include "document/layer_lists.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "shapes/effects/effect_data.h"
#include "shell/frame/frame_window.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/effects/effect_mapping.h"
#include "shapes/effects/object_frames.h"
#include "shapes/effects/text_outlines.h"
#include "shapes/geometry/point_block.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "text/text_attributes.h"
#include "win/global_memory.h"
#include "win/testing/display.h"
#include "win/user.h"

using namespace scenario;

namespace {

// Plays skew sessions on texts and compares three things: the live effect frame while a run goes
// on, the effect record kept with the object once it has ended, and what a saved file gives back.
// A run starts with the Skew command, goes on through drags of the frame's corners, and ends with
// a click on empty paper, which is when the record is stored. Small readers fetch frame corners
// and pixels for the checks. A fake tool, installed as a script step, makes a skew produce
// outlines; without it the result is a pixel object. Positions in the drawing are whole points,
// while frames and long rectangles hold 16.16 fixed numbers.
constexpr UINT kSkew = 6913;
// Lies clear of the texts in these tests, so a click here selects nothing and ends typing or a
// running effect.
constexpr DocPoint kEmptyPaper{420, 330};

// Sets the size to 24 first, because the tests aim at fixed corners that depend on it. The last
// click leaves the text finished and unselected.
void TypeText(Script& user, DocPoint at, const std::string& text)
{
    user.Do([] {
        TextAttributeSet a = CurrentTextAttributes();
        a.size = 24;
        SetCurrentTextAttributes(a);
    });
    user.Tool(kTextTool);
    user.Click(at);
    user.Type(text);
    user.Tool(kSelectionTool);
    user.Click(kEmptyPaper);
}

// The text's bottom-right corner dragged 30 points right: its bottom slides
// right, its top stays.
void SkewText(Script& user, DocPoint corner, int by)
{
    // The click lands inside the text, up and left of its corner: {185, 127} gives {165, 117}. The
    // run is still going on return; the caller ends it with a click on empty paper.
    user.Click({corner.h - 20, corner.v - 10});
    user.Menu(kSkew);
    user.Drag(corner, {corner.h + by, corner.v});
}

// Bounds are stored left, top, right, bottom, in whole points.
int Right(int16_t object)
{
    return GetObjectRecord(object)->bounds[2];
}

// Index 0 is the text typed first. An index past the end gives -1, which the callers' checks for
// an id above 1 turn into a failure.
int16_t TopObjectAt(size_t index)
{
    std::vector<int16_t> ids = TopLevelObjects();
    return index < ids.size() ? ids[index] : int16_t{-1};
}

// Copies the record out of the holder object that effectData names. With no holder, or one whose
// data does not fit, it stays all zero, so a missing record fails the check of its effect kind.
EffectDataRecord StoredRecord(int16_t object)
{
    EffectDataRecord record{};
    const int16_t holder = GetObjectRecord(object)->effectData;
    if (holder > 1 && EffectDataFits(holder))
        std::memcpy(&record, GetObjectDataPtr(holder), sizeof record);
    return record;
}

// The stored frame's corner k (0 top-left, 1 top-right, 2 bottom-right).
LongPt StoredCorner(int16_t object, int k)
{
    LongPt p{};
    const int16_t holder = GetObjectRecord(object)->effectData;
    // The first point is at byte 96 and points are 8 bytes each, so corner 2 is read from byte
    // 112.
    if (holder > 1 && EffectDataFits(holder))
        std::memcpy(&p, static_cast<const uint8_t*>(GetObjectDataPtr(holder)) + 96 + 8 * k, sizeof p);
    return p;
}

// Reads a corner of the frame of the running effect, unlike StoredCorner, which reads what was
// kept after it. Without a frame the result is the point 0, 0.
LongPt CurrentFrameCorner(int k)
{
    LongPt p{};
    Handle frame = EffectFrameHandle();
    // The frame is an 8-byte header followed by its points, so corner 2 needs at least 32 bytes.
    if (frame != 0 && GetHandleSize(frame) >= 8 + 8 * (k + 1))
        std::memcpy(&p, static_cast<const uint8_t*>(HLock(frame)) + 8 + 8 * k, sizeof p);
    return p;
}

// Rounds to the nearest whole point by adding a half first: 215.25 gives 215 and 215.5 gives 216.
int Whole(Fixed f)
{
    return (f + 0x8000) >> 16;
}

// The object's screen pixels, row by row, relative to its box.
std::vector<COLORREF> PixelsOf(int16_t object)
{
    // The list holds no position, so two texts at different places compare equal when their boxes
    // have the same size and the same pixels.
    const ObjectRecord* r = GetObjectRecord(object);
    return ScreenPixels(ScreenRectOf({r->bounds[0], r->bounds[1]}, {r->bounds[2], r->bounds[3]}));
}

// A pixel counts when its three channels average below 110, so the dark grey 100, 100, 100 is ink.
int InkIn(const std::vector<COLORREF>& pixels)
{
    int ink = 0;
    for (COLORREF c : pixels)
        ink += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 110;
    return ink;
}

// The first text is skewed by 30 and later by 20 more, the second by 50 at once; both must end at
// 235 and look the same.
TEST(TextEffectsScenario, ASkewedTextKeepsItsFrameSoTheNextSkewGoesOnFromItAndASavedOneKeepsIt)
{
    TempDir folder;
    const std::string path = folder.file("skewed.mrs");
    std::vector<COLORREF> twice, once;
    int ink = 0, rightAfterUndo = 0, rightAfterRedo = 0, rightAfterDrag = 0, reopenedRemembered = -2;
    LongPt restoredCorner{}, reopenedCorner{};
    EffectDataRecord stored{};
    Script user;
    TypeText(user, {100, 100}, "Skewed");
    TypeText(user, {100, 200}, "Skewed");
    SkewText(user, {185, 127}, 30);
    user.Do([&] {
        int16_t a = TopObjectAt(0);
        ASSERT_GT(a, 1);
        EXPECT_EQ(GetObjectRecord(a)->kind, kKindPaint);
        EXPECT_EQ(ObjectText(GetObjectRecord(a)->linked), "Skewed") << "the pixels keep the text they show";
        EXPECT_EQ(Right(a), 215);
        EXPECT_EQ(GetObjectRecord(a)->effectData, 0) << "nothing is stored while the run goes on";
    });
    user.Click(kEmptyPaper);
    // The click before this step ended the run, so the record can now be read from the object.
    user.Do([&] { stored = StoredRecord(TopObjectAt(0)); });
    // Taken up again, the run starts from the frame it ended with.
    user.Click({165, 117});
    user.Menu(kSkew);
    user.Do([&] {
        // Must be read before the next drag: it shows the corner the new run took over, at 215 and
        // not at the text's own 185.
        restoredCorner = CurrentFrameCorner(2);
        EXPECT_EQ(RememberedEffectHandle(), 2);
        EXPECT_EQ(GetObjectRecord(TopObjectAt(0))->effectData, 0) << "the run holds the frame now";
    });
    // The grip is at 215 now, where the first run left it. A drag from 185 would miss the corner.
    user.Drag({215, 127}, {235, 127});
    user.Click(kEmptyPaper);
    // The other text skewed the whole way at once.
    SkewText(user, {185, 227}, 50);
    user.Click(kEmptyPaper);
    user.Do([&] {
        twice = PixelsOf(TopObjectAt(0));
        once = PixelsOf(TopObjectAt(1));
        ink = InkIn(twice);
    });
    user.Snapshot("text_effect_skewed_twice_and_once");
    user.ExpectStableRepaint("text_effect_skewed_twice_and_once");
    user.SaveAs(path);
    user.Menu(kClose);
    user.Menu(kOpen);
    user.AnswerFileDialog(path);
    user.Do([&] {
        int16_t a = TopObjectAt(0);
        ASSERT_GT(a, 1);
        // The shift drops the fraction, where the checks after the run round it with Whole.
        EXPECT_EQ(StoredCorner(a, 2).h >> 16, 235) << "the reopened text keeps its frame";
    });
    user.Click({165, 117});
    user.Menu(kSkew);
    user.Do([&] {
        reopenedCorner = CurrentFrameCorner(2);
        reopenedRemembered = RememberedEffectHandle();
    });
    // Drags the corner back to the left, so that undo has a different right edge to return to: 235
    // against about 205.
    user.Drag({235, 127}, {205, 127});
    user.Do([&] { rightAfterDrag = Right(TopObjectAt(0)); });
    user.Menu(kUndo);
    user.Do([&] { rightAfterUndo = Right(TopObjectAt(0)); });
    // A second Undo takes back the first, which is how the last drag is redone.
    user.Menu(kUndo);
    user.Do([&] { rightAfterRedo = Right(TopObjectAt(0)); });
    user.Quit({IDNO});
    ASSERT_EQ(user.Run(), 0);

    EXPECT_EQ(stored.effectKind, 3);
    EXPECT_EQ(stored.edgeCode, kEdgeRight);
    EXPECT_EQ(stored.rememberedHandle, 2);
    EXPECT_EQ(stored.one, 1);
    // The 8-byte header and five points of 8 bytes each make 48.
    EXPECT_EQ(stored.frameSize, 48u) << "the five-point frame";
    // The record keeps both boxes: the skewed object ends at 215 and the plain text at 185, 30
    // points less.
    EXPECT_EQ(Whole(stored.objectBounds.right), 215);
    EXPECT_EQ(Whole(stored.textBounds.right), 185);
    EXPECT_EQ(Whole(restoredCorner.h), 215);
    EXPECT_EQ(Whole(restoredCorner.v), 127);
    EXPECT_GT(ink, 80) << "the glyphs of \"Skewed\"";
    EXPECT_EQ(twice, once) << "two runs give what one drag to the same place gives";
    EXPECT_EQ(Whole(reopenedCorner.h), 235);
    EXPECT_EQ(reopenedRemembered, 2);
    EXPECT_EQ(rightAfterUndo, 235) << "undo gives back the text as the earlier run left it";
    EXPECT_NEAR(rightAfterDrag, 205, 1);
    // Compared with the value measured after the drag, not with 205, since the check above allows
    // one point either way.
    EXPECT_EQ(rightAfterRedo, rightAfterDrag) << "and redo the last drag";

    std::vector<std::string> reopened = ReopenInFreshProgram(path);
    // One line comes before those of the two objects, so the first object is at index 1.
    ASSERT_EQ(reopened.size(), 3u);
    EXPECT_NE(reopened[1].find("kind 55 bounds (100+"), std::string::npos) << reopened[1];
}

// A stand-in for the outlines tool: the outlines of a text are a group
// holding a rectangle over the text's bounds.
void FakeOutlinesTool(int32_t message, ToolParamBlock* block, int32_t* result)
{
    *result = 0;
    // Other messages and requests without data are left unanswered, with a result of zero.
    if (message != kToolMsgMakeOutlines || block == nullptr || block->data == nullptr)
        return;
    auto* request = static_cast<OutlineRequest*>(block->data);
    LongRect bounds;
    GetObjectLongRect(&bounds, request->object);
    const int16_t box = NewObjectId();
    InitObjectRecord(kKindRectangle, box);
    SetObjectLongRect(&bounds, box);
    GetObjectRecord(box)->fillPattern = 0;
    const int16_t group = NewObjectId();
    InitObjectRecord(kKindContainer, group);
    // The box leaves the layer before it joins the group, so that it does not stand in both lists.
    RemoveObjectFromLayer(box);
    AddObjectToContainer(group, box);
    // Comes after the box is added, because the group's bounds follow from its members.
    RecalcGroupBounds(group);
    // The new group is handed back through the request; the message result stays zero.
    request->result = group;
}

// Queues the installation as a step, so it must be called before the steps that start a skew.
void InstallOutlinesTool(Script& user)
{
    user.Do([] {
        ToolRecord tool{};
        tool.descriptor.code = FourCharCodeOf("bztx");
        tool.entry = TakeEntryToken(FakeOutlinesTool);
        tool.module = 1;
        std::strcpy(tool.name, "Outlines");
        ASSERT_GE(InsertToolRecord(tool), 0);
    });
}

// The screen point of a document point of the active view.
POINT ScreenPointOf(Fixed h, Fixed v, int dh = 0)
{
    // Maps a one-point square and takes its top-left corner. The shift dh is added after rounding,
    // so a drag by 30 covers exactly 30 whole points.
    RECT r = ScreenRectOf({Whole(h) + dh, Whole(v)}, {Whole(h) + dh + 1, Whole(v) + 1});
    return POINT{r.left, r.top};
}

// Follows one text from skew to outlines, through an edit of its letters, to a file read without
// the tool.
TEST(TextEffectsScenario, SkewedOutlinesOfATextFollowAnEditOfTheTextAndAreRedoneWhenRead)
{
    TempDir folder;
    const std::string path = folder.file("outlines.mrs");
    int kind = 0, effectWord = -1, editable = 0, textRight = 0, skewedRight = 0;
    int editedKind = 0, editedRight = 0, editedTextRight = 0, editedWord = -1;
    std::string edited;
    LongRect textBox{};
    Script user;
    InstallOutlinesTool(user);
    TypeText(user, {100, 100}, "Skew");
    // The box is measured while the script runs, so the test needs no fixed width for the word.
    user.Do([&] {
        GetObjectLongRect(&textBox, TopObjectAt(0));
        textRight = Whole(textBox.right);
    });
    user.Click({110, 110});
    user.Menu(kSkew);
    // The two ends are given as lambdas because textBox is still empty while the script is being
    // put together; they are worked out when the drag is played.
    DragScreen(
        user, [&] { return ScreenPointOf(textBox.right, textBox.bottom); },
        [&] { return ScreenPointOf(textBox.right, textBox.bottom, 30); });
    user.Do([&] {
        int16_t owner = TopObjectAt(0);
        ASSERT_GT(owner, 1);
        kind = GetObjectRecord(owner)->kind;
        skewedRight = Right(owner);
    });
    user.Click(kEmptyPaper);
    user.Do([&] {
        int16_t owner = TopObjectAt(0);
        effectWord = GetObjectRecord(owner)->attachFlag;
        editable = HasAttachedTextEffect(owner);
    });
    // A click at the right end of the outlines edits their text there.
    user.Tool(kTextTool);
    // Halfway down and one point inside the right edge, so that the click still hits the outlines.
    ClickScreen(user, [&] { return ScreenPointOf(textBox.right, textBox.top + (textBox.bottom - textBox.top) / 2, -1); });
    user.Type("ed");
    user.Tool(kSelectionTool);
    user.Click(kEmptyPaper);
    user.Do([&] {
        int16_t owner = TopObjectAt(0);
        ASSERT_GT(owner, 1);
        const ObjectRecord* r = GetObjectRecord(owner);
        editedKind = r->kind;
        editedRight = Right(owner);
        editedWord = r->attachFlag;
        edited = ObjectText(r->linked);
        // Ids of 1 and below name no linked text; editedTextRight then stays 0 and fails its
        // check.
        if (r->linked > 1)
            editedTextRight = Right(r->linked);
    });
    user.Snapshot("text_effect_outlines_edited");
    user.ExpectStableRepaint("text_effect_outlines_edited");
    user.SaveAs(path);
    user.Quit();
    ASSERT_EQ(user.Run(), 0);

    EXPECT_EQ(kind, kKindContainer) << "the outlines took the text's place";
    EXPECT_EQ(skewedRight, textRight + 30);
    EXPECT_EQ(effectWord, 0);
    EXPECT_EQ(editable, 1) << "the text of the outlines can be edited";
    // Four letters and the two typed ones. The next check asks that "Skew" is unbroken, so "ed"
    // may not have landed in its middle.
    EXPECT_EQ(edited.size(), 6u);
    EXPECT_NE(edited.find("Skew"), std::string::npos) << edited;
    EXPECT_GT(editedTextRight, textRight);
    EXPECT_EQ(editedKind, kKindContainer);
    // The skew is measured from the new, wider text: if its right edge moved from 150 to 175, the
    // outlines would end at 205 and not at 180.
    EXPECT_EQ(editedRight, editedTextRight + 30) << "the bottom-right corner keeps its 30 points";
    EXPECT_EQ(editedWord, 0);

    // Without the outlines tool the text read is redone as pixels.
    std::vector<std::string> reopened = ReopenInFreshProgram(path);
    ASSERT_EQ(reopened.size(), 2u);
    EXPECT_NE(reopened[1].find("kind 55 bounds (100+"), std::string::npos) << reopened[1];
    // The right edge is looked for as text in the description, since a reopened document is
    // returned as lines and not as objects.
    EXPECT_NE(reopened[1].find(", " + std::to_string(editedRight) + "+"), std::string::npos) << reopened[1];
}

// Gives the text a fill before it is skewed and then looks inside the resulting group, member by
// member.
TEST(TextEffectsScenario, TheOutlinesOfAFilledTextHaveTheTextsBoxBelowThem)
{
    constexpr int kFillPatternBox = 4;
    uint8_t textFill = 0;
    std::vector<int> fills, modes;
    LongRect textBox{};
    Script user;
    InstallOutlinesTool(user);
    TypeText(user, {100, 100}, "Box");
    user.Click({110, 110});
    ChooseInAttributeBox(user, kFillPatternBox, 2);
    user.Do([&] {
        GetObjectLongRect(&textBox, TopObjectAt(0));
        textFill = GetObjectRecord(TopObjectAt(0))->fillPattern;
    });
    // The text is clicked again before the Skew command, so that it is selected after the visit to
    // the pattern box.
    user.Click({110, 110});
    user.Menu(kSkew);
    DragScreen(
        user, [&] { return ScreenPointOf(textBox.right, textBox.bottom); },
        [&] { return ScreenPointOf(textBox.right, textBox.bottom, 20); });
    user.Do([&] {
        // Members are taken in list order, so index 0 is the one that lies below.
        for (int16_t member : ContainerMembers(TopObjectAt(0))) {
            fills.push_back(GetObjectRecord(member)->fillPattern);
            modes.push_back(GetObjectRecord(member)->drawMode);
        }
    });
    user.Snapshot("text_effect_outlines_boxed");
    ExpectStableViewRepaint(user, "text_effect_outlines_boxed");
    user.Quit({IDNO});
    ASSERT_EQ(user.Run(), 0);

    ASSERT_NE(textFill, 0) << "the text is filled";
    // Must hold before the entries are indexed below.
    ASSERT_EQ(fills.size(), 2u) << "the box and the outlines";
    EXPECT_EQ(fills[0], textFill) << "the box comes first, with the text's fill";
    EXPECT_EQ(modes[0], 8);
    // The fake tool makes its rectangle without a fill, which tells the outlines apart from the
    // box.
    EXPECT_EQ(fills[1], 0);
}

// A skewed text's effect data damaged one way before it is saved.
struct Damage {
    const char* name;
    size_t offset; // in the effect data
    // Written over four bytes at the offset, whatever field stands there.
    uint32_t value;
};

// One script writes a sound file and a damaged copy for each entry of the table; a second starts
// with the sound file open and tries the copies one after another.
TEST(TextEffectsScenario, DamagedEffectDataInADocumentIsRefusedAndTheOpenDrawingStays)
{
    TempDir folder;
    const std::string good = folder.file("good.mrs");
    const Damage damages[] = {
        {"frame_longer_than_the_data", offsetof(EffectDataRecord, frameSize), 0x7FFFFFF0u},
        {"frame_too_short_for_a_header", offsetof(EffectDataRecord, frameSize), 4u},
        {"more_points_than_the_frame_holds", sizeof(EffectDataRecord) + 4, 0x10000u},
        {"a_frame_of_two_points", sizeof(EffectDataRecord) + 4, 2u},
    };
    std::vector<std::string> paths;
    Script maker;
    TypeText(maker, {100, 100}, "Skewed");
    SkewText(maker, {185, 127}, 30);
    maker.Click(kEmptyPaper);
    maker.SaveAs(good);
    for (const Damage& d : damages) {
        paths.push_back(folder.file("bad" + std::to_string(paths.size()) + ".mrs"));
        // The step runs later, in Run. The reference is still good then because it points into the
        // damages array, which outlives the script.
        maker.Do([&d] {
            const int16_t holder = GetObjectRecord(TopObjectAt(0))->effectData;
            ASSERT_GT(holder, 1);
            auto* bytes = static_cast<uint8_t*>(GetObjectDataPtr(holder));
            // Keeps the four bytes inside the object's data.
            ASSERT_GE(GetObjectRecord(holder)->dataSize, d.offset + 4);
            std::memcpy(bytes + d.offset, &d.value, 4);
        });
        maker.SaveAs(paths.back());
        maker.Do([] {
            // The next damage starts from sound data again.
            const int16_t holder = GetObjectRecord(TopObjectAt(0))->effectData;
            auto* bytes = static_cast<uint8_t*>(GetObjectDataPtr(holder));
            // Both fields the table can damage are put back, whichever was hit: 48 bytes for five
            // points.
            const uint32_t frameSize = 48, count = 5;
            std::memcpy(bytes + offsetof(EffectDataRecord, frameSize), &frameSize, 4);
            std::memcpy(bytes + sizeof(EffectDataRecord) + 4, &count, 4);
        });
    }
    maker.Quit();
    ASSERT_EQ(maker.Run(), 0);

    std::vector<std::string> kept;
    std::vector<std::string> alerts;
    std::vector<int16_t> documents;
    Script user;
    // The sound file is given to Run at the end of the script, so it is already open when this
    // step describes it.
    user.Do([&] { kept = DescribeDocument(); });
    for (const std::string& bad : paths) {
        user.Menu(kOpen);
        user.AnswerFileDialog(bad);
        user.Do([&] {
            // A message box makes the active window something other than the frame. Without one
            // the caption stays empty but is still added, so alerts keeps the same indexes as
            // paths.
            HWND box = GetActiveWindow();
            char caption[128] = {};
            if (box != FrameWindow())
                GetWindowText(box, caption, sizeof caption);
            alerts.push_back(caption);
            // The answer is posted, so the box closes after this step, and the drawing is compared
            // in the next one.
            PostMessage(box, WM_COMMAND, IDOK, 0);
        });
        user.Do([&] {
            documents.push_back(GetAppGlobalShort(28));
            EXPECT_EQ(DescribeDocument(), kept) << "the open drawing is as it was";
        });
    }
    user.Quit();
    EXPECT_EQ(user.Run(Dos(good)), 0);
    ASSERT_EQ(alerts.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_FALSE(alerts[i].empty()) << damages[i].name << " was opened without a word";
        EXPECT_EQ(documents[i], 1) << damages[i].name;
    }
    ASSERT_GE(kept.size(), 2u);
    // Shows that the comparisons above were made against a drawing with a skewed text in it and
    // not against an empty one.
    EXPECT_NE(kept[1].find("kind 55"), std::string::npos) << "the sound document opens";
}

} // namespace
