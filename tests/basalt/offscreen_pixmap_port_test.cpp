// A pixel map's own device context and port: drawing through the port
// procedures lands in the map's pixels, the brackets keep the current port
// straight, the conversions follow the map's bounds, and the map draws back
// into an outer port.
#include "tests/basalt/pixmap_port_fixture.h"

namespace {

TEST_F(PixPortTest, PortProceduresDrawIntoThePixelsAtEveryDepth)
{
    for (int depth : {1, 4, 8, 24}) {
        SCOPED_TRACE(depth);
        COffscrnPixMap* map = HalfScaleMap(depth);
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->BeginOffscreen(), 0);
        DrawPort* own = CurrentPort();
        ASSERT_NE(own, &outer_);
        EXPECT_EQ(+own->dc, +map->offDC);
        EXPECT_EQ(+own->portType, depth == 1 ? 2 : 1);
        PortProcTable* procs = LivePortProcs();
        // A 1-bit map's port draws in black whatever colour is asked.
        ColorStruct fore = depth == 1 ? ColourOf(0, 0, 0) : ColourOf(255, 0, 0);
        ColorStruct back = ColourOf(255, 255, 255);
        procs->setColors(&fore, &back);
        LongRect box = {Pts(24), Pts(14), Pts(32), Pts(26)}; // pixels (2, 2) to (8, 6)
        procs->rect(kVerbPaint, &box);
        LongPt a = {Pts(50), Pts(10)}, b = {Pts(50), Pts(50)}; // pixel row 15
        procs->line(&a, &b);
        ASSERT_EQ(map->EndOffscreen(), 0);
        EXPECT_EQ(CurrentPort(), &outer_);

        // The same calls through a port over an ordinary surface with the
        // map's view give the shape the map must hold.
        Canvas reference(20, 16);
        DrawPort plain;
        OpenReferencePort(&plain, reference.dc());
        // A 24-bit map drew through its private table; the plain port uses the live one.
        procs = LivePortProcs();
        ColorStruct black = ColourOf(0, 0, 0);
        procs->setColors(&black, &back);
        procs->rect(kVerbPaint, &box);
        procs->line(&a, &b);
        CloseDrawPort(&plain);
        SetCurrentPort(&outer_);
        PixelSet shape = reference.NotWhite();
        ASSERT_GE(shape.size(), 20u);
        ASSERT_LT(shape.size(), 200u);

        uint32_t ink = depth == 1 ? 1 : depth == 24 ? 0x0000FF : 2;
        uint32_t paper = depth == 24 ? 0xFFFFFF : 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(Peek(map, x, y), shape.count({x, y}) ? ink : paper) << x << "," << y;
        if (depth == 1) {
            // The DC drew with its own table; the map keeps white, black.
            EXPECT_TRUE(QuadsEqual(Table(map)[0], kWhiteQuad));
            EXPECT_TRUE(QuadsEqual(Table(map)[1], kBlackQuad));
        }
        map->Dispose();
    }
}

TEST_F(PixPortTest, OneBitMapDrawsInkAndPaperByTheMapsBackColour)
{
    COffscrnPixMap* map = HalfScaleMap(1);
    ASSERT_NE(map, nullptr);
    std::memset(Bits(map), 0xFF, static_cast<size_t>(Data(map)->rowBytes) * 16); // all ink
    ASSERT_EQ(map->BeginOffscreen(), 0);
    PortProcTable* procs = LivePortProcs();
    // The map's back colour (white) paints paper; any other colour, ink.
    ColorStruct white = ColourOf(255, 255, 255);
    ColorStruct red = ColourOf(255, 0, 0);
    procs->setColors(&white, &red);
    LongRect left = {Pts(20), Pts(10), Pts(52), Pts(20)};   // pixel columns 0-4
    procs->rect(kVerbPaint, &left);
    procs->setColors(&red, &white);
    LongRect inner = {Pts(24), Pts(12), Pts(28), Pts(16)}; // pixels (1, 2) to (3, 4)
    procs->rect(kVerbPaint, &inner);
    // A 3-pixel pen in the back colour clears a band too.
    procs->setColors(&white, &red);
    procs->setPenSize(Pts(6), Pts(6));
    LongPt a = {Pts(40), Pts(36)}, b = {Pts(40), Pts(46)}; // row 10, columns 13-18
    procs->line(&a, &b);
    ASSERT_EQ(map->EndOffscreen(), 0);
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(Peek(map, 4, y), 0u) << y;
        EXPECT_EQ(Peek(map, 8, y), 1u) << y;
    }
    EXPECT_EQ(Peek(map, 2, 3), 1u);
    EXPECT_EQ(Peek(map, 15, 10), 0u);
    EXPECT_EQ(Peek(map, 15, 14), 1u);
    map->Dispose();
}

TEST_F(PixPortTest, TheMapsPortHoldsADrawingSessionWhileItsDCLives)
{
    InitDrawHooks();
    COffscrnPixMap* map = HalfScaleMap(8);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->MakeOffDC(), 0);
    auto* own = static_cast<DrawPort*>(map->port);
    Handle cache = own->fontCache;
    EXPECT_EQ(+own->sessionDepth, 1);
    EXPECT_NE(cache, 0u); // the session's font cache
    EXPECT_EQ(CurrentPort(), &outer_);
    ASSERT_EQ(map->DeleteOffDC(), 0);
    EXPECT_EQ(map->port, nullptr);
    map->Dispose();
    void* none = nullptr;
    AccessAppGlobal(261, &none, kAppGlobalSet);
}

TEST_F(PixPortTest, BracketsRefuseOutOfOrderAndKeepTheCurrentPort)
{
    COffscrnPixMap* map = HalfScaleMap(8);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->EndOffscreen(), -1);
    ASSERT_EQ(map->BeginOffscreen(), 0);
    DrawPort* own = CurrentPort();
    EXPECT_EQ(map->BeginOffscreen(), -1);
    EXPECT_EQ(map->DeleteOffDC(), -1);
    // Another port current: the map cannot end its drawing.
    SetCurrentPort(&outer_);
    EXPECT_EQ(map->EndOffscreen(), -1);
    SetCurrentPort(own);
    // Modifying the bits ends drawing and frees the DC; the last end resumes.
    EXPECT_EQ(map->BeginBitModify(), 0);
    EXPECT_EQ(map->offscreenState, 2);
    EXPECT_EQ(map->offDC, 0);
    EXPECT_EQ(CurrentPort(), &outer_);
    EXPECT_EQ(map->BeginBitModify(), 0);
    EXPECT_EQ(map->EndBitModify(), 0);
    EXPECT_EQ(map->offscreenState, 2);
    EXPECT_EQ(map->EndBitModify(), 0);
    EXPECT_EQ(map->offscreenState, 1);
    EXPECT_NE(map->offDC, 0);
    EXPECT_EQ(+CurrentPort()->dc, +map->offDC);
    EXPECT_EQ(map->EndOffscreen(), 0);
    // A nested session on the map's port keeps its DC.
    static_cast<DrawPort*>(map->port)->sessionDepth = 2;
    EXPECT_EQ(map->DeleteOffDC(), -1);
    static_cast<DrawPort*>(map->port)->sessionDepth = 1;
    EXPECT_EQ(map->DeleteOffDC(), 0);
    EXPECT_EQ(map->port, nullptr);
    map->Dispose();
    EXPECT_EQ(CurrentPort(), &outer_);
}

TEST_F(PixPortTest, ConversionsFollowTheBoundsAndTheOuterView)
{
    COffscrnPixMap* map = HalfScaleMap(4);
    ASSERT_NE(map, nullptr);
    // The outer view: scale 2, origin (0, 0).
    outer_.viewScaleH = outer_.viewScaleV = Pts(2);
    outer_.baseFactorH = outer_.baseFactorV = Pts(1) / 2;
    LongRect r = {Pts(24), Pts(14), Pts(32), Pts(26)};
    RECT pixels = {};
    ASSERT_EQ(map->RectFromMardelSpace(&pixels, &r), 0);
    EXPECT_EQ(pixels.left, 2);
    EXPECT_EQ(pixels.top, 2);
    EXPECT_EQ(pixels.right, 8);
    EXPECT_EQ(pixels.bottom, 6);
    LongRect back = {};
    ASSERT_EQ(map->RectToMardelSpace(&pixels, &back), 0);
    EXPECT_EQ(back.top, r.top);
    EXPECT_EQ(back.left, r.left);
    EXPECT_EQ(back.bottom, r.bottom);
    EXPECT_EQ(back.right, r.right);
    // Window (40, 60) of the outer view is document (20, 30): map pixel (5, 5).
    Point pt = {40, 60};
    ASSERT_EQ(map->PointFromPortSpace(&pt), 0);
    EXPECT_EQ(pt.x, 5);
    EXPECT_EQ(pt.y, 5);
    ASSERT_EQ(map->PointToPortSpace(&pt), 0);
    EXPECT_EQ(pt.x, 40);
    EXPECT_EQ(pt.y, 60);
    // New bounds reach the live port.
    LongRect wider = {Pts(0), Pts(0), Pts(16), Pts(20)};
    map->SetBound(&wider);
    LongRect doc = {Pts(4), Pts(5), Pts(8), Pts(10)};
    ASSERT_EQ(map->RectFromMardelSpace(&pixels, &doc), 0);
    EXPECT_EQ(pixels.left, 5);
    EXPECT_EQ(pixels.top, 4);
    EXPECT_EQ(CurrentPort(), &outer_);
    map->Dispose();
}

TEST_F(PixPortTest, DrawTakesPartlyCoveredPixelsWholeAndOneBitColoursComeBack)
{
    COffscrnPixMap* map = MakeMap(10, 10, 1);
    ASSERT_NE(map, nullptr);
    LongRect area = {0, 0, Pts(10), Pts(10)};
    map->SetBound(&area);
    std::memset(Bits(map), 0xFF, static_cast<size_t>(Data(map)->rowBytes) * 10); // all index 1
    ColorStruct red = ColourOf(255, 0, 0), blue = ColourOf(0, 0, 255);
    LivePortProcs()->setColors(&red, &blue);
    // Half of column 3 is inside: column 3 is drawn whole, as drawing pixel
    // columns 1 to 3 of rows 2 and 3 draws it.
    RECT whole = {1, 2, 4, 4};
    map->DrawPartial(&whole, -1);
    PixelSet expected = canvas_->Matching(RGB(255, 0, 0));
    canvas_->Clear(RGB(255, 255, 255));
    LongRect half = {Pts(2), Pts(1), Pts(4), Pts(3) + Pts(1) / 2};
    map->Draw(&half, 0);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(canvas_->Matching(RGB(255, 0, 0)), expected);
    canvas_->Clear(RGB(255, 255, 255));
    RECT short_ = {1, 2, 3, 4};
    map->DrawPartial(&short_, -1);
    EXPECT_NE(canvas_->Matching(RGB(255, 0, 0)), expected);
    EXPECT_TRUE(QuadsEqual(Table(map)[0], kWhiteQuad));
    EXPECT_TRUE(QuadsEqual(Table(map)[1], kBlackQuad));
    // Index 0 shows the back colour, index 1 the fore colour.
    Poke(map, 0, 0, 0);
    map->DrawAll(0);
    EXPECT_EQ(canvas_->At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(canvas_->At(9, 9), RGB(255, 0, 0));
    EXPECT_EQ(canvas_->At(10, 10), RGB(255, 255, 255));
    map->Dispose();
}

TEST_F(PixPortTest, DrawPartialModes)
{
    COffscrnPixMap* map = MakeMap(4, 4, 24);
    ASSERT_NE(map, nullptr);
    std::memset(Bits(map), 0, static_cast<size_t>(Data(map)->rowBytes) * 4); // black
    canvas_->Clear(RGB(0, 255, 0));
    RECT all = {0, 0, 4, 4};
    // The copy mode 2 (not source xor destination): black over green is magenta.
    map->SetCopyMode(2);
    map->DrawPartial(&all, -1);
    EXPECT_EQ(canvas_->At(3, 3), RGB(255, 0, 255));
    // Mode 10 keeps its low three bits: 2 again, back to green.
    map->DrawPartial(&all, 10);
    EXPECT_EQ(canvas_->At(3, 3), RGB(0, 255, 0));
    // Only the part asked for: the left half.
    RECT left = {0, 0, 2, 4};
    map->DrawPartial(&left, 0);
    EXPECT_EQ(canvas_->At(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(canvas_->At(3, 3), RGB(0, 255, 0));
    RECT outside = {10, 10, 12, 12};
    map->DrawPartial(&outside, 0);
    EXPECT_EQ(canvas_->At(3, 3), RGB(0, 255, 0));
    map->Dispose();
}

TEST_F(PixPortTest, DeviceMapsDrawWithTheirRasterOperationAndBecomeDibMaps)
{
    COffscrnPixMap* map = NewOffscrnPixMap();
    ASSERT_NE(map, nullptr);
    LongRect area = {0, 0, Pts(8), Pts(8)};
    ASSERT_EQ(map->IOffPixMap(&area, 24, 8, 8, nullptr, static_cast<int32_t>(kPixMapDeviceFlag)), 0);
    ASSERT_NE(map->bitmap, 0);
    ASSERT_EQ(map->MakeOffDC(), 0);
    RECT all = {0, 0, 8, 8};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(map->offDC, &all, red);
    DeleteObject(red);
    RECT quarter = {0, 0, 4, 4};
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(map->offDC, &quarter, blue);
    DeleteObject(blue);
    ASSERT_EQ(map->DeleteOffDC(), 0);

    canvas_->Clear(RGB(255, 255, 0));
    map->DrawDev(&all, 1); // SRCAND: yellow and red is red
    EXPECT_EQ(canvas_->At(6, 6), RGB(255, 0, 0));
    EXPECT_EQ(canvas_->At(1, 1), RGB(0, 0, 0));
    map->DrawDev(&all, static_cast<int32_t>(SRCCOPY));
    EXPECT_EQ(canvas_->At(1, 1), RGB(0, 0, 255));
    EXPECT_EQ(map->offDC, 0); // made for the call only

    ASSERT_EQ(map->ConvertDevToDib(), 0);
    EXPECT_EQ(map->bitmap, 0);
    EXPECT_EQ(map->GetPixelDepth(), 24);
    EXPECT_EQ(Peek(map, 1, 1), 0xFF0000u);
    EXPECT_EQ(Peek(map, 6, 6), 0x0000FFu);
    EXPECT_EQ(Data(map)->bitsOffset, 52u);
    EXPECT_EQ(map->ConvertDevToDib(), -1);
    map->Dispose();
}

TEST_F(PixPortTest, GetBitsFromScreenReadsIntoTheMapsDepth)
{
    COffscrnPixMap* map = MakeMap(6, 4, 8);
    ASSERT_NE(map, nullptr);
    RECT stripe = {12, 10, 15, 14};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(canvas_->dc(), &stripe, red);
    DeleteObject(red);
    RECT r = {10, 10, 16, 14};
    ASSERT_EQ(map->GetBitsFromScreen(canvas_->dc(), &r), 0);
    RGBColor c = {};
    map->GetPixelColor(POINT{3, 1}, &c);
    EXPECT_EQ(c.red >> 8, 255);
    EXPECT_EQ(c.green >> 8, 0);
    map->GetPixelColor(POINT{0, 1}, &c);
    EXPECT_EQ(c.green >> 8, 255);
    RECT empty = {10, 10, 10, 14};
    EXPECT_EQ(map->GetBitsFromScreen(canvas_->dc(), &empty), -108);
    map->Dispose();
}

TEST_F(PixPortTest, EraseForSrcOrModeWhitensUnderEveryNonWhitePixel)
{
    table_.Bind<svc::HLock>(&HLock);
    COffscrnPixMap* map = MakeMap(4, 1, 8);
    ASSERT_NE(map, nullptr);
    RGBQUAD* table = Table(map);
    table[0] = kWhiteQuad;
    table[1] = {0, 0, 255, 7};
    Poke(map, 0, 0, 1);
    Poke(map, 1, 0, 0);
    Poke(map, 2, 0, 1);
    Poke(map, 3, 0, 0);
    canvas_->Clear(RGB(0, 255, 0));
    RECT dst = {0, 0, 4, 1};
    EraseForSrcOrMode(canvas_->dc(), &dst, 0, 0, 4, 1, Data(map));
    EXPECT_EQ(canvas_->At(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(canvas_->At(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(canvas_->At(2, 0), RGB(255, 255, 255));
    EXPECT_TRUE(QuadsEqual(table[1], RGBQUAD{0, 0, 255, 7}));
    map->Dispose();

    COffscrnPixMap* deep = MakeMap(2, 1, 24);
    ASSERT_NE(deep, nullptr);
    std::memset(Bits(deep), 0, 8);
    canvas_->Clear(RGB(0, 255, 0));
    EraseForSrcOrMode(canvas_->dc(), &dst, 0, 0, 2, 1, Data(deep));
    EXPECT_EQ(canvas_->At(0, 0), RGB(0, 255, 0));
    deep->Dispose();
}

} // namespace
