// The object-type palette's cells and object kinds, both ways.
#include "tests/document/object_fixture.h"

#include "shell/palettes/tool_palettes.h"

namespace {

class ObjectTypeCells : public ObjectDocument {};

// One object goes through all the cases in turn, so each cell has to undo what the one before it
// set: cell 8 must clear the smoothing that cell 7 turned on.
TEST_F(ObjectTypeCells, EveryCellGivesAKindThatReadsBackAsTheCell)
{
    struct Case {
        int16_t cell;
        uint8_t kind;
        bool smoothed;
        bool composite;
    };
    const Case cases[] = {
        {1, kKindText, false, false},      {2, kKindLine, false, false},   {3, kKindRectangle, false, false},
        {4, kKindRoundRect, false, false}, {5, kKindOval, false, false},   {6, kKindArc, false, false},
        {7, kKindPolygon, true, false},    {8, kKindPolygon, false, false}, {9, kKindBezier, false, false},
        {10, kKindMetafile, false, false}, {11, kKindPaint, false, false}, {12, kKindExternal, false, false},
        {13, kKindContainer, false, false}, {14, kKindContainer, false, true},
    };
    int16_t id = NewObjectId();
    ASSERT_EQ(InitObjectRecord(kKindRectangle, id), 0);
    for (const Case& c : cases) {
        EXPECT_EQ(SetObjectKindFromTypeCell(id, c.cell), c.kind) << "cell " << c.cell;
        const ObjectRecord* record = GetObjectRecord(id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->kind, c.kind);
        // The smoothing flag is compared for polygons only, and the composite flag below for
        // containers only, since these flags tell apart two cells of the same kind.
        if (c.kind == kKindPolygon) {
            EXPECT_EQ((record->flags & kObjectSmoothed) != 0, c.smoothed) << "cell " << c.cell;
        }
        if (c.kind == kKindContainer) {
            EXPECT_EQ((record->flags & kObjectCompositePath) != 0, c.composite) << "cell " << c.cell;
        }
        // The two directions count differently. Setting takes 1 to 14, while reading gives the
        // cell less two, so text (cell 1) reads as -1 and a composite container (cell 14) as 12.
        EXPECT_EQ(ObjectKindToTypeCell(id), c.cell - 2) << "cell " << c.cell;
    }
}

TEST_F(ObjectTypeCells, OtherKindsAndBadInputs)
{
    int16_t id = NewObjectId();
    ASSERT_EQ(InitObjectRecord(kKindPicture, id), 0);
    // 8 is cell 10 less two.
    EXPECT_EQ(ObjectKindToTypeCell(id), 8) << "a picture shows as a metafile";
    // Written straight into the record, since none of the 14 cells gives this kind.
    GetObjectRecord(id)->kind = kKindToolPrivate;
    EXPECT_EQ(ObjectKindToTypeCell(id), 10) << "a kind without a cell shows as external";
    // 0 and 15 lie just outside the valid cells 1 to 14.
    EXPECT_EQ(SetObjectKindFromTypeCell(id, 0), 0);
    EXPECT_EQ(SetObjectKindFromTypeCell(id, 15), 0);
    EXPECT_EQ(GetObjectRecord(id)->kind, kKindToolPrivate) << "a bad cell changes nothing";
    // An unknown object reads as -2, which would be cell 0 and so cannot be confused with the -1
    // of a text object.
    EXPECT_EQ(ObjectKindToTypeCell(999), -2);
    EXPECT_EQ(SetObjectKindFromTypeCell(999, 3), 0);
}

} // namespace
