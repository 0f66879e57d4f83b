// A frame window, the floating-window classes, and a test palette whose
// grid, title and id each test sets, and which logs the cells it is asked to
// mark, unmark, highlight and press.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "shell/floating/palette_protocol.h"
#include "win/types.h"
#include "win/user_window.h"

struct TestPalette {
    PaletteLayout layout{};
    uint16_t windowFlags = 0;
    LPCSTR title = nullptr;
    int32_t paletteId = 0;
    int16_t minWidth = 1;
    int16_t minHeight = 1;
    // Cells in the order the marking messages came, as message * 100 + cell.
    std::vector<int> marks;
    std::vector<int16_t> presses;
    RECT pressedWindowRect{}; // the window rectangle of the last press's record
    LRESULT pressAnswer = 0;
    int16_t firstHighlight = 0; // the answer to 1075
};

// The palette procedure over the current TestPalette.
LRESULT TestPaletteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
TestPalette& CurrentTestPalette();

class FloatingTest : public ::testing::Test {
protected:
    static constexpr HINSTANCE kInstance = 0x0042;

    void SetUp() override;
    void TearDown() override;

    // A floating palette of TestPaletteProc at a screen point.
    HWND OpenPalette(int16_t x = 200, int16_t y = 100);
    // Client-to-screen of a point of a window.
    POINT OnScreen(HWND window, int16_t x, int16_t y);
    void Click(POINT screen);

    HWND frame = 0;
    TestPalette& palette = CurrentTestPalette();
};
