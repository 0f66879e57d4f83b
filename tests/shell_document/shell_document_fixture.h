// A frame with an MDI client and the program's document window classes, on a
// stopped clock, and documents made as the file commands make them: the
// active state saved, new defaults, the letter page, then the window.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/long_geometry.h"
#include "document/document_state.h"
#include "win/types.h"

class ShellDocumentTest : public ::testing::Test {
protected:
    static constexpr HINSTANCE kInstance = 0x0042;

    void SetUp() override;
    void TearDown() override;

    // A new document window with a document of columns x rows letter pages.
    HWND NewDocument(int16_t columns = 1, int16_t rows = 1);
    // Resizes the MDI child so that its client area is width x height.
    void SetClientSize(HWND window, int width, int height);
    // The view's client size.
    POINT ViewSize(HWND window);
    // The rectangle of a child in its parent's client coordinates.
    RECT ChildRect(HWND window, int id);

    HWND frame = 0;
    HWND client = 0;
    HBRUSH background = 0;
    std::vector<HWND> documents;
};
