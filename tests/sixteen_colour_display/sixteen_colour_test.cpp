// On a 16-colour display without palette: the screen's colours are the
// standard sixteen, whatever the document's table holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "basalt/basalt.h"
#include "basalt/offscreen_pixmap.h"
#include "core/services.h"
#include "shell/app/startup.h"

#include "core/active_document.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "paint/screen_palette.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/user_window.h"

namespace {

// The screen is made at the first window call, after main has started.
const bool kFourBitScreen = setenv("WINPLAT_SCREEN", "640x480x4", 1) == 0;

} // namespace

TEST(SixteenColourDisplay, ScreenColoursAreTheStandardSixteen)
{
    WNDCLASS button = {};
    ASSERT_TRUE(kFourBitScreen && GetClassInfo(0, "Button", &button));
    ASSERT_TRUE(CreateAppPalette());
    DocumentState* state = reinterpret_cast<DocumentState*>(ActiveDocumentState());
    Handle saved = state->colorTable;
    Handle table = NewHandle(kColorTableBytes, GMEM_MOVEABLE);
    ASSERT_NE(table, 0u);
    uint16_t* channels = static_cast<uint16_t*>(HLock(table));
    for (int i = 0; i < 3 * kColorTableEntries; ++i)
        channels[i] = 0x3C3C;
    state->colorTable = table;
    // The pixel maps live in the library, which reaches the program through its services.
    ASSERT_NE(MakeServiceThunk(), nullptr);
    ASSERT_EQ(CreateSharedOffscreenMap(), 0);
    ApplyColorTablePalette();
    state->colorTable = saved;
    DisposeHandle(table);

    const uint8_t* inverse = ScreenInverseTable();
    ASSERT_NE(inverse, nullptr);
    for (int cell = 0; cell < 4096; ++cell)
        ASSERT_LT(inverse[cell], 16) << cell;
    EXPECT_EQ(inverse[0], 0);          // black
    EXPECT_EQ(inverse[4095], 15);      // white
    EXPECT_EQ(inverse[0xF00], 9);      // red
    EXPECT_EQ(inverse[0x888], 7);      // grey (128, 128, 128)
    EXPECT_EQ(inverse[0xCCC], 8);      // light grey (192, 192, 192)

    // The application palette: the sixteen first, the document's colours after.
    PALETTEENTRY entries[256] = {};
    ASSERT_EQ(GetPaletteEntries(AppPalette(), 0, 256, entries), 256u);
    EXPECT_TRUE(entries[9].peRed == 255 && entries[9].peGreen == 0 && entries[9].peBlue == 0);
    EXPECT_TRUE(entries[16].peRed == 0x3C && entries[255].peBlue == 0x3C);

    // The shared 4-bit map holds the sixteen, and the bitmap port's index table
    // names plain positions.
    COffscrnPixMap* map = SharedOffscreenMap();
    ASSERT_EQ(map->GetPixelDepth(), 4);
    RGBQUAD quads[16] = {};
    map->GetCTableEntries(quads, 0, 16, 0);
    EXPECT_TRUE(quads[9].rgbRed == 255 && quads[9].rgbGreen == 0 && quads[9].rgbBlue == 0);
    EXPECT_TRUE(quads[7].rgbRed == 128 && quads[7].rgbBlue == 128);
    const uint8_t* header = static_cast<const uint8_t*>(SharedOffscreenIndexBuffer());
    ASSERT_NE(header, nullptr);
    for (uint16_t i = 0; i < 16; ++i) {
        uint16_t position = 0xFFFF;
        std::memcpy(&position, header + 40 + 2 * i, sizeof position);
        EXPECT_EQ(position, i);
    }
    DisposeSharedOffscreenMap();
    InitBasalt(nullptr);
    FreeServiceThunk();
    DisposeScreenInverseTable();
    DeleteAppPalette();
}
