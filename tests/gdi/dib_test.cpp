// Packed DIBs: header checks and round trips surface -> DIB -> surface.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/gdi/dib.h"
#include "platform/gdi/dib_transfer.h"
#include "tests/gdi/blit_test_surface.h"

namespace {

std::vector<uint8_t> Header(int32_t width, int32_t height, uint16_t bits, uint32_t colours = 0)
{
    std::vector<uint8_t> header(kDibHeaderSize + 256 * 4, 0);
    DibWriteHeader(header.data(), width, height, bits, colours);
    return header;
}

void Poke32(std::vector<uint8_t>& h, size_t offset, uint32_t v)
{
    std::memcpy(h.data() + offset, &v, 4);
}

TEST(Dib, LayoutFollowsDepthAndColourCount)
{
    struct Case {
        int32_t width, height;
        uint16_t bits;
        uint32_t used;
        uint32_t colours, stride;
    } cases[] = {
        {10, 3, 8, 0, 256, 12}, {10, 3, 24, 0, 0, 32}, {33, 2, 1, 0, 2, 8}, {5, 1, 4, 3, 3, 4}, {7, 1, 24, 16, 16, 24},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> h = Header(c.width, c.height, c.bits, c.used);
        DibLayout layout;
        ASSERT_TRUE(DibReadLayout(h.data(), h.size(), kDibRgbColours, &layout)) << c.width;
        EXPECT_EQ(layout.colourCount, c.colours);
        EXPECT_EQ(layout.stride, c.stride);
        EXPECT_EQ(layout.imageBytes, c.stride * c.height);
        EXPECT_EQ(layout.BitsOffset(), 40 + 4 * c.colours);
        ASSERT_TRUE(DibReadLayout(h.data(), h.size(), kDibPalColours, &layout) == (c.bits != 24));
        if (c.bits != 24) {
            EXPECT_EQ(layout.BitsOffset(), 40 + 2 * c.colours);
        }
    }
}

TEST(Dib, BadHeadersAreRejected)
{
    DibLayout layout;
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
        int width;   // 2: a 16-bit field
    } cases[] = {
        {"header size", 0, 12, 4},        {"zero width", 4, 0, 4},          {"negative height", 8, 0xFFFFFFF6u, 4},
        {"huge width", 4, 40000, 4},      {"two planes", 12, 2, 2},         {"16 bits", 14, 16, 2},
        {"RLE8", 16, 1, 4},               {"too many colours", 32, 257, 4}, {"small size image", 20, 3, 4},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> h = Header(8, 2, 8);
        if (c.width == 2) {
            uint16_t v = static_cast<uint16_t>(c.value);
            std::memcpy(h.data() + c.offset, &v, 2);
        } else {
            Poke32(h, c.offset, c.value);
        }
        EXPECT_FALSE(DibReadLayout(h.data(), h.size(), kDibRgbColours, &layout)) << c.what;
    }
    std::vector<uint8_t> h = Header(8, 2, 4);
    EXPECT_FALSE(DibReadLayout(h.data(), 39, kDibRgbColours, &layout)) << "short header";
    EXPECT_FALSE(DibReadLayout(h.data(), 40 + 63, kDibRgbColours, &layout)) << "short table";
    EXPECT_TRUE(DibReadLayout(h.data(), 40 + 64, kDibRgbColours, &layout));
    EXPECT_FALSE(DibReadLayout(h.data(), h.size(), 2, &layout)) << "usage";
    EXPECT_FALSE(DibReadLayout(nullptr, 100, kDibRgbColours, &layout));
}

// Random pixels at every depth go into a packed DIB with the surface's own table
// and come back unchanged; the DIB's rows are bottom-up and padded.
TEST(Dib, RoundTripsAtEveryDepth)
{
    std::mt19937 random(5);
    for (uint16_t bits : {1, 4, 8, 24}) {
        TestSurface picture(13, 5, bits);
        picture.Randomise(random);
        uint8_t table[256 * 4];
        for (auto& b : table)
            b = static_cast<uint8_t>(random());
        for (int i = 0; i < 256; ++i)   // distinct colours, so the table is exact
            table[i * 4] = static_cast<uint8_t>(i), table[i * 4 + 3] = 0;
        uint32_t colours = bits <= 8 ? 1u << bits : 0;
        PixelFormat format{bits, bits <= 8 ? table : nullptr, static_cast<uint16_t>(colours)};

        std::vector<uint8_t> h = Header(13, 5, bits);
        DibLayout layout;
        ASSERT_TRUE(DibReadLayout(h.data(), h.size(), kDibRgbColours, &layout));
        std::vector<uint8_t> dibBits(layout.imageBytes, 0xEE);
        ASSERT_EQ(DibGetScans(picture.surface, format, layout, format.table, 0, 5, dibBits.data()), 5);
        // The first row in memory is the bottom row; padding bytes are not written.
        Surface memoryOrder = DibScanSurface(layout, dibBits.data(), 5, nullptr, 0);
        memoryOrder.bottomUp = false;
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(TestReadPixel(memoryOrder, x, 0), picture.Get(x, 4));
        EXPECT_EQ(dibBits[layout.stride - 1], 0xEE);

        TestSurface back(13, 5, bits);
        ASSERT_EQ(DibSetScans(back.surface, format, layout, format.table, 0, 5, dibBits.data()), 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(back.Get(x, y), picture.Get(x, y)) << bits << " at " << x << "," << y;
    }
}

TEST(Dib, ScanRunsAreCountedFromTheBottomAndClipped)
{
    TestSurface picture(4, 6, 8);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            picture.Set(x, y, 10 * y + x);
    std::vector<uint8_t> h = Header(4, 6, 8);
    DibLayout layout;
    ASSERT_TRUE(DibReadLayout(h.data(), h.size(), kDibRgbColours, &layout));
    // Scans 1 and 2 are rows 4 and 3.
    std::vector<uint8_t> bits(2 * layout.stride, 0);
    ASSERT_EQ(DibGetScans(picture.surface, picture.Format(), layout, nullptr, 1, 2, bits.data()), 2);
    EXPECT_EQ(bits[0], 40);
    EXPECT_EQ(bits[layout.stride + 3], 33);

    TestSurface target(4, 6, 8);
    ASSERT_EQ(DibSetScans(target.surface, target.Format(), layout, nullptr, 1, 2, bits.data()), 2);
    EXPECT_EQ(target.Get(0, 4), 40u);
    EXPECT_EQ(target.Get(3, 3), 33u);
    EXPECT_EQ(target.Get(0, 5), 0u);
    EXPECT_EQ(target.Get(0, 2), 0u);
    // Asking past the top reads what there is; starting past it reads nothing.
    std::vector<uint8_t> all(6 * layout.stride, 0);
    EXPECT_EQ(DibGetScans(picture.surface, picture.Format(), layout, nullptr, 4, 10, all.data()), 2);
    EXPECT_EQ(DibGetScans(picture.surface, picture.Format(), layout, nullptr, 6, 1, all.data()), 0);
    EXPECT_EQ(DibGetScans(picture.surface, picture.Format(), layout, nullptr, -1, 2, all.data()), 0);
}

// Random headers of every length never read past what they are given, and any
// header accepted describes rows that fit its stated sizes.
TEST(Dib, RandomHeadersStayInsideTheirBytes)
{
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        size_t length = random() % 120;
        std::vector<uint8_t> bytes(length);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(random());
        if (length >= 40 && round % 2 == 0) {   // make half of them plausible
            DibWriteHeader(bytes.data(), 1 + random() % 40, 1 + random() % 40, "\x01\x04\x08\x18"[random() % 4],
                           random() % 20);
        }
        DibLayout layout;
        uint16_t usage = static_cast<uint16_t>(random() % 2);
        if (DibReadLayout(bytes.data(), bytes.size(), usage, &layout)) {
            EXPECT_LE(layout.BitsOffset(), bytes.size());
            EXPECT_EQ(layout.imageBytes, layout.stride * static_cast<uint32_t>(layout.height));
            EXPECT_GE(layout.stride * 8, static_cast<uint32_t>(layout.width) * layout.bitsPerPixel);
        }
    }
}

TEST(Dib, DefaultTablesGiveTheDeviceColours)
{
    uint8_t quads[256 * 4];
    DibDefaultTable(1, false, quads);
    EXPECT_EQ(quads[0] | quads[1] | quads[2], 0);
    EXPECT_EQ(quads[4] & quads[5] & quads[6], 255);
    DibDefaultTable(4, false, quads);
    EXPECT_EQ(quads[9 * 4 + 2], 255);   // red
    EXPECT_EQ(quads[9 * 4 + 0], 0);
    DibDefaultTable(8, false, quads);
    EXPECT_EQ(quads[255 * 4] & quads[255 * 4 + 1] & quads[255 * 4 + 2], 255);
    EXPECT_EQ(quads[7 * 4], 192);
    EXPECT_EQ(quads[(10 + 215) * 4], 255);   // the last cube entry is white
}

} // namespace
