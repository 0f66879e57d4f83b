// Document to window mapping through the current port.
#include <gtest/gtest.h>

#include "render/draw_port.h"
#include "render/view_mapping.h"

namespace {

constexpr Fixed F(double v)
{
    return static_cast<Fixed>(v * 65536.0);
}

// A port of the test's own at an odd address, as the document's port is.
class ViewMapping : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = CurrentPort();
        port_ = reinterpret_cast<DrawPort*>(block_ + 1);
        OpenDrawPort(port_, 0);
        SetCurrentPort(port_);
    }
    void TearDown() override { SetCurrentPort(previous_); }

    void SetView(Fixed scaleH, Fixed scaleV, Fixed originH, Fixed originV)
    {
        port_->viewScaleH = scaleH;
        port_->viewScaleV = scaleV;
        port_->origin = LongPt{originV, originH};
    }

    alignas(8) uint8_t block_[kDrawPortSize + 1]{};
    DrawPort* port_ = nullptr;
    DrawPort* previous_ = nullptr;
};

TEST_F(ViewMapping, RoundsHalvesTowardsPositiveInfinity)
{
    struct Case {
        Fixed x;
        int16_t pixel;
    } cases[] = {
        {F(1.5), 2}, {F(-1.5), -1}, {F(-0.5), 0}, {F(0.5), 1}, {F(0.49998), 0},
        {F(-2.50002), -3}, {F(2.75), 3}, {F(-2.25), -2}, {0, 0},
        // Beyond 16 bits only the low word is kept.
        {static_cast<Fixed>(0x9C400000u), static_cast<int16_t>(40000 - 65536)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundFixedToPixel(c.x), c.pixel) << c.x;
}

TEST_F(ViewMapping, ScaleOnePathMapsPointsAndLengths)
{
    LongPt p{F(10.5), F(3.25)};
    uint32_t packed = LongPtToPoint(&p);
    EXPECT_EQ(static_cast<int16_t>(packed & 0xFFFF), 3);
    EXPECT_EQ(static_cast<int16_t>(packed >> 16), 11);

    SetView(kFixedOne, kFixedOne, F(100), F(-20));
    EXPECT_EQ(DocToWindowH(F(103.5)), 4);
    EXPECT_EQ(DocToWindowV(F(-20.75)), -1);
    EXPECT_EQ(WindowLengthToDocH(7), 7 * kFixedOne);
    EXPECT_EQ(WindowToDocH(-3), F(97));
    EXPECT_EQ(WindowToDocV(5), F(-15));
    // The fast path uses the value itself: no saturation on large lengths.
    EXPECT_EQ(ScaleDocH(kFixedMax), kFixedMax);
}

TEST_F(ViewMapping, ScaledLengthsAndSaturation)
{
    SetView(F(2.0), F(0.5), 0, 0);
    EXPECT_EQ(DocLengthToWindowH(F(0.25)), 1);  // 0.5 rounds up
    EXPECT_EQ(DocLengthToWindowH(F(-0.25)), 0); // -0.5 rounds up to 0
    EXPECT_EQ(DocLengthToWindowV(F(3.0)), 2);   // 1.5
    EXPECT_EQ(WindowLengthToDocH(3), F(1.5));
    EXPECT_EQ(WindowLengthToDocV(3), F(6.0));
    // FixMul saturates instead of wrapping.
    EXPECT_EQ(ScaleDocH(F(20000.0)), kFixedMax);
    EXPECT_EQ(ScaleDocH(F(-20000.0)), kFixedMin);

    SetView(F(3.0), F(3.0), F(1.0), F(1.0));
    Fixed h = F(10.2);
    Fixed back = WindowToDocH(DocToWindowH(h));
    EXPECT_LE(std::abs(back - h), F(1.0 / 3.0) / 2 + 1); // within half a pixel's document size
}

TEST_F(ViewMapping, RectanglesKeepTheirCornerOrder)
{
    SetView(F(2.0), F(2.0), F(10.0), F(20.0));
    LongRect r{F(25.0), F(12.0), F(30.0), F(11.0)}; // right left of left
    RECT out{};
    LongRectToRect(&r, &out);
    EXPECT_EQ(out.left, 4);
    EXPECT_EQ(out.top, 10);
    EXPECT_EQ(out.right, 2);
    EXPECT_EQ(out.bottom, 20);

    LongRect back{};
    RectToLongRect(&out, &back);
    EXPECT_EQ(back.top, F(25.0));
    EXPECT_EQ(back.left, F(12.0));
    EXPECT_EQ(back.bottom, F(30.0));
    EXPECT_EQ(back.right, F(11.0));

    LongRect fixedRect{};
    LongRect fine{F(20.25), F(10.25), F(21.0), F(10.75)};
    LongRectToFixedRect(&fine, &fixedRect);
    EXPECT_EQ(fixedRect.top, F(0.5));
    EXPECT_EQ(fixedRect.left, F(0.5));
    EXPECT_EQ(fixedRect.bottom, F(2.0));
    EXPECT_EQ(fixedRect.right, F(1.5));
}

TEST_F(ViewMapping, NoCurrentPortAnswersZero)
{
    SetCurrentPort(nullptr);
    EXPECT_EQ(DocToWindowH(F(5.0)), 0);
    EXPECT_EQ(WindowToDocV(5), 0);
    LongPt p{F(1), F(1)};
    EXPECT_EQ(LongPtToPoint(&p), 0u);
}

} // namespace
