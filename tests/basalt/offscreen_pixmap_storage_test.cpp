// COffscrnPixMap: the stored block, construction, bounds, copies, and blocks
// from outside that do not hold a sound image.
#include "tests/basalt/offscreen_pixmap_fixture.h"

#include "win/gdi.h"

namespace {

// The expected row length and block size of one map. Rows are padded to a multiple of 4 bytes and
// the size is 52 + 4 × colors + rowBytes × height. For example, 10 pixels at 24 bits need 30
// bytes, so a row takes 32, and three rows without a table give 52 + 96 = 148.
struct LayoutCase {
    int width;
    int height;
    int depth;
    int rowBytes;
    int colors;
    int size;
};

} // namespace

TEST_F(PixMapTest, TheBlockHasTheStoredLayoutAtEveryDepth)
{
    const LayoutCase cases[] = {
        {33, 2, 1, 8, 2, 52 + 8 + 16},
        {7, 3, 4, 4, 16, 52 + 64 + 12},
        {10, 3, 8, 12, 256, 1112},
        {10, 3, 24, 32, 0, 148},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.depth);
        COffscrnPixMap* map = NewOffscrnPixMap();
        ASSERT_NE(map, nullptr);
        // LongRect runs top, left, bottom, right in 16.16 fixed point, so the left edge here is 5
        // + 3/65536. The block keeps the low words of top and left in fields of their own, which
        // the checks below read back. The pixel size comes from the explicit width and height, not
        // from this rectangle.
        LongRect area = {0x00020008, 0x00050003, 0x00090000, 0x00100000};
        ASSERT_EQ(map->IOffPixMap(&area, static_cast<int16_t>(c.depth), static_cast<int16_t>(c.width),
                                  static_cast<int16_t>(c.height), nullptr, ColorTableRequest(1, 0)),
                  0);
        PaintObjectData* d = Data(map);
        EXPECT_EQ(map->GetStorageSize(), c.size);
        EXPECT_EQ(map->CalcImageSize(), c.size);
        // The pixels start after the 52-byte header and 4 bytes for each colour: at 60 for 1 bit,
        // at 1076 for 8 bits, and at 52 for 24 bits, which has no table.
        EXPECT_EQ(d->bitsOffset, 52u + 4u * c.colors);
        EXPECT_EQ(d->rowBytes, c.rowBytes);
        EXPECT_EQ(d->colorCount, c.colors);
        EXPECT_EQ(d->boundsLeftFraction, 3) << "low word of the left edge";
        EXPECT_EQ(d->boundsTopFraction, 8) << "low word of the top edge";
        EXPECT_EQ(d->info.biSize, 40u);
        EXPECT_EQ(d->info.biWidth, c.width);
        EXPECT_EQ(d->info.biHeight, c.height);
        EXPECT_EQ(d->info.biPlanes, 1);
        EXPECT_EQ(d->info.biBitCount, c.depth);
        EXPECT_EQ(d->info.biClrUsed, static_cast<DWORD>(c.colors));
        EXPECT_EQ(map->GetPixelDepth(), c.depth);
        EXPECT_EQ(map->GetPixelCount().x, c.width);
        EXPECT_EQ(map->GetPixelCount().y, c.height);
        RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
        RGBColor fill;
        map->GetFillColor(&fill);
        EXPECT_EQ(std::memcmp(&fill, &white, sizeof fill), 0);
        // White is a colour value at 24 bits but a table index at the lower depths, where these
        // maps hold it at index 0. That is why the expected pixel differs by depth.
        for (uint32_t v : Pixels(map))
            ASSERT_EQ(v, c.depth == 24 ? 0xFFFFFFu : 0u) << "a new map starts white";
        map->Dispose();
    }
}

TEST_F(PixMapTest, InitialisationRefusesWhatCannotBeAMap)
{
    LongRect area = {0, 0, 10 << 16, 10 << 16};
    // Zero height. With a width of 0 the size would have to come from the bounds, and neither this
    // rectangle nor a null pointer can supply one.
    LongRect flat = {0, 0, 0, 10 << 16};
    struct Case {
        LongRect* bounds;
        int depth;
        int width;
        int height;
    } cases[] = {
        {&area, 2, 10, 10},  {&area, 16, 10, 10}, {&area, 32, 10, 10},
        {nullptr, 8, 0, 10}, {&flat, 8, 0, 10},   {&area, 8, -3, 10},
        {&area, 24, 30000, 2}, // rows past 65,535 bytes
    };
    // Arguments that cannot describe a map answer -1, which a caller can tell from the -108 of a
    // failed allocation. In the last case 30000 pixels of 3 bytes make a row of 90,000 bytes.
    for (const Case& c : cases) {
        COffscrnPixMap* map = NewOffscrnPixMap();
        EXPECT_EQ(map->IOffPixMap(c.bounds, static_cast<int16_t>(c.depth), static_cast<int16_t>(c.width),
                                  static_cast<int16_t>(c.height), nullptr, 0),
                  -1)
            << c.depth << " " << c.width;
        // A refused initialisation leaves the object itself allocated, so the caller still has to
        // dispose of it.
        map->Dispose();
    }
}

TEST_F(PixMapTest, OutOfMemoryAnswersTheStorageErrorAndDisposesCleanly)
{
    COffscrnPixMap* map = NewOffscrnPixMap();
    LongRect area = {0, 0, 10 << 16, 10 << 16};
    // The failure is set after NewOffscrnPixMap, so the object exists and the allocation that
    // fails is one made by IOffPixMap.
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(map->IOffPixMap(&area, 8, 10, 10, nullptr, 0), -108);
    WinplatResetMemoryTesting();
    map->Dispose();
}

TEST_F(PixMapTest, TheNoClearFlagLeavesThePixelsAndAFillColourClears)
{
    COffscrnPixMap* map = NewOffscrnPixMap();
    LongRect area = {0, 0, 4 << 16, 4 << 16};
    RGBColor red = {0xFFFF, 0, 0};
    ASSERT_EQ(map->IOffPixMap(&area, 24, 4, 4, &red, 0), 0);
    // Pixels packs a 24-bit pixel with red in the low byte, as a COLORREF does, so pure red reads
    // 0x0000FF.
    for (uint32_t v : Pixels(map))
        ASSERT_EQ(v, 0x0000FFu);
    map->Dispose();

    map = NewOffscrnPixMap();
    ASSERT_EQ(map->IOffPixMap(&area, 8, 4, 4, nullptr, static_cast<int32_t>(kPixMapNoClearFlag)), 0);
    // Four rows of four one-byte pixels need no padding, so these 16 bytes are the whole image.
    std::memset(Bits(map), 0x5A, 16);
    // New bounds of the same extent concern the place in the document, so the bytes written before
    // must still be there afterwards.
    map->SetBound(&area);
    EXPECT_EQ(Peek(map, 1, 1), 0x5Au);
    map->Dispose();
}

TEST_F(PixMapTest, SetBoundTakesThePixelSizeForAMissingOrZeroSizeRectangle)
{
    COffscrnPixMap* map = MakeMap(100, 50, 8);
    // Without a rectangle the bounds start at the origin and take one point for each pixel: 100 by
    // 50 pixels become 100 by 50 points.
    map->SetBound(nullptr);
    LongRect b;
    map->GetBound(&b);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.bottom, 50 << 16);
    EXPECT_EQ(b.right, 100 << 16);

    // One empty side is enough to replace both. The top left corner (7, 3) is kept, but the width
    // of 2 points is dropped as well, so the right edge becomes 107 and not 9.
    LongRect corner = {3 << 16, 7 << 16, 3 << 16, 9 << 16}; // zero height
    map->SetBound(&corner);
    map->GetBound(&b);
    EXPECT_EQ(b.top, 3 << 16);
    EXPECT_EQ(b.left, 7 << 16);
    EXPECT_EQ(b.bottom, (3 + 50) << 16);
    EXPECT_EQ(b.right, (7 + 100) << 16);

    // A paint object's bounds follow.
    map->objectId = 4;
    // This rectangle has both a width and a height, so it is taken as given. With objectId set,
    // SetBound also writes the bounds into the object's record, where they lie at byte 62.
    LongRect moved = {1 << 16, 1 << 16, 2 << 16, 2 << 16};
    map->SetBound(&moved);
    LongRect recorded;
    std::memcpy(&recorded, Object(4).record.data() + 62, sizeof recorded);
    EXPECT_EQ(recorded.bottom, 2 << 16);
    // The id goes back to 0 before Dispose. The map was made with a block of its own and was not
    // attached to object 4 through IFromMardelObj, so it must be released as a private map.
    map->objectId = 0;
    map->Dispose();
}

TEST_F(PixMapTest, ResizeAndResetBoundsChangeThePixelSizeOnlyWhenAsked)
{
    COffscrnPixMap* map = MakeMap(10, 4, 4);
    // Twice the old extent in both directions. With clear 0 the same 10 by 4 pixels now cover 20
    // by 8 points, and this ratio is what the next call starts from.
    LongRect twice = {0, 0, 8 << 16, 20 << 16};
    EXPECT_EQ(map->ResetBounds(&twice, 0), 0);
    EXPECT_EQ(map->GetPixelCount().x, 10) << "clear 0 keeps the pixels";
    LongRect b;
    map->GetBound(&b);
    EXPECT_EQ(b.right, 20 << 16);

    // With clear 1 the pixels scale with the bounds. Going from 20 by 8 to 10 by 4 points halves
    // 10 by 4 pixels to 5 by 2, although the bounds are back where they began. Five pixels of 4
    // bits take 20 bits, which pad to 4 bytes a row.
    LongRect half = {0, 0, 4 << 16, 10 << 16};
    Poke(map, 0, 0, 9);
    EXPECT_EQ(map->ResetBounds(&half, 1), 0);
    EXPECT_EQ(map->GetPixelCount().x, 5);
    EXPECT_EQ(map->GetPixelCount().y, 2);
    EXPECT_EQ(Data(map)->rowBytes, 4);
    EXPECT_EQ(map->GetStorageSize(), 52 + 64 + 8);
    EXPECT_EQ(Peek(map, 0, 0), 0u) << "cleared";

    // 33 pixels of 4 bits are 132 bits, which round up to five 32-bit units, so a row has 20
    // bytes.
    EXPECT_EQ(map->ResizePixMap(33, 3, nullptr), 0);
    EXPECT_EQ(Data(map)->rowBytes, 20);
    EXPECT_EQ(map->GetStorageSize(), map->CalcImageSize());
    // The resize must get its memory before it changes the header. Otherwise a failure would leave
    // a size of 3000 by 300 over a block made for 33 by 3.
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(map->ResizePixMap(3000, 300, nullptr), -1);
    WinplatResetMemoryTesting();
    EXPECT_EQ(map->GetPixelCount().x, 33) << "a failed resize keeps the old size";
    // Memory is available again here, so this -1 is a refusal by SetPixelCount itself. The size
    // changes in this test go through ResetBounds and ResizePixMap.
    EXPECT_EQ(map->SetPixelCount({1, 1}, 0), -1);
    map->Dispose();
}

TEST_F(PixMapTest, CopyGivesAnIndependentIdleMap)
{
    COffscrnPixMap* map = MakeMap(9, 5, 4);
    Scribble(map);
    map->copyMode = 3;
    map->foreQuad = {1, 2, 3, 0};
    COffscrnPixMap* copy = NewOffscrnPixMap();
    // Copy expects an object that already holds a byte image of the source, virtual table pointer
    // and storage handle included. Between this line and Copy both objects name the same block, so
    // disposing of either one then would take the block from the other.
    std::memcpy(static_cast<void*>(copy), static_cast<const void*>(map), sizeof *map);
    // Success is 1 here, unlike the initialisers, which answer 0. Copy gives the new object its
    // own block and sets its copy mode back to 0, but keeps the colours: RGBQUAD runs blue, green,
    // red, so green is 2.
    ASSERT_EQ(copy->Copy(map), 1);
    EXPECT_NE(copy->GetStorage(), map->GetStorage());
    EXPECT_EQ(copy->copyMode, 0);
    EXPECT_EQ(copy->foreQuad.rgbGreen, 2);
    EXPECT_EQ(Pixels(copy), Pixels(map));
    // Flipping the lowest bit gives a different value whatever Scribble left there, so a block
    // still shared would show up as two equal pixels.
    Poke(copy, 0, 0, Peek(map, 0, 0) ^ 1);
    EXPECT_NE(Peek(copy, 0, 0), Peek(map, 0, 0));
    copy->Dispose();
    map->Dispose();
}

TEST_F(PixMapTest, DeviceMapsHoldABitmapAndNoBlock)
{
    COffscrnPixMap* map = NewOffscrnPixMap();
    LongRect area = {0, 0, 6 << 16, 12 << 16};
    ASSERT_EQ(map->IOffPixMap(&area, 1, 12, 6, nullptr,
                              static_cast<int32_t>(kPixMapDeviceFlag | kPixMapNoClearFlag)),
              0);
    // The device flag makes a GDI bitmap take the place of the storage block. Size and depth must
    // then come from the bitmap, and anything that measures the block or its colour table answers
    // 0.
    EXPECT_NE(map->bitmap, 0);
    EXPECT_EQ(map->GetStorage(), 0);
    EXPECT_EQ(map->GetPixelDepth(), 1);
    EXPECT_EQ(map->GetPixelCount().x, 12);
    EXPECT_EQ(map->GetPixelCount().y, 6);
    EXPECT_EQ(map->CalcImageSize(), 0);
    EXPECT_EQ(map->GetCTableSize(), 0);
    // The operations from here to SetPixelDepth would change a block or its table, so on a device
    // map they answer -1.
    EXPECT_EQ(map->SetCTableSize(2), -1);
    EXPECT_EQ(map->IPixMapCTable(ColorTableRequest(1, 0), 1), -1);
    EXPECT_EQ(map->Invert(), -1);
    EXPECT_EQ(map->SetPixelDepth(8), -1);

    COffscrnPixMap* copy = NewOffscrnPixMap();
    // The byte copy duplicates the bitmap handle too. Copy has to replace it with a bitmap of its
    // own, or both Dispose calls would delete the same one.
    std::memcpy(static_cast<void*>(copy), static_cast<const void*>(map), sizeof *map);
    ASSERT_EQ(copy->Copy(map), 1);
    EXPECT_NE(copy->bitmap, map->bitmap);
    EXPECT_EQ(copy->GetPixelCount().x, 12);
    // The handle is saved first because the object cannot be read after Dispose. GetObject answers
    // 0 for a handle that no longer names an object.
    HBITMAP held = copy->bitmap;
    copy->Dispose();
    BITMAP info;
    EXPECT_EQ(GetObject(held, sizeof info, &info), 0) << "Dispose deletes the bitmap";
    map->Dispose();
}

TEST_F(PixMapTest, AForeignBlockThatIsNotASoundImageIsNeverRead)
{
    // Paint objects' data come from documents: each damaged header is refused.
    struct Damage {
        const char* what;
        // Each lambda captures nothing, so it converts to this plain function pointer. It alters
        // one field of a sound 8 by 4 image at 4 bits, which has 4-byte rows, pixels at 52 + 64 =
        // 116 and 132 bytes in all, so a refusal can be put down to that field.
        void (*apply)(PaintObjectData*);
    } damages[] = {
        {"depth 2", [](PaintObjectData* d) { d->info.biBitCount = 2; }},
        {"row bytes too small", [](PaintObjectData* d) { d->rowBytes = 2; }},
        {"rows past the end", [](PaintObjectData* d) { d->info.biHeight = 4000; }},
        {"offset past the end", [](PaintObjectData* d) { d->bitsOffset = 0x7FFFFFF0; }},
        {"table over the rows", [](PaintObjectData* d) { d->bitsOffset = 60; }},
        {"more colours than the depth", [](PaintObjectData* d) { d->colorCount = 17; }},
        {"negative width", [](PaintObjectData* d) { d->info.biWidth = -8; }},
    };
    // Against those 132 bytes, 4000 rows of 4 bytes would need 16,000, an offset of 60 falls
    // inside the table that ends at 116, and 17 colours exceed the 16 that 4 bits can address.
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        COffscrnPixMap* good = MakeMap(8, 4, 4);
        // The size and the bytes are taken before Dispose, which frees the block they come from.
        int32_t size = good->GetStorageSize();
        Object(5).data.assign(static_cast<uint8_t*>(good->DereferenceStorage()),
                              static_cast<uint8_t*>(good->DereferenceStorage()) + size);
        good->Dispose();
        damage.apply(reinterpret_cast<PaintObjectData*>(Object(5).data.data()));
        // The snapshot is taken after the damage, so the comparison at the end catches writes by
        // the map and not the damage itself.
        std::vector<uint8_t> before = Object(5).data;
        // Byte 8 of the record is the object's kind, 55 for a paint object, and the four bytes at
        // 22 hold the size of its data.
        Object(5).record[8] = 55;
        std::memcpy(Object(5).record.data() + 22, &size, 4);
        table_.Bind<svc::GetObjectLongRect>([](LongRect* r, int16_t) { *r = {0, 0, 4 << 16, 8 << 16}; });

        COffscrnPixMap* map = NewOffscrnPixMap();
        // Attaching succeeds even though the image is unsound. The refusal comes from the
        // operations: the depth reads as 0, a pixel as -1, and there is no picture rectangle.
        ASSERT_EQ(map->IFromMardelObj(5), 0);
        EXPECT_EQ(map->GetPixelDepth(), 0);
        EXPECT_EQ(map->GetPixelValue(0, 0), -1);
        EXPECT_EQ(map->Invert(), -1);
        EXPECT_EQ(map->SetPixelDepth(8), 1);
        EXPECT_EQ(map->SetCTableSize(4), -1);
        RECT r;
        EXPECT_EQ(map->MinPixRectangle(&r), 0);
        // The results of these calls are not checked, so the comparison of the data below is what
        // shows that they left the block alone.
        map->FlipPixMap(2);
        map->OutlineMap();
        RGBColor black = {0, 0, 0};
        map->FillWithPixel(&black);
        map->ClearImage();
        EXPECT_EQ(Object(5).data, before) << "nothing was written";
        map->Dispose();
        // Attaching locks the object's data and Dispose must give that lock back, for a refused
        // image as well.
        EXPECT_EQ(Object(5).locks, 0);
    }
}

TEST_F(PixMapTest, APaintObjectsMapWorksOnItsDataAndColours)
{
    COffscrnPixMap* source = MakeMap(6, 2, 1);
    Poke(source, 4, 1, 1);
    int32_t size = source->GetStorageSize();
    Object(3).data.assign(static_cast<uint8_t*>(source->DereferenceStorage()),
                          static_cast<uint8_t*>(source->DereferenceStorage()) + size);
    source->Dispose();
    uint8_t* record = Object(3).record.data();
    record[8] = 55;
    // The draw mode is a signed byte, so 0xF9 must be widened with its sign and arrive as -7, not
    // 249.
    record[13] = 0xF9; // a negative draw mode
    std::memcpy(record + 22, &size, 4);
    // The record holds 16 bits for each channel and the map's quads hold 8, taken from the high
    // byte: 0x1200 becomes 0x12. The fore colour is at byte 46 and the back colour 6 bytes later,
    // at 52.
    RGBColor fore = {0x1200, 0x3400, 0x5600};
    RGBColor back = {0xAB00, 0xCD00, 0xEF00};
    std::memcpy(record + 46, &fore, sizeof fore);
    std::memcpy(record + 52, &back, sizeof back);
    table_.Bind<svc::GetObjectLongRect>([](LongRect* r, int16_t) { *r = {1 << 16, 2 << 16, 3 << 16, 8 << 16}; });

    COffscrnPixMap* map = NewOffscrnPixMap();
    ASSERT_EQ(map->IFromMardelObj(3), 0);
    EXPECT_EQ(Object(3).locks, 1);
    EXPECT_EQ(map->copyMode, -7);
    EXPECT_EQ(map->foreQuad.rgbRed, 0x12);
    EXPECT_EQ(map->backQuad.rgbBlue, 0xEF);
    RGBColor fill;
    map->GetFillColor(&fill);
    EXPECT_EQ(fill.green, 0xCD00) << "a 1-bit object's fill is its back colour";
    EXPECT_EQ(map->GetPixelValue(4, 1), 1);
    // Direction 0 mirrors left to right, so in a row of 6 pixels the one at x = 4 moves to 5 - 4 =
    // 1.
    ASSERT_EQ(map->FlipPixMap(0), 0);
    EXPECT_EQ(Peek(map, 1, 1), 1u);
    EXPECT_EQ(Data(map), reinterpret_cast<PaintObjectData*>(Object(3).data.data())) << "in place";
    RGBColor red = {0xFF00, 0, 0};
    map->SetFillColor(&red);
    RGBColor recorded;
    std::memcpy(&recorded, record + 52, sizeof recorded);
    EXPECT_EQ(recorded.red, 0xFF00) << "the object's back colour follows";
    // An object that exists already gives 0, while a private map that is converted gives its new
    // object's id.
    EXPECT_EQ(map->ConvertToMardelObj(), 0) << "already an object";
    // Here Dispose only unlocks the data. They belong to the object, so freeing them would leave
    // the object without its picture.
    map->Dispose();
    EXPECT_EQ(Object(3).locks, 0);
    EXPECT_EQ(Object(3).data.size(), static_cast<size_t>(size)) << "the data stay with the object";
}

TEST_F(PixMapTest, APrivateMapBecomesAPaintObject)
{
    // The services are bound as lambdas without captures, so what they record has to be in static
    // storage.
    static Handle adopted = 0;
    table_.Bind<svc::NewObjectId>([]() -> int16_t { return 2; });
    table_.Bind<svc::InitObjectRecord>([](int16_t kind, int16_t id) -> int16_t {
        objects_[id].record[8] = static_cast<uint8_t>(kind);
        return 0;
    });
    // Stands in for a store that takes over the map's handle. It notes which handle came, copies
    // the bytes into the object and writes their size into the record at byte 22, where an
    // attached map looks for it.
    table_.Bind<svc::AdoptHandleAsObjectData>([](int16_t id, Handle handle, int32_t) -> int16_t {
        adopted = handle;
        int32_t size = GetHandleSize(handle);
        objects_[id].data.assign(static_cast<uint8_t*>(HLock(handle)), static_cast<uint8_t*>(HLock(handle)) + size);
        std::memcpy(objects_[id].record.data() + 22, &size, 4);
        return 0;
    });
    COffscrnPixMap* map = MakeMap(5, 5, 8);
    Poke(map, 2, 2, 77);
    // The handle is read before the conversion because the map gives it up: inHandle is 0
    // afterwards.
    Handle own = static_cast<Handle>(map->GetStorage());
    EXPECT_EQ(map->ConvertToMardelObj(), 2);
    EXPECT_EQ(adopted, own);
    EXPECT_EQ(map->objectId, 2);
    EXPECT_EQ(map->inHandle, 0);
    EXPECT_EQ(Object(2).record[8], 55);
    EXPECT_EQ(Object(2).record[13], 8);
    // After the conversion the map holds a lock on the object's data, just as one attached through
    // IFromMardelObj does, and Dispose returns it.
    EXPECT_EQ(Object(2).locks, 1);
    EXPECT_EQ(map->GetPixelValue(2, 2), 77) << "the map now reads the object's data";
    map->Dispose();
    EXPECT_EQ(Object(2).locks, 0);
    DisposeHandle(own); // the stand-in store copied the bytes; the real one owns the handle
}

namespace {

// A view at 200 %: one window pixel is half a document point.
void WindowToDocument(const RECT* r, LongRect* out)
{
    *out = {r->top << 15, r->left << 15, r->bottom << 15, r->right << 15};
}

// The inverse of WindowToDocument: 2 points, or 2 << 16, shifted right by 15 give 4 window pixels.
// Anything less than a whole pixel is dropped.
void DocumentToWindow(const LongRect* r, RECT* out)
{
    *out = {static_cast<int16_t>(r->left >> 15), static_cast<int16_t>(r->top >> 15),
            static_cast<int16_t>(r->right >> 15), static_cast<int16_t>(r->bottom >> 15)};
}

// The same scale for a length alone: 6 pixels give 6 << 15, which equals 3 << 16, or 3 points.
Fixed HalfPoints(int16_t length)
{
    return length << 15;
}

} // namespace

TEST_F(PixMapTest, WindowRectanglesGoThroughTheCurrentView)
{
    table_.Bind<svc::RectToLongRect>(&WindowToDocument);
    table_.Bind<svc::LongRectToRect>(&DocumentToWindow);
    table_.Bind<svc::WindowLengthToDocH>(&HalfPoints);
    table_.Bind<svc::WindowLengthToDocV>(&HalfPoints);
    table_.Bind<svc::OffsetLongRect>(&OffsetLongRect);

    // A size from the bounds through the view, bounds from a size.
    COffscrnPixMap* map = NewOffscrnPixMap();
    LongRect area = {0, 0, 5 << 16, 10 << 16};
    // A width and height of 0 ask for the size of the bounds as seen in the view: 10 by 5 points
    // at 200 % are 20 by 10 pixels.
    ASSERT_EQ(map->IOffPixMap(&area, 4, 0, 0, nullptr, 0), 0);
    EXPECT_EQ(map->GetPixelCount().x, 20);
    EXPECT_EQ(map->GetPixelCount().y, 10);
    map->Dispose();
    map = NewOffscrnPixMap();
    ASSERT_EQ(map->IOffPixMap(nullptr, 8, 6, 4, nullptr, 0), 0);
    LongRect b;
    map->GetBound(&b);
    EXPECT_EQ(b.right, 3 << 16);
    EXPECT_EQ(b.bottom, 2 << 16);

    // RECT begins with left where LongRect begins with top. This one spans 2 to 5 points across
    // and 1 to 4 points down.
    RECT window = {4, 2, 10, 8};
    EXPECT_EQ(map->SetFRect(&window), &window);
    map->GetBound(&b);
    EXPECT_EQ(b.left, 2 << 16);
    EXPECT_EQ(b.bottom, 4 << 16);
    RECT back;
    EXPECT_EQ(map->GetFactoredBounds(&back), &back);
    EXPECT_TRUE(back.left == 4 && back.top == 2 && back.right == 10 && back.bottom == 8);
    // The offsets are window pixels, so 6 and -2 move the bounds by 3 points and -1 point: left
    // goes from 2 to 5 and top from 1 to 0.
    map->OffsetFactoredBounds(6, -2);
    map->GetBound(&b);
    EXPECT_EQ(b.left, 5 << 16);
    EXPECT_EQ(b.top, 0);
    // In the document this is 12 by 4 points, against bounds of 3 by 3 points over 6 by 4 pixels.
    // The width becomes 6 × 12 / 3 = 24 pixels and the height 4 × 4 / 3.
    RECT doubled = {0, 0, 24, 8};
    EXPECT_EQ(map->ResetFactoredBounds(&doubled, 1), 0);
    EXPECT_EQ(map->GetPixelCount().x, 24) << "four times as wide, four times the pixels";
    EXPECT_EQ(map->GetPixelCount().y, 5) << "4 pixels over 3 points become 5.33, rounded";
    EXPECT_EQ(map->ResetFactoredBounds(nullptr, 1), -1);
    map->Dispose();

    // The window-rectangle initialiser makes a device map of the rectangle's size.
    COffscrnPixMap* device = NewOffscrnPixMap();
    RECT rect = {0, 0, 30, 12};
    ASSERT_EQ(device->IOffscrnPixMap(&rect, 1, 0, nullptr, 0, 0), 0);
    EXPECT_NE(device->bitmap, 0);
    EXPECT_EQ(device->GetPixelCount().x, 30);
    EXPECT_EQ(device->GetPixelDepth(), 1);
    device->GetBound(&b);
    EXPECT_EQ(b.right, 15 << 16);
    device->Dispose();
}

namespace {

// The table slot of a virtual member function (the Itanium C++ ABI keeps the
// slot's byte offset plus one in a pointer to a virtual member).
template <typename Method>
int SlotOf(Method method)
{
    // A pointer to a member function has two words here, the function part and an adjustment to
    // the object pointer. Another layout would make the words read below meaningless.
    static_assert(sizeof(Method) == 2 * sizeof(uintptr_t));
    uintptr_t raw[2];
    std::memcpy(raw, &method, sizeof raw);
    // An even first word is the address of an ordinary function, so a method that is no longer
    // virtual yields -1 and matches no slot.
    if ((raw[0] & 1) == 0)
        return -1;
    // With 8-byte pointers slot 3 lies at byte 24 and is stored as 25, and (25 - 1) / 8 gives 3
    // back.
    return static_cast<int>((raw[0] - 1) / sizeof(void*));
}

} // namespace

TEST_F(PixMapTest, EveryOperationKeepsItsTableSlot)
{
    // The position in this list is the slot the method must have. A virtual function inserted,
    // removed or moved in the class shifts those after it, and callers that go through the table
    // by number would then reach the wrong method.
    const int slots[] = {
        SlotOf(&COffscrnPixMap::Dispose),
        SlotOf(&COffscrnPixMap::Copy),
        SlotOf(&COffscrnPixMap::IStorageObject),
        SlotOf(&COffscrnPixMap::IFromExistingStorage),
        SlotOf(&COffscrnPixMap::IFromMardelObj),
        SlotOf(&COffscrnPixMap::SwapStorage),
        SlotOf(&COffscrnPixMap::RemoveStorage),
        SlotOf(&COffscrnPixMap::ResizeStorage),
        SlotOf(&COffscrnPixMap::GetStorageSize),
        SlotOf(&COffscrnPixMap::DereferenceStorage),
        SlotOf(&COffscrnPixMap::LockStorage),
        SlotOf(&COffscrnPixMap::UnlockStorage),
        SlotOf(&COffscrnPixMap::SetStorageState),
        SlotOf(&COffscrnPixMap::GetStorage),
        SlotOf(&COffscrnPixMap::StealDataAndDispose),
        SlotOf(&COffscrnPixMap::IOffPixMap),
        SlotOf(&COffscrnPixMap::IOffscrnPixMap),
        SlotOf(&COffscrnPixMap::MakeOffDC),
        SlotOf(&COffscrnPixMap::DeleteOffDC),
        SlotOf(&COffscrnPixMap::BeginBitModify),
        SlotOf(&COffscrnPixMap::EndBitModify),
        SlotOf(&COffscrnPixMap::BeginOffscreen),
        SlotOf(&COffscrnPixMap::EndOffscreen),
        SlotOf(&COffscrnPixMap::PointFromPortSpace),
        SlotOf(&COffscrnPixMap::PointToPortSpace),
        SlotOf(&COffscrnPixMap::RectFromMardelSpace),
        SlotOf(&COffscrnPixMap::RectToMardelSpace),
        SlotOf(&COffscrnPixMap::ResizePixMap),
        SlotOf(&COffscrnPixMap::SetBound),
        SlotOf(&COffscrnPixMap::ExpandBound),
        SlotOf(&COffscrnPixMap::StrechBound),
        SlotOf(&COffscrnPixMap::IPixMapCTable),
        SlotOf(&COffscrnPixMap::GetNearestColor),
        SlotOf(&COffscrnPixMap::ConvertToMardelObj),
        SlotOf(&COffscrnPixMap::ResetBounds),
        SlotOf(&COffscrnPixMap::ResetFactoredBounds),
        SlotOf(&COffscrnPixMap::GetBound),
        SlotOf(&COffscrnPixMap::GetFactoredBounds),
        SlotOf(&COffscrnPixMap::OffsetFactoredBounds),
        SlotOf(&COffscrnPixMap::SetFRect),
        SlotOf(&COffscrnPixMap::GetCopyMode),
        SlotOf(&COffscrnPixMap::SetCopyMode),
        SlotOf(&COffscrnPixMap::GetFillColor),
        SlotOf(&COffscrnPixMap::SetFillColor),
        SlotOf(&COffscrnPixMap::CalcImageSize),
        SlotOf(&COffscrnPixMap::GetPixelDepth),
        SlotOf(&COffscrnPixMap::SetPixelDepth),
        SlotOf(&COffscrnPixMap::GetPixelCount),
        SlotOf(&COffscrnPixMap::SetPixelCount),
        SlotOf(&COffscrnPixMap::GetCTableSize),
        SlotOf(&COffscrnPixMap::SetCTableSize),
        SlotOf(&COffscrnPixMap::GetCTableEntries),
        SlotOf(&COffscrnPixMap::SetCTableEntries),
        SlotOf(&COffscrnPixMap::GetPixelValue),
        SlotOf(&COffscrnPixMap::GetSpotPixel),
        SlotOf(&COffscrnPixMap::GetPixelColor),
        SlotOf(&COffscrnPixMap::FillWithPattern),
        SlotOf(&COffscrnPixMap::FillWithPixel),
        SlotOf(&COffscrnPixMap::Draw),
        SlotOf(&COffscrnPixMap::DrawAll),
        SlotOf(&COffscrnPixMap::ClearImage),
        SlotOf(&COffscrnPixMap::FlipPixMap),
        SlotOf(&COffscrnPixMap::RotatePixMap),
        SlotOf(&COffscrnPixMap::RotateFromObj),
        SlotOf(&COffscrnPixMap::ReleasePort),
        SlotOf(&COffscrnPixMap::CreatePort),
        SlotOf(&COffscrnPixMap::InitNewPort),
        SlotOf(&COffscrnPixMap::PreparePort),
        SlotOf(&COffscrnPixMap::RotateByDegreeAroundPt),
        SlotOf(&COffscrnPixMap::SetDepthAndDpi),
        SlotOf(&COffscrnPixMap::Invert),
        SlotOf(&COffscrnPixMap::MinPixRectangle),
        SlotOf(&COffscrnPixMap::DrawPartial),
        SlotOf(&COffscrnPixMap::OutlineMap),
        SlotOf(&COffscrnPixMap::AddColorToPix),
        SlotOf(&COffscrnPixMap::ColorInPixMap),
        SlotOf(&COffscrnPixMap::CopyMaskExtra),
        SlotOf(&COffscrnPixMap::GetDpi),
        SlotOf(&COffscrnPixMap::SetDpi),
        SlotOf(&COffscrnPixMap::CreatePartialPix),
        SlotOf(&COffscrnPixMap::CopyTo),
        SlotOf(&COffscrnPixMap::DumpToScreen),
        SlotOf(&COffscrnPixMap::GetBitsFromScreen),
        SlotOf(&COffscrnPixMap::ConvertDevToDib),
        SlotOf(&COffscrnPixMap::DrawDev)};
    // Fixes the length of the list, so an entry added or dropped here stops the build before the
    // loop runs past the end or skips a slot.
    static_assert(sizeof slots / sizeof slots[0] == 85);
    for (int slot = 0; slot < 85; ++slot)
        EXPECT_EQ(slots[slot], slot);
}
