// The drawing driver: a document of every built kind against a golden
// picture, arrowheads and dashes through the driver, page tiles, the user
// abort every fourth object, the layer range, RedrawObject's two areas,
// attached chains, groups and the outline of one object.
#include <cstring>
#include <vector>

#include "core/app_globals.h"
#include "document/guides.h"
#include "document/selection.h"
#include "render/document_draw.h"
#include "render/document_draw_pages.h"
#include "render/draw_hooks.h"
#include "render/object_draw_table.h"
#include "shapes/geometry/point_block.h"
#include "shapes/kinds/line_objects.h"
#include "shapes/kinds/object_styles.h"
#include "tests/render_objects/render_fixture.h"
#include "win/testing/clock.h"
#include "win/user_input.h"
#include "win/user_message.h"
#include "win/user_window.h"

namespace {

class DocumentDraw : public RenderDocument {
protected:
    void SetUp() override
    {
        static DWORD clock = 5000000;
        clock += 100000;
        WinplatSetTestClock(clock);
        RenderDocument::SetUp();
    }
    void TearDown() override
    {
        // Let a latched user abort run out and drop queued keys.
        WinplatAdvanceTestClock(1000);
        MSG msg;
        while (PeekMessage(&msg, 0, WM_KEYDOWN, WM_KEYUP, PM_REMOVE)) {
        }
        WinplatUseRealClock();
        RenderDocument::TearDown();
    }

    RECT All() const { return RECT{0, 0, static_cast<int16_t>(Width()), static_cast<int16_t>(Height())}; }

    // A path object whose data is the given points.
    int16_t MakePath(uint8_t kind, std::initializer_list<std::pair<int, int>> points)
    {
        int16_t id = Make(kind, 0, 0, 1, 1, PointBlockSize(static_cast<int32_t>(points.size())));
        std::vector<uint8_t> bytes(static_cast<size_t>(PointBlockSize(static_cast<int32_t>(points.size()))));
        PointBlock header = {0, static_cast<uint32_t>(points.size())};
        std::memcpy(bytes.data(), &header, sizeof header);
        int left = 32767, top = 32767, right = -32768, bottom = -32768;
        size_t at = sizeof header;
        for (auto [h, v] : points) {
            LongPt p = {Fx(v), Fx(h)};
            std::memcpy(bytes.data() + at, &p, sizeof p);
            at += sizeof p;
            left = std::min(left, h);
            right = std::max(right, h);
            top = std::min(top, v);
            bottom = std::max(bottom, v);
        }
        std::memcpy(GetObjectDataPtr(id), bytes.data(), bytes.size());
        LongRect b = LRect(left, top, right, bottom);
        SetObjectLongRect(&b, id);
        return id;
    }

    // A line from (h1, v1) to (h2, v2).
    int16_t MakeLine(int h1, int v1, int h2, int v2, int8_t pen)
    {
        int16_t id = Make(kKindLine, std::min(h1, h2), std::min(v1, v2), std::max(h1, h2), std::max(v1, v2),
                          kLineDashOffset);
        LineData line = {};
        line.h1 = static_cast<int16_t>(h1);
        line.v1 = static_cast<int16_t>(v1);
        line.h2 = static_cast<int16_t>(h2);
        line.v2 = static_cast<int16_t>(v2);
        line.arrows = kBuiltInArrowStyles[1];
        WriteLineData(&line, static_cast<uint8_t*>(GetObjectDataPtr(id)));
        Style(id, 0, kSolid, pen);
        GetObjectRecord(id)->param2 = 0;
        return id;
    }

    std::vector<int16_t> began_;
};

class GoldenDraw : public DocumentDraw {
protected:
    int Width() const override { return 96; }
    int Height() const override { return 72; }
};

TEST_F(GoldenDraw, EveryBuiltKind)
{
    int16_t rect = Make(kKindRectangle, 4, 4, 24, 20);
    Style(rect, 204, kSolid, 1); // a half-tone grey fill
    int16_t round = Make(kKindRoundRect, 28, 4, 48, 20);
    GetObjectRecord(round)->param1 = 8;
    GetObjectRecord(round)->param2 = 8;
    Colours(round, kBlue, kWhite);
    int16_t oval = Make(kKindOval, 52, 4, 72, 20);
    Colours(oval, kRed, kWhite);
    int16_t arc = Make(kKindArc, 76, 4, 92, 20);
    GetObjectRecord(arc)->param1 = 0;
    GetObjectRecord(arc)->param2 = 180;
    int16_t triangle = MakePath(kKindPolygon, {{4, 40}, {14, 26}, {24, 40}, {4, 40}});
    Style(triangle, 0, kSolid, 2);
    int16_t smooth = MakePath(kKindPolygon, {{28, 40}, {38, 26}, {48, 40}, {28, 40}});
    GetObjectRecord(smooth)->flags = kObjectSmoothed;
    int16_t curve = MakePath(kKindBezier, {{52, 40}, {56, 24}, {68, 24}, {72, 40}});
    Style(curve, 0, kSolid, 1);
    int16_t line = MakeLine(76, 26, 92, 40, 1);
    int16_t picture = Make(kKindPicture, 4, 46, 44, 68);
    int16_t text = Make(kKindText, 48, 46, 70, 68, 38);
    int16_t crossed = 35;
    std::memcpy(static_cast<uint8_t*>(GetObjectDataPtr(text)) + 22, &crossed, 2);
    Style(text, 0, 0, 0);
    (void)line;
    (void)picture;

    RECT all = All();
    DrawDocumentLayers(&all, 0);
    ExpectGolden("every_kind");
}

TEST_F(GoldenDraw, ArrowheadsAndDashesThroughTheDriver)
{
    int16_t arrows = MakeLine(8, 12, 88, 12, 2);
    GetObjectRecord(arrows)->param2 = kLineArrowAtFirst | kLineArrowAtSecond;
    int16_t dashed = MakeLine(8, 36, 88, 36, 1);
    DashRecord dash = {};
    dash.count = 2;
    dash.lengths[0] = Fx(6);
    dash.lengths[1] = Fx(3);
    ASSERT_EQ(SetLineDash(dashed, &dash), 0);
    GetObjectRecord(dashed)->param2 = kLineDashed | kLineArrowAtSecond;
    // A thick dashed line: its dashes are filled pieces of the pen's width.
    int16_t thick = MakeLine(8, 58, 88, 58, 4);
    ASSERT_EQ(SetLineDash(thick, &dash), 0);
    GetObjectRecord(thick)->param2 = kLineDashed;

    RECT all = All();
    DrawDocumentLayers(&all, 0);
    // The heads stand beyond the shaft's pen on both ends.
    auto inkRows = [&](int x, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            n += Ink(x, y) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(inkRows(48, 2, 22), 2) << "the shaft keeps its pen";
    EXPECT_GT(inkRows(12, 2, 22), 2);
    EXPECT_GT(inkRows(84, 2, 22), 2);
    // The dashes leave gaps along both dashed lines; the thick one's dashes
    // are its full width.
    for (int v : {36, 58}) {
        int gaps = 0;
        for (int x = 10; x < 80; ++x)
            gaps += (Ink(x, v) != Ink(x + 1, v)) ? 1 : 0;
        EXPECT_GE(gaps, 10) << v;
    }
    int widest = 0;
    for (int x = 10; x < 80; ++x)
        widest = std::max(widest, inkRows(x, 50, 66));
    EXPECT_GE(widest, 4);
    ExpectGolden("arrows_dashes");
}

int16_t gAbortAt = 0;
std::vector<int16_t> gBegan;
int16_t RecordBegin(int16_t object)
{
    gBegan.push_back(object);
    if (object == gAbortAt)
        PostMessage(0, WM_KEYDOWN, VK_CANCEL, 0);
    return HookBeginObject(object);
}

TEST_F(DocumentDraw, AUserAbortStopsALayerOnlyAtAMultipleOfFourAndEndsTheWalk)
{
    std::vector<int16_t> ids;
    for (int i = 0; i < 10; ++i)
        ids.push_back(Make(kKindRectangle, 2 + 6 * i, 2, 6 + 6 * i, 8));
    // A second layer with one object.
    Handle table = LayerTableHandle();
    ASSERT_EQ(SetHandleSizeByRef(&table, 2 * sizeof(LayerRecord)), 0);
    SetLayerCount(2);
    LayerRecord second = *GetLayerRecord(0);
    second.objectList = NewHandle(0, GMEM_MOVEABLE);
    second.entries = 1;
    std::memcpy(GetLayerRecord(1), &second, sizeof second);
    SaveLayerObjectList(0);
    SelectLayer(1);
    int16_t upper = Make(kKindRectangle, 2, 20, 10, 30);
    SaveLayerObjectList(1);
    SelectLayer(0);

    ASSERT_NE(SaveDrawHooks(), nullptr);
    LiveDrawHooks()->beginObject = RecordBegin;
    struct Case {
        int16_t abortAt;
        size_t began;
    };
    // Aborting while object 2 or 6 (entries 2, 6) is drawn: the objects up to
    // the next multiple of four are filtered out, then the layer stops.
    for (Case c : {Case{ids[1], 2}, Case{ids[5], 6}, Case{ids[8], 9}}) {
        gBegan.clear();
        gAbortAt = c.abortAt;
        canvas().Clear(kWhite);
        RECT all = All();
        DrawDocumentLayers(&all, 0);
        EXPECT_EQ(gBegan.size(), c.began);
        EXPECT_FALSE(Ink(5, 25)) << "no later layer";
        WinplatAdvanceTestClock(1000);
    }
    // Without an abort both layers are drawn.
    gBegan.clear();
    gAbortAt = 0;
    RECT all = All();
    DrawDocumentLayers(&all, 0);
    EXPECT_EQ(gBegan.size(), 11u);
    EXPECT_EQ(gBegan.back(), upper);
    RestoreDrawHooks();
    DisposeHandle(GetLayerRecord(1)->objectList);
    GetLayerRecord(1)->objectList = 0;
}

TEST_F(DocumentDraw, TheLayerRangeDrawsOnlyLayersAboveTheCurrentOneAndIsReset)
{
    int16_t lower = Make(kKindRectangle, 2, 2, 10, 10);
    (void)lower;
    Handle table = LayerTableHandle();
    ASSERT_EQ(SetHandleSizeByRef(&table, 2 * sizeof(LayerRecord)), 0);
    SetLayerCount(2);
    LayerRecord second = *GetLayerRecord(0);
    second.objectList = NewHandle(0, GMEM_MOVEABLE);
    second.entries = 1;
    std::memcpy(GetLayerRecord(1), &second, sizeof second);
    SaveLayerObjectList(0);
    SelectLayer(1);
    Make(kKindRectangle, 20, 2, 30, 10);
    SaveLayerObjectList(1);
    SelectLayer(0);

    SetAppGlobalShort(40, 1);
    RECT all = All();
    DrawDocumentLayers(&all, 0);
    EXPECT_FALSE(Ink(5, 5));
    EXPECT_TRUE(Ink(25, 5));
    EXPECT_EQ(GetAppGlobalShort(40), 0);
    EXPECT_EQ(CurrentLayer(), 0);
    DisposeHandle(GetLayerRecord(1)->objectList);
    GetLayerRecord(1)->objectList = 0;
}

TEST_F(DocumentDraw, TheDrawingAreaGrowsByOnePointUnlessAskedNotTo)
{
    Make(kKindRectangle, 2, 2, 10, 10);
    RECT area = {10, 8, 30, 20};
    DrawDocumentLayers(&area, 0);
    LongRect grown = DrawingArea();
    EXPECT_EQ(grown.left, Fx(9));
    EXPECT_EQ(grown.top, Fx(7));
    EXPECT_EQ(grown.right, Fx(31));
    EXPECT_EQ(grown.bottom, Fx(21));
    SetAppGlobalShort(247, 1);
    DrawDocumentLayers(&area, 0);
    LongRect exact = DrawingArea();
    EXPECT_EQ(exact.left, Fx(10));
    EXPECT_EQ(exact.bottom, Fx(20));
}

TEST_F(DocumentDraw, PageTilesDrawEachPagesPartAndSkipEmptyPages)
{
    SetPage(32, 24, 2, 2);
    SetAppGlobalByte(242, 0x80);
    // Across the two top pages; nothing on the bottom ones.
    int16_t wide = Make(kKindRectangle, 20, 4, 44, 16);
    (void)wide;
    int tiles = 0;
    ASSERT_NE(SaveDrawHooks(), nullptr);
    static int* counter;
    counter = &tiles;
    LiveDrawHooks()->endPage = [](int16_t c, int16_t r, PageState* s, int32_t d) -> int16_t {
        ++*counter;
        return HookEndPage(c, r, s, d);
    };
    RECT all = All();
    DrawDocumentLayers(&all, 0);
    RestoreDrawHooks();
    EXPECT_EQ(tiles, 2);
    // The second page's part lies on its own sheet, 11 pixels further right.
    EXPECT_EQ(canvas().At(25, 10), kBlack);
    EXPECT_EQ(canvas().At(37, 10), kWhite) << "the gap between the sheets";
    EXPECT_EQ(canvas().At(50, 10), kBlack);
    EXPECT_EQ(Count(kBlack, 0, 0, 64, 48), 25 * 13);
}

TEST_F(DocumentDraw, RedrawObjectRepaintsTheOldAndTheNewAreaOnly)
{
    int16_t box = Make(kKindRectangle, 4, 4, 14, 14);
    Style(box, kSolid, 0, 0);
    RECT all = All();
    DrawDocumentLayers(&all, 0);
    ASSERT_EQ(canvas().At(8, 8), kBlack);
    // Marks the redraw must leave: far from both areas.
    SetPixel(canvas().dc(), 60, 40, kBlue);
    SetPixel(canvas().dc(), 22, 5, kBlue); // between the two areas

    // The previous state goes to scratch record 0, then the object moves.
    std::memcpy(GetObjectRecord(kScratchObject), GetObjectRecord(box), sizeof(ObjectRecord));
    LongRect moved = LRect(30, 10, 40, 20);
    SetObjectLongRect(&moved, box);
    EXPECT_EQ(RedrawObject(box), 0);
    EXPECT_EQ(canvas().At(8, 8), kWhite) << "old area erased";
    EXPECT_EQ(canvas().At(35, 15), kBlack) << "new area drawn";
    EXPECT_EQ(canvas().At(60, 40), kBlue);
    EXPECT_EQ(canvas().At(22, 5), kBlue) << "only the two areas, not their bounding box";
    EXPECT_EQ(GetAppGlobalShort(218), 0);

    // No memory: nothing drawn, -1.
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(RedrawObject(box), -1);
    WinplatResetMemoryTesting();
}

TEST_F(DocumentDraw, RedrawObjectRepaintsWhatAGroupsMembersCarry)
{
    int16_t box = Make(kKindRectangle, 4, 4, 14, 14);
    int16_t label = Make(kKindRectangle, 40, 30, 50, 40);
    RemoveObjectFromLayer(label);
    int16_t group = Make(kKindContainer, 4, 4, 14, 14, 10);
    InsertObject(group, box, 0);
    SetNextAttached(box, label); // attached later: the group's bounds leave it out
    RECT all = All();
    DrawDocumentLayers(&all, 0);
    ASSERT_TRUE(Ink(45, 35)) << "the attached object is drawn with its owner";

    // Paint over it; redrawing the group alone must bring it back.
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    RECT carried = {36, 26, 54, 44};
    FillRect(canvas().dc(), &carried, white);
    std::memcpy(GetObjectRecord(kScratchObject), GetObjectRecord(group), sizeof(ObjectRecord));
    EXPECT_EQ(RedrawObject(group), 0);
    EXPECT_TRUE(Ink(45, 35)) << "the member's attached area was repainted";
}

TEST_F(DocumentDraw, ThePendingAreaIsTheViewsClientArea)
{
    Make(kKindRectangle, 4, 4, 14, 14);
    RedrawPendingArea();
    EXPECT_FALSE(Ink(8, 8)) << "no view: nothing to redraw";

    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    constexpr HINSTANCE kInstance = 0x0042;
    wc.hInstance = kInstance;
    wc.lpszClassName = "PendingAreaView";
    RegisterClass(&wc);
    HWND view = CreateWindow("PendingAreaView", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, kInstance, nullptr);
    ASSERT_NE(view, 0);
    SetAppGlobalShort(258, static_cast<int16_t>(view));
    RedrawPendingArea();
    SetAppGlobalShort(258, 0);
    DestroyWindow(view);
    EXPECT_TRUE(Ink(8, 8)) << "inside the view's 10 x 10 client area";
    EXPECT_FALSE(Ink(13, 13)) << "outside it";
}

TEST_F(DocumentDraw, ARedrawNeverStartsInsideAnother)
{
    Make(kKindRectangle, 4, 4, 14, 14);
    RECT all = All();
    SetAppGlobalShort(218, 1);
    RedrawRect(&all, 1);
    EXPECT_FALSE(Ink(8, 8));
    SetAppGlobalShort(218, 0);
    RedrawRect(&all, 1);
    EXPECT_TRUE(Ink(8, 8));
}

TEST_F(DocumentDraw, AnEditedTextObjectIsLeftOutOfTheLayerPass)
{
    int16_t text = Make(kKindText, 4, 4, 30, 30, 38);
    int16_t crossed = 35;
    std::memcpy(static_cast<uint8_t*>(GetObjectDataPtr(text)) + 22, &crossed, 2);
    SetAppGlobalShort(46, text);
    RECT all = All();
    RedrawRect(&all, 1);
    EXPECT_TRUE(canvas().NotWhite().empty());
    EXPECT_EQ(GetObjectRecord(text)->kind, kKindText);
    SetAppGlobalShort(46, -1);
    RedrawRect(&all, 1);
    EXPECT_TRUE(Ink(4, 4));
}

std::vector<std::pair<int16_t, int16_t>> gDrawn; // (verb, object)
int32_t RecordRect(int16_t verb, int16_t object)
{
    gDrawn.push_back({verb, object});
    return ObjDrawRect(verb, object);
}

TEST_F(DocumentDraw, AnAttachedChainShowsOwnerFillChainFillsThenOwnerFrame)
{
    int16_t owner = Make(kKindRectangle, 4, 4, 30, 30);
    int16_t a = Make(kKindRectangle, 8, 8, 20, 20);
    int16_t b = Make(kKindRectangle, 10, 10, 24, 24);
    // The attached objects are carried, not listed.
    RemoveObjectFromLayer(a);
    RemoveObjectFromLayer(b);
    GetObjectRecord(owner)->nextAttached = a;
    GetObjectRecord(a)->nextAttached = b;
    GetObjectRecord(b)->nextAttached = 0;
    ASSERT_NE(SaveObjectDrawProcs(), nullptr);
    ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotRect) = RecordRect;
    gDrawn.clear();
    DrawObject(owner);
    RestoreObjectDrawProcs();
    std::vector<std::pair<int16_t, int16_t>> expected = {{2, owner}, {2, a}, {2, b}, {1, owner}};
    EXPECT_EQ(gDrawn, expected);

    // A chain that loops back is cut instead of drawn for ever.
    GetObjectRecord(b)->nextAttached = a;
    ASSERT_NE(SaveObjectDrawProcs(), nullptr);
    ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotRect) = RecordRect;
    gDrawn.clear();
    DrawObject(owner);
    RestoreObjectDrawProcs();
    EXPECT_LT(gDrawn.size(), 100u);
    GetObjectRecord(b)->nextAttached = 0;
}

int16_t gStopAfter = 0;
int16_t BeginGroupMember(int16_t object)
{
    gBegan.push_back(object);
    int16_t verb = HookBeginObject(object);
    if (object == gStopAfter || (gStopAfter == -1 && gBegan.size() == 2))
        PostMessage(0, WM_KEYDOWN, VK_CANCEL, 0);
    return verb;
}

TEST_F(DocumentDraw, AGroupDrawsMemberByMemberWithTheirOwnVerbsUntilAborted)
{
    int16_t group = Make(kKindContainer, 0, 0, 60, 40, 8);
    int16_t filled = Make(kKindRectangle, 2, 2, 12, 12);
    Style(filled, kSolid, 0, 0);
    int16_t framed = Make(kKindRectangle, 20, 2, 30, 12);
    Style(framed, 0, kSolid, 1);
    int16_t last = Make(kKindRectangle, 40, 2, 50, 12);
    for (int16_t m : {filled, framed, last}) {
        RemoveObjectFromLayer(m);
        AddObjectToContainer(group, m);
    }
    ASSERT_EQ(GetChildObject(group, -1), 3);
    ASSERT_NE(SaveDrawHooks(), nullptr);
    LiveDrawHooks()->beginObject = BeginGroupMember;
    gBegan.clear();
    gStopAfter = 0;
    DrawObject(group);
    EXPECT_EQ(gBegan.size(), 4u);
    EXPECT_EQ(canvas().At(7, 7), kBlack) << "filled";
    EXPECT_EQ(canvas().At(25, 7), kWhite) << "framed only";
    EXPECT_EQ(canvas().At(20, 7), kBlack);
    EXPECT_EQ(canvas().At(45, 7), kBlack);

    // An abort while the first member is drawn stops the walk after it.
    canvas().Clear(kWhite);
    gBegan.clear();
    gStopAfter = -1;
    DrawObject(group);
    RestoreDrawHooks();
    ASSERT_EQ(gBegan.size(), 2u);
    EXPECT_EQ(gBegan[0], group);
    int drawn = 0;
    for (int x : {7, 20, 45})
        drawn += Ink(x, 7) ? 1 : 0;
    EXPECT_EQ(drawn, 1);
}

TEST_F(DocumentDraw, AnOutlineWithAZeroPortPenStillDrawsOnePixel)
{
    int16_t oval = Make(kKindOval, 0, 0, 5, 5);
    Colours(oval, kRed, kWhite);
    procs().resetState();
    procs().setPenSize(0, 0);
    LongRect r = LRect(10, 10, 40, 30);
    DrawObjectAsOutline(&r, oval);
    EXPECT_TRUE(Ink(25, 10)) << "top of the frame";
    EXPECT_FALSE(Ink(25, 20)) << "never filled";
    EXPECT_EQ(canvas().At(25, 10), kBlack) << "the port's colours, not the object's";
    LongRect kept = {};
    GetObjectLongRect(&kept, oval);
    EXPECT_EQ(kept.right, Fx(5)) << "bounds put back";

    // Fitted into a rectangle, only the fill is drawn.
    canvas().Clear(kWhite);
    RECT box = {44, 10, 60, 30};
    DrawObjectInRect(&box, oval);
    EXPECT_EQ(canvas().At(52, 20), kRed);
    GetObjectLongRect(&kept, oval);
    EXPECT_EQ(kept.right, Fx(5));
}

} // namespace

namespace {

// A redraw ends with the guides over the objects and, while objects are
// selected, their handles drawn again.
TEST_F(DocumentDraw, RedrawRectEndsWithTheGuidesAndTheSelectionHandles)
{
    int16_t box = Make(kKindRectangle, 10, 10, 30, 30);
    Style(box, kSolid, 0, 0);
    TheDocumentState().guidesOn = 1;
    SetGuidePosition(false, 1, Fx(50));  // a vertical guide at h = 50
    RECT all = All();
    RedrawRect(&all, 0);
    EXPECT_NE(canvas().At(50, 40), kWhite) << "the guide";
    const int handlesBefore = Count(kBlack, 0, 0, 64, 48);

    AddToSelection(box);
    RedrawRect(&all, 0);
    EXPECT_NE(Count(kBlack, 0, 0, 64, 48), handlesBefore) << "handles drawn around the selection";

    // Variable 225 holds the handles back.
    SetAppGlobalShort(225, 1);
    canvas().Clear(kWhite);
    RedrawRect(&all, 0);
    EXPECT_EQ(Count(kBlack, 0, 0, 64, 48), handlesBefore);
    SetAppGlobalShort(225, 0);
    TheDocumentState().guidesOn = 0;
    SetGuidePosition(false, 1, 0);
}

}  // namespace
