// Object records and the data they name, as the reader settles them: records
// that hold no object name no bytes, and records of a damaged file that name
// the same bytes each get their own, so the document can be saved again.
#include <cstring>

#include "core/byte_order.h"
#include "document/heap_check.h"
#include "document/object_disposal.h"
#include "native_fixture.h"

using namespace native_test;

namespace {

class SharedBytesTest : public NativeDocumentTest {
protected:
    // The document saved plain (no thumbnail: the object table starts at
    // 2,336), as the file's bytes.
    std::vector<uint8_t> SavePlain(const std::string& name)
    {
        WinplatTestKey(VK_MENU, TRUE, 0);
        EXPECT_EQ(Save(dir_.file(name)), 0);
        WinplatTestKey(VK_MENU, FALSE, 0);
        return ReadWholeFile(dir_.file(name));
    }

    static uint8_t* RecordInFile(std::vector<uint8_t>& file, int16_t id)
    {
        return file.data() + 2336 + ObjectTableBytes(id);
    }

    static std::vector<uint8_t> DataOf(int16_t id)
    {
        const auto* bytes = static_cast<const uint8_t*>(GetObjectDataPtr(id));
        if (bytes == nullptr)
            return {};
        return std::vector<uint8_t>(bytes, bytes + GetObjectRecord(id)->dataSize);
    }
};

// A scratch record copied from an object whose bytes have moved since, and a
// free record left with its object's place, name bytes beyond the block: the
// file opens all the same, and neither names anything afterwards.
TEST_F(SharedBytesTest, RecordsWithoutAnObjectNameNoBytes)
{
    const int16_t kept = MakeObject(kKindRectangle, 12, 1);
    const int16_t freed = MakeObject(kKindRectangle, 12, 40);
    DisposeObject(freed);
    std::vector<uint8_t> file = SavePlain("stale.mrs");
    const uint32_t used = ReadLE32(file.data() + 2336 + ObjectTableBytes(TheDocumentState().objectCapacity) + 8);
    for (int16_t id : {kScratchObject, freed}) {
        uint8_t* record = RecordInFile(file, id);
        WriteLE16(record + 18, static_cast<uint16_t>(used));
        WriteLE32(record + 22, 12);
    }
    RecordInFile(file, kScratchObject)[8] = kKindContainer;
    ClearAlertShown();
    ASSERT_EQ(OpenBytes(file), 0);
    EXPECT_FALSE(AlertWasShown());
    EXPECT_EQ(+GetObjectRecord(kScratchObject)->dataSize, 0u);
    EXPECT_EQ(+GetObjectRecord(freed)->dataSize, 0u);
    EXPECT_EQ(DataOf(kept), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// Two records of a damaged file that overlap: the damage is reported, each
// keeps the bytes the file gave it, and a change to one no longer shows in
// the other; the document then saves and reads back without complaint.
TEST_F(SharedBytesTest, OverlappingRecordsEachGetTheirOwnBytes)
{
    const int16_t a = MakeObject(kKindRectangle, 12, 1);
    const int16_t b = MakeObject(kKindRectangle, 12, 100);
    std::vector<uint8_t> file = SavePlain("shared.mrs");
    const uint16_t aOffset = GetObjectRecord(a)->dataOffset;
    ASSERT_EQ(+GetObjectRecord(b)->dataOffset, aOffset + 12) << "b follows a in the block";
    WriteLE16(RecordInFile(file, b) + 18, static_cast<uint16_t>(aOffset + 4));

    ClearAlertShown();
    ASSERT_EQ(OpenBytes(file), 0);
    EXPECT_TRUE(AlertWasShown()) << "the damage is reported";
    EXPECT_EQ(CheckDocumentHeap(), 1);
    const std::vector<uint8_t> aBytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<uint8_t> bBytes{5, 6, 7, 8, 9, 10, 11, 12, 100, 101, 102, 103};
    EXPECT_EQ(DataOf(a), aBytes);
    EXPECT_EQ(DataOf(b), bBytes);
    static_cast<uint8_t*>(GetObjectDataPtr(a))[4] = 0xEE;
    EXPECT_EQ(DataOf(b), bBytes);

    ASSERT_EQ(Save(dir_.file("separated.mrs")), 0);
    ClearAlertShown();
    ASSERT_EQ(Open(dir_.file("separated.mrs")), 0);
    EXPECT_FALSE(AlertWasShown());
    EXPECT_EQ(DataOf(b), bBytes);
    EXPECT_EQ(DataOf(a)[4], 0xEE);
}

} // namespace
