// An object whose data the file places outside the bytes its block holds, or
// in a block the file has not, is refused; data at the very end of its block
// is read.
#include <cstddef>

#include "core/byte_order.h"
#include "native_fixture.h"

using namespace native_test;

namespace {

class DataRangesTest : public NativeDocumentTest {};

// The offset of the saved record whose bounds are `bounds`.
size_t FindRecord(const std::vector<uint8_t>& bytes, const int16_t bounds[4])
{
    for (size_t at = 0; at + sizeof(ObjectRecord) <= bytes.size(); at += 2) {
        bool same = true;
        for (int i = 0; i < 4 && same; ++i)
            same = static_cast<int16_t>(ReadLE16(bytes.data() + at + 2 * i)) == bounds[i];
        if (same)
            return at;
    }
    return 0;
}

TEST_F(DataRangesTest, DataOutsideItsBlockIsRefused)
{
    MakeObject(kKindPolygon, 40, 1);
    const int16_t last = MakeObject(kKindPolygon, 40, 2);
    const int16_t bounds[4] = {0x1357, 0x2468, 0x3579, 0x468A};
    for (int i = 0; i < 4; ++i)
        GetObjectRecord(last)->bounds[i] = bounds[i];
    const uint16_t offset = GetObjectRecord(last)->dataOffset;
    WinplatTestKey(VK_MENU, TRUE, 0);
    ASSERT_EQ(Save(dir_.file("good.mrs")), 0);
    WinplatTestKey(VK_MENU, FALSE, 0);
    const std::vector<uint8_t> good = ReadWholeFile(dir_.file("good.mrs"));
    const size_t record = FindRecord(good, bounds);
    ASSERT_NE(record, 0u);
    ASSERT_EQ(ReadLE16(good.data() + record + offsetof(ObjectRecord, dataOffset)), offset);

    struct Case {
        size_t field;
        uint32_t value;
        int16_t result;
    } cases[] = {
        {offsetof(ObjectRecord, dataOffset), offset, 0},                        // ends where the block ends
        {offsetof(ObjectRecord, dataOffset), offset + 2u, kNotNativeDocument},  // two bytes past it
        {offsetof(ObjectRecord, dataSize), 42, kNotNativeDocument},
        {offsetof(ObjectRecord, dataBlock), 1, kNotNativeDocument},             // a block the file has not
        {offsetof(ObjectRecord, dataBlock), 0xFFFF, kNotNativeDocument},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        if (c.field == offsetof(ObjectRecord, dataSize))
            WriteLE32(bad.data() + record + c.field, c.value);
        else
            WriteLE16(bad.data() + record + c.field, static_cast<uint16_t>(c.value));
        EXPECT_EQ(OpenBytes(bad), c.result) << c.field << " " << c.value;
    }
}

} // namespace
