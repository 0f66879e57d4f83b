// Record-level shape functions over a live object table: colours and dashes set
// and read back through the registries, pen extents, smoothing and thinning
// polygons, line ends, area and length by kind, the start-up dash table and
// the arrowhead style tables.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "basalt/basalt.h"
#include "basalt/dcluster.h"
#include "core/basalt_services.h"
#include "core/extended.h"
#include "core/services.h"
#include "document/object_fields.h"
#include "shapes/geometry/path_records.h"
#include "shapes/kinds/arrow_styles.h"
#include "shapes/kinds/line_objects.h"
#include "shapes/kinds/object_styles.h"
#include "shapes/kinds/style_registry.h"
#include "shell/palettes/color_model.h"
#include "tests/document/object_fixture.h"
#include "tests/shapes/blocks.h"

namespace {

constexpr int32_t kCurrentPair = 160;

ColorStruct Named(const char* name, uint16_t red, uint16_t green, uint16_t blue)
{
    ColorStruct c = {};
    c.flags = kColorFromLibrary;
    c.rgb = {red, green, blue};
    c.name[0] = static_cast<uint8_t>(std::strlen(name));
    std::memcpy(&c.name[1], name, c.name[0]);
    return c;
}

ColorStruct Plain(uint16_t red, uint16_t green, uint16_t blue)
{
    RGBColor rgb = {red, green, blue};
    ColorStruct c;
    ColorSpecFromRGB(&rgb, &c);
    return c;
}

DashRecord Dash(std::initializer_list<int> points)
{
    DashRecord d = {};
    for (int p : points)
        d.lengths[d.count++] = p * kFixedOne;
    return d;
}

const uint8_t* Bytes(const ColorStruct& c)
{
    return reinterpret_cast<const uint8_t*>(&c);
}

class ObjectRecordsTest : public ObjectDocument {
protected:
    void SetUp() override
    {
        ObjectDocument::SetUp();
        MakeServiceThunk();
        ASSERT_EQ(NewColorRegistries(), 0);
        ASSERT_EQ(NewDashRegistry(), 0);
        SetObjectDataScratchHandle(NewHandle(0, GMEM_MOVEABLE));
    }

    void TearDown() override
    {
        WinplatResetMemoryTesting();
        DisposeHandle(ObjectDataScratchHandle());
        SetObjectDataScratchHandle(0);
        ActiveDocumentBlock& doc = ActiveDocument();
        for (void** registry : {&doc.namedColorRegistry, &doc.colorPairRegistry, &doc.dashRegistry}) {
            ClusterDispose(static_cast<DCluster*>(*registry));
            *registry = nullptr;
        }
        InitBasalt(nullptr);
        FreeServiceThunk();
        ObjectDocument::TearDown();
    }

    int16_t MakePath(uint8_t kind, const std::vector<LongPt>& points)
    {
        int16_t id = MakeObject(kind);
        Handle block = MakeBlock(points);
        EXPECT_EQ(SetObjectData(id, HLock(block), GetHandleSize(block)), 1);
        DisposeHandle(block);
        return id;
    }

    int16_t MakeLine(LongPt a, LongPt b)
    {
        LineData data = {};
        SetLineDataPoints(&data, &a, &b);
        data.arrows = kBuiltInArrowStyles[0];
        uint8_t bytes[46];
        WriteLineData(&data, bytes);
        int16_t id = MakeObject(kKindLine);
        EXPECT_EQ(SetObjectData(id, bytes, sizeof bytes), 1);
        return id;
    }

    void SetBounds(int16_t id, double left, double top, double right, double bottom)
    {
        LongRect r = {F(top), F(left), F(bottom), F(right)};
        SetObjectLongRect(&r, id);
    }

    static void SetPen(int16_t id, int8_t w, uint8_t wf, int8_t h, uint8_t hf, uint8_t pattern = 1)
    {
        ObjectRecord* r = GetObjectRecord(id);
        r->penWidth = w;
        r->penWidthFrac = wf;
        r->penHeight = h;
        r->penHeightFrac = hf;
        r->penPattern = pattern;
    }
};

} // namespace

TEST_F(ObjectRecordsTest, ObjectColoursRoundTripThroughThePairRegistry)
{
    int16_t id = MakeObject(kKindRectangle);
    ColorStruct red = Named("Red", 0xFFFF, 0, 0);
    SetAppGlobalShort(kCurrentPair, 0);

    int32_t pair = SetObjectColors(id, Bytes(red), nullptr);
    EXPECT_GT(pair, 0);
    EXPECT_EQ(GetObjectRecord(id)->colorPair, pair);
    EXPECT_EQ(GetObjectRecord(id)->foreColor[0], 0xFFFF);
    EXPECT_EQ(GetAppGlobalShort(kCurrentPair), 0) << "the current pair is only lent";

    ColorStruct out = {};
    ASSERT_EQ(GetObjectForeColorSpec(id, reinterpret_cast<uint8_t*>(&out)), 1);
    EXPECT_EQ(EqualColorSpec(&out, &red), 1);
    EXPECT_EQ(GetObjectBackColorSpec(id, reinterpret_cast<uint8_t*>(&out)), 0);

    // Keeping the foreground takes the object's own pair, not the current one.
    ColorStruct blue = Named("Blue", 0, 0, 0xFFFF);
    int32_t both = SetObjectColors(id, KeepCurrentColor(), Bytes(blue));
    ColorPair entry;
    ASSERT_EQ(GetColorPairEntry(both, &entry), 1);
    EXPECT_EQ(entry.fore, FindNamedColor(Bytes(red)));
    EXPECT_EQ(entry.back, FindNamedColor(Bytes(blue)));
    EXPECT_EQ(GetObjectRecord(id)->backColor[2], 0xFFFF);

    // An object without a pair keeps nothing: both sides none gives no pair.
    int16_t other = MakeObject(kKindOval);
    EXPECT_EQ(SetObjectColors(other, KeepCurrentColor(), nullptr), 0);
    EXPECT_EQ(GetObjectRecord(other)->colorPair, 0);
}

TEST_F(ObjectRecordsTest, ObjectColourServicesFallBackToTheRecordsRgb)
{
    int16_t id = MakeObject(kKindRectangle);
    ColorStruct green = Plain(0, 0x8000, 0);
    SetObjectForeColor(id, &green);
    EXPECT_EQ(GetObjectRecord(id)->colorPair, 0) << "plain colours register no pair";
    EXPECT_EQ(GetObjectRecord(id)->foreColor[1], 0x8000);

    ColorStruct fore;
    GetObjectForeColor(id, &fore);
    EXPECT_EQ(EqualColorSpec(&fore, &green), 1);
    EXPECT_EQ(IsObjectForeColor(&green, id), 1);
    EXPECT_EQ(IsObjectBackColor(&green, id), 0);

    // A named background registers a pair; the plain foreground stays none.
    ColorStruct gold = Named("Gold", 0xFFFF, 0xD700, 0);
    int32_t pair = SetObjectForeBackColors(id, nullptr, &gold);
    ColorPair entry;
    ASSERT_EQ(GetColorPairEntry(pair, &entry), 1);
    EXPECT_EQ(entry.fore, 0);
    EXPECT_GT(entry.back, 0);
    ColorStruct back;
    GetObjectBackColor(id, &back);
    EXPECT_EQ(EqualColorSpec(&back, &gold), 1);
    EXPECT_EQ(IsObjectBackColor(&gold, id), 1);
    EXPECT_EQ(SetObjectForeBackColors(id, nullptr, nullptr), 0);
}

TEST_F(ObjectRecordsTest, DashesRoundTripAndSquareThePen)
{
    int16_t rect = MakeObject(kKindRectangle);
    SetPen(rect, 4, 0, 1, 0);
    DashRecord dash = Dash({6, 3, 1, 3});
    SetObjectDash(rect, &dash);
    const ObjectRecord* r = GetObjectRecord(rect);
    EXPECT_NE(r->flags & kObjectHasDash, 0);
    EXPECT_EQ(r->param3, FindDashPattern(&dash));
    EXPECT_EQ(r->penWidth, 4);
    EXPECT_EQ(r->penHeight, 4);

    DashRecord out;
    ASSERT_EQ(GetObjectDash(rect, &out), 1);
    EXPECT_EQ(DashRecordsEqual(&out, &dash), 1);

    // One length is the solid line, whatever the registry holds.
    DashRecord single = Dash({5});
    SetObjectDash(rect, &single);
    EXPECT_EQ(GetObjectDash(rect, &out), 0);
    Fixed first = out.lengths[0];  // packed: read by value
    EXPECT_EQ(out.count, 1);
    EXPECT_EQ(first, kSolidDashLength);

    SetObjectDashByIndex(rect, 0);
    EXPECT_EQ(GetObjectRecord(rect)->flags & kObjectHasDash, 0);

    // Objects that take no dashes are left alone.
    int16_t text = MakeObject(kKindText);
    SetObjectDash(text, &dash);
    EXPECT_EQ(GetObjectRecord(text)->flags & kObjectHasDash, 0);
    EXPECT_EQ(GetObjectDash(text, &out), 0);
}

TEST_F(ObjectRecordsTest, ALineKeepsItsDashInItsData)
{
    int16_t line = MakeLine(P(0, 0), P(30, 40));
    DashRecord dash = Dash({8, 2});
    SetObjectDash(line, &dash);
    EXPECT_NE(GetObjectRecord(line)->param2 & kLineDashed, 0);
    EXPECT_EQ(GetObjectRecord(line)->flags & kObjectHasDash, 0);
    EXPECT_EQ(GetObjectDataSize(line), 46u + 2 + 8);
    DashRecord out;
    ASSERT_EQ(GetObjectDash(line, &out), 1);
    EXPECT_EQ(DashRecordsEqual(&out, &dash), 1);

    // A dash data that does not fit its count reads as no dash.
    GetObjectRecord(line)->param2 |= kLineDashed;
    uint16_t lying = 14;
    std::memcpy(static_cast<uint8_t*>(GetObjectDataPtr(line)) + 46, &lying, 2);
    EXPECT_EQ(GetLineDash(line, &out), 0);

    // Growth refused: the line becomes solid and says so.
    DashRecord longer = Dash({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(SetLineDash(line, &longer), -1);
    WinplatResetMemoryTesting();
    EXPECT_EQ(GetObjectRecord(line)->param2 & kLineDashed, 0);
}

TEST_F(ObjectRecordsTest, StartupDefaultsFillTheDocumentDashTable)
{
    CopyStartupDefaults();
    const uint8_t* table = AppGlobalAddress(172);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(std::memcmp(table, kDefaultDashTable, sizeof kDefaultDashTable), 0);

    // The current dash (entry 4: 20, 4, 6, 4) given to a line and to a rectangle.
    int16_t line = MakeLine(P(0, 0), P(10, 0));
    GetObjectRecord(line)->param2 = kLineArrowAtFirst;
    SetAppGlobalShort(96, 4);
    EXPECT_EQ(SetLineDashFromCurrent(line), 0);
    DashRecord out;
    ASSERT_EQ(GetLineDash(line, &out), 1);
    EXPECT_EQ(DashRecordsEqual(&out, &kDefaultDashTable[3]), 1);
    EXPECT_EQ(GetObjectRecord(line)->param2, kLineArrowAtFirst | kLineDashed);

    int16_t rect = MakeObject(kKindRectangle);
    SetObjectDashByIndex(rect, 6);
    ASSERT_EQ(GetObjectDash(rect, &out), 1);
    EXPECT_EQ(DashRecordsEqual(&out, &kDefaultDashTable[5]), 1);
    SetObjectDashByIndex(rect, 7);  // beyond the table: nothing changes
    EXPECT_EQ(GetObjectDash(rect, &out), 1);

    // Growth refused: only the arrow and label bits survive.
    GetObjectRecord(line)->param2 = 0x7F;
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    SetAppGlobalShort(96, 6);
    EXPECT_EQ(SetLineDashFromCurrent(line), -1);
    WinplatResetMemoryTesting();
    EXPECT_EQ(GetObjectRecord(line)->param2, kLineArrowAtSecond | kLineArrowAtFirst | kLineLabel);
}

TEST_F(ObjectRecordsTest, PenHalfWidthFollowsTheViewModes)
{
    int16_t id = MakeObject(kKindRectangle);
    SetPen(id, 3, 0x80, 1, 0);  // 3.5 x 1
    LongPt half;
    EXPECT_EQ(GetPenHalfWidth(id, &half), 1);
    EXPECT_EQ(half.h, F(1.75));
    EXPECT_EQ(half.v, F(0.5));

    SetAppGlobalShort(53, 1);  // PostScript display: the larger for both
    GetPenHalfWidth(id, &half);
    EXPECT_EQ(half.v, F(1.75));
    SetAppGlobalShort(53, 0);

    SetAppGlobalShort(51, 1);  // outline view: one raw unit
    GetPenHalfWidth(id, &half);
    EXPECT_EQ(half.h, 1);
    EXPECT_EQ(half.v, 1);
    SetAppGlobalShort(51, 0);

    SetPen(id, 3, 0, 3, 0, 0);  // no pen pattern
    EXPECT_EQ(GetPenHalfWidth(id, &half), 0);
    GetObjectRecord(id)->flags |= kObjectPointEdit;
    EXPECT_EQ(GetPenHalfWidth(id, &half), 1);
    EXPECT_EQ(half.h, 1);

    // A dash squares the stored pen even in an outline view.
    SetPen(id, 2, 0, 6, 0x40);
    SetAppGlobalShort(51, 1);
    SquarePenForDash(id);
    SetAppGlobalShort(51, 0);
    EXPECT_EQ(GetObjectRecord(id)->penWidth, 6);
    EXPECT_EQ(GetObjectRecord(id)->penWidthFrac, 0x40);
}

TEST_F(ObjectRecordsTest, PolygonSmoothingFollowsTheLinkedChain)
{
    int16_t a = MakePath(kKindPolygon, {P(0, 0), P(10, 0), P(10, 10)});
    int16_t b = MakePath(kKindPolygon, {P(0, 0), P(5, 5)});
    int16_t rect = MakeObject(kKindRectangle);
    GetObjectRecord(a)->linked = b;
    GetObjectRecord(b)->linked = rect;
    GetObjectRecord(rect)->linked = a;  // a cycle from outside data

    SetPolygonSmooth(a, kSmooth);
    EXPECT_NE(GetObjectFlags(a) & kObjectSmoothed, 0);
    EXPECT_EQ(GetObjectFlags(b) & kObjectSmoothed, 0) << "two points are never smooth";
    EXPECT_EQ(GetObjectFlags(rect) & kObjectSmoothed, 0);
    SetPolygonSmooth(a, kToggleSmooth);
    EXPECT_EQ(GetObjectFlags(a) & kObjectSmoothed, 0);

    EXPECT_EQ(HasFewPoints(a), 1);
    EXPECT_EQ(HasFewPoints(MakePath(kKindBezier, {P(0, 0), P(1, 0), P(2, 0), P(3, 0)})), 0);
    // A count larger than the data is bounded by the data.
    int16_t lying = MakePath(kKindPolygon, {P(0, 0), P(1, 1)});
    uint32_t huge = 1000;
    std::memcpy(static_cast<uint8_t*>(GetObjectDataPtr(lying)) + 4, &huge, 4);
    EXPECT_EQ(HasFewPoints(lying), 1);
}

TEST_F(ObjectRecordsTest, ReduceAndSmoothThinsDensePolygonsOnly)
{
    std::vector<LongPt> five = {P(0, 0), P(0.1, 0), P(0.2, 0), P(0.3, 0), P(0.4, 0)};
    int16_t small = MakePath(kKindPolygon, five);
    EXPECT_EQ(ReduceAndSmoothPolygon(small), 0);
    EXPECT_EQ(GetObjectDataSize(small), static_cast<uint32_t>(PointBlockSize(5)));
    EXPECT_EQ(GetObjectFlags(small) & kObjectSmoothed, 0);

    // A freehand zigzag of many close points.
    std::vector<LongPt> dense;
    for (int i = 0; i < 200; ++i)
        dense.push_back(P(i * 0.5, (i % 2) * 0.5 + i * 0.25));
    int16_t id = MakePath(kKindPolygon, dense);
    EXPECT_EQ(ReduceAndSmoothPolygon(id), 0);
    uint32_t count;
    std::memcpy(&count, static_cast<uint8_t*>(GetObjectDataPtr(id)) + 4, 4);
    EXPECT_LT(count, 200u);
    EXPECT_GT(count, 2u);
    EXPECT_EQ(GetObjectDataSize(id), static_cast<uint32_t>(PointBlockSize(static_cast<int32_t>(count))));
    EXPECT_NE(GetObjectFlags(id) & kObjectSmoothed, 0);

    // No memory for the copy: the polygon keeps its points.
    int16_t kept = MakePath(kKindPolygon, dense);
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(ReduceAndSmoothPolygon(kept), kReduceNoCopy);
    WinplatResetMemoryTesting();
    EXPECT_EQ(GetObjectDataSize(kept), static_cast<uint32_t>(PointBlockSize(200)));
    EXPECT_EQ(GetObjectFlags(kept) & kObjectSmoothed, 0);
}

TEST_F(ObjectRecordsTest, LineEndsAreOrderedAndMoved)
{
    int16_t line = MakeLine(P(30, 5), P(10, 25));  // h exchanged
    LongRect ends;
    GetLineEnds(line, &ends);
    EXPECT_EQ(ends.left, F(10));
    EXPECT_EQ(ends.right, F(30));
    EXPECT_EQ(ends.top, F(5));
    EXPECT_EQ(ends.bottom, F(25));
    EXPECT_EQ(GetObjectRecord(line)->param1, 1);

    OffsetLineData(line, F(1.5), F(-2));
    LineData data;
    ASSERT_EQ(ReadLineData(static_cast<uint8_t*>(GetObjectDataPtr(line)), 46, &data), 1);
    LongPt a, b;
    LineDataPoints(&data, &a, &b);
    EXPECT_EQ(a.h, F(31.5));
    EXPECT_EQ(a.v, F(3));
    EXPECT_EQ(b.h, F(11.5));
    EXPECT_EQ(b.v, F(23));
    // The arrow style behind the ends is untouched.
    EXPECT_EQ(data.arrows.style, kBuiltInArrowStyles[0].style);
}

TEST_F(ObjectRecordsTest, AreaAndLengthDispatchByKind)
{
    struct Case {
        uint8_t kind;
        double area;
        double length;
    };
    const Case cases[] = {
        {kKindRectangle, 200, 60},
        {kKindOval, M_PI * 5 * 10, 0},  // perimeter checked below
        {kKindText, 0, 0},
        {kKindContainer, 0, 0},
    };
    for (const Case& c : cases) {
        int16_t id = MakeObject(c.kind);
        SetBounds(id, 0, 0, 10, 20);
        EXPECT_NEAR(static_cast<double>(ComputeObjectArea(id)), c.area, 1e-3) << int(c.kind);
        if (c.kind != kKindOval) {
            EXPECT_NEAR(D(ComputeObjectLength(id)), c.length, 1e-3) << int(c.kind);
        }
    }

    int16_t oval = MakeObject(kKindOval);
    SetBounds(oval, 0, 0, 20, 20);
    EXPECT_NEAR(D(ComputeObjectLength(oval)), 2 * M_PI * 10, 0.05);

    // A rounded rectangle with no corners is the rectangle.
    int16_t round = MakeObject(kKindRoundRect);
    SetBounds(round, 0, 0, 10, 20);
    GetObjectRecord(round)->param1 = GetObjectRecord(round)->param2 = 0;
    EXPECT_NEAR(static_cast<double>(ComputeObjectArea(round)), 200, 1e-6);

    // A quarter arc of a circle of radius 10 (its bounds are the quarter's): the
    // sector and its arc.
    int16_t arc = MakeObject(kKindArc);
    SetBounds(arc, 0, 0, 10, 10);
    GetObjectRecord(arc)->param1 = 0;
    GetObjectRecord(arc)->param2 = 90;
    EXPECT_NEAR(static_cast<double>(ComputeObjectArea(arc)), M_PI * 100 / 4, 0.05);
    EXPECT_NEAR(D(ComputeObjectLength(arc)), M_PI * 10 / 2, 0.05);

    // A line's length runs corner to corner of its bounds.
    int16_t line = MakeObject(kKindLine);
    SetBounds(line, 0, 0, 3, 4);
    EXPECT_EQ(ComputeObjectLength(line), F(5));

    // Polygons from their points, counter-clockwise or not.
    int16_t square = MakePath(kKindPolygon, {P(0, 0), P(0, 10), P(10, 10), P(10, 0), P(0, 0)});
    EXPECT_NEAR(static_cast<double>(ComputeObjectArea(square)), 100, 1e-6);
    EXPECT_NEAR(D(ComputeObjectLength(square)), 40, 1e-3);

    // Smoothed, the same points are a rounder, smaller outline; the data stays.
    GetObjectRecord(square)->flags |= kObjectSmoothed;
    double smoothArea = static_cast<double>(ComputeObjectArea(square));
    EXPECT_GT(smoothArea, 10);
    EXPECT_LT(smoothArea, 100);
    EXPECT_EQ(GetObjectDataSize(square), static_cast<uint32_t>(PointBlockSize(5)));

    // A straight Bezier segment closed back is a zero-area path of length 2 x 10.
    int16_t curve = MakePath(kKindBezier, {P(0, 0), P(0, 0), P(10, 0), P(10, 0),
                                           P(10, 0), P(10, 0), P(0, 0), P(0, 0)});
    EXPECT_NEAR(static_cast<double>(ComputeObjectArea(curve)), 0, 1e-6);
    EXPECT_NEAR(D(ComputeObjectLength(curve)), 20, 0.1);

    // No memory for the scratch copy: 0, never a stale answer.
    Handle scratch = ObjectDataScratchHandle();
    ASSERT_EQ(SetHandleSizeByRef(&scratch, 0), 0);
    SetObjectDataScratchHandle(scratch);
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(ComputeObjectLength(square), 0);
    EXPECT_EQ(ComputeObjectArea(curve), 0);
    WinplatResetMemoryTesting();
}

TEST_F(ObjectRecordsTest, ArrowStyleTablesAreBuiltFromTheWorkingCopy)
{
    int16_t font = 21;
    std::memcpy(AppGlobalAddress(8), &font, 2);
    InitArrowStyles();
    InitDocumentArrowTable();
    const ArrowRecord* working = WorkingArrowStyles();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(working[i].labelFont, 21) << i;
    EXPECT_EQ(working[4].labelFont, 0);
    EXPECT_EQ(working[4].style, kArrowDot);

    const ArrowRecord* table = GetArrowStyleTable();
    const uint16_t styles[kArrowStyleTableCount] = {kArrowWedge, kArrowTriangle, kArrowBarbed, kArrowTick,
                                                    kArrowWedge | kArrowTick, kArrowTriangle | kArrowTick};
    for (int i = 0; i < kArrowStyleTableCount; ++i) {
        EXPECT_EQ(table[i].style, styles[i]) << i;
        EXPECT_EQ(table[i].labelFont, 21) << i;
    }
    EXPECT_EQ(table[4].angle, kBuiltInArrowStyles[0].angle);
    // Tool modules reach the table through program variable 173.
    EXPECT_EQ(AppGlobalAddress(kAppGlobalArrowStyleTable), reinterpret_cast<const uint8_t*>(table));
}
