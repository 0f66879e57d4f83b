// The shell's drawing utilities: Fixed values as text, captions cut with an
// ellipsis, 3-D arrow buttons, the keyboard repeat delay, rectangle and menu
// helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/unit_settings.h"
#include "shell/app/interface_drawing.h"
#include "shell/app/three_d_objects.h"
#include "tests/dialogs/dialogs_fixture.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/profile.h"
#include "win/testing/gdi.h"
#include "win/testing/system.h"
#include "win/user.h"

namespace {

// Table-driven checks cover the text and timing helpers, and pixel checks cover the drawing
// helpers. The drawing tests share a fixture that selects a white bitmap and the palette font into
// a memory DC; each test draws there and then reads back single pixels or the bounds of everything
// that is not white. Some cases change shared settings, namely the decimal separator, the profile
// entry and the reported system version, and these are put back afterwards so that later tests do
// not see them.
constexpr Fixed kOne = 0x10000;

// The scale is the power of ten for the wanted decimals: 10 gives one and 100 gives two. A zero
// fraction is dropped unless keep is set, and plain zero stays "0" even then.
TEST(FixedToText, WritesDecimalsWithTheProgramsSeparator)
{
    struct Case {
        Fixed value;
        int16_t scale;
        int16_t keep;
        const char* text;
    };
    // Values are 16.16 fixed point, so 98304 / 65536 = 1.5. For -16384 the whole part is 0 and the
    // sign must still be written. For kOne - 200 the fraction is about 99.7 hundredths, which
    // rounds to 100 and carries into the whole part. 0x80000000 has no positive counterpart in 32
    // bits, so it cannot simply be negated.
    const Case cases[] = {
        {98304, 10, 0, "1.5"},          // 1.5
        {2 * kOne, 10, 0, "2"},
        {-16384, 100, 0, "-0.25"},
        {0, 100, 0, "0"},
        {0, 100, 1, "0"},
        {2 * kOne, 100, 1, "2.00"},
        {3277, 100, 0, "0.05"},         // 0.05 keeps the fraction's leading zero
        {-98304, 10, 0, "-1.5"},
        {kOne - 200, 100, 0, "1"},      // 0.997 rounds up to a whole number
        {98304, 100, 0, "1.50"},        // a non-zero fraction keeps all its digits
        {static_cast<Fixed>(0x80000000), 10, 0, "-32768"},
    };
    for (const Case& c : cases) {
        char text[32];
        // The result is the length without the terminating null.
        int16_t length = FixedToText(c.value, text, c.scale, c.keep);
        EXPECT_STREQ(text, c.text) << c.value << " at " << c.scale;
        EXPECT_EQ(length, static_cast<int16_t>(strlen(c.text))) << c.text;
    }
}

TEST(FixedToText, ServicesAndSeparator)
{
    char text[32];
    // This service keeps the zeros of a whole number, whereas FixToDecimalString writes 2 as plain
    // "2".
    EXPECT_EQ(FixToString2(kOne, text), 4);
    EXPECT_STREQ(text, "1.00");
    EXPECT_EQ(FixToDecimalString(98304, text, 10), 3);
    EXPECT_STREQ(text, "1.5");
    FixToDecimalString(2 * kOne, text, 10);
    EXPECT_STREQ(text, "2");
    // The separator is a program-wide setting, so it is put back right after the conversion and
    // before the check.
    CurrentUnitSettings().decimalSeparator = ',';
    FixToDecimalString(98304, text, 10);
    CurrentUnitSettings().decimalSeparator = '.';
    EXPECT_STREQ(text, "1,5");
}

// A separator left with no digits goes too, so "2.000" becomes "2". "100" has no separator and
// keeps its zeros, and the inner zero of "1.05" is not trailing.
TEST(TrimDecimalZeros, DropsZerosAfterTheSeparatorOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2.500", "2.5"}, {"2.000", "2"}, {"100", "100"}, {"0.0", "0"}, {"1.05", "1.05"}, {"", ""},
    };
    for (auto [in, out] : cases) {
        char text[16];
        // Trimming works in place, so each literal is first copied to a writable buffer.
        strcpy(text, in);
        EXPECT_EQ(TrimDecimalZeros(text), static_cast<int16_t>(strlen(out))) << in;
        EXPECT_STREQ(text, out) << in;
    }
}

class KeyRepeatDelay : public DialogsTest {
protected:
    void TearDown() override
    {
        // A null value deletes the profile entry.
        WriteProfileString("windows", "KeyboardDelay", nullptr);
        WinplatResetWindowsVersion();
        DialogsTest::TearDown();
    }
};

TEST_F(KeyRepeatDelay, FollowsTheKeyboardDelaySetting)
{
    struct Case {
        BYTE minor;
        const char* setting;
        int16_t delay;
    };
    // The delay is (setting + 1) x 250 milliseconds: 0 gives 250, 1 gives 500 and 3 gives 1000. An
    // absent entry counts as 2 and gives 750 under both versions.
    const Case cases[] = {
        {0, "1", 500},     // Windows 3.0 reads WIN.INI itself
        {0, nullptr, 750}, // absent: 2
        {10, "3", 1000},   // Windows 3.1 asks the system
        {10, "0", 250},
        {10, nullptr, 750},
    };
    for (const Case& c : cases) {
        WinplatSetWindowsVersion(3, c.minor);
        // Every row writes or deletes the entry, so no row depends on the one before it.
        WriteProfileString("windows", "KeyboardDelay", c.setting);
        EXPECT_EQ(GetKeyRepeatDelay(), c.delay) << "3." << int(c.minor) << " " << (c.setting ? c.setting : "-");
    }
}

// A white memory DC with the palette font, to draw into and read back.
class DrawingTest : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        CreateThreeDObjects(FALSE);
        HDC screen = GetDC(0);
        dc_ = CreateCompatibleDC(screen);
        // The bitmap is made from the screen DC because a new memory DC holds a one-pixel
        // monochrome bitmap, and a bitmap compatible with that would have no colours.
        bitmap_ = CreateCompatibleBitmap(screen, 120, 40);
        ReleaseDC(0, screen);
        old_ = SelectObject(dc_, bitmap_);
        oldFont_ = SelectObject(dc_, GetPaletteFont());
        Clear();
    }
    void TearDown() override
    {
        // The original objects go back first, since a bitmap cannot be deleted while it is
        // selected into a DC.
        SelectObject(dc_, oldFont_);
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        DeleteThreeDObjects(TRUE);
        DialogsTest::TearDown();
    }
    void Clear()
    {
        RECT all{0, 0, 120, 40};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // The columns and rows that hold non-white pixels.
    RECT Inked()
    {
        // The bounds start inverted, so a blank bitmap leaves right at -1, which the tiny-box
        // check relies on. Right and bottom are exclusive, one past the last inked pixel.
        RECT inked{SHRT_MAX, SHRT_MAX, -1, -1};
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 120; ++x) {
                if ((GetPixel(dc_, x, y) & 0xFFFFFF) == 0xFFFFFF)
                    continue;
                inked.left = std::min<int16_t>(inked.left, static_cast<int16_t>(x));
                inked.top = std::min<int16_t>(inked.top, static_cast<int16_t>(y));
                inked.right = std::max<int16_t>(inked.right, static_cast<int16_t>(x + 1));
                inked.bottom = std::max<int16_t>(inked.bottom, static_cast<int16_t>(y + 1));
            }
        }
        return inked;
    }
    void Keep(const char* name) { KeepPng(dc_, name); }
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ old_ = 0;
    HGDIOBJ oldFont_ = 0;
};

TEST_F(DrawingTest, CaptionsFitOrEndWithAnEllipsis)
{
    const RECT box{10, 5, 110, 25};
    const char* shortText = "Fore";
    DrawTextCentered(dc_, &box, shortText, 4);
    Keep("caption_centred");
    RECT inked = Inked();
    // GetTextExtent packs the width in the low word and the height in the high word.
    int width = LOWORD(GetTextExtent(dc_, shortText, 4));
    ASSERT_GT(inked.right, inked.left);
    // Centred: as much room on either side, to the pixel the glyphs leave.
    EXPECT_NEAR((inked.left + inked.right) / 2, 60, 2);
    // The inked width may be less than the text extent, because glyphs have blank side columns.
    EXPECT_LE(inked.right - inked.left, width);
    EXPECT_GE(inked.top, box.top);
    EXPECT_LE(inked.bottom, box.bottom);

    Clear();
    const char* longText = "A colour name far too long for its swatch";
    DrawTextCentered(dc_, &box, longText, static_cast<int16_t>(strlen(longText)));
    Keep("caption_cut");
    inked = Inked();
    EXPECT_GE(inked.left, box.left);
    EXPECT_LE(inked.left, box.left + 2);  // drawn from the left
    EXPECT_LE(inked.right, box.right);

    Clear();
    // At 6 pixels wide the box has no room even for the ellipsis.
    const RECT tiny{10, 5, 16, 25};
    DrawTextCentered(dc_, &tiny, longText, static_cast<int16_t>(strlen(longText)));
    EXPECT_LT(Inked().right, 0) << "nothing fits, nothing is drawn";
    // Drawing must leave the DC with its default alignment, or later text would be placed wrongly.
    EXPECT_EQ(GetTextAlign(dc_), static_cast<UINT>(TA_LEFT | TA_TOP));
}

// Each button is 16 pixels square, so pixels compare by their offset from the box corner.
// Direction 0 points up and 1 down; state bit 1 means enabled.
TEST_F(DrawingTest, ArrowButtonsShowStateAndDirection)
{
    const RECT up{4, 4, 20, 20};
    const RECT down{24, 4, 40, 20};
    const RECT pressed{44, 4, 60, 20};
    const RECT disabled{64, 4, 80, 20};
    DrawArrowButton(dc_, &up, 0, 1);
    DrawArrowButton(dc_, &down, 1, 1);
    DrawArrowButton(dc_, &pressed, 0, kArrowButtonPressed | 1);
    DrawArrowButton(dc_, &disabled, 0, 0);
    const RECT spin{84, 4, 100, 20};
    // The spin half appears in the kept picture but has no pixel check.
    DrawSpinArrowHalf(dc_, &spin, 1, 1);
    Keep("arrow_buttons");
    // Frame, white upper-left edge, shadowed lower-right.
    EXPECT_EQ(GetPixel(dc_, 4, 4) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(GetPixel(dc_, 6, 5) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(GetPixel(dc_, 12, 18) & 0xFFFFFF, 0x808080u);
    // The up arrow's tip is above its base; the down arrow's below.
    EXPECT_EQ(GetPixel(dc_, 12, 10) & 0xFFFFFF, 0x000000u);
    // The offsets (5, 6) and (5, 9) tell the directions apart: an up arrow is still narrow at the
    // upper one and wide at the lower.
    EXPECT_EQ(GetPixel(dc_, 9, 10) & 0xFFFFFF, 0xC0C0C0u);
    EXPECT_EQ(GetPixel(dc_, 9, 13) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(GetPixel(dc_, 29, 11) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(GetPixel(dc_, 29, 12) & 0xFFFFFF, 0xC0C0C0u);
    EXPECT_EQ(GetPixel(dc_, 32, 14) & 0xFFFFFF, 0x000000u);
    // Pressed: sunken edge, arrow one pixel down and right.
    EXPECT_EQ(GetPixel(dc_, 46, 5) & 0xFFFFFF, 0x808080u);
    // The up arrow's tip is at offset (8, 6); pressed it moves to (9, 7), which is (53, 11) in a
    // box starting at (44, 4).
    EXPECT_EQ(GetPixel(dc_, 53, 11) & 0xFFFFFF, 0x000000u);
    // Disabled: the arrow in grey.
    EXPECT_EQ(GetPixel(dc_, 72, 10) & 0xFFFFFF, 0x808080u);
}

TEST_F(DialogsTest, RectangleConversionAndMenuPositions)
{
    HWND window = CreateWindow("Static", "", WS_POPUP | WS_VISIBLE, 100, 50, 80, 60, 0, 0, kInstance, nullptr);
    ASSERT_NE(window, 0);
    RECT rect{1, 2, 30, 40};
    RectClientToScreen(window, &rect);
    // A popup without border or caption has its client origin at the window corner, so the
    // rectangle moves by exactly (100, 50).
    EXPECT_EQ(rect.left, 101);
    EXPECT_EQ(rect.top, 52);
    EXPECT_EQ(rect.right, 130);
    EXPECT_EQ(rect.bottom, 90);
    RectScreenToClient(window, &rect);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.bottom, 40);
    DestroyWindow(window);

    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 0x301, "One");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, 0x303, "Three");
    // The separator takes position 1, so the third entry is at 2. An unknown id and a null menu
    // both give -1.
    EXPECT_EQ(FindMenuItemPosition(menu, 0x303), 2);
    EXPECT_EQ(FindMenuItemPosition(menu, 0x301), 0);
    EXPECT_EQ(FindMenuItemPosition(menu, 0x302), -1);
    EXPECT_EQ(FindMenuItemPosition(0, 0x301), -1);
    DestroyMenu(menu);
}

}  // namespace
