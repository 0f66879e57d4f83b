// A colour chosen in the Colors palette while objects are selected goes to the
// selected objects: a plain colour into the objects, a named one as a colour
// pair. The current colours stay as they were.
#include "tests/shell_interaction/interaction_fixture.h"

#include <cstring>

#include "document/object_table.h"
#include "document/selection.h"
#include "shell/palettes/color_model.h"
#include "shell/palettes/colors_palette.h"

namespace {

class PaletteChoice : public InteractionTest {};

TEST_F(PaletteChoice, ColoursGoToTheSelection)
{
    int16_t shape = MakeRect(20, 20, 100, 80);
    int16_t other = MakeRect(150, 40, 220, 120);
    AddToSelection(shape);
    SetSelectionState(kSelectionObjects);
    ColorStruct before{};
    GetCurrentColorSpec(1, &before);

    ColorStruct red{};
    red.flags = 0x8000;
    red.rgb = RGBColor{0xFFFF, 0, 0};
    SetColorPopupValue(0, 0, &red);
    EXPECT_EQ(GetObjectRecord(shape)->foreColor[0], 0xFFFF);
    EXPECT_EQ(GetObjectRecord(shape)->foreColor[1], 0);
    EXPECT_EQ(GetObjectRecord(shape)->colorPair, 0);
    EXPECT_NE(GetObjectRecord(other)->foreColor[0], 0xFFFF) << "an unselected object keeps its colour";

    ColorStruct named = red;
    named.name[0] = 4;
    std::memcpy(&named.name[1], "Rose", 4);
    SetColorPopupValue(0, 0, &named);
    EXPECT_NE(GetObjectRecord(shape)->colorPair, 0);
    EXPECT_EQ(GetObjectRecord(other)->colorPair, 0);

    ColorStruct after{};
    GetCurrentColorSpec(1, &after);
    EXPECT_EQ(EqualColorSpec(&before, &after), 1);
}

} // namespace
