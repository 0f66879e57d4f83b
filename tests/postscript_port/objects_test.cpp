// Objects drawn through the PostScript generator: the comments around every
// object and the kind names they carry, overprinting objects, and composite
// paths written as one path that is filled once and stroked once.
#include "core/four_char_code.h"
#include "document/object_fields.h"
#include "print/ps_hooks.h"
#include "render/document_draw.h"
#include "render/gdi_shape_procs.h"
#include "render/object_draw_table.h"
#include "shapes/kinds/composite_paths.h"
#include "tests/postscript_port/port_fixture.h"

namespace {

class PSObjectsTest : public PSPortTest {
protected:
    // A closed Bezier square of four straight pieces at (x, y), side s.
    int16_t Square(double x, double y, double s)
    {
        // Each side is a curve whose control points sit on its two ends, so it is straight and
        // comes out as lh and lv lines. c[4] repeats c[0] to close the outline: Square(10, 10, 40)
        // has the corners (10, 10), (50, 10), (50, 50) and (10, 50), and 16 points in all.
        std::vector<LongPt> p;
        const LongPt c[5] = {P(x, y), P(x + s, y), P(x + s, y + s), P(x, y + s), P(x, y)};
        for (int i = 0; i < 4; ++i)
            p.insert(p.end(), {c[i], c[i], c[i + 1], c[i + 1]});
        return Polygon(p, kKindBezier);
    }
    static std::string KindName(int16_t id)
    {
        // The buffer starts as "?", so a call that writes no name shows up as a readable mismatch.
        char name[32] = "?";
        PSObjectKindName(id, name, sizeof name);
        return name;
    }
};

TEST_F(PSObjectsTest, KindNamesOfTheComments)
{
    struct Case {
        uint8_t kind;
        const char* name;
    } cases[] = {
        {kKindText, "Text"}, {kKindLine, "Line"}, {kKindRectangle, "Rectangle"}, {kKindRoundRect, "RoundRect"},
        {kKindOval, "Oval"}, {kKindArc, "Arc"}, {kKindPolygon, "Polygon"}, {kKindBezier, "Bezier"},
        {kKindPicture, "Picture"}, {kKindMetafile, "MetaFile"}, {kKindContainer, "Group"},
        {kKindToolPrivate, "Other"},
    };
    // The kind is cast to int for the message because a uint8_t would be streamed as a character.
    for (const Case& c : cases)
        EXPECT_EQ(KindName(Make(c.kind, 0, 0, 10, 10)), c.name) << int(c.kind);

    // Effects: an object carrying text is named for the text.
    int16_t picture = Make(kKindPicture, 0, 0, 10, 10);
    int16_t text = Make(kKindText, 0, 0, 10, 10);
    SetNextAttached(picture, text);
    EXPECT_EQ(KindName(picture), "EffectedText");
    int16_t oval = Make(kKindOval, 0, 0, 10, 10);
    SetNextAttached(oval, text);
    EXPECT_EQ(KindName(oval), "Oval") << "only pictures, metafiles, paint objects and groups";
    // Tool objects are named by their tool code.
    int16_t tool = Make(kKindToolPrivate, 0, 0, 10, 10);
    // Left as Make creates it, this kind is named "Other" in the table above. A code takes the
    // place of that name, and attached text in turn goes before the code.
    GetObjectRecord(tool)->toolCode = FourCharCodeOf("Blnd");
    EXPECT_EQ(KindName(tool), "Blnd");
    SetNextAttached(tool, text);
    EXPECT_EQ(KindName(tool), "EffectedText");
}

// Overprint is remembered from one object to the next and written only when it changes: nothing
// for the first plain object, T for the overprinting one, F for the plain one after it. Take()
// empties the collector, so each text covers one DrawObject, and rfind(s, 0) == 0 means that the
// text starts with s.
TEST_F(PSObjectsTest, ObjectsAreBracketedByCommentsAndSwitchOverprint)
{
    int16_t plain = Make(kKindRectangle, 10, 10, 20, 20);
    int16_t over = Make(kKindRectangle, 30, 10, 40, 20);
    GetObjectRecord(over)->flags |= kObjectOverprint;
    DrawObject(plain);
    std::string text = Take();
    EXPECT_EQ(text.rfind("%%BeginObject: Rectangle\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("10. 10. 20. 20. rp\r\ndb\r\n%%EndObject\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("setoverprint"), std::string::npos);
    DrawObject(over);
    text = Take();
    EXPECT_EQ(text.rfind("%%BeginObject: Rectangle\r\nT setoverprint\r\n", 0), 0u) << text;
    DrawObject(plain);
    text = Take();
    EXPECT_EQ(text.rfind("%%BeginObject: Rectangle\r\nF setoverprint\r\n", 0), 0u) << text;

    int16_t group = Group({Make(kKindOval, 0, 0, 8, 8), Make(kKindOval, 10, 0, 18, 8)});
    DrawObject(group);
    text = Take();
    EXPECT_EQ(text.rfind("%%BeginObject: Group\r\n%%BeginObject: Oval\r\n", 0), 0u) << text;
    // The last member closes with EndObject and the group around it with EndGroup. The size check
    // comes first because the unsigned subtraction below would wrap on a shorter text.
    const std::string end = "%%EndObject\r\n%%EndGroup\r\n";
    ASSERT_GT(text.size(), end.size());
    EXPECT_EQ(text.substr(text.size() - end.size()), end) << text;
}

TEST_F(PSObjectsTest, ACompositePathIsOnePathFilledThenStroked)
{
    int16_t a = Square(10, 10, 40);
    int16_t b = Square(30, 30, 40);
    // The pattern is set on the first member only, yet the output below has a single df, after
    // both members' paths.
    GetObjectRecord(a)->fillPattern = kSolid;
    int16_t group = Group({a, b});
    ASSERT_EQ(MakeCompositePath(group), 1);
    DrawObject(group);
    std::string text = Take();
    EXPECT_EQ(text.rfind("%%BeginObject: CompositePath\r\n", 0), 0u) << text;
    size_t first = text.find("10. 10. mt\r\n"), second = text.find("30. 30. mt\r\n");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    // Both members' paths, with no paint between them, then the one paint.
    std::string between = text.substr(first, second - first);
    EXPECT_EQ(between.find("df"), std::string::npos) << between;
    EXPECT_EQ(between.find("ds"), std::string::npos) << between;
    // The + 2 skips the line end after "30. 30. mt", so the comparison starts at the second
    // square's first side. Its corners lie at 30 and 30 + 40 = 70, and the exact match to the end
    // of the text rules out a second df or ds.
    EXPECT_EQ(text.substr(text.find("\r\n", second) + 2),
              "70. lh\r\n70. lv\r\n30. lh\r\n30. lv\r\ncp\r\ngs\r\ndf\r\ngr\r\nds\r\n%%EndGroup\r\n");
    EXPECT_EQ(PSGraphicsState()->compositePath, 0);
}

TEST_F(PSObjectsTest, AMemberClipsAsItsWholeCompositeAndSmoothedPolygonsAreCurves)
{
    int16_t a = Square(10, 10, 40);
    int16_t b = Square(30, 30, 40);
    int16_t group = Group({a, b});
    ASSERT_EQ(MakeCompositePath(group), 1);
    // The clip verb goes straight to the installed Bezier procedure, so the test can set the
    // compositePath state itself instead of drawing the group.
    ObjectDrawProc bezier = ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotBezier);
    bezier(kVerbClipSet, a);
    EXPECT_EQ(Take().find("30. 30. mt"), std::string::npos) << "outside a composite path: the member alone";
    PSGraphicsState()->compositePath = 1;
    bezier(kVerbClipSet, a);
    // The state is put back before the checks because the polygon drawn below has to start outside
    // a composite path.
    PSGraphicsState()->compositePath = 0;
    std::string text = Take();
    EXPECT_NE(text.find("10. 10. mt"), std::string::npos) << text;
    EXPECT_NE(text.find("30. 30. mt"), std::string::npos) << text;
    EXPECT_EQ(text.find("ds"), std::string::npos) << "paths only, for the clip";

    // Three corners with the smoothed flag: the comment still says Polygon, and only the ct lines
    // show that curves were written.
    int16_t smooth = Polygon({P(10, 10), P(40, 10), P(40, 40)});
    GetObjectRecord(smooth)->flags |= kObjectSmoothed;
    DrawObject(smooth);
    text = Take();
    EXPECT_NE(text.find("%%BeginObject: Polygon\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" ct\r\n"), std::string::npos) << text;
}

} // namespace
