// The thumbnail a saved document carries: the bitmap's own bytes, however
// large the memory block that holds it was made.
#include <cstring>

#include "core/byte_order.h"
#include "native_fixture.h"
#include "win/gdi.h"
#include "win/testing/display.h"

using namespace native_test;

namespace {

constexpr uint8_t kSlack = 0xA5;

struct ThumbnailCase {
    const char* name;
    int32_t width;
    int32_t height;
    uint16_t bits;
    uint32_t colorsUsed;
    uint32_t length; // header + colour table + rows
};

// 4-bit 7 x 5: rows of 4 bytes, 16 colours. 24-bit 3 x 2: rows of 12 bytes,
// no colour table. 8-bit 5 x 3 naming 3 colours of its table.
const ThumbnailCase kCases[] = {
    {"4-bit", 7, 5, 4, 0, 40 + 16 * 4 + 4 * 5},
    {"24-bit", 3, 2, 24, 0, 40 + 0 + 12 * 2},
    {"8-bit, 3 colours used", 5, 3, 8, 3, 40 + 3 * 4 + 8 * 3},
};

const ThumbnailCase* gCase = nullptr;

// A packed bitmap in a block larger than the bitmap, the rest of the block
// holding what an allocator may leave there.
HGLOBAL MakeSlackThumbnail()
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, gCase->length + 1);
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    std::memset(bytes, kSlack, GlobalSize(block));
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = gCase->width;
    header.biHeight = gCase->height;
    header.biPlanes = 1;
    header.biBitCount = gCase->bits;
    header.biCompression = BI_RGB;
    header.biClrUsed = gCase->colorsUsed;
    std::memcpy(bytes, &header, sizeof header);
    for (uint32_t i = sizeof header; i < gCase->length; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    GlobalUnlock(block);
    return block;
}

class ThumbnailBytesTest : public NativeDocumentTest {};

TEST_F(ThumbnailBytesTest, TheFileHoldsTheBitmapAndNothingOfTheBlockPastIt)
{
    for (const ThumbnailCase& c : kCases) {
        SCOPED_TRACE(c.name);
        gCase = &c;
        SetDocumentThumbnailProc(MakeSlackThumbnail);
        const std::string path = dir_.file("thumb.mrs");
        // Plain, so the object table can be found as it is in memory.
        WinplatTestKey(VK_MENU, TRUE, 0);
        ASSERT_EQ(Save(path), 0);
        WinplatTestKey(VK_MENU, FALSE, 0);
        SetDocumentThumbnailProc(nullptr);
        const std::vector<uint8_t> file = ReadWholeFile(path);
        ASSERT_GT(file.size(), 2336u + c.length);
        EXPECT_EQ(ReadLE32(file.data() + 56), c.length);
        EXPECT_EQ(file[60 + 40], 40) << "the colour table or rows follow the header";
        EXPECT_EQ(file[60 + c.length - 1], static_cast<uint8_t>(c.length - 1)) << "the last row byte";
        // The block-size table follows the bitmap at once: no slack byte.
        EXPECT_NE(file[60 + c.length], kSlack);
        // The object table starts after the thumbnail: its first record is
        // the scratch object.
        EXPECT_EQ(std::memcmp(file.data() + 2336 + c.length, GetObjectRecord(0), 86), 0);
    }
}

} // namespace
