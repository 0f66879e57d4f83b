// Paint images drawn through the port: the mode table, one-bit recolouring,
// the visible part of an image, and image blocks that do not hold together.
#include <cstring>
#include <vector>

#include "basalt/basalt.h"
#include "basalt/offscreen_pixmap.h"
#include "core/basalt_services.h"
#include "core/memory.h"
#include "core/services.h"
#include "core/app_globals.h"
#include "paint/dithered_brush.h"
#include "render/gdi_bitmap_procs.h"
#include "render/gdi_shape_procs.h"
#include "shell/app/startup.h"
#include "tests/render/gdi_port_fixture.h"
#include "win/gdi_transfer.h"
#include "win/global_memory.h"

namespace {

using GdiBitmapTest = GdiPortTest;

// An image block in a memory handle: the 52-byte header, the table, the rows
// (bottom row first). `pixel(x, y)` gives the value of each pixel (y from the top).
class Image {
public:
    Image(int width, int height, int depth, std::vector<RGBQUAD> table, int (*pixel)(int, int))
    {
        uint32_t rowBytes = ((width * depth + 31) / 32) * 4;
        uint32_t bitsOffset = 52 + 4 * static_cast<uint32_t>(table.size());
        size_ = bitsOffset + rowBytes * height;
        handle_ = NewHandle(static_cast<int32_t>(size_), GMEM_MOVEABLE | GMEM_ZEROINIT);
        bytes_ = static_cast<uint8_t*>(HLock(handle_));
        auto put32 = [&](uint32_t at, uint32_t v) { memcpy(bytes_ + at, &v, 4); };
        auto put16 = [&](uint32_t at, uint16_t v) { memcpy(bytes_ + at, &v, 2); };
        put32(0, bitsOffset);
        put16(4, static_cast<uint16_t>(rowBytes));
        put16(8, static_cast<uint16_t>(table.size()));
        put32(12, 40);
        put32(16, static_cast<uint32_t>(width));
        put32(20, static_cast<uint32_t>(height));
        put16(24, 1);
        put16(26, static_cast<uint16_t>(depth));
        put32(44, static_cast<uint32_t>(table.size()));
        if (!table.empty())
            memcpy(bytes_ + 52, table.data(), table.size() * 4);
        for (int y = 0; y < height; ++y) {
            uint8_t* row = bytes_ + bitsOffset + rowBytes * (height - 1 - y);
            for (int x = 0; x < width; ++x) {
                int v = pixel(x, y);
                if (depth == 1)
                    row[x / 8] = static_cast<uint8_t>(row[x / 8] | (v ? 0x80 >> (x % 8) : 0));
                else if (depth == 8)
                    row[x] = static_cast<uint8_t>(v);
            }
        }
    }
    ~Image() { DisposeHandle(handle_); }
    const PaintObjectData* data() const { return reinterpret_cast<const PaintObjectData*>(bytes_); }
    uint8_t* bytes() { return bytes_; }

private:
    Handle handle_ = 0;
    uint8_t* bytes_ = nullptr;
    uint32_t size_ = 0;
};

int Checker(int x, int y)
{
    return (x + y) & 1;
}

const std::vector<RGBQUAD> kWhiteBlack = {{255, 255, 255, 0}, {0, 0, 0, 0}};

TEST_F(GdiBitmapTest, ModesPickRasterOperationsAndFlags)
{
    struct Case {
        int16_t mode;
        DWORD rop;
        int16_t flag;
    };
    const Case cases[] = {
        {0, SRCCOPY, 0},       {1, SRCCOPY, 1},    {2, 0x990066, 2},   {3, SRCCOPY, 3},
        {4, NOTSRCCOPY, 4},    {6, SRCINVERT, 6},  {8, SRCCOPY, 0},    {14, SRCINVERT, 6},
        {256, SRCCOPY, 256},   {0x300, 0x300, 0},  {-2, 0xFFFE, 0},
    };
    for (const Case& k : cases) {
        BitmapTransfer t = BitmapTransferForMode(k.mode);
        EXPECT_EQ(t.rop, k.rop) << k.mode;
        EXPECT_EQ(t.flag, k.flag) << k.mode;
    }
}

TEST_F(GdiBitmapTest, OneBitImagesTakeThePortColours)
{
    Image image(8, 8, 1, kWhiteBlack, Checker);
    SetColours(kRed, kBlue);
    RECT source = {0, 0, 8, 8}, dest = {10, 10, 26, 26};
    procs()->drawBitmap(image.data(), &source, &dest, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(canvas().At(10 + x, 10 + y), Checker(x / 2, y / 2) ? kRed : kBlue) << x << "," << y;
    // The image keeps its own table, and the DC its colours.
    EXPECT_EQ(memcmp(image.bytes() + 52, kWhiteBlack.data(), 8), 0);
    // Source-or leaves the surface where no bit is set.
    canvas().Clear(RGB(0, 255, 0));
    procs()->drawBitmap(image.data(), &source, &dest, 1);
    EXPECT_EQ(canvas().At(10, 10), RGB(0, 255, 0));
    EXPECT_EQ(canvas().At(12, 10), kRed);
}

TEST_F(GdiBitmapTest, ExclusiveOrTwiceRestoresTheSurface)
{
    Image image(4, 4, 8, {{0, 0, 255, 0}, {255, 0, 0, 0}}, Checker);
    canvas().Clear(RGB(10, 200, 30));
    RECT source = {0, 0, 4, 4}, dest = {0, 0, 40, 40};
    procs()->drawBitmap(image.data(), &source, &dest, 6);
    EXPECT_EQ(canvas().At(5, 5), RGB(10, 200, 30) ^ RGB(255, 0, 0));
    procs()->drawBitmap(image.data(), &source, &dest, 6);
    EXPECT_EQ(canvas().Matching(RGB(10, 200, 30)).size(), RectPixels(0, 0, 80, 80).size());
}

TEST_F(GdiBitmapTest, PixMapDrawsOnlyTheVisibleSourcePixels)
{
    Image image(10, 10, 8, {{0, 0, 255, 0}, {255, 0, 0, 0}}, [](int x, int y) { return (x * 3 + y) % 2; });
    LongRect r = Rect(5, 5, 65, 65);
    procs()->drawPixMap(kVerbFill, &r, image.data());
    std::vector<COLORREF> full;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            full.push_back(canvas().At(x, y));
    // With a clip box the visible pixels are cut out of the image and land on
    // the same places.
    canvas().Clear(kWhite);
    HRGN clip = CreateRectRgn(20, 27, 44, 51);
    SelectClipRgn(dc(), clip);
    procs()->drawPixMap(kVerbFill, &r, image.data());
    SelectClipRgn(dc(), 0);
    DeleteObject(clip);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            bool inside = x >= 20 && x < 44 && y >= 27 && y < 51;
            ASSERT_EQ(canvas().At(x, y), inside ? full[y * 80 + x] : kWhite) << x << "," << y;
        }
    // Verb 1 adds a one-pixel frame on the rectangle.
    canvas().Clear(kWhite);
    procs()->drawPixMap(kVerbFrame, &r, image.data());
    EXPECT_EQ(canvas().At(5, 30), kBlack);
    EXPECT_EQ(canvas().At(65, 30), kBlack);
    EXPECT_EQ(canvas().At(30, 30), kWhite);
}

TEST_F(GdiBitmapTest, BrokenImageBlocksDrawNothing)
{
    struct Case {
        const char* name;
        uint32_t at;
        uint32_t value;
        int width;
    };
    const Case cases[] = {
        {"rows past the block", 0, 0x10000, 4},
        {"bits inside the table", 0, 40, 4},
        {"header size", 12, 12, 4},
        {"negative width", 16, 0xFFFFFFF0u, 4},
        {"depth 3", 26, 3, 4},
        {"too many colours", 8, 3, 4},
        {"height past the rows", 20, 400, 4},
    };
    RECT source = {0, 0, 4, 4}, dest = {0, 0, 40, 40};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Image image(k.width, 4, 1, kWhiteBlack, Checker);
        if (k.at == 26 || k.at == 8)
            memcpy(image.bytes() + k.at, &k.value, 2);
        else
            memcpy(image.bytes() + k.at, &k.value, 4);
        procs()->drawBitmap(image.data(), &source, &dest, 0);
        LongRect r = Rect(0, 0, 40, 40);
        procs()->drawPixMap(kVerbFill, &r, image.data());
        EXPECT_TRUE(canvas().NotWhite().empty());
    }
    // Not in a memory block at all.
    uint8_t loose[64] = {};
    procs()->drawBitmap(reinterpret_cast<const PaintObjectData*>(loose), &source, &dest, 0);
    // A source outside the image.
    Image image(4, 4, 1, kWhiteBlack, Checker);
    RECT outside = {2, 2, 6, 6};
    procs()->drawBitmap(image.data(), &outside, &dest, 0);
    EXPECT_TRUE(canvas().NotWhite().empty());
}

}  // namespace

namespace {

// Images drawn into pixel maps and through the shared offscreen map; the maps
// live in the library, which reaches the program through its services.
class GdiBitmapMapTest : public GdiPortTest {
protected:
    void SetUp() override
    {
        GdiPortTest::SetUp();
        ASSERT_NE(MakeServiceThunk(), nullptr);
    }
    void TearDown() override
    {
        DisposeSharedOffscreenMap();
        InitBasalt(nullptr);
        FreeServiceThunk();
        GdiPortTest::TearDown();
    }
};

const std::vector<RGBQUAD> kWhiteRedGreen = {{255, 255, 255, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}};

int Quarters(int x, int y)
{
    return x == 0 && y == 0 ? 0 : (x + y) % 2 ? 1 : 2;
}

TEST_F(GdiBitmapMapTest, ImageInAPixelMapPortGoesStraightIntoItsPixels)
{
    // A 24-bit map's DC draws into its mask: only the engine writes exact
    // colours into the image itself.
    COffscrnPixMap* map = NewOffscrnPixMap();
    ASSERT_NE(map, nullptr);
    LongRect bounds = {0, 0, Fx(4), Fx(4)};
    ASSERT_EQ(map->IOffPixMap(&bounds, 24, 4, 4, nullptr, 0), 0);
    Image image(2, 2, 8, kWhiteRedGreen, Quarters);
    ASSERT_EQ(map->BeginOffscreen(), 0);
    RECT source = {0, 0, 2, 2};
    RECT dest = {0, 0, 4, 4};
    procs()->drawBitmap(image.data(), &source, &dest, 0);
    ASSERT_EQ(map->EndOffscreen(), 0);
    const int32_t red = 0x0000FF, green = 0x00FF00, white = 0xFFFFFF;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            int v = Quarters(x / 2, y / 2);
            ASSERT_EQ(map->GetPixelValue(x, y), v == 0 ? white : v == 1 ? red : green) << x << "," << y;
        }
    // Source-or leaves the map's pixels under the image's white.
    RGBColor blue = {0, 0, 65535};
    map->FillWithPixel(&blue);
    ASSERT_EQ(map->BeginOffscreen(), 0);
    procs()->drawBitmap(image.data(), &source, &dest, 1);
    ASSERT_EQ(map->EndOffscreen(), 0);
    EXPECT_EQ(map->GetPixelValue(0, 0), 0xFF0000);
    EXPECT_EQ(map->GetPixelValue(3, 3), green);
    EXPECT_EQ(map->GetPixelValue(2, 0), red);
    map->Dispose();
}

TEST_F(GdiBitmapMapTest, SourceOrKeepsTheGroundUnderWhiteDirectlyAndThroughTheSharedMap)
{
    Image image(4, 4, 8, kWhiteRedGreen, Checker); // 0 white, 1 red
    RECT source = {0, 0, 4, 4};
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared);
        if (shared) {
            ASSERT_EQ(CreateSharedOffscreenMap(), 0);
        }
        canvas().Clear(kBlue);
        RECT dest = {10, 10, 18, 18};
        procs()->drawBitmap(image.data(), &source, &dest, 1);
        for (int y = 10; y < 18; ++y)
            for (int x = 10; x < 18; ++x)
                ASSERT_EQ(GetPixel(dc(), x, y), Checker((x - 10) / 2, (y - 10) / 2) ? kRed : kBlue) << x << "," << y;
        EXPECT_EQ(GetPixel(dc(), 9, 9), kBlue);
        if (shared) {
            POINT size = SharedOffscreenMap()->GetPixelCount();
            EXPECT_TRUE(size.x == 8 && size.y == 8); // sized to the destination
        }
        // A copy paints the white too.
        procs()->drawBitmap(image.data(), &source, &dest, 0);
        EXPECT_EQ(GetPixel(dc(), 10, 10), kWhite);
        EXPECT_EQ(GetPixel(dc(), 12, 10), kRed);
    }
}

TEST_F(GdiBitmapMapTest, OneBitSourceOrKeepsItsClearBitsTransparentWhateverTheBackColour)
{
    ASSERT_EQ(CreateSharedOffscreenMap(), 0);
    Image image(4, 4, 1, kWhiteBlack, Checker);
    ColorStruct fore = Colour(kRed), back = Colour(RGB(0, 255, 0));
    procs()->setColors(&fore, &back);
    canvas().Clear(kBlue);
    RECT source = {0, 0, 4, 4};
    RECT dest = {10, 10, 14, 14};
    procs()->drawBitmap(image.data(), &source, &dest, 1);
    for (int y = 10; y < 14; ++y)
        for (int x = 10; x < 14; ++x)
            ASSERT_EQ(GetPixel(dc(), x, y), Checker(x - 10, y - 10) ? kRed : kBlue) << x << "," << y;
}

TEST_F(GdiBitmapMapTest, DitheredColoursPreferenceDiffusesTheError)
{
    // Mid grey into a 1-bit map: one colour without dithering, a mix with it.
    const std::vector<RGBQUAD> grey = {{128, 128, 128, 0}};
    Image image(8, 8, 8, grey, [](int, int) { return 0; });
    RECT source = {0, 0, 8, 8};
    RECT dest = {0, 0, 8, 8};
    uint8_t saved = GetAppGlobalByte(293);
    int counts[2] = {};
    for (int dither : {0, 1}) {
        SetAppGlobalByte(293, static_cast<uint8_t>(dither ? saved | kDitherColorsPreference
                                                          : saved & ~kDitherColorsPreference));
        COffscrnPixMap* map = NewOffscrnPixMap();
        ASSERT_NE(map, nullptr);
        LongRect bounds = {0, 0, Fx(8), Fx(8)};
        ASSERT_EQ(map->IOffPixMap(&bounds, 1, 8, 8, nullptr, 0), 0);
        ASSERT_EQ(map->BeginOffscreen(), 0);
        procs()->drawBitmap(image.data(), &source, &dest, 0);
        ASSERT_EQ(map->EndOffscreen(), 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                counts[dither] += map->GetPixelValue(x, y) == 1;
        map->Dispose();
    }
    SetAppGlobalByte(293, saved);
    EXPECT_TRUE(counts[0] == 0 || counts[0] == 64) << counts[0];
    EXPECT_GT(counts[1], 16);
    EXPECT_LT(counts[1], 48);
}

} // namespace
