// The brush and spray cursors and loading shapes from the resources.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "paint/brush_shapes.h"
#include "tests/paint_mode/spray_record.h"
#include "win/global_memory.h"
#include "win/testing/dialog.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/user.h"
#include "win/user_input.h"

namespace {

bool PlaneBit(const std::vector<uint8_t>& plane, int rowBytes, int x, int y)
{
    return (plane[y * rowBytes + x / 8] & (0x80 >> (x % 8))) != 0;
}

// Black where (x + y) % 3 == 0, in the word-aligned rows of its width.
bool Diagonals(int x, int y)
{
    return (x + y) % 3 == 0;
}

Handle SprayShape(int16_t width, int16_t height)
{
    return SprayRecord(width, height, static_cast<int16_t>(((width + 15) / 16) * 2), Diagonals);
}

} // namespace

TEST(ShapeCursorPlanes, BlackPixelsInvertTheScreenAndTheCheckeredOneKeepsEveryOther)
{
    // A 40 × 40 nozzle in a 32 × 32 cursor: only its top-left 32 × 32 part.
    Handle shape = SprayShape(40, 40);
    const uint8_t* bits = static_cast<const uint8_t*>(HLock(shape)) + 8;
    std::vector<uint8_t> andPlane(128), xorPlane(128);
    for (bool checkered : {false, true}) {
        SCOPED_TRACE(checkered);
        ASSERT_TRUE(MakeShapeCursorPlanes(bits, 6, 40, 40, 32, 32, checkered, andPlane.data(),
                                          xorPlane.data(), 128));
        for (uint8_t byte : andPlane)
            ASSERT_EQ(byte, 0xFF);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                bool black = (x + y) % 3 == 0;
                // 0x55 keeps odd columns on even rows, 0xAA even columns on odd rows.
                bool kept = !checkered || (y % 2 == 0 ? x % 2 == 1 : x % 2 == 0);
                ASSERT_EQ(PlaneBit(xorPlane, 4, x, y), black && kept) << x << "," << y;
            }
    }
    // A 16 × 16 brush: the rest of the cursor leaves the screen alone.
    std::vector<uint8_t> brush(32, 0x00);
    ASSERT_TRUE(MakeShapeCursorPlanes(brush.data(), 2, 16, 16, 32, 32, false, andPlane.data(),
                                      xorPlane.data(), 128));
    EXPECT_TRUE(PlaneBit(xorPlane, 4, 15, 15));
    EXPECT_FALSE(PlaneBit(xorPlane, 4, 16, 0));
    EXPECT_FALSE(PlaneBit(xorPlane, 4, 0, 16));
    // Planes too small, rows too short for the width: refused.
    EXPECT_FALSE(MakeShapeCursorPlanes(brush.data(), 2, 16, 16, 32, 32, false, andPlane.data(),
                                       xorPlane.data(), 127));
    EXPECT_FALSE(MakeShapeCursorPlanes(brush.data(), 1, 16, 16, 32, 32, false, andPlane.data(),
                                       xorPlane.data(), 128));
    DisposeHandle(shape);
}

TEST(ShapeCursors, RebuildingReplacesTheCursorsAndAnEmptySlotKeepsThem)
{
    DocumentState& doc = TheDocumentState();
    int16_t savedBrush = doc.brushShapeIndex;
    Handle savedShape = doc.brushShapes[2];
    Handle shape = NewHandle(34, GMEM_MOVEABLE | GMEM_ZEROINIT);
    doc.brushShapes[2] = shape;
    doc.brushShapeIndex = 3;
    BuildBrushCursors();
    HCURSOR first = BrushCursor(0);
    HCURSOR second = BrushCursor(1);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(static_cast<HCURSOR>(GetAppGlobalShort(343)), first);
    BuildBrushCursors();
    EXPECT_FALSE(DestroyCursor(first)); // already destroyed by the rebuild
    EXPECT_FALSE(DestroyCursor(second));
    first = BrushCursor(0);
    ASSERT_NE(first, 0);

    doc.brushShapes[2] = 0;
    BuildBrushCursors();
    EXPECT_EQ(BrushCursor(0), first);

    // A record whose rows run past its handle makes no cursor.
    Handle spray = SprayShape(40, 40);
    int16_t savedSpray = doc.sprayShapeIndex;
    Handle savedSprayShape = doc.sprayShapes[0];
    doc.sprayShapes[0] = spray;
    doc.sprayShapeIndex = 1;
    BuildSprayCursors();
    EXPECT_NE(SprayCursor(0), 0);
    EXPECT_NE(SprayCursor(1), 0);
    int16_t tall = 200;
    std::memcpy(static_cast<uint8_t*>(HLock(spray)) + 2, &tall, 2);
    BuildSprayCursors();
    EXPECT_EQ(SprayCursor(0), 0);
    EXPECT_EQ(SprayCursor(1), 0);

    DestroyBrushSprayCursors();
    EXPECT_EQ(BrushCursor(0), 0);
    EXPECT_EQ(BrushCursor(1), 0);
    doc.sprayShapes[0] = savedSprayShape;
    doc.sprayShapeIndex = savedSpray;
    doc.brushShapes[2] = savedShape;
    doc.brushShapeIndex = savedBrush;
    DisposeHandle(shape);
    DisposeHandle(spray);
}

TEST(LoadShapes, SlotsKeepTheirHandlesAndAnUnusableNozzleSlotAlerts)
{
    DocumentState& doc = TheDocumentState();
    Handle savedBrushes[kBrushShapeSlots];
    std::memcpy(savedBrushes, reinterpret_cast<uint8_t*>(&doc) + offsetof(DocumentState, brushShapes),
                sizeof savedBrushes);
    // A slot with a handle already in it keeps the handle and takes the
    // bitmap's bits and their rectangle list.
    Handle kept = NewHandle(32, GMEM_MOVEABLE);
    std::memset(HLock(kept), 0xFF, 32);
    for (int16_t i = 0; i < kBrushShapeCount; ++i)
        SetBrushShape(i, 0);
    SetBrushShape(5, kept);
    doc.brushShapeIndex = 1;
    LoadBrushShapes();
    EXPECT_EQ(doc.brushShapeIndex, 6);
    ASSERT_EQ(GetBrushShape(5), kept);
    uint8_t bits[32];
    HBITMAP bitmap = LoadBitmap(GetModuleHandle(nullptr), MAKEINTRESOURCE(505));
    ASSERT_NE(bitmap, 0);
    ASSERT_EQ(GetBitmapBits(bitmap, 32, bits), 32);
    DeleteObject(bitmap);
    EXPECT_EQ(std::memcmp(HLock(kept), bits, 32), 0);
    int16_t count = BrushShapeRects(kept, nullptr, 0);
    EXPECT_GT(count, 0);
    EXPECT_EQ(GetHandleSize(kept), 32 + 2 + 4 * count);
    for (int16_t i = 0; i < kBrushShapeCount; ++i) {
        Handle shape = GetBrushShape(i);
        EXPECT_NE(shape, 0u) << i;
        DisposeHandle(shape);
    }
    std::memcpy(reinterpret_cast<uint8_t*>(&doc) + offsetof(DocumentState, brushShapes), savedBrushes,
                sizeof savedBrushes);
    DestroyBrushSprayCursors();

    // A slot whose handle cannot take the nozzle: an alert, the slot as it was.
    Handle savedSpray = doc.sprayShapes[19];
    doc.sprayShapes[19] = 0x4321;
    ClearAlertShown();
    WinplatTestPressInNextDialog(IDOK);
    LoadSprayShape(19);
    EXPECT_TRUE(AlertWasShown());
    EXPECT_EQ(+doc.sprayShapes[19], 0x4321u);
    doc.sprayShapes[19] = savedSpray;
}
