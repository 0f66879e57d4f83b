// The bytes a recording makes, the object table's slots, and the ways a
// metafile moves: global-memory bits, files and copies.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "tests/gdi/gdi_canvas.h"
#include "tests/support/temp_dir.h"
#include "win/gdi.h"
#include "win/global_memory.h"

namespace {

std::vector<uint8_t> BitsOf(HMETAFILE metafile)
{
    HGLOBAL block = GetMetaFileBits(metafile);
    const uint8_t* data = static_cast<const uint8_t*>(GlobalLock(block));
    if (!data)
        return {};
    // The header's size, not the block's (which is rounded up).
    DWORD words = data[6] | data[7] << 8 | data[8] << 16 | static_cast<DWORD>(data[9]) << 24;
    std::vector<uint8_t> bytes(data, data + 2 * words);
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
}

HMETAFILE FromBytes(const std::vector<uint8_t>& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    HMETAFILE metafile = SetMetaFileBits(block);
    if (!metafile)
        GlobalFree(block);
    return metafile;
}

HMETAFILE RecordPenRectangle()
{
    HDC dc = CreateMetaFile(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x10, 0x20, 0x30));
    SelectObject(dc, pen);
    Rectangle(dc, 1, 2, 30, 40);
    DeleteObject(pen);
    return CloseMetaFile(dc);
}

// Header, pen, selection, rectangle, deletion and end, worked out by hand.
const std::vector<uint8_t> kPenRectangle = {
    0x01, 0x00, 0x09, 0x00, 0x00, 0x03,                          // memory, 9 words, version 3.0
    0x23, 0x00, 0x00, 0x00,                                      // 35 words in all
    0x01, 0x00,                                                  // one object
    0x08, 0x00, 0x00, 0x00,                                      // the largest record: 8 words
    0x00, 0x00,                                                  //
    0x08, 0x00, 0x00, 0x00, 0xFA, 0x02,                          // META_CREATEPENINDIRECT
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x20, 0x30, 0x00,  //   PS_SOLID, (1, 0), colour
    0x04, 0x00, 0x00, 0x00, 0x2D, 0x01, 0x00, 0x00,              // META_SELECTOBJECT slot 0
    0x07, 0x00, 0x00, 0x00, 0x1B, 0x04,                          // META_RECTANGLE
    0x28, 0x00, 0x1E, 0x00, 0x02, 0x00, 0x01, 0x00,              //   bottom, right, top, left
    0x04, 0x00, 0x00, 0x00, 0xF0, 0x01, 0x00, 0x00,              // META_DELETEOBJECT slot 0
    0x03, 0x00, 0x00, 0x00, 0x00, 0x00,                          // META_EOF
};

TEST(MetafileFormat, RecordsExactBytes)
{
    HMETAFILE metafile = RecordPenRectangle();
    ASSERT_NE(metafile, 0);
    EXPECT_EQ(BitsOf(metafile), kPenRectangle);
    // GetMetaFileBits took the handle.
    EXPECT_EQ(IsGDIObject(metafile), 0u);
    EXPECT_FALSE(DeleteMetaFile(metafile));
}

TEST(MetafileFormat, TextAndColourRecords)
{
    HDC dc = CreateMetaFile(nullptr);
    SetBkColor(dc, RGB(1, 2, 3));
    TextOut(dc, 5, -6, "abc", 3);
    SetWindowOrg(dc, 7, 8);
    std::vector<uint8_t> bytes = BitsOf(CloseMetaFile(dc));
    const std::vector<uint8_t> records = {
        0x05, 0, 0, 0, 0x01, 0x02, 0x01, 0x02, 0x03, 0x00,              // META_SETBKCOLOR
        0x08, 0, 0, 0, 0x21, 0x05, 0x03, 0x00, 'a', 'b', 'c', 0x00,     // META_TEXTOUT: count, text
        0xFA, 0xFF, 0x05, 0x00,                                         //   y, x
        0x05, 0, 0, 0, 0x0B, 0x02, 0x08, 0x00, 0x07, 0x00,              // META_SETWINDOWORG y, x
        0x03, 0, 0, 0, 0x00, 0x00,
    };
    ASSERT_EQ(bytes.size(), 18 + records.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 18, bytes.end()), records);
    EXPECT_EQ(bytes[10], 0);  // no objects
    EXPECT_EQ(bytes[12], 8);  // TEXTOUT is the largest record
}

struct Seen {
    WORD function;
    WORD firstParameter;
};

int CALLBACK Collect(HDC, HANDLETABLE*, METARECORD* record, int, LPARAM data)
{
    reinterpret_cast<std::vector<Seen>*>(data)->push_back(Seen{record->rdFunction, record->rdParm[0]});
    return 1;
}

TEST(MetafileFormat, ObjectsTakeTheLowestFreeSlot)
{
    HDC dc = CreateMetaFile(nullptr);
    HPEN first = CreatePen(PS_SOLID, 0, 0);
    HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    SelectObject(dc, first);
    SelectObject(dc, brush);
    DeleteObject(first);
    HPEN second = CreatePen(PS_DASH, 0, 0);
    SelectObject(dc, second);
    SelectObject(dc, brush); // already in the table: no second creation
    HMETAFILE metafile = CloseMetaFile(dc);
    DeleteObject(second);
    DeleteObject(brush);

    std::vector<Seen> seen;
    Canvas canvas(8, 8);
    EXPECT_TRUE(EnumMetaFile(canvas.dc(), metafile, Collect, reinterpret_cast<LPARAM>(&seen)));
    const std::vector<std::pair<WORD, WORD>> expected = {
        {META_CREATEPENINDIRECT, PS_SOLID}, {META_SELECTOBJECT, 0},
        {META_CREATEBRUSHINDIRECT, BS_SOLID}, {META_SELECTOBJECT, 1},
        {META_DELETEOBJECT, 0},
        {META_CREATEPENINDIRECT, PS_DASH}, {META_SELECTOBJECT, 0},
        {META_SELECTOBJECT, 1},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].function, expected[i].first) << i;
        EXPECT_EQ(seen[i].firstParameter, expected[i].second) << i;
    }
    std::vector<uint8_t> bytes = BitsOf(metafile);
    EXPECT_EQ(bytes[10], 2); // two slots at most were in use
}

TEST(MetafileFormat, EnumerationStopsWhenTheCallbackSays)
{
    HMETAFILE metafile = RecordPenRectangle();
    int calls = 0;
    auto once = [](HDC, HANDLETABLE*, METARECORD*, int, LPARAM data) -> int {
        ++*reinterpret_cast<int*>(data);
        return 0;
    };
    Canvas canvas(8, 8);
    EXPECT_FALSE(EnumMetaFile(canvas.dc(), metafile, once, reinterpret_cast<LPARAM>(&calls)));
    EXPECT_EQ(calls, 1);
    DeleteMetaFile(metafile);
}

TEST(MetafileFormat, BitsRoundTrip)
{
    HMETAFILE metafile = FromBytes(kPenRectangle);
    ASSERT_NE(metafile, 0);
    Canvas canvas(48, 48);
    EXPECT_TRUE(PlayMetaFile(canvas.dc(), metafile));
    EXPECT_EQ(canvas.At(1, 2), RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(canvas.At(10, 10), RGB(255, 255, 255));
    HMETAFILE copy = CopyMetaFile(metafile, nullptr);
    EXPECT_EQ(BitsOf(metafile), kPenRectangle);
    EXPECT_EQ(BitsOf(copy), kPenRectangle);
}

TEST(MetafileFormat, SetMetaFileBitsChecksTheHeader)
{
    struct Fault {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    const Fault faults[] = {
        {"type", 0, 3}, {"header size", 2, 8}, {"version", 5, 0x02}, {"size past the block", 8, 0x01},
        {"size below the header", 6, 0x04},
    };
    for (const Fault& fault : faults) {
        std::vector<uint8_t> bytes = kPenRectangle;
        bytes[fault.offset] = fault.value;
        EXPECT_EQ(FromBytes(bytes), 0) << fault.what;
    }
    EXPECT_EQ(FromBytes(std::vector<uint8_t>(kPenRectangle.begin(), kPenRectangle.begin() + 17)), 0);
    EXPECT_EQ(SetMetaFileBits(0), 0);
}

TEST(MetafileFormat, FilesThroughDosPaths)
{
    TempDir dir;
    std::string path = dir.file("PEN.WMF");
    HDC dc = CreateMetaFile(path.c_str());
    ASSERT_NE(dc, 0);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x10, 0x20, 0x30));
    SelectObject(dc, pen);
    Rectangle(dc, 1, 2, 30, 40);
    DeleteObject(pen);
    HMETAFILE disk = CloseMetaFile(dc);
    ASSERT_NE(disk, 0);

    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> expected = kPenRectangle;
    expected[0] = DISKMETAFILE;
    EXPECT_EQ(written, expected);

    HMETAFILE read = GetMetaFile(path.c_str());
    ASSERT_NE(read, 0);
    std::string copyPath = dir.file("COPY.WMF");
    HMETAFILE copied = CopyMetaFile(read, copyPath.c_str());
    ASSERT_NE(copied, 0);
    EXPECT_EQ(BitsOf(copied), expected);
    HMETAFILE again = GetMetaFile(copyPath.c_str());
    EXPECT_EQ(BitsOf(again), expected);
    EXPECT_TRUE(DeleteMetaFile(read));
    EXPECT_TRUE(DeleteMetaFile(disk));

    EXPECT_EQ(GetMetaFile(dir.file("ABSENT.WMF").c_str()), 0);
    std::ofstream(dir.file("TEXT.WMF")) << "not a metafile at all";
    EXPECT_EQ(GetMetaFile(dir.file("TEXT.WMF").c_str()), 0);
    EXPECT_EQ(CreateMetaFile(dir.file("NO/SUCH/DIR.WMF").c_str()), 0);
}

TEST(MetafileFormat, CallsWithoutRecordsAnswerAsOnAMetafileDC)
{
    HDC dc = CreateMetaFile(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_METAFILE);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 0);
    TEXTMETRIC metrics;
    EXPECT_FALSE(GetTextMetrics(dc, &metrics));
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    // Selecting answers what the metafile DC had selected before.
    HPEN pen = CreatePen(PS_SOLID, 2, 0);
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), pen);
    EXPECT_FALSE(DeleteObject(dc));
    HMETAFILE metafile = CloseMetaFile(dc);
    EXPECT_FALSE(DeleteObject(metafile));
    EXPECT_EQ(CloseMetaFile(dc), 0);
    EXPECT_TRUE(DeleteMetaFile(metafile));
    EXPECT_TRUE(DeleteObject(pen));
}

} // namespace
