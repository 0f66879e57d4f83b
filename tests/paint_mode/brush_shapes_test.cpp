// Brush shapes: the rectangle list the brush paints with, the slots, loading
// from resources, and the tools' cursors.
#include "paint/brush_shapes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/alerts.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "win/global_memory.h"
#include "win/testing/dialog.h"
#include "win/testing/memory.h"
#include "win/user_input.h"

namespace {

// 16 rows of 16 characters, '#' black.
using ShapePicture = std::vector<std::string>;

// Turns a picture into one-bit pixels, two bytes a row with the leftmost pixel in the high bit. A
// cleared bit is black, so the buffer starts as all ones and each '#' clears one: row 6, column 9
// clears 0x40 in byte 13. Missing rows or columns stay white and anything past 16 is ignored.
std::vector<uint8_t> ShapeBits(const ShapePicture& picture)
{
    std::vector<uint8_t> bits(kBrushShapeBitsBytes, 0xFF);
    for (size_t row = 0; row < picture.size() && row < 16; ++row)
        for (size_t column = 0; column < picture[row].size() && column < 16; ++column)
            if (picture[row][column] == '#')
                bits[2 * row + column / 8] &= static_cast<uint8_t>(~(0x80 >> (column % 8)));
    return bits;
}

// Makes a handle holding only the bits, with no rectangle list yet. The caller disposes of it.
Handle ShapeHandle(const std::vector<uint8_t>& bits)
{
    Handle shape = NewHandle(static_cast<int32_t>(bits.size()), GMEM_MOVEABLE);
    std::memcpy(HLock(shape), bits.data(), bits.size());
    return shape;
}

// A picture from (column, row, width, height) blocks.
ShapePicture Blocks(std::initializer_list<std::array<int, 4>> blocks)
{
    // The blocks are not clipped, so they must lie inside the 16 by 16 picture. They may overlap,
    // as in the plus.
    ShapePicture picture(16, std::string(16, '.'));
    for (const auto& b : blocks)
        for (int y = b[1]; y < b[1] + b[3]; ++y)
            for (int x = b[0]; x < b[0] + b[2]; ++x)
                picture[y][x] = '#';
    return picture;
}

// Reads the stored list back. The buffer has room for 256 rectangles, as many as a shape has
// pixels, and is then cut to the count returned.
std::vector<BrushRect> Rects(Handle shape)
{
    std::vector<BrushRect> rects(256);
    int16_t count = BrushShapeRects(shape, rects.data(), 256);
    rects.resize(static_cast<size_t>(count));
    return rects;
}

bool SameRect(const BrushRect& a, const BrushRect& b)
{
    return a.width == b.width && a.height == b.height && a.x == b.x && a.y == b.y;
}

// Rectangles are written as width, height, x, y, with x and y counted from the middle of the shape
// at (8, 8). A block starting at column 6, row 6 therefore has x and y of -2, and the bottom right
// pixel has 7 and 7.
struct DecompositionCase {
    const char* name;
    ShapePicture picture;
    std::vector<BrushRect> stored; // in the stored (reverse of found) order
};

} // namespace

TEST(BrushShapeRects, DecomposesShapesIntoTheListTheBrushPaints)
{
    // Rectangles may overlap: the plus is stored as two whole bars that share the middle four
    // pixels. In "steps", read from the last entry back, the 2 by 4 corner is found first, then
    // the single pixel at column 2, then rows 4 to 7 of the first column.
    const DecompositionCase cases[] = {
        {"square", Blocks({{6, 6, 4, 4}}), {{4, 4, -2, -2}}},
        {"plus", Blocks({{7, 4, 2, 8}, {4, 7, 8, 2}}), {{8, 2, -4, -1}, {2, 8, -1, -4}}},
        {"white", Blocks({}), {}},
        {"full", Blocks({{0, 0, 16, 16}}), {{16, 16, -8, -8}}},
        // A deep first column gives way to a shallow row when that gains area.
        {"corner", Blocks({{0, 0, 1, 8}, {0, 0, 4, 1}}), {{1, 7, -8, -7}, {4, 1, -8, -8}}},
        // The second loss of depth gains no area: the search stops before it.
        {"steps", Blocks({{0, 0, 1, 8}, {1, 0, 1, 4}, {2, 0, 1, 1}}),
         {{1, 4, -8, -4}, {1, 1, -6, -8}, {2, 4, -8, -8}}},
        {"bottom right pixel", Blocks({{15, 15, 1, 1}}), {{1, 1, 7, 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bits = ShapeBits(c.picture);
        Handle shape = ShapeHandle(bits);
        ASSERT_EQ(AddBrushShapeRects(&shape), 0);
        // 32 bytes of bits, a two-byte count and four bytes a rectangle: the plus, with two, takes
        // 42 bytes and the white shape, with none, 34.
        EXPECT_EQ(GetHandleSize(shape), 34 + 4 * static_cast<int32_t>(c.stored.size()));
        EXPECT_EQ(std::memcmp(HLock(shape), bits.data(), 32), 0); // the bits are kept
        std::vector<BrushRect> rects = Rects(shape);
        ASSERT_EQ(rects.size(), c.stored.size());
        for (size_t i = 0; i < rects.size(); ++i)
            EXPECT_TRUE(SameRect(rects[i], c.stored[i])) << "rect " << i;
        DisposeHandle(shape);
    }
}

TEST(BrushShapeRects, RectanglesCoverExactlyTheBlackPixels)
{
    const ShapePicture pictures[] = {
        {"....####........", "..########......", ".##########.....", ".##########.....",
         "############....", "############....", ".##########.....", ".##########.....",
         "..########......", "....####........", "................", "................",
         "................", "................", "................", "................"},
        {"#.#.#.#.#.#.#.#.", ".#.#.#.#.#.#.#.#", "#.#.#.#.#.#.#.#.", ".#.#.#.#.#.#.#.#",
         "##..##..##..##..", "##..##..##..##..", "..##..##..##..##", "..##..##..##..##",
         "################", "#..............#", "#.############.#", "#.#..........#.#",
         "#.#.########.#.#", "#.#.#......#.#.#", "#.#.#.####.#.#.#", "#.#.#.#..#.#.#.#"},
    };
    for (const auto& picture : pictures) {
        Handle shape = ShapeHandle(ShapeBits(picture));
        ASSERT_EQ(AddBrushShapeRects(&shape), 0);
        int covered[16][16] = {};
        // Adding 8 turns offsets from the middle back into rows and columns.
        for (const BrushRect& r : Rects(shape))
            for (int y = r.y + 8; y < r.y + 8 + r.height; ++y)
                for (int x = r.x + 8; x < r.x + 8 + r.width; ++x) {
                    // Checked before the count is raised, since a rectangle outside the shape
                    // would write past the array.
                    ASSERT_TRUE(x >= 0 && x < 16 && y >= 0 && y < 16);
                    covered[y][x] += 1;
                }
        // A pixel may be covered more than once, so the test is for more than zero and not for
        // exactly one.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(covered[y][x] > 0, picture[y][x] == '#') << x << "," << y;
        DisposeHandle(shape);
    }
}

TEST(BrushShapeRects, RefusalsLeaveTheShapeAsItWas)
{
    // A second decomposition replaces the list rather than appending to it.
    Handle shape = ShapeHandle(ShapeBits(Blocks({{6, 6, 4, 4}})));
    ASSERT_EQ(AddBrushShapeRects(&shape), 0);
    ASSERT_EQ(AddBrushShapeRects(&shape), 0);
    // 34 bytes and one rectangle of four. An appended list would have made the handle longer.
    EXPECT_EQ(GetHandleSize(shape), 38);

    // Out of memory: the bits and the old list stay.
    std::vector<uint8_t> before(38);
    std::memcpy(before.data(), HLock(shape), 38);
    std::memset(HLock(shape), 0, 32); // now all black: a different list would result
    // The expected copy gets the same change as the shape, so a difference found below can only
    // come from the call.
    std::memset(before.data(), 0, 32);
    // The failure is set on a different allocation in each round, so that the call is stopped at
    // different points of its work.
    for (DWORD nth : {1u, 2u, 3u}) {
        WinplatFailAllocation(nth, WINPLAT_FAIL_ALWAYS);
        EXPECT_EQ(AddBrushShapeRects(&shape), memFullErr) << nth;
        // Allocation works normally again before the shape is looked at and before the next round.
        WinplatResetMemoryTesting();
        ASSERT_EQ(GetHandleSize(shape), 38);
        EXPECT_EQ(std::memcmp(HLock(shape), before.data(), 38), 0) << nth;
    }
    DisposeHandle(shape);

    // Fewer than 32 bytes of bits: refused, nothing read past the handle.
    Handle small = NewHandle(20, GMEM_MOVEABLE | GMEM_ZEROINIT);
    EXPECT_EQ(AddBrushShapeRects(&small), nilHandleErr);
    EXPECT_EQ(GetHandleSize(small), 20);
    EXPECT_EQ(BrushShapeRects(small, nullptr, 0), 0);
    DisposeHandle(small);
    Handle none = 0;
    EXPECT_EQ(AddBrushShapeRects(&none), nilHandleErr);
}

TEST(BrushShapeRects, ACountBeyondTheHandleIsCutToWhatItHolds)
{
    // 42 bytes hold the bits, the count and exactly two rectangles, while the count written below
    // claims 500.
    Handle shape = NewHandle(42, GMEM_MOVEABLE | GMEM_ZEROINIT);
    uint8_t* data = static_cast<uint8_t*>(HLock(shape));
    uint16_t count = 500;
    std::memcpy(data + 32, &count, 2);
    data[34] = 3; // the two whole rectangles the handle holds
    data[38] = 5;
    // Zeroed and larger than the expected result, so that a third rectangle copied by mistake
    // would show.
    BrushRect rects[4] = {};
    EXPECT_EQ(BrushShapeRects(shape, rects, 4), 2);
    EXPECT_EQ(rects[0].width, 3);
    EXPECT_EQ(rects[1].width, 5);
    EXPECT_EQ(rects[2].width, 0); // nothing copied beyond the count
    DisposeHandle(shape);
}

// The handle is passed by address and must be valid on entry. On failure its size and contents are
// the same as before.
TEST(InsertBytesAtStart, PutsBytesBeforeTheOldContents)
{
    Handle handle = NewHandle(3, GMEM_MOVEABLE);
    std::memcpy(HLock(handle), "xyz", 3);
    ASSERT_EQ(InsertBytesAtStart(&handle, "ab", 2), 0);
    ASSERT_EQ(GetHandleSize(handle), 5);
    EXPECT_EQ(std::memcmp(HLock(handle), "abxyz", 5), 0);

    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(InsertBytesAtStart(&handle, "cd", 2), memFullErr);
    WinplatResetMemoryTesting();
    ASSERT_EQ(GetHandleSize(handle), 5);
    EXPECT_EQ(std::memcmp(HLock(handle), "abxyz", 5), 0);

    // A negative length gives the same error as an empty handle.
    EXPECT_EQ(InsertBytesAtStart(&handle, "cd", -1), nilHandleErr);
    Handle none = 0;
    EXPECT_EQ(InsertBytesAtStart(&none, "cd", 2), nilHandleErr);
    DisposeHandle(handle);
}

TEST(BrushShapeSlots, IndexesOutsideTheTableAreRefused)
{
    DocumentState& doc = TheDocumentState();
    // The document state is shared with other tests, so the slot's value is put back at the end.
    Handle saved = doc.brushShapes[39];
    // 39 is the last slot accepted. The value is just a number to be read back, not a real handle.
    SetBrushShape(39, 0x1234);
    EXPECT_EQ(GetBrushShape(39), 0x1234u);
    SetBrushShape(40, 0x5678);
    SetBrushShape(-1, 0x5678);
    // A refused index reads as 0, and the writes to 40 and -1 must not have reached slot 39.
    EXPECT_EQ(GetBrushShape(40), 0u);
    EXPECT_EQ(GetBrushShape(-1), 0u);
    // The unary plus passes a temporary, so EXPECT_EQ does not bind a reference to the field
    // itself.
    EXPECT_EQ(+doc.brushShapes[39], 0x1234u);
    doc.brushShapes[39] = saved;
}
