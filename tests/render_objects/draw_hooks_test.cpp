// The drawing hooks: the table's save and restore, the verb and port state the
// begin-object hook sets, dimmed, coloured and hidden layers, page tiles
// without objects, and the nesting of drawing sessions.
#include <cstring>
#include <vector>

#include "render/document_draw.h"
#include "render/document_draw_pages.h"
#include "render/draw_hooks.h"
#include "render/drawing_session.h"
#include "render/state_procs.h"
#include "render/object_draw_table.h"
#include "tests/render_objects/render_fixture.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

using DrawHooksTest = RenderDocument;

// Packed port fields are compared by value, never bound to a reference.
template <typename T>
T Copy(T value)
{
    return value;
}

RECT WholeCanvas()
{
    return RECT{0, 0, 64, 48};
}

TEST_F(DrawHooksTest, SavesNestAndVariable261PointsAtTheLiveTable)
{
    DrawHookTable* live = LiveDrawHooks();
    EXPECT_EQ(GetAppGlobalLong(261), reinterpret_cast<intptr_t>(live));
    ASSERT_EQ(SaveDrawHooks(), live);
    live->acceptObject = [](int16_t) -> int16_t { return 0; };
    ASSERT_EQ(SaveDrawHooks(), live);
    live->beginLayer = [](LayerRecord*) -> int16_t { return 0; };
    RestoreDrawHooks();
    EXPECT_EQ(live->beginLayer, &HookBeginLayer);
    EXPECT_NE(live->acceptObject, &HookAcceptObject);
    RestoreDrawHooks();
    EXPECT_EQ(live->acceptObject, &HookAcceptObject);
    RestoreDrawHooks(); // nothing saved: no change
    EXPECT_EQ(live->link, nullptr);
    EXPECT_EQ(live->acceptObject, &HookAcceptObject);
}

TEST_F(DrawHooksTest, BeginObjectAnswersTheVerbTheObjectCanBeDrawnWith)
{
    struct Case {
        const char* what;
        uint8_t kind;
        uint8_t fill;
        uint8_t pen;
        int8_t penSize;
        int16_t verb;
    };
    const Case cases[] = {
        {"pen and fill", kKindRectangle, kSolid, kSolid, 1, 3},
        {"fill only", kKindOval, kSolid, 0, 1, 2},
        {"pen only", kKindPolygon, 0, kSolid, 2, 1},
        {"a pen pattern with no size is filled only", kKindRectangle, kSolid, kSolid, 0, 2},
        {"nothing", kKindRectangle, 0, 0, 0, 0},
        {"text is filled", kKindText, 0, kSolid, 1, 2},
        {"pictures are filled", kKindPicture, 0, kSolid, 1, 2},
        {"metafiles are filled", kKindMetafile, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int16_t id = Make(c.kind, 0, 0, 10, 10, c.kind == kKindText ? 38 : 0);
        Style(id, c.fill, c.pen, c.penSize);
        EXPECT_EQ(HookBeginObject(id), c.verb);
        EXPECT_EQ(Copy(port_.penMode), 8);
        if (c.verb & 1)
            EXPECT_EQ(Copy(port_.penWidth), Fx(c.penSize));
        else
            EXPECT_EQ(Copy(port_.penWidth), 0);
    }

    // A group answers 3 and leaves the port alone.
    int16_t group = Make(kKindContainer, 0, 0, 10, 10, 2);
    procs().setPenMode(3);
    procs().setPenSize(Fx(4), Fx(4));
    EXPECT_EQ(HookBeginObject(group), 3);
    EXPECT_EQ(Copy(port_.penMode), 3);
    EXPECT_EQ(Copy(port_.penWidth), Fx(4));
}

TEST_F(DrawHooksTest, DimmingMovesColoursHalfWayToWhite)
{
    struct Case {
        uint16_t channel;
        uint16_t dimmed;
    };
    const Case cases[] = {{0, 127 * 257}, {65535, 254 * 257}, {0x8000, (64 + 127) * 257}, {0x01FF, 127 * 257}};
    for (const Case& c : cases) {
        ColorStruct in = {};
        in.flags = 3;
        in.rgb = {c.channel, c.channel, c.channel};
        ColorStruct out = DimmedColor(in);
        EXPECT_EQ(out.flags, 0x8000);
        EXPECT_EQ(out.rgb.red, c.dimmed) << c.channel;
        EXPECT_EQ(out.rgb.blue, c.dimmed);
    }
}

// A layer record's display bytes.
void SetLayer(int16_t index, uint8_t visible, uint8_t dimmed, uint16_t overrideOn, COLORREF colour)
{
    LayerRecord* layer = GetLayerRecord(index);
    layer->active = visible;
    layer->dimmed = dimmed;
    layer->colorOverride = overrideOn;
    layer->overrideColorIndex = 0;
    layer->overrideRGB[0] = static_cast<uint16_t>(GetRValue(colour) * 257);
    layer->overrideRGB[1] = static_cast<uint16_t>(GetGValue(colour) * 257);
    layer->overrideRGB[2] = static_cast<uint16_t>(GetBValue(colour) * 257);
    if (index == CurrentLayer())
        std::memcpy(CurrentLayerCopy(), layer, sizeof *layer);
}

int gEndLayers = 0;
int16_t CountEndLayer(LayerRecord* layer)
{
    ++gEndLayers;
    return HookEndLayer(layer);
}

TEST_F(DrawHooksTest, LayersDrawHiddenDimmedAndColoured)
{
    int16_t box = Make(kKindRectangle, 10, 10, 30, 30);
    Style(box, kSolid, 0, 0);
    int16_t text = Make(kKindPicture, 34, 10, 60, 30);
    ASSERT_NE(SaveDrawHooks(), nullptr);
    LiveDrawHooks()->endLayer = CountEndLayer;
    RECT all = WholeCanvas();

    struct Case {
        const char* what;
        uint8_t visible, dimmed;
        uint16_t overrideOn;
        COLORREF inside;
        int endLayers;
    };
    const Case cases[] = {
        {"plain", 1, 0, 0, kBlack, 1},
        {"hidden: no end-layer hook", 0, 0, 0, kWhite, 0},
        {"dimmed", 1, 1, 0, RGB(127, 127, 127), 1},
        {"coloured", 1, 0, 1, kRed, 1},
        {"coloured wins over dimmed", 1, 1, 1, kRed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas().Clear(kWhite);
        SetLayer(0, c.visible, c.dimmed, c.overrideOn, kRed);
        gEndLayers = 0;
        DrawDocumentLayers(&all, 0);
        EXPECT_EQ(canvas().At(20, 20), c.inside);
        EXPECT_EQ(gEndLayers, c.endLayers);
    }

    // Dimmed pictures (and text and paint) get a half-tone laid over them,
    // which clears every other pixel of their ink: the top of the frame
    // alternates.
    canvas().Clear(kWhite);
    SetLayer(0, 1, 1, 0, kRed);
    DrawDocumentLayers(&all, 0);
    int changes = 0;
    for (int x = 36; x < 58; ++x)
        changes += canvas().At(x, 10) != canvas().At(x + 1, 10) ? 1 : 0;
    EXPECT_GT(changes, 8);
    // And the layer's procedures are back after the layer.
    EXPECT_EQ(procs().makePen, &PortMakePen);
    EXPECT_EQ(procs().setForeColor, &PortSetForeColor);
    EXPECT_EQ(LiveDrawHooks()->endObject, &HookEndObject);
    RestoreDrawHooks();
    (void)text;
}

int gTileCalls = 0;
int16_t CountTile(LongRect*, int16_t, int16_t, int32_t)
{
    ++gTileCalls;
    return 0;
}
uint32_t gVisited = 0;
int16_t RecordingEndPage(int16_t column, int16_t row, PageState* state, int32_t data)
{
    gVisited = state->pagesVisited;
    return HookEndPage(column, row, state, data);
}

TEST_F(DrawHooksTest, PagesWithoutObjectsAreSkippedAndLeaveThePortAlone)
{
    SetPage(32, 24, 2, 2);
    SetAppGlobalByte(242, 0x80);
    int16_t box = Make(kKindRectangle, 40, 30, 50, 40); // on page (1, 1) only
    (void)box;
    ASSERT_NE(SaveDrawHooks(), nullptr);
    LiveDrawHooks()->endPage = RecordingEndPage;
    LongPt origin = {Fx(3), Fx(5)};
    procs().setOrigin(&origin);
    HRGN before = Copy(port_.clipRegion);
    gTileCalls = 0;
    ForEachPageTile(nullptr, CountTile, 0);
    EXPECT_EQ(gTileCalls, 1);
    EXPECT_EQ(gVisited, 4u) << "every page is visited before the last";
    LongPt after;
    procs().getOrigin(&after);
    EXPECT_EQ(after.h, origin.h);
    EXPECT_EQ(after.v, origin.v);
    EXPECT_EQ(Copy(port_.clipRegion), before);
    RestoreDrawHooks();

    // A guide does not make a page hold objects, nor does a dimmed layer.
    GetObjectRecord(box)->flags = kObjectGuide;
    LongRect page;
    GetPageTileRect(&page, 1, 1);
    EXPECT_EQ(PageHasObjects(&page), 0);
    GetObjectRecord(box)->flags = 0;
    EXPECT_EQ(PageHasObjects(&page), 1);
    SetLayer(0, 1, 1, 0, kRed);
    EXPECT_EQ(PageHasObjects(&page), 0);
}

TEST_F(DrawHooksTest, NestedSessionsShareOneDCAndOnlyTheOutermostEndReleasesIt)
{
    HWND window = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, 0, 0, 0, nullptr);
    ASSERT_NE(window, 0);
    SetAppGlobalShort(258, static_cast<int16_t>(window));
    // A port that owns no DC: the session gets one of the document window.
    DrawPort own;
    OpenDrawPort(&own, 0);
    SetCurrentPort(&own);
    own.dcBorrowed = 0;
    HookBeginSession();
    HDC dc = own.dc;
    EXPECT_NE(dc, 0);
    EXPECT_EQ(Copy(own.window), window);
    EXPECT_NE(Copy(own.fontCache), 0u);
    HookBeginSession();
    EXPECT_EQ(Copy(own.dc), dc);
    EXPECT_EQ(Copy(own.sessionDepth), 2);
    HookEndSession();
    EXPECT_EQ(Copy(own.dc), dc);
    HookEndSession();
    EXPECT_EQ(Copy(own.sessionDepth), 0);
    EXPECT_EQ(Copy(own.dc), 0);
    EXPECT_EQ(Copy(own.window), 0);
    EXPECT_EQ(Copy(own.fontCache), 0u);
    CloseDrawPort(&own);
    SetCurrentPort(&port_);
    SetAppGlobalShort(258, 0);
    DestroyWindow(window);
}

TEST_F(DrawHooksTest, ALentDCIsNeverReleasedAndFinishDrawingBringsThePortBack)
{
    procs().setPenMode(3);
    procs().setPenSize(Fx(3), Fx(3));
    HDC mine = port_.dc;
    DrawPort before;
    std::memcpy(&before, &port_, sizeof before);

    Canvas other(20, 20);
    SetDrawingDC(other.dc(), 1, 1);
    EXPECT_EQ(Copy(port_.dc), other.dc());
    EXPECT_EQ(Copy(port_.dcBorrowed), 1);
    EXPECT_EQ(Copy(port_.sessionDepth), 1);
    EXPECT_EQ(Copy(port_.penWidth), Fx(1)) << "a fresh port draws one window pixel wide";
    LongRect r = LRect(2, 2, 12, 12);
    procs().setFillPatternIndex(kSolid);
    procs().rect(2, &r);
    EXPECT_EQ(other.At(5, 5), kBlack);
    FinishDrawing(1);
    EXPECT_EQ(Copy(port_.dc), mine);
    EXPECT_EQ(Copy(port_.penMode), 3);
    EXPECT_EQ(Copy(port_.penWidth), Fx(3));
    EXPECT_EQ(Copy(port_.sessionDepth), Copy(before.sessionDepth));
    EXPECT_EQ(canvas().At(5, 5), kWhite) << "nothing reached the port's own DC";
}

// The port's clip region survives a lent DC: the lending drops the port's
// region, and the one brought back must still be a region.
TEST_F(DrawHooksTest, AClipRegionComesBackAliveAfterALentDC)
{
    HRGN clip = CreateRectRgn(3, 4, 30, 40);
    procs().setClipRgn(clip);
    ASSERT_EQ(Copy(port_.clipRegion), clip);
    Canvas other(20, 20);
    SetDrawingDC(other.dc(), 1, 0);
    FinishDrawing(1);
    HRGN back = Copy(port_.clipRegion);
    ASSERT_NE(back, static_cast<HRGN>(0));
    RECT box{};
    EXPECT_NE(GetRgnBox(back, &box), ERROR);
    EXPECT_EQ(box.left, 3);
    EXPECT_EQ(box.bottom, 40);
}

} // namespace
