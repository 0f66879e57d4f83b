// Pop-up palettes: a click-mode pop-up ends with Esc (cancelled), Return (the
// highlighted cell), a click on a cell (that cell) or a click elsewhere
// (nothing); it stays on the desktop near its edges.
#include "tests/floating/floating_fixture.h"

#include <functional>

#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/floating/palette_popup.h"
#include "shell/palettes/tool_selection.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

class PalettePopupTest : public FloatingTest {};

// Input queued before tracking starts is what the pop-up's loop reads.
uint16_t TrackWith(const std::function<void()>& input, int16_t x = 200, int16_t y = 100, RECT* torn = nullptr)
{
    input();
    PaletteTrackRecord record{};
    return TrackPopupPalette(TestPaletteProc, x, y, 2, torn != nullptr, &record, 0, torn);
}

TEST_F(PalettePopupTest, KeysEndTheTracking)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 8, 4, 2, 20, 10, 1};
    struct Case {
        std::vector<BYTE> keys;
        uint16_t result;
    };
    const Case cases[] = {
        {{VK_ESCAPE}, kTrackCancelled},
        {{VK_RETURN}, static_cast<uint16_t>(kTrackChosen | 2)},
        {{VK_RIGHT, VK_DOWN, VK_RETURN}, static_cast<uint16_t>(kTrackChosen | 7)},
        {{VK_LEFT, VK_LEFT, VK_RETURN}, static_cast<uint16_t>(kTrackChosen | 4)},
    };
    for (const Case& c : cases) {
        uint16_t result = TrackWith([&] {
            for (BYTE key : c.keys) {
                WinplatTestKey(key, TRUE, 0);
                WinplatTestKey(key, FALSE, 0);
            }
        });
        EXPECT_EQ(result, c.result) << "first key " << int(c.keys[0]);
    }
}

TEST_F(PalettePopupTest, ClicksChooseACellOrNothing)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 8, 4, 2, 20, 10, 1};
    // The pop-up's frame is 2 pixels wide and it lies at (199, 99).
    uint16_t onCell = TrackWith([&] { Click(POINT{199 + 2 + 45, 99 + 2 + 15}); });
    EXPECT_EQ(onCell, kTrackChosen | 7);
    uint16_t elsewhere = TrackWith([&] { Click(POINT{500, 400}); });
    EXPECT_EQ(elsewhere, kTrackChosen);
}

TEST_F(PalettePopupTest, StaysOnTheDesktopNearItsCorner)
{
    palette.layout = PaletteLayout{kLayoutRowOrder, 8, 4, 2, 20, 10, 1};
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    // The press's record says where the pop-up's content lies.
    uint16_t result = TrackWith(
        [&] {
            WinplatTestKey(VK_SPACE, TRUE, 0);
            WinplatTestKey(VK_SPACE, FALSE, 0);
            WinplatTestKey(VK_ESCAPE, TRUE, 0);
            WinplatTestKey(VK_ESCAPE, FALSE, 0);
        },
        static_cast<int16_t>(desktop.right - 10), static_cast<int16_t>(desktop.bottom - 5));
    EXPECT_EQ(result, kTrackCancelled);
    ASSERT_EQ(palette.presses.size(), 1u);
    const RECT& placed = palette.pressedWindowRect;
    EXPECT_EQ(placed.right - placed.left, 80);
    EXPECT_LE(placed.right, desktop.right - 2) << "inside the pop-up's frame";
    EXPECT_LE(placed.bottom, desktop.bottom - 2);
    EXPECT_GT(placed.left, desktop.left);
}

TEST_F(PalettePopupTest, AModuleToolBecomingCurrentMarksItsCellInItsOwnPalette)
{
    const uint32_t code = 0x54455354;
    palette.layout = PaletteLayout{0x62 | kLayoutRowOrder, 6, 3, 2, 26, 18, 1};
    palette.paletteId = static_cast<int32_t>(code);
    palette.firstHighlight = 5;
    HWND content = FloatContentWindow(OpenPalette());
    palette.paletteId = 0;
    HWND other = FloatContentWindow(OpenPalette(300, 100));
    MakeToolCurrent(kModuleToolNumber, code);
    EXPECT_EQ(PaletteGetValue(content), 5);
    EXPECT_EQ(PaletteGetValue(other), 1) << "a palette of another owner is left alone";
    // Cells of another size are no tool cells.
    palette.layout.cellWidth = 20;
    palette.paletteId = static_cast<int32_t>(code);
    HWND small = FloatContentWindow(OpenPalette(100, 300));
    MakeToolCurrent(kModuleToolNumber, code);
    EXPECT_EQ(PaletteGetValue(small), 1);
}

} // namespace
