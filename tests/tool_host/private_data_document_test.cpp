// Tool private data kept with the document: written, read back and found by
// its tool's code after the document is reopened.
#include <filesystem>

#include "core/tool_loading.h"
#include "core/tool_private_data.h"
#include "core/tool_table.h"
#include "document/object_fields.h"
#include "tests/native_documents/native_fixture.h"
#include "win/profile.h"

namespace {

class ToolDataInDocuments : public native_test::NativeDocumentTest {
protected:
    void SetUp() override
    {
        NativeDocumentTest::SetUp();
        std::string tools = dir_.file("tools");
        std::filesystem::create_directories(tools);
        std::filesystem::copy_file(std::string(MARDEL_FIXTURE_BUILD_DIR) + "/multitool.mrt", tools + "/MULTI.MRT");
        WriteProfileString(kProfileSection, kToolDirKey, tools.c_str());
        DirectoryKeeper keeper;
        LocateToolDir(0);
        ASSERT_TRUE(CreateToolTable());
        ScanToolModules();
        ASSERT_EQ(ToolCount(), 3);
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

} // namespace
