// COffscrnPixMap: flips, rotation, inversion, outline, the picture's extent
// and masked copies.
#include "tests/basalt/offscreen_pixmap_fixture.h"

#include <algorithm>
#include <new>

#include "basalt/pixmap_record.h"
#include "paint/pixel_stretch.h"

namespace {

// A quarter turn as the rotation service makes it for images of swapped
// size: destination (x, y) comes from source (y, w - 1 - x) for a turn of
// sine 1, so that the test can see which pixels the map handed over.
void QuarterTurn(PaintObjectData* from, PaintObjectData* to, Fixed, Fixed)
{
    // Destination pixel (x, y) takes source pixel (w - 1 - y, x), so the source's top right corner
    // lands at the top left. The angle arguments are not used, and a negative turn gives the same
    // picture.
    int w = from->info.biWidth;
    int h = from->info.biHeight;
    // The destination must already have the swapped size. A failed assertion returns from this
    // helper alone, so nothing is written into an image of the wrong shape.
    ASSERT_EQ(to->info.biWidth, h);
    ASSERT_EQ(to->info.biHeight, w);
    const uint8_t* src = reinterpret_cast<uint8_t*>(from) + from->bitsOffset;
    uint8_t* dst = reinterpret_cast<uint8_t*>(to) + to->bitsOffset;
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < h; ++x) {
            int sx = w - 1 - y;
            int sy = x;
            // Rows are stored bottom up, so row y from the top lies at height - 1 - y. The
            // destination is w rows high, which is why its offset uses w.
            const uint8_t* s = src + static_cast<size_t>(h - 1 - sy) * from->rowBytes;
            uint8_t* d = dst + static_cast<size_t>(w - 1 - y) * to->rowBytes;
            // One byte is moved for a pixel, so this helper suits 8-bit images only.
            d[x] = s[sx];
        }
}

// Counts calls of the bound rotation service. The lambda that raises it captures nothing, so the
// counter has to be outside the test.
int gRotations = 0;

// A map whose pixel space is its bounds in whole points, as the port gives it
// for a map of 72 pixels to the inch: enough to exercise the copies.
class PointPixMap : public COffscrnPixMap {
public:
    // Makes pixel coordinates relative to the map's own top left corner: with the left edge at -2
    // points, a rectangle that starts at 0 begins at pixel 2. The base class needs a port for
    // this, and without one the copies fail.
    int16_t RectFromMardelSpace(RECT* out, LongRect* r) override
    {
        *out = {static_cast<int16_t>((r->left - bounds.left) >> 16), static_cast<int16_t>((r->top - bounds.top) >> 16),
                static_cast<int16_t>((r->right - bounds.left) >> 16), static_cast<int16_t>((r->bottom - bounds.top) >> 16)};
        return 0;
    }
};

// Builds the subclass by placement new in a NewPtrClear block, so that it is released through
// Dispose like the other maps and not with delete. A failed initialisation disposes of the object
// and gives null, which callers have to check.
PointPixMap* MakePointMap(int width, int height, int depth)
{
    void* block = NewPtrClear(sizeof(PointPixMap));
    PointPixMap* map = new (block) PointPixMap();
    LongRect area = {0, 0, height << 16, width << 16};
    if (map->IOffPixMap(&area, static_cast<int16_t>(depth), static_cast<int16_t>(width),
                        static_cast<int16_t>(height), nullptr, ColorTableRequest(depth == 1 ? 1 : 3, 0)) != 0) {
        map->Dispose();
        return nullptr;
    }
    return map;
}

} // namespace

TEST_F(PixMapTest, CopyToCopiesARectangleOfOneImageIntoAnother)
{
    table_.Bind<svc::StretchPixMap>(&StretchPixMap);
    for (int depth : {1, 4, 8, 24}) {
        SCOPED_TRACE(depth);
        PointPixMap* from = MakePointMap(12, 8, depth);
        PointPixMap* to = MakePointMap(6, 5, depth);
        ASSERT_TRUE(from != nullptr && to != nullptr);
        Scribble(from);
        // The index is spread over the channels: its low two bits go to blue, the next three to
        // green and the top three to red. All 256 colours therefore differ; index 0xB7 becomes
        // blue 0xC0, green 0xA0, red 0xA0. With two equal colours, matching could give back
        // another index than the one copied.
        if (depth == 8) // colours far enough apart for the engine's colour matching
            for (int i = 0; i < 256; ++i)
                Table(from)[i] = {static_cast<BYTE>((i << 6) & 0xC0), static_cast<BYTE>((i << 3) & 0xE0),
                                  static_cast<BYTE>(i & 0xE0), 0};
        // The indices can be compared after the copy only if both maps have the same table. At 24
        // bits there is no table to pass on.
        if (depth < 24)
            to->SetCTableEntries(Table(from), 0, static_cast<uint16_t>(from->GetCTableSize()), 0);
        // Both rectangles are 5 by 4 points, so nothing is scaled. Source (3, 2) lands at (1, 1),
        // which gives the offsets x + 2 and y + 1 below, while row 0 and column 0 of the target
        // keep their white.
        LongRect part = {2 << 16, 3 << 16, 6 << 16, 8 << 16};  // 5 x 4 at (3, 2)
        LongRect place = {1 << 16, 1 << 16, 5 << 16, 6 << 16}; // at (1, 1)
        from->CopyTo(to, &part, &place, 0);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                bool inside = x >= 1 && y >= 1;
                uint32_t expected = inside ? Peek(from, x + 2, y + 1) : (depth == 24 ? 0xFFFFFFu : 0u);
                ASSERT_EQ(Peek(to, x, y), expected) << x << "," << y;
            }
        from->Dispose();
        to->Dispose();
    }
    // No block for the 403-byte port: no pixel space.
    table_.Bind<svc::NewPtr>([](int32_t size) -> void* { return size == 403 ? nullptr : NewPtr(size); });
    // A plain map uses the base class's own conversion to pixel space, which allocates the port
    // that is refused here. The failure must come back as -1, or null for CreatePartialPix.
    COffscrnPixMap* plain = MakeMap(4, 4, 8);
    LongRect r = {0, 0, 2 << 16, 2 << 16};
    EXPECT_EQ(plain->CopyTo(plain, &r, &r, 0), -1) << "no pixel space without the port";
    EXPECT_EQ(plain->CreatePartialPix(&r), nullptr);
    plain->Dispose();
}

TEST_F(PixMapTest, FlipsAreBitExactAtEveryDepthWithThePaddingShifted)
{
    // The widths cover full and partial last bytes: 16 pixels fill their bytes at 1 and 4 bits, 7
    // and 13 do so at neither, and 10 does at 4 bits only. Partial bytes are where mirroring has
    // to shift bits.
    for (int depth : {1, 4, 8, 24})
        for (int width : {1, 7, 10, 16, 13})
            for (int direction : {0, 1, 2, 3}) {
                SCOPED_TRACE(testing::Message() << depth << " bits, " << width << " wide, direction " << direction);
                COffscrnPixMap* map = MakeMap(width, 5, depth);
                Scribble(map);
                std::vector<uint32_t> before = Pixels(map);
                EXPECT_EQ(map->FlipPixMap(static_cast<int16_t>(direction)), 0);
                for (int y = 0; y < 5; ++y)
                    for (int x = 0; x < width; ++x) {
                        // Directions 0 and 2 mirror left to right, 1 and 2 top to bottom, and 3
                        // leaves the image as it was though it still answers 0.
                        int sx = direction == 0 || direction == 2 ? width - 1 - x : x;
                        int sy = direction == 1 || direction == 2 ? 4 - y : y;
                        if (direction == 3)
                            sx = x, sy = y;
                        ASSERT_EQ(Peek(map, x, y), before[static_cast<size_t>(sy * width + sx)]) << x << "," << y;
                    }
                // Mirroring a row brings its padding to the front, and shifting the pixels back
                // must leave zeros behind them. At 1 bit and width 13 the last used byte is byte 1
                // and its low 3 bits, mask 0x07, are padding. Directions 1 and 3 do not mirror
                // rows, so they are left out.
                int usedBits = width * depth;
                if (depth < 8 && usedBits % 8 != 0 && direction != 1 && direction != 3)
                    for (int y = 0; y < 5; ++y) {
                        uint8_t last = Bits(map)[y * Data(map)->rowBytes + usedBits / 8];
                        ASSERT_EQ(last & (0xFF >> (usedBits % 8)), 0) << "padding bits come out 0";
                    }
                map->Dispose();
            }
}

TEST_F(PixMapTest, RotationReplacesTheBlockAndKeepsTheCentre)
{
    table_.Bind<svc::RotatePixMapBits>([](PaintObjectData* a, PaintObjectData* b, Fixed c, Fixed s) {
        ++gRotations;
        QuarterTurn(a, b, c, s);
    });
    COffscrnPixMap* map = MakeMap(6, 3, 8);
    // 6 by 3 points with the centre at (23, 11.5), away from the origin, so a rotation about (0,
    // 0) would show in the bounds.
    LongRect area = {10 << 16, 20 << 16, 13 << 16, 26 << 16};
    map->SetBound(&area);
    Scribble(map);
    std::vector<uint32_t> before = Pixels(map);
    // One table entry is marked so that the new block can be told from one with a freshly made
    // table. RGBQUAD starts with blue, so the 3 is red.
    Table(map)[7] = {1, 2, 3, 0};
    int32_t old = map->GetStorage();
    EXPECT_EQ(map->RotatePixMap(90 << 16), 0);
    EXPECT_EQ(gRotations, 1);
    EXPECT_NE(map->GetStorage(), old);
    EXPECT_EQ(map->GetPixelCount().x, 3);
    EXPECT_EQ(map->GetPixelCount().y, 6);
    EXPECT_EQ(Table(map)[7].rgbRed, 3) << "the table goes with the pixels";
    LongRect b;
    map->GetBound(&b);
    // The sum of two opposite edges is twice the centre, which compares centres without a division
    // and its rounding.
    EXPECT_EQ(b.left + b.right, area.left + area.right) << "the centre stays";
    EXPECT_EQ(b.top + b.bottom, area.top + area.bottom);
    // The sides come from fixed-point sine and cosine, so the new width may miss 3 points by a
    // little. 200 units are about 0.003 of a point.
    EXPECT_NEAR(b.right - b.left, 3 << 16, 200);
    // The mapping of QuarterTurn for a source 6 pixels wide: (x, y) comes from column 5 - y of row
    // x. A match shows that the service was given the real pixels and that its result was kept.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 3; ++x)
            ASSERT_EQ(Peek(map, x, y), before[static_cast<size_t>(x * 6 + (5 - y))]);
    map->Dispose();

    // 45 degrees: about 1.414 times as wide and high about the same centre.
    table_.Bind<svc::RotatePixMapBits>([](PaintObjectData*, PaintObjectData*, Fixed, Fixed) {});
    // The rotation service now does nothing, so this part looks at geometry alone: 20 × 1.41421 is
    // 28.28 points, and the pixel count may be a neighbour of 28.
    COffscrnPixMap* square = MakeMap(20, 20, 1);
    EXPECT_EQ(square->RotatePixMap(45 << 16), 0);
    square->GetBound(&b);
    EXPECT_NEAR((b.right - b.left) / 65536.0, 20 * 1.41421, 0.01);
    EXPECT_NEAR((b.bottom - b.top) / 65536.0, 20 * 1.41421, 0.01);
    EXPECT_NEAR((b.left + b.right) / 65536.0, 20.0, 0.001);
    EXPECT_NEAR(square->GetPixelCount().x, 28, 1);
    square->Dispose();
}

TEST_F(PixMapTest, ARotationThatCannotBeMadeOrStoredChangesNothingAndLeaksNothing)
{
    table_.Bind<svc::RotatePixMapBits>(&QuarterTurn);
    COffscrnPixMap* map = MakeMap(4, 2, 8);
    Scribble(map);
    std::vector<uint32_t> before = Pixels(map);
    // The new block cannot be had, so the map must still hold its old one with the same pixels and
    // size.
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(map->RotatePixMap(90 << 16), -1);
    WinplatResetMemoryTesting();
    EXPECT_EQ(Pixels(map), before);
    EXPECT_EQ(map->GetPixelCount().x, 4);

    // A paint object whose data block the store will not exchange.
    int32_t size = map->GetStorageSize();
    Object(6).data.assign(static_cast<uint8_t*>(map->DereferenceStorage()),
                          static_cast<uint8_t*>(map->DereferenceStorage()) + size);
    map->Dispose();
    Object(6).record[8] = 55;
    std::memcpy(Object(6).record.data() + 22, &size, 4);
    table_.Bind<svc::GetObjectLongRect>([](LongRect* r, int16_t) { *r = {0, 0, 2 << 16, 4 << 16}; });
    // An answer of 0 means the store did not take the new block. The map then has to free that
    // block itself and stay with the object's present data.
    table_.Bind<svc::SwapObjectDataHandle>([](int16_t, void*, int32_t) -> int32_t { return 0; });
    COffscrnPixMap* paint = NewOffscrnPixMap();
    ASSERT_EQ(paint->IFromMardelObj(6), 0);
    std::vector<uint8_t> data = Object(6).data;
    EXPECT_EQ(paint->RotatePixMap(90 << 16), -1);
    LongRect b;
    // The bounds may change only once the exchange has succeeded. Set earlier, they would describe
    // a 2 by 4 image while the object still holds one of 4 by 2.
    paint->GetBound(&b);
    EXPECT_EQ(b.right, 4 << 16) << "the bounds stay with the image the store kept";
    EXPECT_EQ(b.bottom, 2 << 16);
    EXPECT_EQ(Object(6).data, data);

    // When the store takes the block, it hands back the old one to free.
    table_.Bind<svc::SwapObjectDataHandle>([](int16_t id, void* handle, int32_t bytes) -> int32_t {
        // The argument points to a handle and works both ways: the new block comes in and the old
        // one goes out through the same variable.
        Handle given = *static_cast<Handle*>(handle);
        // The old bytes are copied to a fresh handle before the next assignment overwrites them.
        // The store frees the block it was given, so the map must free the one it gets back and
        // not touch the first again.
        Handle old = NewHandle(static_cast<int32_t>(objects_[id].data.size()), GMEM_MOVEABLE);
        std::memcpy(HLock(old), objects_[id].data.data(), objects_[id].data.size());
        objects_[id].data.assign(static_cast<uint8_t*>(HLock(given)), static_cast<uint8_t*>(HLock(given)) + bytes);
        DisposeHandle(given);
        uint32_t stored = static_cast<uint32_t>(bytes);
        // An attached map relies on the size at byte 22, so it has to change together with the
        // data.
        std::memcpy(objects_[id].record.data() + 22, &stored, 4);
        *static_cast<Handle*>(handle) = old;
        return 1;
    });
    EXPECT_EQ(paint->RotatePixMap(90 << 16), 0);
    EXPECT_EQ(paint->GetPixelCount().x, 2);
    LongRect recorded;
    // The copy of the bounds in the object's record, at byte 62, must match the map's own after
    // the rotation.
    std::memcpy(&recorded, Object(6).record.data() + 62, sizeof recorded);
    paint->GetBound(&b);
    EXPECT_EQ(std::memcmp(&recorded, &b, sizeof b), 0) << "the object's bounds follow";
    paint->Dispose();
}

TEST_F(PixMapTest, InversionComplementsOrMapsToTheNearestInverse)
{
    COffscrnPixMap* mono = MakeMap(10, 3, 1);
    Scribble(mono);
    std::vector<uint32_t> before = Pixels(mono);
    // With two colours, inverting is a change of index, so each bit flips whatever the table says.
    EXPECT_EQ(mono->Invert(), 0);
    std::vector<uint32_t> after = Pixels(mono);
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(after[i], before[i] ^ 1);
    mono->Dispose();

    COffscrnPixMap* deep = MakeMap(3, 2, 24);
    // At 24 bits each channel is complemented: 0x10FF00 becomes 0xEF00FF, and the untouched white
    // pixels become 0.
    Poke(deep, 1, 1, 0x10FF00);
    EXPECT_EQ(deep->Invert(), 0);
    EXPECT_EQ(Peek(deep, 1, 1), 0xEF00FFu);
    EXPECT_EQ(Peek(deep, 0, 0), 0u);
    deep->Dispose();

    // In an indexed image the result is the entry nearest to the inverse colour, not the
    // complement of the index. White at 0 goes to black at 255 and back.
    COffscrnPixMap* map = MakeMap(4, 2, 8); // white only at 0, black only at 255
    Poke(map, 1, 0, 255);
    // An entry marked as free has no colour to invert, so pixels that use it must keep index 40.
    Table(map)[40] = kFreeEntryMark;
    Poke(map, 2, 0, 40);
    EXPECT_EQ(map->Invert(), 0);
    EXPECT_EQ(Peek(map, 0, 0), 255u);
    EXPECT_EQ(Peek(map, 1, 0), 0u);
    EXPECT_EQ(Peek(map, 2, 0), 40u) << "a free entry keeps its index";
    map->Dispose();

    COffscrnPixMap* nibbles = MakeMap(3, 1, 4); // white 0, red 9, cyan 14, black 15
    Poke(nibbles, 0, 0, 9);
    Poke(nibbles, 1, 0, 15);
    EXPECT_EQ(nibbles->Invert(), 0);
    // The inverse of red is cyan, so 9 becomes 14, where complementing the nibble would give 6.
    // The third pixel was left white and turns black.
    EXPECT_EQ(Peek(nibbles, 0, 0), 14u);
    EXPECT_EQ(Peek(nibbles, 1, 0), 0u);
    EXPECT_EQ(Peek(nibbles, 2, 0), 15u);
    nibbles->Dispose();
}

TEST_F(PixMapTest, TheOutlineKeepsSetPixelsThatTouchAClearOne)
{
    COffscrnPixMap* map = MakeMap(12, 9, 1);
    // A solid 5 by 5 square. Its inner 3 by 3 pixels have no clear neighbour and must go, which
    // leaves 25 - 9 = 16 on the border; with the single pixel at the right end that makes 17.
    for (int y = 2; y < 7; ++y)
        for (int x = 3; x < 8; ++x)
            Poke(map, x, y, 1);
    // The last column, so its right neighbour is outside the image and has to count as clear.
    Poke(map, 11, 4, 1); // at the right end
    map->OutlineMap();
    int set = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            bool border = y >= 2 && y < 7 && x >= 3 && x < 8 && (y == 2 || y == 6 || x == 3 || x == 7);
            if (x == 11 && y == 4)
                border = true;
            ASSERT_EQ(Peek(map, x, y), border ? 1u : 0u) << x << "," << y;
            set += border;
        }
    EXPECT_EQ(set, 17);

    // Rows 0 and h - 1 stay as they were; a full image keeps its left and
    // right columns (beyond the ends counts as clear).
    COffscrnPixMap* full = MakeMap(9, 4, 1);
    // This also sets the padding bits after the ninth pixel. Column 8 must be kept as an edge all
    // the same, so the bit to its right may not be taken for a neighbour.
    std::memset(Bits(full), 0xFF, static_cast<size_t>(Data(full)->rowBytes) * 4);
    full->OutlineMap();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(Peek(full, x, y), (y == 0 || y == 3 || x == 0 || x == 8) ? 1u : 0u) << x << "," << y;
    full->Dispose();
    map->Dispose();
}

TEST_F(PixMapTest, AnOutlineWithoutItsScratchBlockKeepsTheImage)
{
    COffscrnPixMap* map = MakeMap(6, 6, 8);
    Scribble(map);
    std::vector<uint32_t> before = Pixels(map);
    // An 8-bit map must get its scratch memory before anything about it changes, so that a failure
    // leaves depth and pixels as they were.
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    map->OutlineMap();
    WinplatResetMemoryTesting();
    EXPECT_EQ(map->GetPixelDepth(), 8) << "no colour is lost";
    EXPECT_EQ(Pixels(map), before);
    map->Dispose();

    COffscrnPixMap* wide = MakeMap(2000, 300, 1); // 75,000-byte scratch: refused
    Poke(wide, 5, 5, 1);
    Poke(wide, 5, 6, 1);
    wide->OutlineMap();
    EXPECT_EQ(Peek(wide, 5, 5), 1u);
    wide->Dispose();
}

TEST_F(PixMapTest, TheSmallestPictureRectangleAtEveryDepth)
{
    for (int depth : {1, 4, 8, 24}) {
        SCOPED_TRACE(depth);
        COffscrnPixMap* map = MakeMap(37, 6, depth);
        RECT r = {1, 1, 1, 1};
        // A blank image answers 0 and also sets the rectangle to zeros, so the ones stored before
        // the call must be gone.
        EXPECT_EQ(map->MinPixRectangle(&r), 0);
        EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0);
        // Padding bits of the rows are not picture.
        if (depth < 24)
            for (int y = 0; y < 6; ++y)
                Bits(map)[y * Data(map)->rowBytes + Data(map)->rowBytes - 1] |= 0x01;
        // Black at 24 bits and index 1 elsewhere both differ from white. Right and bottom are
        // exclusive, so a single pixel at (3, 2) gives 3, 2, 4, 3.
        Poke(map, 3, 2, depth == 24 ? 0 : 1);
        EXPECT_EQ(map->MinPixRectangle(&r), 1);
        EXPECT_TRUE(r.left == 3 && r.top == 2 && r.right == 4 && r.bottom == 3)
            << r.left << " " << r.top << " " << r.right << " " << r.bottom;
        // The last pixel of the last row, then one in the first column. The rectangle must grow to
        // the full width of 37 without counting padding, while its top stays at 2.
        Poke(map, 36, 5, depth == 24 ? 0x00FF00 : 1);
        Poke(map, 0, 4, depth == 24 ? 0x00FF00 : 1);
        EXPECT_EQ(map->MinPixRectangle(&r), 1);
        EXPECT_TRUE(r.left == 0 && r.top == 2 && r.right == 37 && r.bottom == 6);
        map->Dispose();
    }
}

TEST_F(PixMapTest, MaskedCopiesFollowTheModeBits)
{
    // Bit 0 of the mode swaps the roles of mask ones and zeros. The remaining bits choose what
    // goes into the chosen pixels: 0 the source, 2 all ones (255 at 8 bits), 4 zero. Mode 5
    // therefore writes 0 where the mask is clear.
    struct Case {
        int mode;
        uint32_t selected;   // pixel where the mask is 1
        uint32_t unselected; // pixel where the mask is 0
    } cases[] = {
        {0, 7, 3}, // selected pixels take the source's
        {1, 3, 7}, // the mask inverted
        {2, 255, 3},
        {3, 3, 255},
        {4, 0, 3},
        {5, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        COffscrnPixMap* map = MakeMap(5, 2, 8);
        COffscrnPixMap* source = MakeMap(5, 2, 8);
        COffscrnPixMap* mask = MakeMap(5, 2, 1);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 5; ++x) {
                Poke(map, x, y, 3);
                Poke(source, x, y, 7);
                // A checkerboard, so neighbouring pixels in a row and in a column have different
                // fates and a shifted mask would be noticed.
                Poke(mask, x, y, (x + y) % 2);
            }
        EXPECT_EQ(map->CopyMaskExtra(source, mask, nullptr, static_cast<int16_t>(c.mode)), 0);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(Peek(map, x, y), (x + y) % 2 != 0 ? c.selected : c.unselected) << x << "," << y;
        map->Dispose();
        source->Dispose();
        mask->Dispose();
    }
    // At depths 1, 4 and 24 the mask selects whole pixels.
    for (int depth : {1, 4, 24}) {
        COffscrnPixMap* map = MakeMap(9, 3, depth);
        COffscrnPixMap* mask = MakeMap(9, 3, 1);
        Scribble(map);
        std::vector<uint32_t> before = Pixels(map);
        Poke(mask, 4, 1, 1);
        // Mode 5 zeroes the pixels where the mask is 0 and leaves the one where it is 1. At 24
        // bits that zero is black, not the white background.
        EXPECT_EQ(map->CopyMaskExtra(map, mask, nullptr, 5), 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(Peek(map, x, y), x == 4 && y == 1 ? before[9 + 4] : 0u) << depth;
        WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
        std::vector<uint32_t> kept = Pixels(map);
        // With no memory to be had, a 1-bit map still succeeds, since the mask has its depth
        // already, while 4 and 24 bits answer -1. Copying the map onto itself in mode 0 changes no
        // pixel, so the comparison below holds in both cases.
        EXPECT_EQ(map->CopyMaskExtra(map, mask, nullptr, 0), depth == 1 ? 0 : -1);
        WinplatResetMemoryTesting();
        EXPECT_EQ(Pixels(map), kept);
        map->Dispose();
        mask->Dispose();
    }
}

namespace {

// Reads a pixel counted from the record's top left corner, whatever the origin of its bounds. Only
// their height matters here, to find the row in bottom-up storage.
uint32_t RecordPixel(const PixMapRecord& r, int x, int y)
{
    int height = r.bounds.bottom - r.bounds.top;
    const uint8_t* row = r.rows + static_cast<size_t>(height - 1 - y) * r.rowBytes;
    switch (r.bitsPerPixel) {
    // The leftmost pixel is in the highest bit: x = 10 is bit 5 of byte 1. At 4 bits an even x is
    // the high half of the byte.
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15;
    case 8: return row[x];
    default: return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    }
}

// The counterpart of RecordPixel. Below 8 bits it clears the pixel's own bits and keeps its
// neighbours. The value is not masked, so it must fit the depth or it would spill into the next
// pixel.
void PutRecordPixel(const PixMapRecord& r, int x, int y, uint32_t v)
{
    int height = r.bounds.bottom - r.bounds.top;
    uint8_t* row = r.rows + static_cast<size_t>(height - 1 - y) * r.rowBytes;
    switch (r.bitsPerPixel) {
    case 1: row[x / 8] = static_cast<uint8_t>((row[x / 8] & ~(0x80 >> (x % 8))) | v << (7 - x % 8)); break;
    case 4: row[x / 2] = static_cast<uint8_t>(x % 2 == 0 ? (row[x / 2] & 15) | v << 4 : (row[x / 2] & 0xF0) | v); break;
    case 8: row[x] = static_cast<uint8_t>(v); break;
    default:
        row[3 * x] = static_cast<uint8_t>(v);
        row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
    }
}

// The scaled-copy service for copies of equal size: the source rectangle
// lands where the destination record's bounds put it. Copies within one block
// are refused, as the engine refuses overlaps it cannot order.
int16_t UnscaledCopy(PixMapRecord* from, PixMapRecord* to, RECT* a, RECT*, int16_t, int16_t, int16_t)
{
    if (from->rows == to->rows)
        return -1;
    // Source coordinates are used as they are, and the destination's origin is subtracted from
    // them. If its bounds start at -2, source column 0 is written to column 2. There is no
    // clipping, so the source rectangle has to fit the destination.
    for (int y = a->top; y < a->bottom; ++y)
        for (int x = a->left; x < a->right; ++x)
            PutRecordPixel(*to, x - to->bounds.left, y - to->bounds.top, RecordPixel(*from, x, y));
    return 0;
}

} // namespace

TEST_F(PixMapTest, ExpandingTheBoundsKeepsEveryOldPixelInPlaceAndFillsTheRest)
{
    table_.Bind<svc::StretchPixMapRect>(&UnscaledCopy);
    struct Case {
        int depth;
        // Growing the left side by a number of pixels that does not fill a byte, as at 1 and 4
        // bits here, moves the old pixels within their bytes, so copying whole bytes would
        // misplace them.
        int left, top, right, bottom; // growth on each side, in pixels
    } cases[] = {
        {1, 2, 0, 0, 0}, {1, 0, 1, 3, 2}, {4, 1, 1, 1, 1}, {8, 3, 0, 2, 4}, {24, 2, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits " << c.left << c.top << c.right << c.bottom);
        PointPixMap* map = MakePointMap(8, 3, c.depth);
        Scribble(map);
        std::vector<uint32_t> before = Pixels(map);
        // The old bounds are 8 by 3 points with a pixel to the point, so growth in pixels is also
        // growth in points. The second case runs from -1 to 5 down and 0 to 11 across, which gives
        // 11 by 6 pixels.
        LongRect grown = {-c.top << 16, -c.left << 16, (3 + c.bottom) << 16, (8 + c.right) << 16};
        ASSERT_EQ(map->ExpandBound(&grown), 0);
        int width = 8 + c.left + c.right;
        int height = 3 + c.top + c.bottom;
        ASSERT_EQ(map->GetPixelCount().x, width);
        ASSERT_EQ(map->GetPixelCount().y, height);
        EXPECT_EQ(map->GetStorageSize(), map->CalcImageSize());
        LongRect b;
        map->GetBound(&b);
        EXPECT_EQ(b.left, -c.left << 16);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Goes back to the old image's coordinates. A result outside 0 to 7 or 0 to 2 is a
                // new pixel and must have the background, index 0 or white.
                int ox = x - c.left;
                int oy = y - c.top;
                bool old = ox >= 0 && ox < 8 && oy >= 0 && oy < 3;
                uint32_t background = c.depth == 24 ? 0xFFFFFFu : 0u;
                ASSERT_EQ(Peek(map, x, y), old ? before[static_cast<size_t>(oy * 8 + ox)] : background) << x << "," << y;
            }
        map->Dispose();
    }
}

namespace {

// What the service saw while it ran. The map goes on working with the images after the call, so
// the state they were handed over in has to be noted inside it.
struct RotationSeen {
    int depth;
    int width;
    int height;
    bool sameTable;
    bool cleared;
};
RotationSeen gSeen;

// Looks at the scratch image the map hands over, and marks its first pixel.
void InspectTurn(PaintObjectData* from, PaintObjectData* to, Fixed, Fixed)
{
    gSeen.depth = to->info.biBitCount;
    gSeen.width = to->info.biWidth;
    gSeen.height = to->info.biHeight;
    // The counts are compared first, so the bytes are compared only over tables of equal length.
    // At 24 bits the length is 0 and the tables count as the same.
    gSeen.sameTable = to->colorCount == from->colorCount
                   && std::memcmp(PaintColorTable(to), PaintColorTable(from), 4u * from->colorCount) == 0;
    gSeen.cleared = true;
    uint8_t* bits = PaintBits(to);
    // Whole bytes only: a row of 17 pixels at 1 bit is checked for 2 bytes. The bits after them
    // and the row padding are left out.
    int usedBytes = (to->info.biWidth * to->info.biBitCount) / 8;
    uint8_t white = to->info.biBitCount == 24 ? 0xFF : 0x00;
    for (int m = 0; m < to->info.biHeight; ++m)
        for (int k = 0; k < usedBytes; ++k)
            gSeen.cleared = gSeen.cleared && bits[m * to->rowBytes + k] == white;
    // This comes after the check, which would otherwise see the mark. White turns into 0x00 at 24
    // bits and into 0xFF below, which is how the test recognises this image in the map later.
    bits[0] ^= 0xFF;
}

} // namespace

TEST_F(PixMapTest, TheRotatedImageIsMadeAtTheMapsDepthWithItsTable)
{
    table_.Bind<svc::RotatePixMapBits>(&InspectTurn);
    for (int depth : {1, 4, 8, 24})
        for (Fixed degrees : {90 << 16, -(90 << 16), 30 << 16}) {
            SCOPED_TRACE(testing::Message() << depth << " bits, " << (degrees >> 16) << " degrees");
            COffscrnPixMap* map = MakeMap(16, 8, depth);
            Scribble(map);
            // Cleared on each round, so a service that was not called cannot pass on the values of
            // the round before.
            gSeen = {};
            ASSERT_EQ(map->RotatePixMap(degrees), 0);
            EXPECT_EQ(gSeen.depth, depth);
            EXPECT_TRUE(gSeen.sameTable);
            EXPECT_TRUE(gSeen.cleared) << "pixels the rotation does not reach hold the fill colour";
            // Quarter turns in either direction must give exactly 8 by 16. A side that came out
            // just under a whole number and was truncated would lose a row or column.
            if (degrees != 30 << 16) {
                EXPECT_EQ(gSeen.width, 8);
                EXPECT_EQ(gSeen.height, 16);
            } else {
                // 16 cos 30 + 8 sin 30 = 17.86 and 16 sin 30 + 8 cos 30 = 14.93, truncated
                EXPECT_EQ(gSeen.width, 17);
                EXPECT_EQ(gSeen.height, 14);
            }
            EXPECT_EQ(map->GetPixelCount().x, gSeen.width);
            EXPECT_EQ(Bits(map)[0], depth == 24 ? 0x00 : 0xFF) << "the map holds the rotated image";
            map->Dispose();
        }
}

namespace {

// Document points are window pixels in these stand-ins.
void RectToDocument(const RECT* r, LongRect* out)
{
    *out = {r->top << 16, r->left << 16, r->bottom << 16, r->right << 16};
}

// Adds half a point before the shift, so 5.998 gives 6 where truncation would give 5. Edges that
// come out of a rotation are seldom whole numbers.
int16_t Rounded(Fixed v)
{
    return static_cast<int16_t>((v + 0x8000) >> 16);
}

void DocumentToRect(const LongRect* r, RECT* out)
{
    *out = {Rounded(r->left), Rounded(r->top), Rounded(r->right), Rounded(r->bottom)};
}

Fixed WholePoints(int16_t n)
{
    return n << 16;
}

// A quarter turn of the rectangle's corners about the centre, counterclockwise
// on the screen for a positive sine (y grows downward): their bounds stay in r.
void TurnCorners(LongRect* r, Handle, Fract, Fract sine, LongPt* centre)
{
    // The handle and the cosine are not used and the sine counts by its sign alone. About (0, 0)
    // with a positive sine, (x, y) goes to (y, -x), so corners (0, 0) and (6, 2) span (0, -6) to
    // (2, 0).
    Fixed cx = centre->h;
    Fixed cy = centre->v;
    Fixed xs[2] = {r->left - cx, r->right - cx};
    Fixed ys[2] = {r->top - cy, r->bottom - cy};
    int s = sine > 0 ? 1 : -1;
    // Starting from the extremes lets the first corner set all four edges. The rectangle is
    // replaced after the loop, from corners saved before it.
    LongRect out = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (Fixed x : xs)
        for (Fixed y : ys) {
            Fixed tx = cx + s * y;
            Fixed ty = cy - s * x;
            out.left = std::min(out.left, tx);
            out.right = std::max(out.right, tx);
            out.top = std::min(out.top, ty);
            out.bottom = std::max(out.bottom, ty);
        }
    *r = out;
}

} // namespace

TEST_F(PixMapTest, RotatingAboutAPointPlacesTheTurnedCornersThere)
{
    table_.Bind<svc::RotatePixMapBits>(&QuarterTurn);
    table_.Bind<svc::RectToLongRect>(&RectToDocument);
    table_.Bind<svc::LongRectToRect>(&DocumentToRect);
    table_.Bind<svc::LongRectFromRect2>([](const RECT* r, LongRect* out) -> LongRect* {
        RectToDocument(r, out);
        return out;
    });
    table_.Bind<svc::RectFromLongRectRecord>([](const LongRect* r, RECT* out) -> RECT* {
        DocumentToRect(r, out);
        return out;
    });
    table_.Bind<svc::DegreesToFracCosSin>([](Fract* c, Fract* s, int16_t degrees) {
        *c = FracCos(FixMul(degrees << 16, 1144));
        *s = FracSin(FixMul(degrees << 16, 1144));
    });
    table_.Bind<svc::RotatePointHandle>(&TurnCorners);
    table_.Bind<svc::WindowLengthToDocH>(&WholePoints);
    table_.Bind<svc::WindowLengthToDocV>(&WholePoints);
    table_.Bind<svc::OffsetLongRect>(&OffsetLongRect);

    COffscrnPixMap* map = MakeMap(6, 2, 8); // (0, 0) to (6, 2)
    // The centre is the map's top left corner and not its middle, so the turn has to move the map
    // as well as swap its sides.
    LongPt centre = {0, 0};
    RECT scratch;
    ASSERT_EQ(map->RotateByDegreeAroundPt(&scratch, -90, &centre, 0), 0);
    EXPECT_EQ(map->GetPixelCount().x, 2);
    EXPECT_EQ(map->GetPixelCount().y, 6);
    LongRect b;
    map->GetBound(&b);
    // The corners turned about (0, 0) by the stand-in span (0, -6) to (2, 0):
    // the turned map's top-left corner is put there.
    EXPECT_NEAR(b.left / 65536.0, 0, 0.01);
    EXPECT_NEAR(b.top / 65536.0, -6, 0.01);
    EXPECT_NEAR(b.right / 65536.0, 2, 0.01);
    EXPECT_NEAR(b.bottom / 65536.0, 0, 0.01);
    map->Dispose();

    // Without a centre it is a turn about the map's own centre.
    COffscrnPixMap* plain = MakeMap(6, 2, 8);
    // Both pointers may be null: the scratch rectangle is not needed here, and the map turns in
    // place. Its left and right edges still add up to 6, twice the old centre at 3.
    ASSERT_EQ(plain->RotateByDegreeAroundPt(nullptr, 90, nullptr, 0), 0);
    EXPECT_EQ(plain->GetPixelCount().x, 2);
    plain->GetBound(&b);
    EXPECT_NEAR((b.left + b.right) / 65536.0, 6, 0.01);
    plain->Dispose();
}
