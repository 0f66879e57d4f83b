// Bound dialog fields: number formats and units, typing, limits, spin
// arrows, statics with the bound value, drawn items and bitmap buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app_globals.h"
#include "shell/app/three_d_objects.h"
#include "shell/dialogs/dialog_geometry.h"
#include "shell/dialogs/fancy_controls.h"
#include "tests/dialogs/dialogs_fixture.h"
#include "win/gdi.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr int32_t kVarPrecision = 129;
constexpr int32_t kVarRulerUnit = 149;
constexpr int32_t kVarRulerMultiplier = 150;
constexpr int32_t kVarRulerZero = 151;
constexpr int16_t kField = 100;
constexpr int16_t kOther = 101;
constexpr int16_t kArrows = 102;
constexpr Fixed kOne = 0x10000;

// Changes the dialog saw (WM_COMMAND 0x1300), by control id.
std::vector<int> gChanges;

BOOL FieldDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        InitFancyDialog(dialog, lParam);
        return FALSE;
    }
    if (message == WM_COMMAND && HIWORD(lParam) == kFancyFieldChanged)
        gChanges.push_back(static_cast<int>(wParam));
    return FALSE;
}

class FancyFields : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        gChanges.clear();
        SetAppGlobalShort(kVarPrecision, 100);
        TemplateWriter writer = Writer();
        writer.Item(kEdit, "", kField, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 4, 4, 60, 12)
            .Item(kEdit, "", kOther, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 4, 20, 60, 12)
            .Item(kStatic, "", kArrows, kChild, 66, 4, 10, 12);
        dialog_ = MakeDialog(writer, FieldDialogProc);
        ASSERT_NE(dialog_, 0);
        field_ = GetDlgItem(dialog_, kField);
    }
    void TearDown() override
    {
        // The tests' variables are gone by now: the field must not read into
        // them as it loses the focus.
        if (FANCYDIALOGINFO* info = GetFancyDialogInfo(dialog_))
            for (int32_t i = 0; i < info->entryCount; ++i)
                info->entries[i].valuePointer = nullptr;
        DestroyWindow(dialog_);
        DialogsTest::TearDown();
    }
    void Bind(uint16_t kind, int32_t low, int32_t high, void* value)
    {
        ASSERT_EQ(BindFancyControl(dialog_, kField, kind, 0, low, high, value), 0);
        Beeps();
        gChanges.clear();
    }
    // Types as the keyboard would: each character through WM_CHAR.
    void Type(const char* text)
    {
        SetFocus(field_);
        for (const char* c = text; *c; ++c)
            SendMessage(field_, WM_CHAR, static_cast<WPARAM>(static_cast<uint8_t>(*c)), 1);
    }
    void Replace(const char* text)
    {
        SetFocus(field_);
        SendMessage(field_, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        Type(text);
    }
    void Leave() { SetFocus(GetDlgItem(dialog_, kOther)); }
    std::string Shown()
    {
        char text[64] = {0};
        GetWindowText(field_, text, sizeof text);
        return text;
    }
    HWND dialog_ = 0;
    HWND field_ = 0;
};

TEST_F(FancyFields, SmallIntegersTakeASignOnlyAtTheStart)
{
    int16_t value = 7;
    Bind(0x0103, -9999, 9999, &value);
    EXPECT_EQ(Shown(), "7");
    Replace("-12");
    EXPECT_EQ(Shown(), "-12");
    EXPECT_EQ(value, -12) << "read while typing";
    EXPECT_EQ(Beeps(), 0);
    Type("-");
    EXPECT_EQ(Beeps(), 1) << "a sign after a digit";
    Type("345");
    EXPECT_EQ(Shown(), "-1234") << "the sixth character is over the limit";
    Replace("-");
    Leave();
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Shown(), "0");
    EXPECT_FALSE(gChanges.empty());
    EXPECT_EQ(gChanges.back(), kField);
}

TEST_F(FancyFields, FixedValuesAreClampedWhenTheFieldIsLeft)
{
    Fixed value = 2 * kOne;
    Bind(0x0303, kOne, 4096 * kOne, &value);
    EXPECT_EQ(Shown(), "2.00");
    Replace("0.5");
    EXPECT_EQ(value, 2 * kOne) << "out of limits while typing: not stored";
    EXPECT_EQ(Beeps(), 0);
    Leave();
    EXPECT_EQ(value, kOne);
    EXPECT_EQ(Shown(), "1.00");
    EXPECT_EQ(Beeps(), 1);
    Replace("12.25");
    EXPECT_EQ(value, 12 * kOne + kOne / 4);
    Type("x");
    EXPECT_EQ(Beeps(), 1) << "a letter";
    SetFocus(field_);
    SendMessage(field_, EM_SETSEL, 0, MAKELPARAM(0, 0));
    Type("-");
    EXPECT_EQ(Beeps(), 1) << "no sign when the lower limit is not negative";
}

TEST_F(FancyFields, PercentAndAngleFormats)
{
    struct Case {
        uint16_t kind;
        int32_t low;
        int32_t high;
        const char* typed;
        int32_t stored;
        const char* shown;
    };
    const Case cases[] = {
        {0x0703, 0, 65536, "50", 32768, "50"},
        {0x0703, 0, 65536, "12.5", 8192, "12.5"},
        {0x0803, 0, 411776, "370", 11438, "10"},    // one turn around
        {0x0803, 0, 411776, "-90", 308833, "270"},  // -102943.5 truncates toward zero
        {0x0803, 0, 411776, "45", 51472, "45"},
    };
    for (const Case& c : cases) {
        int32_t value = 0;
        Bind(c.kind, c.low, c.high, &value);
        Replace(c.typed);
        Leave();
        EXPECT_EQ(value, c.stored) << c.typed;
        EXPECT_EQ(Shown(), c.shown) << c.typed;
    }
}

TEST_F(FancyFields, DistancesAndPositionsFollowTheUnitAndTheRulerZero)
{
    Fixed factor = 72 * kOne;  // a ruler of inches
    AccessAppGlobal(kVarRulerUnit, &factor, kAppGlobalSet);
    SetAppGlobalShort(kVarRulerMultiplier, 1);
    int16_t zero[2] = {36, 18};
    AccessAppGlobal(kVarRulerZero, zero, kAppGlobalSet);
    FANCYDIALOGINFO* info = GetFancyDialogInfo(dialog_);
    struct Case {
        uint16_t kind;
        int16_t unit;
        Fixed value;
        const char* shown;
    };
    const Case cases[] = {
        {0x0603, kUnitInches, 144 * kOne, "2.00"},
        {0x0603, kUnitPicas, 144 * kOne, "12.00"},
        {0x0603, kUnitCentimeters, 72 * kOne, "2.54"},
        {0x0603, kUnitRuler, 36 * kOne, "0.50"},
        {0x0603, kUnitPoints, 9 * kOne, "9.00"},
        {0x0403, kUnitPoints, 100 * kOne, "64.00"},  // minus the horizontal zero
        {0x0503, kUnitPoints, 100 * kOne, "82.00"},  // minus the vertical zero
        {0x0403, kUnitInches, 108 * kOne, "1.00"},
    };
    for (const Case& c : cases) {
        Fixed value = c.value;
        info->measurementUnit = c.unit;
        Bind(c.kind, -10000 * kOne, 10000 * kOne, &value);
        EXPECT_EQ(Shown(), c.shown) << c.kind << " unit " << c.unit;
        // Read back what is shown: the same value, to the precision shown.
        SendMessage(field_, kFancySetValue, kFancyRead, 0);
        EXPECT_NEAR(value, c.value, 2) << c.kind << " unit " << c.unit;
    }
    zero[0] = zero[1] = 0;
    AccessAppGlobal(kVarRulerZero, zero, kAppGlobalSet);
}

TEST_F(FancyFields, TextFieldsAcceptTypingOnlyWhenAllowed)
{
    char buffer[8] = "abc";
    Bind(0x0003, 8, 0, buffer);
    EXPECT_EQ(Shown(), "abc");
    Type("z");
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(Shown(), "abc");
    SendMessage(field_, EM_SETSEL, 0, MAKELPARAM(3, 3));
    Type("\b");
    EXPECT_EQ(Beeps(), 0);
    EXPECT_STREQ(buffer, "ab");

    Bind(0x1003, 8, 0, buffer);
    Replace("Layer 12345");
    EXPECT_EQ(Beeps(), 0);
    EXPECT_EQ(Shown(), "Layer 12") << "the edit holds range-low characters";
    EXPECT_STREQ(buffer, "Layer 1") << "the buffer that many with its terminator";
    EXPECT_FALSE(gChanges.empty()) << "a text field reports every reading";
}

TEST_F(FancyFields, MessagesChangeTheFormatAndTheLimits)
{
    int16_t value = 40;
    Bind(0x0103, 0, 100, &value);
    SendMessage(field_, kFancySetHigh, kFancyShow, 30);
    EXPECT_EQ(value, 30) << "re-shown within the new limit";
    EXPECT_EQ(Shown(), "30");
    SendMessage(field_, kFancyStepUp, 0, 0);
    EXPECT_EQ(value, 30);
    SendMessage(field_, kFancyStepDown, 0, 0);
    EXPECT_EQ(value, 29);
    int16_t other = 5;
    SetFancyControlValue(dialog_, kField, &other);
    EXPECT_EQ(Shown(), "5");
    SendMessage(field_, kFancySetLow, kFancyShow, 10);
    EXPECT_EQ(other, 10);
    Fixed fixedValue = 3 * kOne;
    SendMessage(field_, kFancySetValue, 0, reinterpret_cast<LPARAM>(&fixedValue));
    SendMessage(field_, kFancySetLow, 0, 0);
    SendMessage(field_, kFancySetHigh, 0, 10 * kOne);
    SetFancyControlFormat(dialog_, kField, 0x0303, 0);
    EXPECT_EQ(Shown(), "3.00");
    Replace("4.5");
    SetFancyControlFormat(dialog_, kField, 0x0303, 1);
    EXPECT_EQ(fixedValue, 4 * kOne + kOne / 2) << "the text read again";
}

// The spin arrows step the field they name; a press that lasts past the
// repeat delay steps on every pass of the tracking loop.
TEST_F(FancyFields, SpinArrowsStepTheirField)
{
    int16_t value = 5;
    Bind(0x0103, 0, 100, &value);
    ASSERT_EQ(BindFancyControl(dialog_, kArrows, kFancyArrows, 0, kField, 0, nullptr), 0);
    HWND arrows = GetDlgItem(dialog_, kArrows);
    RECT box{};
    GetWindowRect(arrows, &box);
    int x = (box.left + box.right) / 2;
    WinplatTestMouseMove(x, box.top + 2, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    WinplatTestMouseButton(0, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(value, 6);
    EXPECT_EQ(Shown(), "6");
    WinplatTestMouseMove(x, box.bottom - 2, 0);
    WinplatTestMouseButton(0, TRUE, 0);
    WinplatTestMouseButton(0, FALSE, 0);
    WinplatTestRunUntilIdle();
    EXPECT_EQ(value, 5);
    EXPECT_EQ(GetFocus(), field_) << "the field takes the focus back";
    EXPECT_EQ(SendMessage(field_, EM_GETSEL, 0, 0), MAKELPARAM(0, 1)) << "with its text selected";

    KeepScreen("spin_arrows_field");
}

TEST_F(DialogsTest, StaticsShowTheBoundValueInPlaceOfTheirMarker)
{
    TemplateWriter writer = Writer();
    writer.Item(kStatic, "Width ^? pt", 100, kChild, 4, 4, 100, 10)
        .Item(kStatic, "Width ^? pt", 101, kChild, 4, 20, 100, 10)
        .Item(kStatic, "Width ^? pt", 102, kChild, 4, 36, 100, 10)
        .Item(kStatic, "Size ^?", 103, kChild, 4, 52, 100, 10);
    HWND dialog = MakeDialog(writer, FieldDialogProc);
    int16_t width = 150;
    Fixed size = 98304;
    SetAppGlobalShort(kVarPrecision, 10);
    ASSERT_EQ(BindFancyControl(dialog, 100, 0x0104, 0, 0, 0, &width), 0);
    ASSERT_EQ(BindFancyControl(dialog, 101, 0x0004, 0, 0, 0, &width), 0);
    ASSERT_EQ(BindFancyControl(dialog, 102, 0x0104, 0, 0, 0, nullptr), 0);
    ASSERT_EQ(BindFancyControl(dialog, 103, 0x0304, 0, 0, 0, &size), 0);
    char text[64];
    GetDlgItemText(dialog, 100, text, sizeof text);
    EXPECT_STREQ(text, "Width 150 pt");
    GetDlgItemText(dialog, 101, text, sizeof text);
    EXPECT_STREQ(text, "Width  pt");
    GetDlgItemText(dialog, 102, text, sizeof text);
    EXPECT_STREQ(text, "Width ^? pt");
    GetDlgItemText(dialog, 103, text, sizeof text);
    EXPECT_STREQ(text, "Size 1.5");
    width = 75;
    SetFancyControlValue(dialog, 100, nullptr);
    GetDlgItemText(dialog, 100, text, sizeof text);
    EXPECT_STREQ(text, "Width 75 pt");
    DestroyWindow(dialog);
}

int gDrawCalls = 0;
void DrawCross(HWND control, HDC dc)
{
    ++gDrawCalls;
    RECT client{};
    GetClientRect(control, &client);
    MoveTo(dc, 0, 0);
    LineTo(dc, client.right, client.bottom);
}

TEST_F(DialogsTest, DrawnItemsAndBitmapButtons)
{
    CreateThreeDObjects(FALSE);
    TemplateWriter writer = Writer(160, 60);
    writer.Item(kStatic, "", 100, kChild | SS_BLACKFRAME, 4, 4, 60, 4)
        .Item(kStatic, "", 101, kChild, 70, 4, 20, 20)
        .Item(kButton, "", 102, kChild | BS_PUSHBUTTON | WS_TABSTOP, 4, 20, 60, 16)
        .Item(kButton, "OK", IDOK, kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 100, 30, 40, 14);
    HWND dialog = MakeDialog(writer, FieldDialogProc);
    ASSERT_EQ(BindFancyControl(dialog, 100, 0x0201, 0, 0, 0, nullptr), 0);
    gDrawCalls = 0;
    ASSERT_EQ(BindFancyControl(dialog, 101, 0x0301, 0, 0, 0, reinterpret_cast<void*>(&DrawCross)), 0);
    ASSERT_EQ(BindFancyControl(dialog, 102, 0x0000, 765, 0, 0, nullptr), 0);
    EXPECT_EQ(GetFancyDialogInfo(dialog)->entries[102 - GetFancyDialogInfo(dialog)->firstId].bitmapOwned, 1);
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
    WinplatTestRunUntilIdle();
    EXPECT_GT(gDrawCalls, 0);
    KeepScreen("drawn_items");
    HDC dc = GetDC(dialog);
    // The line runs along the top of the wide frame; the cross corner to corner.
    RECT line{};
    GetDialogItemRect(dialog, 100, &line);
    EXPECT_EQ(GetPixel(dc, line.left + 10, line.top) & 0xFFFFFF, 0x000000u);
    RECT cross{};
    GetDialogItemRect(dialog, 101, &cross);
    EXPECT_EQ(GetPixel(dc, cross.left + 1, cross.top + 1) & 0xFFFFFF, 0x000000u);
    // The bitmap sits 18 pixels in, vertically centred.
    RECT button{};
    GetDialogItemRect(dialog, 102, &button);
    int midY = (button.top + button.bottom) / 2;
    bool arrowInk = false;
    for (int x = button.left + 18; x < button.left + 25; ++x)
        for (int y = midY - 3; y <= midY + 3; ++y)
            arrowInk = arrowInk || (GetPixel(dc, x, y) & 0xFFFFFF) == 0;
    EXPECT_TRUE(arrowInk);
    ReleaseDC(dialog, dc);
    DestroyWindow(dialog);
    DeleteThreeDObjects(TRUE);
}

TEST(FancyNumbers, FormatAndReadTables)
{
    SetAppGlobalShort(kVarPrecision, 1000);
    struct Case {
        uint8_t format;
        const char* text;
        int16_t step;
        int32_t low;
        int32_t high;
        int32_t value;
    };
    const Case cases[] = {
        {1, "12", 1, -100, 100, 13},
        {2, "-70000", 0, INT32_MIN, INT32_MAX, -70000},
        {3, "1.5", 0, 0, INT32_MAX, 98304},
        {3, "1.5", -1, 0, INT32_MAX, 32768},
        {6, "1", 0, 0, INT32_MAX, 72 * kOne},      // one inch in points (inches)
        {7, "100", 0, 0, 1000, 1000},
        {8, "720", 0, 0, 3600, 3600},              // two turns fold to the upper limit
        {8, "725", 0, 0, 3600, 50},
        {1, "", 0, -5, 5, 0},
        {1, "abc", 0, -5, 5, 0},
    };
    for (const Case& c : cases) {
        int32_t value = -1;
        ASSERT_TRUE(ReadFancyNumber(c.format, c.text, c.step, c.low, c.high, kUnitInches, &value, nullptr));
        EXPECT_EQ(value, c.value) << int(c.format) << " " << c.text;
    }
    int32_t value = 0;
    EXPECT_FALSE(ReadFancyNumber(0, "1", 0, 0, 1, kUnitPoints, &value, nullptr));
    char text[32];
    EXPECT_TRUE(FormatFancyNumber(3, 98304, 0, kUnitPoints, text));
    EXPECT_STREQ(text, "1.500");
    EXPECT_FALSE(FormatFancyNumber(7, 10, 0, kUnitPoints, text)) << "a percent of nothing";
    EXPECT_FALSE(FormatFancyNumber(9, 10, 10, kUnitPoints, text));
    SetAppGlobalShort(kVarPrecision, 100);
}

}  // namespace
