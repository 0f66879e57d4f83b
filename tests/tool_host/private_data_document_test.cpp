// Tool private data kept with the document: written, read back and found by
// its tool's code after the document is reopened.
#include <filesystem>

#include "core/tool_loading.h"
#include "core/tool_private_data.h"
#include "core/tool_table.h"
#include "document/object_fields.h"
#include "tests/native_documents/native_fixture.h"
#include "tests/tool_host/multitool_scan.h"

namespace {

class ToolDataInDocuments : public native_test::NativeDocumentTest {
protected:
    void SetUp() override
    {
        NativeDocumentTest::SetUp();
        ScanMultitool(dir_.file("tools"));
    }

    void TearDown() override
    {
        UnloadTools();
        NativeDocumentTest::TearDown();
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

TEST_F(ToolDataInDocuments, DataSurvivesSaveAndReopen)
{
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 3);
    ASSERT_EQ(SetToolDataPtr(FourCharCodeOf("MLT1"), bytes.data(), 300), 0);
    ASSERT_EQ(SetToolDataPtr(FourCharCodeOf("MLT3"), "pq", 2), 0);
    const std::string path = dir_.file("with_data.mrs");
    ASSERT_EQ(Save(path), 0);
    ASSERT_EQ(Open(path), 0);
    int16_t object = FindToolDataObject(FourCharCodeOf("MLT1"));
    ASSERT_GE(object, 2);
    EXPECT_EQ(GetObjectKind(object), kKindToolPrivate);
    EXPECT_EQ(FindLayerOfObject(object), -1);
    EXPECT_EQ(Stored(FourCharCodeOf("MLT1")), bytes);
    EXPECT_EQ(Stored(FourCharCodeOf("MLT3")), (std::vector<uint8_t>{'p', 'q'}));
}

// Objects whose tool is missing are parked under 'FLIP' and survive a save;
// at the next read those whose tool is present come back and are told (147),
// a refusal parks the object again, an absent tool leaves it parked.
TEST_F(ToolDataInDocuments, ParkedObjectsComeBackWhenTheirToolIsPresent)
{
    struct Case {
        const char* code;
        uint32_t parkedCode; // after the read
        uint32_t dataSize;
    };
    const Case cases[] = {
        {"MLT1", FourCharCodeOf("MLT1"), 6}, // accepts (answers 147)
        {"MLT2", kParkedToolCode, 10},       // refuses (-1)
        {"GONE", kParkedToolCode, 10},       // not registered
    };
    std::vector<int16_t> ids;
    for (const Case& c : cases) {
        int16_t id = MakeObject(kKindExternal, 6, 0x40);
        ASSERT_GE(id, 2);
        uint32_t code = 0;
        std::memcpy(&code, c.code, 4);
        GetObjectRecord(id)->toolCode = code;
        ASSERT_EQ(ParkToolObject(id), 1);
        ids.push_back(id);
    }
    const std::string path = dir_.file("parked.mrs");
    ASSERT_EQ(Save(path), 0);
    ASSERT_EQ(Open(path), 0);
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].code);
        const ObjectRecord* record = GetObjectRecord(ids[i]);
        EXPECT_EQ(+record->toolCode, cases[i].parkedCode);
        ASSERT_EQ(+record->dataSize, cases[i].dataSize);
        const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(ids[i]));
        EXPECT_EQ(data[0], 0x40);
        EXPECT_EQ(data[5], 0x45);
        if (cases[i].dataSize == 10) {
            EXPECT_EQ(std::memcmp(data + 6, cases[i].code, 4), 0);
        }
    }
    // Each present tool was told of its object, with the object's id.
    const ToolLog* log = MultitoolLog();
    ASSERT_NE(log, nullptr);
    std::vector<std::pair<uint32_t, intptr_t>> told;
    for (int i = 0; i < log->count; ++i) {
        if (log->entries[i].message == kToolMsgObjectRead)
            told.emplace_back(log->entries[i].code, log->entries[i].argument);
    }
    EXPECT_EQ(told, (std::vector<std::pair<uint32_t, intptr_t>>{{FourCharCodeOf("MLT1"), ids[0]},
                                                                 {FourCharCodeOf("MLT2"), ids[1]}}));
    // Parked again by a refusal, the object still reads back whole.
    ASSERT_EQ(Save(path), 0);
    ASSERT_EQ(Open(path), 0);
    EXPECT_EQ(+GetObjectRecord(ids[1])->dataSize, 10u);
}

} // namespace
