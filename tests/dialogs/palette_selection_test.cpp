// A value chosen in a pen palette while objects are selected goes to the
// selected objects and leaves the current attributes alone.
#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "shell/palettes/pen_palettes.h"
#include "tests/editing/editing_fixture.h"

namespace {

constexpr int32_t kVarPenMode = 3;  // the current pen mode

class PaletteSelectionTest : public EditingDocument {};

TEST_F(PaletteSelectionTest, PenSizeAndModeGoToTheSelection)
{
    int16_t shape = MakeShape(kKindRectangle, 10, 10, 60, 40);
    int16_t other = MakeShape(kKindRectangle, 70, 10, 90, 40);
    AddToSelection(shape);
    int16_t currentMode = GetAppGlobalShort(kVarPenMode);
    uint8_t otherMode = GetObjectRecord(other)->drawMode;

    SetPenSizePopupValue(0, 0, 4 << 16);
    EXPECT_EQ(GetObjectRecord(shape)->penWidth, 4);
    EXPECT_NE(GetObjectRecord(other)->penWidth, 4);

    SetPenModePopupValue(0, 0, 10);
    EXPECT_EQ(GetObjectRecord(shape)->drawMode, 10);
    EXPECT_EQ(GetObjectRecord(other)->drawMode, otherMode);
    EXPECT_EQ(GetAppGlobalShort(kVarPenMode), currentMode);
}

} // namespace
