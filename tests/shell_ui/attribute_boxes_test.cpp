// The toolbox's attribute boxes: their places and palettes, and the boxes
// tool modules add, which push the Pen Mode and zoom boxes down.
#include <gtest/gtest.h>

#include "shell/app/three_d_objects.h"
#include "shell/dialogs/popup_box.h"
#include "shell/palettes/attribute_boxes.h"
#include "shell/palettes/colors_palette.h"
#include "shell/palettes/dash_arrow_palettes.h"
#include "shell/palettes/patterns_palette.h"
#include "shell/palettes/pen_palettes.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

// Checks where the toolbox's pop-up boxes are placed and which palette, data and brush each one
// carries. A bare 52 x 400 window serves as the toolbox, and Place converts a child's rectangle to
// that window's coordinates for ExpectRect. The tests start from CreateAttributeBoxes, and two of
// them go on to insert boxes with AddToolboxPopupBox. The count of added boxes is kept apart from
// the window, so teardown has to clear it for the next test.
constexpr HINSTANCE kInstance = 0x0042;

class AttributeBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = kInstance;
        wc.lpszClassName = "TestToolbox";
        ASSERT_NE(RegisterClass(&wc), 0);
        ASSERT_TRUE(RegisterPopupBoxClass(kInstance));
        CreateThreeDObjects(FALSE);
        toolbox = CreateWindow("TestToolbox", "", WS_POPUP | WS_VISIBLE, 0, 0, 52, 400, 0, 0, kInstance, nullptr);
        ASSERT_NE(toolbox, 0);
    }
    void TearDown() override
    {
        ForgetAddedPopupBoxes();
        // The windows go before the 3-D objects, because the boxes hold LightBrush as their brush.
        WinplatTestResetUser();
        DeleteThreeDObjects(TRUE);
    }

    RECT Place(int16_t id)
    {
        RECT r{};
        HWND child = GetDlgItem(toolbox, id);
        // A missing box yields an empty rectangle, so the comparison fails with the box's id in
        // the message.
        if (!child)
            return r;
        GetWindowRect(child, &r);
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        ScreenToClient(toolbox, &corners[0]);
        ScreenToClient(toolbox, &corners[1]);
        return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    }

    HWND toolbox = 0;
};

void ExpectRect(const RECT& r, int left, int top, int right, int bottom, int id)
{
    EXPECT_EQ(r.left, left) << "box " << id;
    EXPECT_EQ(r.top, top) << "box " << id;
    EXPECT_EQ(r.right, right) << "box " << id;
    EXPECT_EQ(r.bottom, bottom) << "box " << id;
}

TEST_F(AttributeBoxes, EightBoxesInTheirPlacesWithTheirPalettes)
{
    ASSERT_EQ(CreateAttributeBoxes(toolbox), 1);
    struct Want {
        int16_t id;
        RECT rect;
        WNDPROC proc;
    };
    // Rows are 17 pixels high and 19 apart, starting at 147, 166 and 185. Boxes 1 to 4 stand two
    // to a row, each 23 wide, and the rest take the full 48.
    const Want want[] = {
        {1, {2, 147, 25, 164}, ColorsPaletteProc},   {2, {27, 147, 50, 164}, ColorsPaletteProc},
        {3, {2, 166, 25, 183}, PatternsPaletteProc}, {4, {27, 166, 50, 183}, PatternsPaletteProc},
        {5, {2, 185, 50, 202}, PenSizePaletteProc},  {6, {2, 204, 50, 221}, DashesPaletteProc},
        {7, {2, 223, 50, 240}, ArrowheadsPaletteProc}, {8, {2, 242, 50, 259}, PenModePaletteProc},
    };
    for (const Want& w : want) {
        ExpectRect(Place(w.id), w.rect.left, w.rect.top, w.rect.right, w.rect.bottom, w.id);
        EXPECT_EQ(PopupBoxPaletteProc(GetDlgItem(toolbox, w.id)), w.proc) << "box " << w.id;
        EXPECT_EQ(GetPopupBoxData(GetDlgItem(toolbox, w.id)), nullptr) << "box " << w.id;
        EXPECT_EQ(GetPopupBoxBrush(GetDlgItem(toolbox, w.id)), LightBrush()) << "box " << w.id;
    }
    EXPECT_NE(LightBrush(), 0);
    EXPECT_EQ(CreateAttributeBoxes(0), 0);
}

TEST_F(AttributeBoxes, AddedBoxesStackAbovePenModeAndZoom)
{
    ASSERT_EQ(CreateAttributeBoxes(toolbox), 1);
    // A stand-in window at the zoom box's id shows where the zoom box goes.
    HWND zoom = CreateWindow("TestToolbox", "", WS_CHILD | WS_VISIBLE, 1, 261, 49, 18, toolbox,
                             static_cast<HMENU>(kZoomBoxId), kInstance, nullptr);
    ASSERT_NE(zoom, 0);
    int value = 0;
    // This rectangle has no effect on the result: the boxes land in the column and not at 100,
    // 100.
    RECT ignored{100, 100, 120, 120};
    for (int16_t id : {20, 21, 22})
        ASSERT_NE(AddToolboxPopupBox(PenModePaletteProc, &ignored, &value, toolbox, id, kInstance), 0);
    EXPECT_EQ(AddedPopupBoxCount(), 3);
    // Each new box takes the place at 242 and moves the earlier ones down 19. Box 20 therefore
    // goes from 242 through 261 to 280, and Pen Mode, moved three times, ends at 242 + 57 = 299.
    ExpectRect(Place(22), 2, 242, 50, 259, 22);
    ExpectRect(Place(21), 2, 261, 50, 278, 21);
    ExpectRect(Place(20), 2, 280, 50, 297, 20);
    ExpectRect(Place(kPenModeBoxId), 2, 299, 50, 316, kPenModeBoxId);
    // The zoom box also moves by 57, from 261 to 318, and keeps its height of 18, but its left
    // edge is brought from 1 to 2 in line with the others.
    ExpectRect(Place(kZoomBoxId), 2, 318, 50, 336, kZoomBoxId);
    EXPECT_EQ(GetPopupBoxData(GetDlgItem(toolbox, 22)), &value);
}

TEST_F(AttributeBoxes, FirstAddedBoxMovesPenModeBelowIt)
{
    ASSERT_EQ(CreateAttributeBoxes(toolbox), 1);
    ASSERT_NE(AddToolboxPopupBox(PenModePaletteProc, nullptr, nullptr, toolbox, 30, kInstance), 0);
    ExpectRect(Place(30), 2, 242, 50, 259, 30);
    ExpectRect(Place(kPenModeBoxId), 2, 261, 50, 278, kPenModeBoxId);
}

} // namespace
