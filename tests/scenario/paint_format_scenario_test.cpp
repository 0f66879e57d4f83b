// The depth and resolution menu of the paint object cell in the torn-off
// Paint Tools palette: each choice keeps the other half of the setting, in
// the document and in its current layer.
#include <gtest/gtest.h>

#include "document/document_state.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "shell/floating/palette_frame.h"
#include "shell/palettes/tool_palettes.h"
#include "tests/scenario/scenario.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr UINT kPaintTools = 7686;

POINT PaintObjectCell()
{
    HWND content = ToolPaletteContent(kGroupPaint);
    RECT r{};
    PaletteGetItemRect(content, kPaintObjectCell, &r);
    POINT p{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
    ClientToScreen(content, &p);
    return p;
}

// Holds the button on the cell until its menu opens, then walks down to the
// item at `position` (1 "1 Bit" ... 8 "600 DPI") and takes it.
void ChooseFormat(Script& user, int position)
{
    HoldScreen(user, PaintObjectCell, 400);
    for (int i = 0; i < position; ++i)
        user.Key(VK_DOWN);
    user.Key(VK_RETURN);
}

TEST(PaintFormatScenario, DepthAndResolutionEachKeepTheOther)
{
    uint8_t afterResolution = 0, afterDepth = 0, layerFormat = 0;
    Script user;
    user.Menu(kPaintTools);
    user.Do([] { ASSERT_NE(ToolPaletteContent(kGroupPaint), 0) << "the Paint Tools palette did not open"; });
    ChooseFormat(user, 7); // "300 DPI"
    user.Do([&] { afterResolution = TheDocumentState().paintObjectFormat; });
    ChooseFormat(user, 4); // "24 Bit"
    user.Do([&] {
        afterDepth = TheDocumentState().paintObjectFormat;
        if (LayerRecord* layer = GetLayerRecord(CurrentLayer()))
            layerFormat = layer->paintSettings;
    });
    user.Snapshot("paint_format_chosen");
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(afterResolution & 0x0F, 3);
    EXPECT_EQ(afterDepth, (4 << 4) | 3);
    EXPECT_EQ(layerFormat, afterDepth);
}

} // namespace
