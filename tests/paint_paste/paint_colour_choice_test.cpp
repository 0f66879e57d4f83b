// A colour chosen while a lone paint object is selected with a painting or
// shape tool is the colour to paint with; with the arrow it goes to the
// selection.
#include <gtest/gtest.h>

#include "document/selection.h"
#include "shell/palettes/colors_palette.h"
#include "tests/paint_mode/paint_editing_fixture.h"

namespace {

class PaintColourChoice : public PaintDocument {
protected:
    static ColorStruct Red()
    {
        ColorStruct red{};
        red.rgb = {0xFFFF, 0, 0};
        return red;
    }
    static uint16_t CurrentRed()
    {
        ColorStruct now{};
        GetCurrentColorSpec(1, &now);
        return now.rgb.red;
    }
};

TEST_F(PaintColourChoice, GoesToThePaintingColourUnlessTheArrowIsCurrent)
{
    int16_t paint = MakePaintObject(10, 10, 8);
    DeselectAll();
    AddObjectToContainer(kSelectionObject, paint);
    SetSelectionState(kSelectionObjects);
    const uint16_t objectRed = GetObjectRecord(paint)->foreColor[0];
    ColorStruct red = Red();

    TheDocumentState().toolNumber = 14; // the brush
    SetColorPopupValue(0, 0, &red);
    EXPECT_EQ(CurrentRed(), 0xFFFF);
    EXPECT_EQ(GetObjectRecord(paint)->foreColor[0], objectRed);
    EXPECT_EQ(TheDocumentState().mode, kDrawingMode) << "the mode is put back";

    SetColours(Colour(0, 0, 0), Colour(255, 255, 255));
    TheDocumentState().toolNumber = 1;
    SetColorPopupValue(0, 0, &red);
    EXPECT_EQ(CurrentRed(), 0) << "with the arrow the colour goes to the selected object";

    // While the object is painted the colour is always the painting colour.
    Edit(paint);
    SetColorPopupValue(0, 0, &red);
    EXPECT_EQ(CurrentRed(), 0xFFFF);
    EXPECT_EQ(GetObjectRecord(paint)->foreColor[0], objectRed);
}

} // namespace
