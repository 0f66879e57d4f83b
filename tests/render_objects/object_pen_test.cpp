// An object's pen and patterns handed to the port, and the area recorded in
// the scratch record before an object changes.
#include <cstring>

#include "document/object_attributes.h"
#include "document/object_fields.h"
#include "document/object_pen.h"
#include "render/gdi_shape_procs.h"
#include "render/view_mapping.h"
#include "tests/render_objects/render_fixture.h"

namespace {

using ObjectPen = RenderDocument;

TEST_F(ObjectPen, SetPenFromObjectAnswersThePortPenInPixels)
{
    struct Case {
        int8_t width;
        uint8_t widthFrac;
        int16_t atLeastOne;
        Fixed scale;
        Fixed portPen;
        int32_t answer;
    };
    const Case cases[] = {
        {0, 0, 0, kFixedOne, 0, 0},                            // no pen stays no pen
        {0, 0, 1, kFixedOne, 1, 1 << 16 | 1},                  // the smallest pen still draws a pixel
        {2, 0, 0, kFixedOne, Fx(2), 2 << 16 | 2},
        {1, 128, 0, kFixedOne, Fx(1) + 0x8000, 2 << 16 | 2},    // 1.5 points round to 2 pixels
        {3, 0, 0, 2 * kFixedOne, Fx(3), 6 << 16 | 6},          // at 200 %
        {0, 64, 0, kFixedOne / 8, 0x4000, 1 << 16 | 1},        // tiny at 12.5 % counts as 1
    };
    for (const Case& c : cases) {
        int16_t id = Make(kKindRectangle, 0, 0, 10, 10);
        ObjectRecord* r = GetObjectRecord(id);
        r->penWidth = c.width;
        r->penWidthFrac = c.widthFrac;
        r->penHeight = c.width;
        r->penHeightFrac = c.widthFrac;
        procs().setScale(c.scale, c.scale);
        EXPECT_EQ(SetPenFromObject(id, c.atLeastOne), c.answer) << int(c.width) << "/" << int(c.widthFrac);
        EXPECT_EQ(Fixed{CurrentPort()->penWidth}, c.portPen) << int(c.width) << "/" << int(c.widthFrac);
    }
    procs().setScale(kFixedOne, kFixedOne);
    EXPECT_EQ(SetPenFromObject(ObjectCount(), 1), 0) << "an unknown id sets nothing";
}

TEST_F(ObjectPen, PenAndFillPatternsAndColoursReachThePort)
{
    int16_t id = Make(kKindRectangle, 0, 0, 10, 10);
    Colours(id, kRed, kBlue);
    GetObjectRecord(id)->penPattern = 0;
    GetObjectRecord(id)->fillPattern = kSolid;
    SetPortPenAndFillFromObject(id);
    EXPECT_EQ(CurrentPort()->penPattern.index, 0);
    EXPECT_EQ(CurrentPort()->fillPattern.index, kSolid);
    // Drawn: a red fill without an outline.
    procs().setPenSize(Fx(1), Fx(1));
    LongRect r = LRect(4, 4, 20, 20);
    procs().rect(kVerbFrame | kVerbFill, &r);
    EXPECT_EQ(canvas().At(10, 10), kRed);
    EXPECT_EQ(canvas().At(4, 10), kRed) << "no black or blue frame";
}

TEST_F(ObjectPen, InvalidateObjectRecordsTheObjectAndWhatItCarries)
{
    int16_t group = Make(kKindContainer, 10, 10, 20, 20);
    InvalidateObject(group);
    const ObjectRecord* scratch = GetObjectRecord(kScratchObject);
    EXPECT_EQ(scratch->kind, kKindContainer);
    const int16_t widened[4] = {6, 6, 24, 24};
    EXPECT_EQ(std::memcmp(scratch->bounds, widened, sizeof widened), 0) << "4 points round a container";

    int16_t box = Make(kKindRectangle, 10, 10, 20, 20);
    int16_t label = Make(kKindRectangle, 30, 12, 40, 18);
    GetObjectRecord(label)->penWidth = 4;
    GetObjectRecord(label)->penHeight = 4;
    SetNextAttached(box, label);
    SetNextAttached(label, box); // a damaged chain that loops
    InvalidateObject(box);
    scratch = GetObjectRecord(kScratchObject);
    EXPECT_EQ(scratch->kind, kKindRectangle);
    EXPECT_EQ(scratch->nextAttached, label) << "the record itself is copied";
    // The label's bounds grown by its pen's extent in pixels (4 at 100 %).
    const int16_t united[4] = {10, 8, 44, 22};
    EXPECT_EQ(std::memcmp(scratch->bounds, united, sizeof united), 0)
        << scratch->bounds[0] << "," << scratch->bounds[1] << "," << scratch->bounds[2] << "," << scratch->bounds[3];
    EXPECT_EQ(GetObjectRecord(label)->kind, kKindRectangle) << "its kind is back";
}

TEST_F(ObjectPen, ColourPaintObjectsAreEditableOnlyWhenTheSessionAllowsTheirDepth)
{
    int16_t box = Make(kKindRectangle, 0, 0, 10, 10);
    EXPECT_EQ(CanEditPaintObject(box), 1);
    struct Case {
        int16_t depth;
        int16_t layerDepths;
        int16_t allow24;
        int16_t editable;
    };
    const Case cases[] = {
        {1, 0, 0, 1}, {8, 0, 0, 0}, {8, 1, 0, 1}, {24, 1, 0, 0}, {24, 1, 1, 1}, {32, 0, 1, 0},
    };
    for (const Case& c : cases) {
        int16_t paint = Make(kKindPaint, 0, 0, 10, 10, 60);
        auto* data = static_cast<uint8_t*>(GetObjectDataPtr(paint));
        std::memcpy(data + 26, &c.depth, 2);
        GetObjectRecord(paint)->param1 = c.depth;
        SetAppGlobalShort(2, c.layerDepths);
        SetAppGlobalShort(219, c.allow24);
        EXPECT_EQ(CanEditPaintObject(paint), c.editable) << c.depth << " " << c.layerDepths << c.allow24;
    }
    SetAppGlobalShort(2, 0);
    SetAppGlobalShort(219, 0);
}

} // namespace
