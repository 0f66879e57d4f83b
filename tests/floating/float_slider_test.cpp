// The slider: the thumb follows the value, no value hides the thumb and greys
// the labels, and a point on the track sets the value.
#include "tests/floating/floating_fixture.h"

#include <cstdio>
#include <cstring>

#include "shell/floating/float_slider.h"
#include "win/user.h"

namespace {

struct SliderOwnerLog {
    int tracks = 0;
    int thumbs = 0;
};
SliderOwnerLog gOwner;

LRESULT SliderOwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kSliderDrawTrack:
        ++gOwner.tracks;
        return 0;
    case kSliderDrawThumb:
        ++gOwner.thumbs;
        return 0;
    case kSliderValueText:
        std::snprintf(reinterpret_cast<char*>(lParam), 16, "%d%%", static_cast<int16_t>(wParam));
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

class SliderTest : public FloatingTest {
protected:
    void SetUp() override
    {
        FloatingTest::SetUp();
        gOwner = SliderOwnerLog{};
        WNDCLASS wc{};
        wc.lpfnWndProc = SliderOwnerProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "SliderOwner";
        ASSERT_NE(RegisterClass(&wc), 0);
        owner = CreateWindow("SliderOwner", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, frame, 0, kInstance,
                             nullptr);
        ASSERT_NE(owner, 0);
        SliderRecord record{7, 8, 9, 40, 0, 100, 5, owner, "% Gray"};
        slider = CreateSlider(owner, &record);
        ASSERT_NE(slider, 0);
        MoveWindow(slider, 10, 10, 105, 12, FALSE);
    }
    std::string ValueLabel()
    {
        char text[32] = {};
        GetWindowText(GetDlgItem(frame, 8), text, sizeof text);
        return text;
    }
    HWND owner = 0;
    HWND slider = 0;
};

TEST_F(SliderTest, ThumbSitsAtTheValueAndTheLabelShowsIt)
{
    EXPECT_EQ(GetSliderValue(slider), 40);
    EXPECT_EQ(ValueLabel(), "40%");
    char caption[32] = {};
    GetWindowText(GetDlgItem(frame, 9), caption, sizeof caption);
    EXPECT_STREQ(caption, "% Gray");
    const int16_t values[] = {0, 1, 40, 99, 100};
    for (int16_t value : values) {
        SetSliderValue(slider, value, FALSE);
        RECT thumb{};
        EXPECT_EQ(GetSliderThumbRect(slider, &thumb), 1);
        EXPECT_EQ(thumb.left, value) << "value " << value;
        EXPECT_EQ(thumb.right - thumb.left, 5);
    }
}

TEST_F(SliderTest, NoValueHidesTheThumbAndGreysTheLabels)
{
    SetSliderValue(slider, kSliderNoValue, FALSE);
    RECT thumb{1, 1, 2, 2};
    EXPECT_EQ(GetSliderThumbRect(slider, &thumb), 0);
    EXPECT_TRUE(IsRectEmpty(&thumb));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(frame, 8)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(frame, 9)));
    EXPECT_EQ(ValueLabel(), "0%");
    SetSliderValue(slider, 5, FALSE);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(frame, 8)));
}

TEST_F(SliderTest, APointOnTheTrackSetsTheValue)
{
    gOwner = SliderOwnerLog{};
    EXPECT_EQ(SliderTrackPoint(slider, POINT{61, 5}), 1);
    // 61 - 5 / 2 + 1 = 60 of a 100-pixel travel.
    EXPECT_EQ(GetSliderValue(slider), 60);
    EXPECT_EQ(ValueLabel(), "60%");
    EXPECT_EQ(gOwner.thumbs, 1);
    EXPECT_EQ(gOwner.tracks, 1) << "the old thumb's place is drawn as track";
    EXPECT_EQ(SliderTrackPoint(slider, POINT{-6, 5}), 0) << "more than 5 pixels left of the slider";
    EXPECT_EQ(SliderTrackPoint(slider, POINT{-5, 5}), 1);
    EXPECT_EQ(GetSliderValue(slider), 0);
    EXPECT_EQ(SliderTrackPoint(slider, POINT{300, 5}), 0);
}

} // namespace
