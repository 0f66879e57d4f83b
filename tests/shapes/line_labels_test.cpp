// Line objects through their records: bounds from the ends, the heads and the
// length label; arrows set on path objects; a polygon turned into a line; the
// drag readout; and the measurement labels drawn into a memory surface.
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "core/measurement.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "render/arrowheads_draw.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "render/port_text_state.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/path_records.h"
#include "shapes/kinds/arrow_styles.h"
#include "shapes/kinds/arrowheads.h"
#include "shapes/kinds/dimension_labels.h"
#include "shapes/kinds/line_bounds.h"
#include "shapes/kinds/line_objects.h"
#include "shapes/kinds/object_arrows.h"
#include "shapes/kinds/segment_readout.h"
#include "tests/gdi/gdi_canvas.h"
#include "tests/shapes/blocks.h"
#include "tests/shapes/port_document.h"
#include "win/testing/gdi.h"
#include "win/user_window.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The document of ObjectDocument drawn through a port over a white memory
// surface at scale 1.0, so document points are pixels.
class LineLabelTest : public PortDocument {
protected:
    void SetUp() override
    {
        canvas_ = std::make_unique<Canvas>(200, 120);
        portDC_ = canvas_->dc();
        PortDocument::SetUp();
        InitDrawHooks();
        InitArrowStyles();
        InitDocumentArrowTable();
        LivePortProcs()->setPenSize(F(1), F(1));
    }
    void TearDown() override
    {
        PortDocument::TearDown();
        canvas_.reset();
    }

    // A line from a to b with the given flags (word +28) and label size.
    int16_t MakeLine(LongPt a, LongPt b, uint16_t flags, ArrowRecord style = kBuiltInArrowStyles[0])
    {
        int16_t id = MakeObject(kKindLine);
        LineData data = {};
        SetLineDataPoints(&data, &a, &b);
        style.labelSize = 12;
        data.arrows = style;
        uint8_t bytes[46];
        WriteLineData(&data, bytes);
        EXPECT_EQ(SetObjectData(id, bytes, sizeof bytes), 1);
        ObjectRecord* r = GetObjectRecord(id);
        r->param2 = static_cast<int16_t>(flags);
        r->penWidth = r->penHeight = 1;
        r->penPattern = 1;
        return id;
    }
    void Save(const char* name)
    {
        RECT all = {0, 0, 200, 120};
        std::string path = testing::TempDir() + name;
        EXPECT_TRUE(WinplatSaveDCPng(canvas_->dc(), &all, path.c_str()));
    }
    Canvas& canvas() { return *canvas_; }
    int16_t MakePolygon(const std::vector<LongPt>& points) { return MakePath(kKindPolygon, points); }

private:
    std::unique_ptr<Canvas> canvas_;
};

TEST_F(LineLabelTest, BoundsAreTheEndsUntilFlagsAskForMore)
{
    // Flags 0: exactly the rect of the ends, whichever way the line runs.
    int16_t diagonal = MakeLine(P(50, 40), P(10, 20), 0);
    RecalcLineBounds(diagonal);
    LongRect r = BoundsOf(diagonal);
    EXPECT_EQ(r.left, F(10));
    EXPECT_EQ(r.top, F(20));
    EXPECT_EQ(r.right, F(50));
    EXPECT_EQ(r.bottom, F(40));
    EXPECT_EQ(GetObjectRecord(diagonal)->param1, 3);  // both exchanged

    // A horizontal line gets one raw unit of height.
    int16_t flat = MakeLine(P(10, 30), P(60, 30), 0);
    RecalcLineBounds(flat);
    r = BoundsOf(flat);
    EXPECT_EQ(r.top, F(30));
    EXPECT_EQ(r.bottom, F(30) + 1);

    // A triangle at the second end reaches back along the shaft and widens
    // the bounds across it; the tip stays the far edge.
    const ArrowRecord triangle = kBuiltInArrowStyles[1];
    int16_t headed = MakeLine(P(10, 30), P(60, 30), kLineArrowAtSecond, triangle);
    RecalcLineBounds(headed);
    r = BoundsOf(headed);
    EXPECT_EQ(r.left, F(10));
    EXPECT_EQ(r.right, F(60));
    EXPECT_LT(r.top, F(30) - F(3));
    EXPECT_GT(r.bottom, F(30) + F(3));

    // Heads at both ends of a vertical line widen it sideways only.
    int16_t both = MakeLine(P(30, 10), P(30, 90), kLineArrowAtSecond | kLineArrowAtFirst, triangle);
    RecalcLineBounds(both);
    r = BoundsOf(both);
    EXPECT_EQ(r.top, F(10));
    EXPECT_EQ(r.bottom, F(90));
    EXPECT_LT(r.left, F(27));
    EXPECT_GT(r.right, F(33));
    EXPECT_EQ(r.left + r.right, 2 * F(30));
    // Measuring drew nothing.
    EXPECT_TRUE(canvas().NotWhite().empty());
}

TEST_F(LineLabelTest, LabelBoxIsCentredOnTheMiddleOfTheLine)
{
    int16_t line = MakeLine(P(20, 60), P(180, 60), kLineLabel);
    LongRect box = {F(60), F(100), F(60), F(100)};
    EXPECT_EQ(AddLineLabelBounds(line, &box), 0);
    // The length text in the label's 12-point style: about as high as the
    // size, centred on h = 100, and reaching above the line.
    EXPECT_GT(box.right - box.left, F(10));
    EXPECT_EQ(box.left + box.right, 2 * F(100));
    EXPECT_LT(box.top, F(60) - F(3));
    EXPECT_GT(box.bottom, F(60));
    EXPECT_LT(box.bottom - box.top, F(20));

    // The label takes part in the bounds even where it overhangs the ends.
    int16_t shortLine = MakeLine(P(98, 60), P(102, 60), kLineLabel);
    RecalcLineBounds(shortLine);
    LongRect r = BoundsOf(shortLine);
    EXPECT_LT(r.left, F(98));
    EXPECT_GT(r.right, F(102));

    // Not a line: nothing.
    int16_t rect = MakeObject(kKindRectangle);
    LongRect untouched = {1, 2, 3, 4};
    AddLineLabelBounds(rect, &untouched);
    EXPECT_EQ(untouched.top, 1);
    EXPECT_EQ(untouched.right, 4);
    EXPECT_TRUE(canvas().NotWhite().empty());
}

TEST_F(LineLabelTest, SettingArrowsRefreshesTheBoundsOfEachKind)
{
    uint8_t arrows[32] = {};
    WriteArrowRecord(&kBuiltInArrowStyles[1], arrows);
    arrows[30] = kArrowAtEnd;

    int16_t line = MakeLine(P(10, 50), P(100, 50), 0);
    RecalcLineBounds(line);
    SetObjectArrows(line, arrows);
    EXPECT_EQ(GetObjectRecord(line)->param2, kArrowAtEnd);
    EXPECT_LT(BoundsOf(line).top, F(47));

    int16_t polygon = MakePolygon({P(10, 50), P(100, 50)});
    RecalcPathBounds(polygon);
    EXPECT_EQ(BoundsOf(polygon).top, F(50));
    SetObjectArrows(polygon, arrows);
    EXPECT_LT(BoundsOf(polygon).top, F(47));

    // A rectangle takes no arrows: its bounds stay.
    int16_t rect = MakeObject(kKindRectangle);
    LongRect frame = {F(1), F(2), F(3), F(4)};
    SetObjectLongRect(&frame, rect);
    SetObjectArrows(rect, arrows);
    EXPECT_EQ(BoundsOf(rect).bottom, F(3));
}

TEST_F(LineLabelTest, PolygonBecomesALineFromItsFirstToItsLastPoint)
{
    SetAppGlobalShort(95, 2);  // the barbed head is the current style
    int16_t polygon = MakePolygon({P(10, 20), P(40, 80), P(5, 5), P(70, 30)});
    ObjectRecord* r = GetObjectRecord(polygon);
    r->flags |= kObjectSmoothed | kObjectLocked;
    r->param1 = 7;
    r->param2 = 9;
    int16_t companion = MakeObject(kKindRectangle);
    GetObjectRecord(polygon)->companion = companion;

    EXPECT_EQ(ConvertPolygonToLine(polygon), 0);
    r = GetObjectRecord(polygon);
    EXPECT_EQ(r->kind, kKindLine);
    EXPECT_EQ(r->flags & kObjectSmoothed, 0);
    EXPECT_NE(r->flags & kObjectLocked, 0);
    EXPECT_EQ(r->param1, 0);
    EXPECT_EQ(r->param2, 0);
    EXPECT_EQ(r->companion, 0);
    EXPECT_EQ(GetObjectRecord(companion)->kind, kKindFree);
    r = GetObjectRecord(polygon);
    ASSERT_EQ(uint32_t{r->dataSize}, 46u);
    LineData data;
    ASSERT_EQ(ReadLineData(static_cast<const uint8_t*>(GetObjectDataPtr(polygon)), 46, &data), 1);
    LongPt a, b;
    LineDataPoints(&data, &a, &b);
    EXPECT_EQ(a.h, F(10));
    EXPECT_EQ(a.v, F(20));
    EXPECT_EQ(b.h, F(70));
    EXPECT_EQ(b.v, F(30));
    EXPECT_EQ(data.arrows.style, kArrowBarbed);
    LongRect bounds = BoundsOf(polygon);
    EXPECT_EQ(bounds.left, F(10));
    EXPECT_EQ(bounds.bottom, F(30));

    // Other kinds and an empty polygon are left alone.
    int16_t empty = MakePolygon({});
    EXPECT_EQ(ConvertPolygonToLine(empty), 0);
    EXPECT_EQ(GetObjectRecord(empty)->kind, kKindPolygon);
}

TEST_F(LineLabelTest, PolygonWhoseLineDataCannotBeStoredStaysWhole)
{
    int16_t polygon = MakePolygon({P(10, 20), P(40, 80)});
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    int16_t result = ConvertPolygonToLine(polygon);
    WinplatResetMemoryTesting();
    EXPECT_EQ(result, memFullErr);
    EXPECT_EQ(GetObjectRecord(polygon)->kind, kKindPolygon);
    EXPECT_EQ(uint32_t{GetObjectRecord(polygon)->dataSize}, 24u);
}

TEST_F(LineLabelTest, SegmentReadoutTextsAndConventions)
{
    auto readout = [] {
        const uint8_t* text = AppGlobalAddress(10);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    };
    unsigned char length[256];
    FormatMeasurement(F(10), length);
    const std::string measured(reinterpret_cast<const char*>(length + 1), length[0]);

    struct Case {
        int16_t dh, dv, screen, doubleByte;
        const char* suffix;
    } cases[] = {
        {10, 0, 1, 0, " 0\xB0"},        // straight right, screen convention
        {-10, 0, 1, 0, " 180\xB0"},     // straight left
        {0, 10, 1, 0, " 90\xB0"},       // dv = +10 is +90 from +h
        {0, -10, 1, 0, " 270\xB0"},     // negative angles get 360 added
        {10, 0, 0, 0, " 90\xB0"},       // arc convention: 3 o'clock is 90
        {0, 10, 0, 0, " 0\xB0"},
        {-10, 0, 0, 0, " 270\xB0"},
        {10, 0, 1, 1, " 0\x81\x8B"},    // double-byte degree sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dh) + "," + std::to_string(c.dv));
        SetAppGlobalShort(135, c.screen);
        SetAppGlobalByte(301, static_cast<uint8_t>(c.doubleByte));
        AppGlobalAddress(10)[0] = 0;
        FormatSegmentReadout(c.dh, c.dv, F(10));
        EXPECT_EQ(readout(), measured + c.suffix);
    }
    SetAppGlobalByte(301, 0);
    SetAppGlobalShort(135, 0);
}

TEST_F(LineLabelTest, ReadoutInAMagnifiedPaintObjectCountsItsPixels)
{
    int16_t paint = MakeObject(kKindRectangle);
    GetObjectRecord(paint)->param3 = -4;
    SetAppGlobalShort(29, 30);
    SetAppGlobalShort(35, paint);
    FormatSegmentReadout(10, 0, F(40));
    unsigned char quarter[256];
    FormatMeasurement(F(10), quarter);
    const uint8_t* text = AppGlobalAddress(10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), quarter[0]),
              std::string(reinterpret_cast<const char*>(quarter + 1), quarter[0]));
    // A magnification word of 0 from a damaged document divides by nothing.
    GetObjectRecord(paint)->param3 = 0;
    FormatSegmentReadout(10, 0, F(40));
    SetAppGlobalShort(29, 0);
}

TEST_F(LineLabelTest, DimensionLabelDrawnOnlyWhenTheShaftIsLongerThanIt)
{
    ArcArrowSetting setting = {kBuiltInArrowStyles[0], kArrowAtEnd};
    setting.arrows.labelSize = 12;
    LivePortProcs()->setArcArrows(&setting);

    LongPt a = P(20, 60), b = P(180, 60);
    DrawArrowLine(&a, &b, nullptr, kArrowAtEnd, nullptr, 1);
    LongPt at = P(100, 60);
    LongRect bounds = {F(60), F(100), F(60), F(100)};
    DrawDimensionLabel(F(160), &at, &bounds);
    Save("/dimension_label.png");
    // The text sits on the shaft, which is erased inside the label's box.
    EXPECT_LT(bounds.top, F(55));
    EXPECT_EQ(bounds.left + bounds.right, 2 * F(100));
    int inkInBox = 0;
    for (int x = D(bounds.left) + 1; x < D(bounds.right) - 1; ++x)
        for (int y = D(bounds.top); y < D(bounds.bottom); ++y)
            inkInBox += canvas().At(x, y) != kWhite;
    EXPECT_GT(inkInBox, 10);
    EXPECT_EQ(canvas().At(static_cast<int>(D(bounds.left)) + 1, 60), kWhite);  // shaft erased under the text
    EXPECT_NE(canvas().At(25, 60), kWhite);                                  // shaft outside the box

    // A shaft shorter than the label both ways: nothing drawn, bounds kept.
    canvas().Clear(kWhite);
    LongPt c = P(98, 60), d = P(102, 61);
    DrawArrowLine(&c, &d, nullptr, 0, nullptr, 0);
    LongRect kept = {F(60), F(100), F(60), F(100)};
    DrawDimensionLabel(F(4), &at, &kept);
    EXPECT_EQ(kept.top, F(60));
    EXPECT_EQ(kept.right, F(100));
    EXPECT_TRUE(canvas().NotWhite().empty());
}

TEST_F(LineLabelTest, PortLineWritesTheLengthOnItsMiddle)
{
    auto inkOffShaft = [this] {
        int n = 0;
        for (int y = 40; y < 58; ++y)
            for (int x = 80; x < 120; ++x)
                n += canvas().At(x, y) != kWhite;
        return n;
    };
    ArcArrowSetting setting = {kBuiltInArrowStyles[0], 0};
    setting.arrows.labelSize = 12;
    LongPt a = P(20, 60), b = P(180, 60);
    for (int16_t ends : {int16_t{kArrowAtEnd}, static_cast<int16_t>(kArrowAtEnd | kLineLabel)}) {
        canvas().Clear(kWhite);
        setting.ends = ends;
        LivePortProcs()->setArcArrows(&setting);
        LivePortProcs()->line(&a, &b);
        if (ends & kLineLabel) {
            Save("/line_label.png");
            EXPECT_GT(inkOffShaft(), 10);
        } else {
            EXPECT_EQ(inkOffShaft(), 0);
        }
        EXPECT_NE(canvas().At(30, 60), kWhite);  // the shaft
    }
}

// A port with no device context measures labels in the active document
// window's context and gives it back.
class LabelWithoutContextTest : public PortDocument {};

TEST_F(LabelWithoutContextTest, LabelIsMeasuredInABorrowedContext)
{
    InitDrawHooks();
    int16_t line = MakeObject(kKindLine);
    LineData data = {};
    LongPt a = P(20, 60), b = P(180, 60);
    SetLineDataPoints(&data, &a, &b);
    data.arrows = kBuiltInArrowStyles[0];
    data.arrows.labelSize = 12;
    uint8_t bytes[46];
    WriteLineData(&data, bytes);
    ASSERT_EQ(SetObjectData(line, bytes, sizeof bytes), 1);

    LongRect none = {F(60), F(100), F(60), F(100)};
    AddLineLabelBounds(line, &none);
    EXPECT_EQ(none.left, F(100));  // no window to measure in: an empty box

    HWND window = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
    ASSERT_NE(window, 0);
    SetAppGlobalShort(258, static_cast<int16_t>(window));
    LongRect box = {F(60), F(100), F(60), F(100)};
    AddLineLabelBounds(line, &box);
    SetAppGlobalShort(258, 0);
    DestroyWindow(window);
    EXPECT_LT(box.left, F(90));
    EXPECT_EQ(box.left + box.right, 2 * F(100));
    EXPECT_EQ(HDC{port_.dc}, HDC{0});
    EXPECT_EQ(+port_.sessionDepth, 0);
}

}  // namespace
