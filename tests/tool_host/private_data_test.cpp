#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/tool_private_data.h"
#include "document/document_state.h"
#include "document/object_fields.h"
#include "tests/document/object_fixture.h"

namespace {

constexpr uint32_t kTool = FourCharCodeOf("PRIV");
constexpr uint32_t kOther = FourCharCodeOf("OTHR");

class ToolPrivateData : public ObjectDocument {
protected:
    static int16_t ChangeCount()
    {
        return GetAppGlobalShort(58);
    }

    static std::vector<uint8_t> Stored(uint32_t code)
    {
        Handle handle = NewHandle(0, GMEM_MOVEABLE);
        std::vector<uint8_t> bytes;
        if (GetToolDataHandle(code, &handle, 0) == 0) {
            const auto* data = static_cast<const uint8_t*>(HLock(handle));
            bytes.assign(data, data + GetHandleSize(handle));
        }
        DisposeHandle(handle);
        return bytes;
    }
};

TEST_F(ToolPrivateData, DataLivesInAHiddenObjectOfTheTool)
{
    EXPECT_EQ(FindToolDataObject(kTool), -1);
    std::vector<uint8_t> bytes(100, 0x5A);
    ASSERT_EQ(SetToolDataPtr(kTool, bytes.data(), 100), 0);
    int16_t object = FindToolDataObject(kTool);
    ASSERT_GE(object, 2);
    EXPECT_EQ(GetObjectKind(object), kKindToolPrivate);
    EXPECT_EQ(GetObjectToolCode(object), kTool);
    // In no layer: never drawn, selected or hit.
    EXPECT_TRUE(LayerIds().empty());
    EXPECT_EQ(Stored(kTool), bytes);
    EXPECT_EQ(GetOrCreateToolDataObject(kTool), object);

    // Another tool keeps another object; a code never used has none.
    ASSERT_EQ(SetToolDataPtr(kOther, "xy", 2), 0);
    EXPECT_NE(FindToolDataObject(kOther), object);
    EXPECT_EQ(Stored(kTool), bytes);
    EXPECT_EQ(FindToolDataObject(FourCharCodeOf("NONE")), -1);
}

TEST_F(ToolPrivateData, OnlyChangedBytesMarkTheDocument)
{
    std::vector<uint8_t> bytes(100, 7);
    ASSERT_EQ(SetToolDataPtr(kTool, bytes.data(), 100), 0);
    int16_t marked = ChangeCount();
    EXPECT_GT(marked, 0);
    ASSERT_EQ(SetToolDataPtr(kTool, bytes.data(), 100), 0);
    EXPECT_EQ(ChangeCount(), marked);
    bytes[99] = 8;
    ASSERT_EQ(SetToolDataPtr(kTool, bytes.data(), 100), 0);
    EXPECT_EQ(ChangeCount(), marked + 2);
}

// Storing 10 bytes after 100 changes the first 10 and keeps the length.
TEST_F(ToolPrivateData, ShorterStoresKeepTheLength)
{
    std::vector<uint8_t> bytes(100, 1);
    ASSERT_EQ(SetToolDataPtr(kTool, bytes.data(), 100), 0);
    std::vector<uint8_t> head(10, 2);
    ASSERT_EQ(SetToolDataPtr(kTool, head.data(), 10), 0);
    std::vector<uint8_t> expected = bytes;
    std::fill(expected.begin(), expected.begin() + 10, 2);
    EXPECT_EQ(Stored(kTool), expected);

    // A get of a given size copies that many bytes, into a handle that holds
    // them.
    Handle small = NewHandle(20, GMEM_MOVEABLE);
    EXPECT_EQ(GetToolDataHandle(kTool, &small, 20), 0);
    EXPECT_EQ(memcmp(HLock(small), expected.data(), 20), 0);
    EXPECT_EQ(GetToolDataHandle(kTool, &small, 40), 1); // the handle is too small
    EXPECT_EQ(GetToolDataHandle(kTool, &small, 200), 1); // more than stored
    DisposeHandle(small);
}

// Data of 32 KB and more reads back whole.
TEST_F(ToolPrivateData, LargeDataReadsBack)
{
    for (int32_t size : {32768, 40000, 70000}) {
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7);
        uint32_t code = FourCharCodeOf("BIG0") + static_cast<uint32_t>(size);
        ASSERT_EQ(SetToolDataPtr(code, bytes.data(), size), 0) << size;
        EXPECT_EQ(Stored(code), bytes) << size;
    }
}

TEST_F(ToolPrivateData, HandlesAndFailures)
{
    Handle source = NewHandle(6, GMEM_MOVEABLE);
    memcpy(HLock(source), "abcdef", 6);
    EXPECT_EQ(SetToolDataHandle(kTool, source, 0), 0);
    EXPECT_EQ(Stored(kTool), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}));
    EXPECT_EQ(SetToolDataHandle(kTool, source, 8), 1); // the handle is smaller
    EXPECT_EQ(SetToolDataHandle(kTool, 0, 4), 1);
    EXPECT_EQ(SetToolDataPtr(kTool, "z", 0), 1);
    EXPECT_EQ(SetToolDataPtr(kTool, nullptr, 4), 1);
    EXPECT_EQ(Stored(kTool), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}));
    Handle none = 0;
    EXPECT_EQ(GetToolDataHandle(kOther, &none, 0), 1);
    DisposeHandle(source);
}

// Without a document nothing is stored or found.
TEST(ToolPrivateDataWithoutDocument, NothingIsStoredOrFound)
{
    EXPECT_EQ(FindToolDataObject(kTool), -1);
    EXPECT_EQ(GetOrCreateToolDataObject(kTool), -1);
    EXPECT_EQ(SetToolDataPtr(kTool, "abcd", 4), 1);
}

} // namespace
