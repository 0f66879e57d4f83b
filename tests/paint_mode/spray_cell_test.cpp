// Nozzle palette cells: a spray shape centred in its 33 × 33 area.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/memory.h"
#include "document/document_state.h"
#include "paint/brush_shapes.h"
#include "tests/paint_mode/spray_record.h"
#include "tests/gdi/gdi_canvas.h"
#include "tests/support/temp_dir.h"
#include "win/global_memory.h"
#include "win/testing/gdi.h"

namespace {

// Black where (x / 3 + y / 3) is even: a chequer of 3 × 3 squares.
bool ChequerBlack(int x, int y)
{
    return (x / 3 + y / 3) % 2 == 0;
}

} // namespace

TEST(SprayCell, TheShapeIsCentredAndCutToTheCell)
{
    DocumentState& doc = TheDocumentState();
    Handle saved = doc.sprayShapes[4];
    TempDir dir;
    const struct {
        const char* name;
        int16_t width, height, rowBytes;
        int left, top; // where the shape's first pixel lands, from the cell corner
    } cases[] = {
        {"large", 40, 40, 6, 0, 0},   // only the top-left 33 × 33 part
        {"small", 10, 6, 2, 11, 13},  // centred
        {"wide rows", 9, 5, 4, 12, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Handle shape = SprayRecord(c.width, c.height, c.rowBytes, ChequerBlack);
        doc.sprayShapes[4] = shape;
        Canvas canvas(45, 45);
        canvas.Clear(RGB(200, 200, 200));
        DrawSprayCell(canvas.dc(), 5, 6, 4);
        ASSERT_TRUE(WinplatSaveDCPng(canvas.dc(), nullptr, dir.file(std::string("spray_cell_") + c.name + ".png").c_str()));
        int shownW = c.width < 33 ? c.width : 33, shownH = c.height < 33 ? c.height : 33;
        for (int y = 0; y < 45; ++y)
            for (int x = 0; x < 45; ++x) {
                int sx = x - 5 - c.left, sy = y - 6 - c.top;
                COLORREF want = RGB(200, 200, 200);
                if (sx >= 0 && sy >= 0 && sx < shownW && sy < shownH)
                    want = ChequerBlack(sx, sy) ? RGB(0, 0, 0) : RGB(255, 255, 255);
                ASSERT_EQ(canvas.At(x, y), want) << x << "," << y;
            }
        DisposeHandle(shape);
    }

    // An empty slot and a record claiming more rows than it holds draw nothing.
    Canvas canvas(45, 45);
    canvas.Clear(RGB(200, 200, 200));
    doc.sprayShapes[4] = 0;
    DrawSprayCell(canvas.dc(), 5, 6, 4);
    Handle shape = SprayRecord(10, 6, 2, ChequerBlack);
    int16_t tall = 60;
    std::memcpy(static_cast<uint8_t*>(HLock(shape)) + 2, &tall, 2);
    doc.sprayShapes[4] = shape;
    DrawSprayCell(canvas.dc(), 5, 6, 4);
    DrawSprayCell(canvas.dc(), 5, 6, 20);
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 45; ++x)
            ASSERT_EQ(canvas.At(x, y), RGB(200, 200, 200)) << x << "," << y;
    DisposeHandle(shape);
    doc.sprayShapes[4] = saved;
}
