// Entering and leaving paint editing, new paint objects and the depth that
// follows the current colours.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "document/selection.h"
#include "document/undo_perform.h"
#include "document/undo_record.h"
#include "paint/paint_mode_depth.h"
#include "paint/paint_mode_objects.h"
#include "tests/paint_mode/paint_editing_fixture.h"
#include "win/testing/dialog.h"
#include "win/user.h"

namespace {

// Drives paint editing through its whole course: opening an object, moving a selection, raising
// the depth for new colours, making objects from a dragged frame, and leaving. While editing, the
// pixels live in an edited map with a floating selection beside it, and the document state names
// the object and the mode. Leaving writes the map back and clears all three. The tests therefore
// read the map during editing and the object's own rows afterwards.
class PaintEditing : public PaintDocument {};

TEST_F(PaintEditing, LeavingCommitsTheMovedSelectionIntoTheObjectsPixels)
{
    int16_t paint = MakePaintObject(16, 8, 8);
    // Value 7 on a ground of 0 marks a 3 x 2 block that can be recognised after the move.
    FillRectOf(ObjectImage(paint), 2, 2, 5, 4, 7);
    int16_t changes = TheDocumentState().changeCount;

    Edit(paint);
    EXPECT_EQ(TheDocumentState().paintObject, paint);
    // Merely opening the object already counts as a change to the document. The test asks for at
    // least two, so a higher count also passes.
    EXPECT_GE(TheDocumentState().changeCount, changes + 2);
    EXPECT_EQ(CountSelected(), 0); // the handles of the object are not shown
    ASSERT_NE(EditedPaintMap(), nullptr);
    FloatingSelection* selection = FloatingPaintSelection();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->source, EditedPaintMap());

    // RECT runs left, top, right, bottom with the far edges excluded, so this is exactly the
    // marked block.
    RECT block = {2, 2, 5, 4};
    ASSERT_EQ(selection->SelectPixels(&block, 0, 0), 0);
    // The block at columns 2 to 4 and rows 2 to 3 lands on columns 10 to 12 and rows 5 to 6.
    // Nothing reaches the object yet; that happens when paint mode is left.
    selection->OffsetSelection(8, 3);

    EXPECT_EQ(ExitPaintMode(), 1);
    const DocumentState& doc = TheDocumentState();
    EXPECT_EQ(doc.mode, kDrawingMode);
    EXPECT_EQ(doc.paintObject, -1);
    EXPECT_EQ(EditedPaintMap(), nullptr);
    EXPECT_EQ(FloatingPaintSelection(), nullptr);
    EXPECT_EQ(CountSelected(), 1);
    EXPECT_EQ(GetSelectedObject(0), paint);
    // The old place must read 0 again, so the move lifts the pixels instead of copying them.
    EXPECT_EQ(Picture(ObjectImage(paint), 0),
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "................\n"
              "..........###...\n"
              "..........###...\n"
              "................\n");
    EXPECT_EQ(ExitPaintMode(), 0); // not in paint editing any more
}

// Each case spoils one condition on an otherwise editable object, so a refusal can be traced to
// that condition. A refusal must leave the mode and the edited map untouched.
TEST_F(PaintEditing, OnlyOneSoundPaintObjectIsOpened)
{
    const struct {
        const char* name;
        int16_t rotation;
        uint16_t flags;
        bool linkRectangle;
        bool secondSelected;
        bool nothingSelected;
    } cases[] = {
        {"turned", 45, 0, false, false, false},
        {"guide", 0, kObjectGuide, false, false, false},
        {"linked", 0, 0, true, false, false},
        {"two selected", 0, 0, false, true, false},
        {"nothing selected", 0, 0, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t paint = MakePaintObject(8, 8, 1);
        ObjectRecord* r = GetObjectRecord(paint);
        r->rotation = c.rotation;
        // The flag is added to those the new object already has, so the guide bit is the one
        // difference.
        r->flags = static_cast<uint16_t>(r->flags | c.flags);
        if (c.linkRectangle) {
            int16_t other = MakeObject(kKindRectangle);
            GetObjectRecord(paint)->linked = other;
        }
        DeselectAll();
        AddObjectToContainer(kSelectionObject, paint);
        if (c.secondSelected)
            AddObjectToContainer(kSelectionObject, MakeObject(kKindRectangle));
        // In the last case the object is still in the selection container; the selection state
        // alone says that nothing is selected, and that must be enough to refuse.
        SetSelectionState(c.nothingSelected ? kSelectionNone : kSelectionObjects);
        EXPECT_EQ(EnterPaintMode(), 0);
        EXPECT_EQ(TheDocumentState().mode, kDrawingMode);
        EXPECT_EQ(EditedPaintMap(), nullptr);
    }
}

// Tool 1 is not a paint tool, so entering paint mode has to replace it. The test accepts any paint
// tool, not one particular number.
TEST_F(PaintEditing, TheArrowToolGivesWayToThePaintGroupsTool)
{
    int16_t paint = MakePaintObject(8, 8, 8);
    TheDocumentState().toolNumber = 1;
    TheDocumentState().paintGroupItem = 0; // the first button of the group
    Edit(paint);
    EXPECT_TRUE(IsPaintToolCurrent() != 0) << TheDocumentState().toolNumber;
}

TEST(NewPaintObjectPreference, NibblesChooseDepthAndResolution)
{
    // The high nibble picks the depth and the low one the resolution: 0x32 gives 8 bits at 144 per
    // inch. A nibble outside the known choices falls back to 1 bit or 72 per inch, as 0x70 and
    // 0x05 show.
    const struct {
        uint16_t word;
        int16_t depth, resolution;
    } cases[] = {
        {0x00, 1, 72},  {0x43, 24, 300}, {0x21, 4, 72},  {0x32, 8, 144},
        {0x14, 1, 600}, {0x05, 1, 72},   {0x0F, 1, 72},  {0x70, 1, 72},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NewPaintObjectDepth(c.word), c.depth) << std::hex << c.word;
        EXPECT_EQ(NewPaintObjectResolution(c.word), c.resolution) << std::hex << c.word;
    }
    // An inch is 72 points, so 18 points at 300 per inch make 18 / 72 * 300 = 75 pixels. At 600
    // per inch, 9000 points would need 75000, and the answer is 0 instead of a wrapped number.
    EXPECT_EQ(PaintPixelsForLength(Pts(72), 600), 600);
    EXPECT_EQ(PaintPixelsForLength(Pts(18), 300), 75);
    EXPECT_EQ(PaintPixelsForLength(Pts(9000), 600), 0); // beyond a 16-bit width
    EXPECT_EQ(PaintPixelsForLength(0, 72), 0);
}

TEST_F(PaintEditing, ADraggedInchAt600PixelsPerInchBecomesA600PixelMapBeingEdited)
{
    // Both nibbles are 4: 24 bits at 600 pixels per inch.
    TheDocumentState().paintObjectFormat = 0x44;
    int16_t frame = MakeObject(kKindRectangle);
    // Top 10, left 20, bottom 82, right 92: a square of 72 points a side, which gives 600 x 600
    // pixels while the bounds in points stay as they were dragged.
    LongRect inch = {Pts(10), Pts(20), Pts(82), Pts(92)};
    SetObjectLongRect(&inch, frame);

    CreatePaintObjectFromRect(frame);

    const DocumentState& doc = TheDocumentState();
    ASSERT_EQ(doc.mode, kPaintEditingMode);
    int16_t paint = doc.paintObject;
    EXPECT_EQ(GetObjectRecord(paint)->kind, kKindPaint);
    PixelImage image = ObjectImage(paint);
    EXPECT_EQ(image.width, 600);
    EXPECT_EQ(image.height, 600);
    EXPECT_EQ(image.depth, 24);
    LongRect bounds;
    GetObjectLongRect(&bounds, paint);
    EXPECT_TRUE(EqualLongRect(&bounds, &inch));
    EXPECT_EQ(doc.toolNumber, 14); // the brush
}

TEST_F(PaintEditing, ANewIndexedMapStartsWhiteFreeAndBlack)
{
    COffscrnPixMap* map = NewOffscrnPixMap();
    ASSERT_NE(map, nullptr);
    LongRect area = {0, 0, Pts(4), Pts(4)};
    ASSERT_EQ(map->IOffPixMap(&area, 4, 4, 4, nullptr, ColorTableRequest(3, 0)), 0);
    InitPaintColorTable(map, 4);
    RGBQUAD table[16];
    map->GetCTableEntries(table, 0, 16, 0);
    EXPECT_TRUE(QuadsEqual(table[0], kWhiteQuad));
    EXPECT_TRUE(QuadsEqual(table[15], kBlackQuad));
    // The entries between are marked as free instead of being filled with a colour, so a table
    // with room can be told from a full one.
    for (int i = 1; i < 15; ++i)
        EXPECT_TRUE(QuadsEqual(table[i], kFreeEntryMark)) << i;
    map->Dispose();

    // A 1-bit map paints in the current colours.
    SetColours(Colour(200, 0, 0), Colour(0, 0, 90));
    map = NewOffscrnPixMap();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->IOffPixMap(&area, 1, 4, 4, nullptr, ColorTableRequest(3, 0)), 0);
    InitPaintColorTable(map, 1);
    // RGBQUAD stores blue, green, red, so red 200 stands third and blue 90 first.
    EXPECT_TRUE(SameColor(map->foreQuad, RGBQUAD{0, 0, 200, 0}));
    EXPECT_TRUE(SameColor(map->backQuad, RGBQUAD{90, 0, 0, 0}));
    map->Dispose();
}

TEST_F(PaintEditing, APaintObjectThatCannotBeMadeLeavesNothingBehind)
{
    TheDocumentState().paintObjectFormat = 0x04; // 600 pixels per inch
    int16_t frame = MakeObject(kKindRectangle);
    // 4000 points at 600 per inch come to about 33333 pixels, above the 32767 that a signed 16-bit
    // width can hold.
    LongRect huge = {0, 0, Pts(4000), Pts(4000)}; // beyond a 16-bit pixel width
    SetObjectLongRect(&huge, frame);
    // Counted after the frame was made, so the comparison shows that the failed attempt adds no
    // object.
    int16_t count = TheDocumentState().objectCount;
    // The button press is queued beforehand because the alert runs inside the call below. That no
    // press is left afterwards proves that the alert really came up.
    WinplatTestPressInNextDialog(IDOK); // the alert
    CreatePaintObjectFromRect(frame);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
    EXPECT_EQ(TheDocumentState().mode, kDrawingMode);
    // The dragged frame is used up even on failure; it must not stay behind as a plain rectangle.
    EXPECT_EQ(GetObjectRecord(frame)->kind, kKindFree);
    EXPECT_EQ(TheDocumentState().objectCount, count);
}

// Walks one map up through 1, 4, 8 and 24 bits. RaisePaintDepthForColors answers 1 when the
// current colours already fit and 0 when it had to go deeper. The depth changes in place, so the
// map and selection pointers fetched at the start stay in use throughout.
TEST_F(PaintEditing, TheDepthRisesOnlyWhenTheTableCannotHoldTheColours)
{
    int16_t paint = MakePaintObject(4, 4, 1);
    Edit(paint);
    COffscrnPixMap* map = EditedPaintMap();
    FloatingSelection* selection = FloatingPaintSelection();

    EXPECT_EQ(RaisePaintDepthForColors(), 1); // black ink on white paper
    EXPECT_EQ(map->GetPixelDepth(), 1);

    SetColours(Colour(255, 0, 0), Colour(255, 255, 255));
    EXPECT_EQ(MatchPaintDepthToColors(), 0);
    EXPECT_EQ(map->GetPixelDepth(), 4);
    EXPECT_EQ(selection->GetPixelDepth(), 4);
    RGBColor red = Colour(255, 0, 0).rgb;
    EXPECT_NE(map->ColorInPixMap(&red), 0);
    // The same index in both tables means that a stored pixel value stands for the same colour in
    // the map and in the selection.
    EXPECT_EQ(selection->ColorInPixMap(&red), map->ColorInPixMap(&red));

    // Every entry taken: a new colour needs 8 bits.
    RGBQUAD full[16];
    // The entries differ in blue only: 0, 16, 32 up to 240, with green and red at 7. The colours
    // (7, 7, 16) and (7, 7, 32) are therefore entries 1 and 2, while (1, 2, 3) is not there and no
    // entry is free for it.
    for (int i = 0; i < 16; ++i)
        full[i] = RGBQUAD{static_cast<BYTE>(i * 16), 7, 7, 0};
    map->SetCTableEntries(full, 0, 16, 0);
    SetColours(Colour(7, 7, 16), Colour(7, 7, 32)); // both in the table
    EXPECT_EQ(RaisePaintDepthForColors(), 1);
    EXPECT_EQ(map->GetPixelDepth(), 4);
    SetColours(Colour(1, 2, 3), Colour(255, 255, 255));
    EXPECT_EQ(RaisePaintDepthForColors(), 0);
    EXPECT_EQ(map->GetPixelDepth(), 8);

    RGBQUAD many[256];
    // All 256 entries are taken, with green and red at 9, so (4, 5, 6) finds neither a match nor a
    // free place and the map has to give up its table.
    for (int i = 0; i < 256; ++i)
        many[i] = RGBQUAD{static_cast<BYTE>(i), 9, 9, 0};
    map->SetCTableEntries(many, 0, 256, 0);
    SetColours(Colour(4, 5, 6), Colour(255, 255, 255));
    EXPECT_EQ(RaisePaintDepthForColors(), 0);
    EXPECT_EQ(map->GetPixelDepth(), 24);
    EXPECT_EQ(selection->GetPixelDepth(), 24);
    EXPECT_EQ(RaisePaintDepthForColors(), 1); // 24 bits take anything

    ExitPaintMode();
    EXPECT_EQ(ObjectImage(paint).depth, 24); // the object keeps the depth
    // Outside paint editing there is no map to match, which has its own answer, -1.
    EXPECT_EQ(MatchPaintDepthToColors(), -1);
}

} // namespace
