// The Effects menu's rotate and flip commands on the selection.
#include <gtest/gtest.h>

#include "document/selection.h"
#include "shell/frame/effects_menu.h"
#include "tests/effects/effects_fixture.h"
#include "win/testing/dialog.h"
#include "win/user.h"

namespace {

using EffectsMenu = EffectsDocument;

TEST_F(EffectsMenu, RotateRightNinetyTurnsExactlyAndFortyFiveThroughTheSource)
{
    int16_t rect = Make(kKindRectangle, 20, 30, 80, 50);
    AddToSelection(rect);
    EventRecord state = {};
    DoRotateCommand(1, -1, &state); // Rotate Right > 90
    EXPECT_EQ(GetObjectRecord(rect)->kind, kKindRectangle);
    EXPECT_TRUE(Bounds(rect) == LRect(40, 10, 60, 70));
    EXPECT_EQ(GetObjectRecord(rect)->linked, 0);
    DoRotateCommand(3, -1, &state); // Rotate Right > 45
    EXPECT_EQ(GetObjectRecord(rect)->kind, kKindPolygon);
    EXPECT_EQ(GetObjectRecord(rect)->rotation, -45);
    EXPECT_NE(GetObjectRecord(rect)->linked, 0);
    DeselectAll();
}

TEST_F(EffectsMenu, PicturesStopTheRotationWithNothingChanged)
{
    int16_t rect = Make(kKindRectangle, 20, 30, 80, 50);
    int16_t picture = Make(kKindMetafile, 90, 30, 100, 50);
    AddToSelection(rect);
    AddToSelection(picture);
    // Each refusal shows the "Meta Objects" warning.
    WinplatTestPressInNextDialog(IDOK);
    EXPECT_EQ(CheckCanRotate(kSelectionObject), 1);
    EXPECT_EQ(CheckCanRotate(-1), 1);
    EventRecord state = {};
    WinplatTestPressInNextDialog(IDOK);
    DoRotateCommand(1, 1, &state);
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0);
    EXPECT_TRUE(Bounds(rect) == LRect(20, 30, 80, 50));
    DeselectAll();
}

} // namespace
