// Every way through the engine for every depth pair: each case names which
// source column and row each destination pixel must show (rows counted from
// the bottom of the rectangle, as the engine walks them), and the whole
// destination map is compared, pixels outside the rectangle included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paint/pixel_stretch.h"
#include "paint_maps.h"

namespace {

struct FamilyCase {
    const char* name;
    int srcWidth, srcHeight, dstWidth, dstHeight;
    int16_t mode;
    std::vector<int> columns; // source column of each destination column
    std::vector<int> rows;    // source row of each destination row, bottom first
};

const std::vector<FamilyCase>& Cases()
{
    static const std::vector<FamilyCase> cases = {
        {"copy", 5, 3, 5, 3, 0, {0, 1, 2, 3, 4}, {0, 1, 2}},
        {"copy transparent", 5, 3, 5, 3, 1, {0, 1, 2, 3, 4}, {0, 1, 2}},
        {"fused shrink by half", 10, 10, 5, 5, 0, {0, 1, 3, 5, 7}, {0, 1, 3, 5, 7}},
        {"fused shrink transparent", 10, 10, 5, 5, 1, {0, 1, 3, 5, 7}, {0, 1, 3, 5, 7}},
        {"fused grow by 1.5", 4, 4, 6, 6, 0, {0, 0, 1, 2, 2, 3}, {0, 0, 1, 2, 2, 3}},
        {"masked grow by 1.5", 4, 4, 6, 6, 1, {0, 0, 1, 2, 2, 3}, {0, 0, 1, 2, 2, 3}},
        {"shrink reader", 10, 3, 5, 3, 0, {0, 2, 4, 6, 8}, {0, 1, 2}},
        {"grow reader 3 to 5", 3, 2, 5, 2, 0, {0, 1, 1, 2, 2}, {0, 1}},
        {"grow reader by 1.5", 4, 2, 6, 2, 0, {0, 1, 1, 2, 3, 3}, {0, 1}},
        {"one pixel to eight", 1, 1, 8, 1, 0, {0, 0, 0, 0, 0, 0, 0, 0}, {0}},
        {"row shrink, grow reader", 3, 10, 5, 5, 0, {0, 1, 1, 2, 2}, {0, 1, 3, 5, 7}},
        {"row grow, shrink reader", 10, 4, 5, 6, 0, {0, 2, 4, 6, 8}, {0, 0, 1, 2, 2, 3}},
        {"row grow transparent", 10, 4, 5, 6, 1, {0, 2, 4, 6, 8}, {0, 0, 1, 2, 2, 3}},
        {"dithered same size", 5, 3, 5, 3, 0x40, {0, 1, 2, 3, 4}, {0, 1, 2}},
        {"dithered shrink", 10, 10, 5, 5, 0x40, {0, 2, 4, 6, 8}, {0, 1, 3, 5, 7}},
        {"dithered 2x2 to 4x4", 2, 2, 4, 4, 0x40, {0, 0, 1, 1}, {0, 0, 1, 1}},
        {"dithered 3 rows to 10", 3, 3, 3, 10, 0x40, {0, 1, 2}, {0, 0, 0, 1, 1, 1, 2, 2, 2, 2}},
        {"dithered transparent grow", 2, 2, 4, 4, 0x41, {0, 0, 1, 1}, {0, 0, 1, 1}},
    };
    return cases;
}

// White, black, then fourteen colours at cell centres, each in its own cell of
// the inverse table, so that every conversion of them is exact.
std::vector<Rgb> Palette()
{
    std::vector<Rgb> palette = {{255, 255, 255}, {0, 0, 0}};
    for (int i = 1; i <= 14; ++i)
        palette.push_back({static_cast<uint8_t>(8 + 16 * i), static_cast<uint8_t>(8 + 16 * ((i * 5) % 16)),
                           static_cast<uint8_t>(8 + 16 * ((i * 11) % 16))});
    return palette;
}

int PaletteIndex(const std::vector<Rgb>& palette, Rgb c)
{
    for (size_t i = 0; i < palette.size(); ++i)
        if (palette[i] == c)
            return static_cast<int>(i);
    return -1;
}

// The value a destination of depth d holds for colour c.
uint32_t Expected(int depth, Rgb c, const std::vector<Rgb>& palette)
{
    if (depth == 24)
        return Packed(c);
    if (depth == 1)
        return c.red + c.green + c.blue < 384 ? 1 : 0;
    return static_cast<uint32_t>(PaletteIndex(palette, c));
}

void RunCase(const FamilyCase& test, int srcDepth, int dstDepth)
{
    const std::vector<Rgb> palette = Palette();
    // Only black and white when the source is 1 bit or a 1-bit result is
    // dithered: then no error arises and the mapping alone decides.
    bool dithered = (test.mode & 0x40) != 0;
    int colours = srcDepth == 1 || (dithered && dstDepth == 1) ? 2 : 16;

    // Both rectangles start at odd x inside larger maps, so that sub-byte
    // starts are exercised and the pixels around them must stay.
    const int srcLeft = 1, srcTop = 2, dstLeft = 3, dstTop = 1;
    PaintMap source(test.srcWidth + 4, test.srcHeight + 3, srcDepth, palette);
    PaintMap destination(test.dstWidth + 6, test.dstHeight + 2, dstDepth, palette);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            int index = (x * 3 + y * 7 + x * y) % colours;
            source.Set(x, y, srcDepth == 24 ? Packed(palette[index]) : static_cast<uint32_t>(index));
        }
    uint32_t marker = dstDepth == 24 ? 0x010203 : dstDepth == 1 ? 0 : 5;
    for (int y = 0; y < destination.height(); ++y)
        for (int x = 0; x < destination.width(); ++x)
            destination.Set(x, y, dstDepth == 1 ? static_cast<uint32_t>((x + y) % 3 == 0) : marker);
    PaintMap before(destination.width(), destination.height(), dstDepth);
    memcpy(before.bits(), destination.bits(), destination.data()->rowBytes * destination.height());

    RECT from = {static_cast<int16_t>(srcLeft), static_cast<int16_t>(srcTop),
                 static_cast<int16_t>(srcLeft + test.srcWidth), static_cast<int16_t>(srcTop + test.srcHeight)};
    RECT to = {static_cast<int16_t>(dstLeft), static_cast<int16_t>(dstTop),
               static_cast<int16_t>(dstLeft + test.dstWidth), static_cast<int16_t>(dstTop + test.dstHeight)};
    StretchPixBits(source.data(), source.bits(), source.table(), srcDepth == 1 ? 2 : 16, destination.data(),
                   destination.bits(), destination.table(), dstDepth == 1 ? 2 : 16, &from, &to, test.mode,
                   nullptr);

    bool transparent = (test.mode & 7) == 1;
    for (int y = 0; y < destination.height(); ++y)
        for (int x = 0; x < destination.width(); ++x) {
            uint32_t old = before.Get(x, y);
            uint32_t want = old;
            int column = x - dstLeft, rowFromBottom = dstTop + test.dstHeight - 1 - y;
            if (column >= 0 && column < test.dstWidth && rowFromBottom >= 0 && rowFromBottom < test.dstHeight) {
                int sx = srcLeft + test.columns[column];
                int sy = srcTop + test.srcHeight - 1 - test.rows[rowFromBottom];
                Rgb c = source.Shown(sx, sy);
                bool white = c == Rgb{255, 255, 255};
                uint32_t converted = Expected(dstDepth, c, palette);
                if (!transparent)
                    want = converted;
                else if (dstDepth == 1)
                    want = old | converted;
                else if (!white)
                    want = converted;
            }
            ASSERT_EQ(destination.Get(x, y), want)
                << test.name << ", " << srcDepth << " to " << dstDepth << " bits, at (" << x << ", " << y << ")";
        }
}

TEST(StretchFamilies, EveryCaseForEveryDepthPair)
{
    for (const FamilyCase& test : Cases())
        for (int srcDepth : {1, 4, 8, 24})
            for (int dstDepth : {1, 4, 8, 24})
                RunCase(test, srcDepth, dstDepth);
}

} // namespace
