// The drawing recorder: a document drawn with the recorder on becomes objects
// that draw the same pixels; the attributes and geometry each slot records;
// recorded lists and their grouping; nested recorders.
#include <cstring>
#include <vector>

#include "basalt/basalt.h"
#include "core/app_globals.h"
#include "core/services.h"
#include "document/document_state.h"
#include "document/fill_patterns.h"
#include "document/object_tree.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "render/drawing_recorder.h"
#include "shapes/kinds/object_arrows.h"
#include "tests/render_objects/render_fixture.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_record.h"
#include "win/testing/memory.h"

namespace {

class RecorderTest : public RenderDocument {
protected:
    int Width() const override { return 96; }
    int Height() const override { return 72; }

    void SetUp() override
    {
        RenderDocument::SetUp();
        MakeServiceThunk(); // recorded lists are basalt clusters
        // A pattern list with only its open slot, so patterns given by their
        // bits get an index.
        Handle list = NewHandle(2 + 8, GMEM_MOVEABLE | GMEM_ZEROINIT);
        TheDocumentState().fillPatternList = list;
        TheDocumentState().fillPatternCount = 1;
    }
    void TearDown() override
    {
        while (GetLastRecorderDepth() > 0)
            EndDrawingRecorder();
        DisposeHandle(TheDocumentState().fillPatternList);
        TheDocumentState().fillPatternList = 0;
        InitBasalt(nullptr);
        FreeServiceThunk();
        RenderDocument::TearDown();
    }
    // Recorders begun by the test and not ended yet.
    int GetLastRecorderDepth() const { return depth_; }
    void Begin(int16_t reset = 1)
    {
        ASSERT_NE(BeginDrawingRecorder(reset), nullptr);
        ++depth_;
    }
    void End()
    {
        EndDrawingRecorder();
        --depth_;
    }

    // The typical recording: the port at scale 1 and origin 0, the recorder
    // on, one list; answers the group, the one object or 0.
    int16_t RecordObjects(const std::vector<int16_t>& objects)
    {
        procs().pushState();
        procs().setScale(Fx(1), Fx(1));
        LongPt origin = {0, 0};
        procs().setOrigin(&origin);
        Begin();
        ToggleDrawingRecorder();
        LiveDrawHooks()->beginSession();
        BeginRecordedObjectList();
        for (int16_t id : objects)
            DrawObject(id);
        int16_t result = EndRecordedObjectList(1);
        LiveDrawHooks()->endSession();
        ToggleDrawingRecorder();
        End();
        procs().popState();
        return result;
    }

    std::vector<int16_t> ChildrenOf(int16_t container)
    {
        std::vector<int16_t> ids;
        for (int16_t i = 0; i < GetChildObject(container, -1); ++i)
            ids.push_back(GetChildObject(container, i));
        return ids;
    }

    int depth_ = 0;
};

TEST_F(RecorderTest, RecordedDocumentDrawsTheSamePixels)
{
    std::vector<int16_t> objects;
    objects.push_back(Make(kKindRectangle, 4, 4, 30, 20));
    Colours(objects.back(), kRed, kWhite);
    objects.push_back(Make(kKindOval, 20, 10, 50, 40));
    Colours(objects.back(), kBlue, kWhite);
    int16_t round = Make(kKindRoundRect, 55, 5, 90, 30);
    GetObjectRecord(round)->param1 = 8;
    GetObjectRecord(round)->param2 = 12;
    objects.push_back(round);
    int16_t arc = Make(kKindArc, 10, 40, 40, 70);
    GetObjectRecord(arc)->param1 = 0;  // from 12 o'clock
    GetObjectRecord(arc)->param2 = 90; // a quarter, clockwise
    Style(arc, 0, kSolid, 2);
    objects.push_back(arc);
    // A triangle and a curve, points as (v, h) after the 8-byte header.
    const int32_t triangle[] = {0, 3, 45 << 16, 50 << 16, 70 << 16, 60 << 16, 45 << 16, 90 << 16};
    int16_t polygon = Make(kKindPolygon, 50, 45, 90, 70, sizeof triangle);
    std::memcpy(GetObjectDataPtr(polygon), triangle, sizeof triangle);
    Colours(polygon, RGB(0, 160, 0), kWhite);
    objects.push_back(polygon);
    const int32_t curve[] = {0, 4, 35 << 16, 45 << 16, 20 << 16, 60 << 16, 65 << 16, 70 << 16, 50 << 16, 85 << 16};
    int16_t bezier = Make(kKindBezier, 45, 20, 85, 65, sizeof curve);
    std::memcpy(GetObjectDataPtr(bezier), curve, sizeof curve);
    Style(bezier, 0, kSolid, 1);
    objects.push_back(bezier);

    // A line from (5, 68) to (90, 44), its ends as (h, v) whole parts.
    const int16_t ends[23] = {5, 68, 90, 44};
    int16_t line = Make(kKindLine, 5, 44, 90, 68, sizeof ends);
    std::memcpy(GetObjectDataPtr(line), ends, sizeof ends);
    Style(line, 0, kSolid, 1);
    objects.push_back(line);

    for (int16_t id : objects)
        DrawObject(id);
    std::vector<uint8_t> direct = canvas().Bits();
    WinplatSaveDCPng(canvas().dc(), nullptr, "recorder_direct.png");

    canvas().Clear(kWhite);
    int16_t group = RecordObjects(objects);
    ASSERT_GT(group, 1);
    EXPECT_EQ(GetObjectRecord(group)->kind, kKindContainer);
    std::vector<int16_t> members = ChildrenOf(group);
    ASSERT_EQ(members.size(), objects.size());
    const uint8_t kinds[] = {kKindRectangle, kKindOval,   kKindRoundRect, kKindArc,
                             kKindPolygon,   kKindBezier, kKindLine};
    for (size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(GetObjectRecord(members[i])->kind, kinds[i]) << "in recording order";
    EXPECT_EQ(canvas().NotWhite().size(), 0u) << "recording draws nothing";

    for (int16_t id : objects)
        GetObjectRecord(id)->kind += kKindHiddenOffset; // out of the way
    DrawObject(group);
    WinplatSaveDCPng(canvas().dc(), nullptr, "recorder_played.png");
    EXPECT_EQ(canvas().Bits(), direct);
}

TEST_F(RecorderTest, RectanglesTakeThePortsPenOnlyWhenFramed)
{
    Begin(); // its reset loads the current attributes into the port first
    port_.penWidth = Fx(1) + 0x8000; // 1.5 points
    port_.penHeight = Fx(1) + 0x8000;
    procs().setScale(Fx(2), Fx(2));
    PortPattern fill = port_.fillPattern;
    fill.index = 77;
    port_.fillPattern = fill;
    PortPattern pen = port_.penPattern;
    pen.index = kPatternGivenBits;
    std::memset(pen.bits, 0x55, 8);
    port_.penPattern = pen;
    SetAppGlobalShort(106, 3);
    SetAppGlobalShort(123, 5);
    SetAppGlobalShort(121, 128);

    // Every variable the recorder touches, as it was.
    const int32_t variables[] = {3, 4, 36, 37, 41, 42, 106, 121, 122, 123, 153};
    std::vector<std::vector<uint8_t>> before;
    for (int32_t v : variables)
        before.emplace_back(AppGlobalAddress(v), AppGlobalAddress(v) + AppGlobalSize(v));

    ToggleDrawingRecorder();
    LongRect r = LRect(10, 10, 20, 20);
    procs().rect(2, &r);
    int16_t filled = GetLastRecordedObject();
    procs().rect(3, &r);
    int16_t framed = GetLastRecordedObject();
    ToggleDrawingRecorder();
    End();

    for (size_t i = 0; i < std::size(variables); ++i) {
        std::vector<uint8_t> now(AppGlobalAddress(variables[i]), AppGlobalAddress(variables[i]) + AppGlobalSize(variables[i]));
        EXPECT_EQ(now, before[i]) << "variable " << variables[i];
    }

    const uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const uint8_t grey[8] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
    ASSERT_GT(filled, 1);
    ObjectRecord* f = GetObjectRecord(filled);
    EXPECT_EQ(f->kind, kKindRectangle);
    EXPECT_EQ(f->penWidth, 0);
    EXPECT_EQ(f->penHeightFrac, 0);
    EXPECT_EQ(f->penPattern, FindOrAddPattern(solid));
    EXPECT_EQ(f->fillPattern, 77);
    ASSERT_GT(framed, 1);
    ObjectRecord* g = GetObjectRecord(framed);
    EXPECT_EQ(g->penWidth, 3) << "1.5 points at scale 2";
    EXPECT_EQ(g->penHeight, 3);
    EXPECT_EQ(g->penPattern, FindOrAddPattern(grey));
    EXPECT_NE(g->penPattern, f->penPattern);
    LongRect b;
    GetObjectLongRect(&b, framed);
    EXPECT_EQ(b.left, Fx(20)) << "mapped through the view scale";
    EXPECT_EQ(b.bottom, Fx(40));
}

TEST_F(RecorderTest, ArcsRecordClockwiseDegreesFromTwelve)
{
    constexpr Fixed kQuarter = 102944; // pi / 2
    struct Case {
        Fixed start, extent;
        int16_t arrowsOn, ends;
        int16_t startDegrees, extentDegrees, endsAfter;
    } cases[] = {
        {0, kQuarter, 1, 1, 0, 90, 2},
        {0, kQuarter, 0, 1, 0, 90, 1},
        {0, -kQuarter, 1, 1, 90, 90, 1},
        {kQuarter, kQuarter, 1, 2, -90, 90, 1},
    };
    Begin();
    for (const Case& c : cases) {
        port_.arrowsOn = static_cast<uint8_t>(c.arrowsOn);
        port_.arrowEnds = c.ends;
        ToggleDrawingRecorder();
        LongRect r = LRect(0, 0, 40, 40);
        procs().arcNormalized(1, &r, c.start, c.extent);
        ToggleDrawingRecorder();
        int16_t arc = GetLastRecordedObject();
        ASSERT_GT(arc, 1);
        EXPECT_EQ(GetObjectRecord(arc)->kind, kKindArc);
        EXPECT_EQ(GetObjectRecord(arc)->param1, c.startDegrees) << c.start << " " << c.extent;
        EXPECT_EQ(GetObjectRecord(arc)->param2, c.extentDegrees);
        EXPECT_EQ(port_.arrowEnds, c.endsAfter);
    }
    End();
}

TEST_F(RecorderTest, PathsCarryTheirPointsFillRuleAndSmoothing)
{
    alignas(8) int32_t block[2 + 2 * 4] = {0, 4, 0, 0, 0, 10 << 16, 10 << 16, 10 << 16, 10 << 16, 0};
    auto* points = reinterpret_cast<PointBlock*>(block);
    Begin();
    ToggleDrawingRecorder();
    port_.fillRule = 1;
    procs().polygon(3, points);
    int16_t winding = GetLastRecordedObject();
    port_.fillRule = 0;
    procs().smoothPolygon(3, points);
    int16_t smooth = GetLastRecordedObject();
    procs().bezierPath(3, points);
    int16_t bezier = GetLastRecordedObject();
    points->count = 3;
    procs().bezierPath(3, points);
    int16_t tooShort = GetLastRecordedObject();
    ToggleDrawingRecorder();
    End();

    ASSERT_GT(winding, 1);
    EXPECT_EQ(GetObjectRecord(winding)->flags & kObjectWindingFill, kObjectWindingFill);
    uint32_t size = GetObjectRecord(winding)->dataSize;
    EXPECT_EQ(size, 40u);
    EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(GetObjectDataPtr(winding)) + 8, block + 2, 32), 0);
    ASSERT_GT(smooth, 1);
    EXPECT_EQ(GetObjectRecord(smooth)->flags & (kObjectWindingFill | kObjectSmoothed), kObjectSmoothed);
    ASSERT_GT(bezier, 1);
    EXPECT_EQ(GetObjectRecord(bezier)->kind, kKindBezier);
    EXPECT_EQ(tooShort, 0) << "a curve of 3 points records nothing";
}

TEST_F(RecorderTest, ListsEndAsOneObjectAGroupOrNothing)
{
    Begin();
    ToggleDrawingRecorder();
    LongRect r = LRect(0, 0, 10, 10);

    BeginRecordedObjectList();
    procs().rect(3, &r);
    int16_t only = GetLastRecordedObject();
    EXPECT_EQ(EndRecordedObjectList(1), only);

    BeginRecordedObjectList();
    std::vector<int16_t> three;
    for (int i = 0; i < 3; ++i) {
        procs().oval(3, &r);
        three.push_back(GetLastRecordedObject());
    }
    int16_t group = EndRecordedObjectList(1);
    ASSERT_GT(group, 1);
    EXPECT_EQ(ChildrenOf(group), three);

    BeginRecordedObjectList();
    procs().rect(3, &r);
    int16_t dropped = GetLastRecordedObject();
    EXPECT_EQ(EndRecordedObjectList(0), 0);
    EXPECT_EQ(GetObjectRecord(dropped)->kind, kKindFree);

    // Nested: the inner group joins the outer list as one id.
    BeginRecordedObjectList();
    procs().rect(3, &r);
    int16_t outerFirst = GetLastRecordedObject();
    BeginRecordedObjectList();
    EXPECT_EQ(CountRecordedObjectLists(), 2);
    procs().rect(3, &r);
    procs().oval(3, &r);
    int16_t inner = EndRecordedObjectList(1);
    int16_t outer = EndRecordedObjectList(1);
    EXPECT_EQ(ChildrenOf(outer), (std::vector<int16_t>{outerFirst, inner}));
    EXPECT_EQ(CountRecordedObjectLists(), 0);
    ToggleDrawingRecorder();
    End();
}

TEST_F(RecorderTest, AGroupThatCannotBeMadeLeavesNothingBehind)
{
    Begin();
    ToggleDrawingRecorder();
    LongRect r = LRect(0, 0, 10, 10);
    BeginRecordedObjectList();
    procs().rect(3, &r);
    int16_t a = GetLastRecordedObject();
    procs().oval(3, &r);
    int16_t b = GetLastRecordedObject();
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS); // the container's id
    int16_t result = EndRecordedObjectList(1);
    WinplatResetMemoryTesting();
    ToggleDrawingRecorder();
    End();
    if (result == 0) {
        EXPECT_EQ(GetObjectRecord(a)->kind, kKindFree);
        EXPECT_EQ(GetObjectRecord(b)->kind, kKindFree);
    } else {
        // The table had room without memory: the group was made.
        EXPECT_EQ(ChildrenOf(result), (std::vector<int16_t>{a, b}));
    }
}

TEST_F(RecorderTest, NestedRecordersRestoreTheOuterOneExactly)
{
    PortProcTable* normal = LivePortProcs();
    Begin();
    ToggleDrawingRecorder();
    PortProcTable* outerTable = LivePortProcs();
    ASSERT_NE(outerTable, normal);
    BeginRecordedObjectList();
    LongRect r = LRect(0, 0, 10, 10);
    procs().rect(3, &r);
    int16_t outerLast = GetLastRecordedObject();
    SetRecorderCollects(0);

    // Three more, each begun inside the last and switched on.
    for (int i = 0; i < 3; ++i) {
        Begin();
        ToggleDrawingRecorder();
        BeginRecordedObjectList();
        procs().oval(3, &r);
    }
    EXPECT_EQ(CountRecordedObjectLists(), 1) << "the innermost recorder's own list";
    for (int i = 0; i < 3; ++i)
        End();

    EXPECT_TRUE(DrawingRecorderIsOn());
    EXPECT_EQ(LivePortProcs(), outerTable) << "the outer recorder is on again";
    EXPECT_EQ(GetLastRecordedObject(), outerLast);
    EXPECT_EQ(CountRecordedObjectLists(), 1);
    procs().rect(3, &r);
    SetRecorderCollects(1);
    EXPECT_EQ(EndRecordedObjectList(1), outerLast) << "collect was off for the second rectangle";
    End();
    EXPECT_EQ(LivePortProcs(), normal);
    EXPECT_FALSE(DrawingRecorderIsOn());
}

TEST_F(RecorderTest, ABeginWithoutMemoryChangesNothing)
{
    Begin();
    ToggleDrawingRecorder();
    PortProcTable* outerTable = LivePortProcs();
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(BeginDrawingRecorder(1), nullptr);
    WinplatResetMemoryTesting();
    EXPECT_EQ(LivePortProcs(), outerTable);
    EXPECT_TRUE(DrawingRecorderIsOn());
    End();
    EXPECT_FALSE(DrawingRecorderIsOn());
    ToggleDrawingRecorder(); // without a recorder: nothing
    EXPECT_FALSE(DrawingRecorderIsOn());
}

TEST_F(RecorderTest, RecordedLinesCarryThePortsArrowheadsInTheirBounds)
{
    Begin();
    LongPt a = {Fx(30), Fx(10)}, b = {Fx(30), Fx(60)};
    ToggleDrawingRecorder();
    procs().line(&a, &b);
    int16_t plain = GetLastRecordedObject();
    port_.arrowsOn = 1;
    port_.arrowEnds = 1;
    StorePortField(&port_.arrows, kBuiltInArrowStyles[0]);
    procs().line(&a, &b);
    int16_t arrowed = GetLastRecordedObject();
    ToggleDrawingRecorder();
    End();

    ASSERT_GT(plain, 1);
    ASSERT_GT(arrowed, 1);
    EXPECT_EQ(GetObjectRecord(arrowed)->kind, kKindLine);
    LongRect p, q;
    GetObjectLongRect(&p, plain);
    GetObjectLongRect(&q, arrowed);
    EXPECT_EQ(p.left, Fx(10));
    EXPECT_EQ(p.right, Fx(60));
    EXPECT_EQ(p.top, Fx(30));
    EXPECT_EQ(GetObjectArrowEnds(plain), 0);
    EXPECT_EQ(GetObjectArrowEnds(arrowed), 1) << "a head at the second end";
    EXPECT_LT(q.top, p.top) << "the head widens the bounds";
    EXPECT_GT(q.bottom, p.bottom);
}

TEST_F(RecorderTest, ArrowheadsThroughSlot74AreDrawnNotRecorded)
{
    Begin();
    port_.arrowsOn = 1;
    StorePortField(&port_.arrows, kBuiltInArrowStyles[0]);
    procs().setPenPatternIndex(kSolid);
    procs().setFillPatternIndex(kSolid);
    ToggleDrawingRecorder();
    BeginRecordedObjectList();
    LongPt from = {Fx(30), Fx(5)}, tip = {Fx(30), Fx(60)};
    LongRect bounds = {};
    procs().drawArrowhead(&from, &tip, &bounds);
    EXPECT_EQ(EndRecordedObjectList(1), 0) << "no object";
    EXPECT_TRUE(DrawingRecorderIsOn());
    ToggleDrawingRecorder();
    End();
    EXPECT_GT(canvas().NotWhite().size(), 0u) << "the head was drawn";
}

} // namespace

namespace {

class RecordedTextTest : public RecorderTest {
protected:
    // The document's edit record, as the document defaults make it.
    void SetUp() override
    {
        RecorderTest::SetUp();
        if (TEGlobalRecord() == 0) {
            RECT none = {0, 0, 0, 0};
            TESetGlobalRecord(TEStyleNew(&none, &none));
            made_ = true;
        }
        ASSERT_NE(TEGlobalRecord(), 0);
        procs().setScale(Fx(1), Fx(1));
        LongPt origin = {0, 0};
        procs().setOrigin(&origin);
    }
    void TearDown() override
    {
        if (made_) {
            TEDispose(TEGlobalRecord());
            TESetGlobalRecord(0);
        }
        RecorderTest::TearDown();
    }
    void SetPortText()
    {
        procs().setTextFont(0);
        procs().setTextSize(12);
        procs().setTextFace(0);
        procs().setTextAlign(10);  // top, left
    }
    static std::vector<int16_t> TextObjects()
    {
        std::vector<int16_t> ids;
        for (int16_t id = 2; IsObjectIdInUse(id); ++id)
            if (GetObjectKind(id) == kKindText)
                ids.push_back(id);
        return ids;
    }
    bool made_ = false;
};

TEST_F(RecordedTextTest, DrawnTextBecomesATextObjectAtThePen)
{
    Begin();
    ToggleDrawingRecorder();
    LiveDrawHooks()->beginSession();
    SetPortText();
    LongPt pen = {Fx(20), Fx(15)};
    procs().moveTo(&pen);
    procs().drawTextAtPen(5, "Hello");
    LiveDrawHooks()->endSession();
    ToggleDrawingRecorder();
    End();
    std::vector<int16_t> texts = TextObjects();
    ASSERT_EQ(texts.size(), 1u);
    LongRect bounds;
    GetObjectLongRect(&bounds, texts[0]);
    EXPECT_EQ(bounds.left, Fx(15));
    EXPECT_EQ(bounds.top, Fx(20));
    EXPECT_GT(bounds.right, bounds.left);
    EXPECT_GT(bounds.bottom, bounds.top);
    EXPECT_EQ(GetObjectRecord(texts[0])->param2, 1);
}

TEST_F(RecordedTextTest, AnOpenTextCollectsEveryDrawnPieceIntoOneObject)
{
    Begin();
    LiveDrawHooks()->beginSession();
    SetPortText();
    BeginRecordedText(1);
    ToggleDrawingRecorder();
    procs().drawTextAtPen(2, "Ab");
    procs().drawTextAtPen(2, "cd");
    ToggleDrawingRecorder();
    LongRect anchor = {Fx(30), Fx(40), Fx(30), Fx(40)};
    int16_t text = EndRecordedText(&anchor);
    LiveDrawHooks()->endSession();
    End();
    ASSERT_GT(text, 1);
    EXPECT_EQ(TextObjects(), std::vector<int16_t>{text});
    LongRect bounds;
    GetObjectLongRect(&bounds, text);
    EXPECT_EQ(bounds.left, Fx(40));
    EXPECT_EQ(bounds.top, Fx(30));
    EXPECT_GT(bounds.right, bounds.left);
    EXPECT_EQ(EndRecordedText(&anchor), 0);  // nothing open any more
}

} // namespace
