#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/gdi/font_test_canvas.h"
#include "win/testing/gdi.h"

namespace {

struct Drawn {
    RECT ink;
    POINT position;  // current position after the text
};

// Draws "HHHHHH" at (200, 200) with the baseline at the reference point, at an
// escapement in tenths, and answers the ink and the moved position. With
// MARDEL_TEXT_PNG_DIR set the picture is saved there for a look.
Drawn DrawRotated(int escapement)
{
    TextCanvas canvas(400, 400);
    TestFont font("Arial", -40, escapement);
    SelectObject(canvas.dc, font.font);
    SetTextAlign(canvas.dc, TA_BASELINE | TA_UPDATECP);
    MoveTo(canvas.dc, 200, 200);
    EXPECT_TRUE(TextOut(canvas.dc, 0, 0, "HHHHHH", 6));
    if (const char* dir = std::getenv("MARDEL_TEXT_PNG_DIR"))
        WinplatSaveDCPng(canvas.dc, nullptr, (std::string(dir) + "/rotated_" + std::to_string(escapement) + ".png").c_str());
    DWORD position = GetCurrentPosition(canvas.dc);
    return Drawn{canvas.Ink(), POINT{static_cast<int16_t>(LOWORD(position)), static_cast<int16_t>(HIWORD(position))}};
}

}  // namespace

TEST(TextRotation, TheInkTurnsWithTheEscapement)
{
    TextCanvas measure(8, 8);
    TestFont upright("Arial", -40);
    SelectObject(measure.dc, upright.font);
    int width = LOWORD(GetTextExtent(measure.dc, "HHHHHH", 6));
    TEXTMETRIC tm{};
    GetTextMetrics(measure.dc, &tm);

    Drawn flat = DrawRotated(0);
    int inkWidth = flat.ink.right - flat.ink.left;
    int inkHeight = flat.ink.bottom - flat.ink.top;
    EXPECT_EQ(flat.ink.bottom, 200);             // on the baseline
    EXPECT_GE(flat.ink.left, 200);
    EXPECT_NEAR(inkWidth, width, 8);
    EXPECT_LT(inkHeight, tm.tmAscent);
    EXPECT_EQ(flat.position.x, 200 + width);
    EXPECT_EQ(flat.position.y, 200);

    // A quarter turn: the baseline runs up the page, the glyphs' tops face left.
    Drawn up = DrawRotated(900);
    EXPECT_NEAR(up.ink.right - up.ink.left, inkHeight, 1);
    EXPECT_NEAR(up.ink.bottom - up.ink.top, inkWidth, 1);
    EXPECT_EQ(up.ink.right, 200);
    EXPECT_LE(up.ink.bottom, 201);
    EXPECT_EQ(up.position.x, 200);
    EXPECT_EQ(up.position.y, 200 - width);

    // Half of that: up and to the right, along the diagonal.
    Drawn diagonal = DrawRotated(450);
    double c = std::cos(3.14159265358979 / 4);
    int expected = static_cast<int>(std::lround((inkWidth + inkHeight) * c));
    EXPECT_NEAR(diagonal.ink.right - diagonal.ink.left, expected, 3);
    EXPECT_NEAR(diagonal.ink.bottom - diagonal.ink.top, expected, 3);
    EXPECT_GE(diagonal.ink.left, 200 - inkHeight);
    EXPECT_LE(diagonal.ink.bottom, 203);
    EXPECT_NEAR(diagonal.position.x, 200 + width * c, 1);
    EXPECT_NEAR(diagonal.position.y, 200 - width * c, 1);

    // Escapements wrap: -900 is 2700, and 3600 is 0.
    Drawn down = DrawRotated(-900);
    EXPECT_EQ(down.ink.left, 200);
    EXPECT_EQ(down.position.y, 200 + width);
    Drawn full = DrawRotated(3600);
    EXPECT_EQ(full.ink.left, flat.ink.left);
    EXPECT_EQ(full.ink.right, flat.ink.right);
}
