// Writing surfaces and DC areas to PNG files.
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "platform/gdi/surface.h"
#include "tests/gdi/gdi_canvas.h"
#include "tests/support/temp_dir.h"
#include "win/testing/gdi.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t BigEndian(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

TEST(Png, WritesADcAreaAsAnRgbImage)
{
    TempDir dir;
    Canvas c(40, 30);
    Ellipse(c.dc(), 2, 2, 38, 28);
    RECT area{5, 5, 25, 15};
    std::string path = dir.file("area.png");
    ASSERT_TRUE(WinplatSaveDCPng(c.dc(), &area, path.c_str()));
    std::vector<uint8_t> bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 33u);
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(0, memcmp(bytes.data(), signature, 8));
    EXPECT_EQ(0, memcmp(bytes.data() + 12, "IHDR", 4));
    EXPECT_EQ(BigEndian(bytes, 16), 20u);
    EXPECT_EQ(BigEndian(bytes, 20), 10u);
    EXPECT_EQ(bytes[24], 8); // bit depth
    EXPECT_EQ(bytes[25], 2); // RGB

    ASSERT_TRUE(WinplatSaveDCPng(c.dc(), nullptr, path.c_str()));
    bytes = ReadFile(path);
    EXPECT_EQ(BigEndian(bytes, 16), 40u);
    EXPECT_EQ(BigEndian(bytes, 20), 30u);

    RECT outside{100, 100, 120, 120};
    EXPECT_FALSE(WinplatSaveDCPng(c.dc(), &outside, path.c_str()));
    EXPECT_FALSE(WinplatSaveDCPng(0, nullptr, path.c_str()));
    EXPECT_FALSE(WinplatSaveDCPng(c.dc(), nullptr, dir.file("missing/dir.png").c_str()));
    EXPECT_FALSE(WinplatSaveSurfacePng(nullptr, path.c_str()));

    uint8_t pixels[4] = {0x80, 0, 0, 0};
    Surface mono;
    mono.width = 2;
    mono.height = 1;
    mono.bitsPerPixel = 1;
    mono.stride = 4;
    mono.bits = pixels;
    EXPECT_TRUE(WinplatSaveSurfacePng(&mono, path.c_str()));
}

} // namespace
