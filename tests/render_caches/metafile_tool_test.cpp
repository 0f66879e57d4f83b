// A metafile handed to the metafile tool comes back as the tool's object,
// fitted into the picture's bounds.
#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "core/services.h"
#include "core/tool_loading.h"
#include "core/tool_table.h"
#include "document/object_data.h"
#include "render/metafile_player.h"
#include "tests/render_caches/metafile_fixture.h"
#include "tests/render_objects/render_fixture.h"
#include "tests/support/temp_dir.h"
#include "win/profile.h"

namespace {

// Sends a metafile picture through a tool module loaded from disk and checks the object that comes
// back. The fixture puts the module in a temporary folder, names that folder in the profile, and
// then locates the folder, creates the tool table and scans, so a test starts with the tool
// already found.
class MetafileTool : public RenderDocument {
protected:
    void SetUp() override
    {
        RenderDocument::SetUp();
        const std::string tools = dirs_.file("tools");
        std::filesystem::create_directories(tools);
        std::filesystem::copy_file(std::string(MARDEL_FIXTURE_BUILD_DIR) + "/wmftool.mrt", tools + "/WMF.MRT");
        WriteProfileString(kProfileSection, kToolDirKey, tools.c_str());
        if (GetServiceEntry() == nullptr)
            MakeServiceThunk();
        DirectoryKeeper keeper;
        LocateToolDir(0);
        ASSERT_TRUE(CreateToolTable());
        ScanToolModules();
        ASSERT_GE(FindToolIndex(FourCharCodeOf("wmft")), 0);
    }
    void TearDown() override
    {
        // The tools go before the base fixture is torn down. A null value then deletes the profile
        // entry, so later tests don't read a path into this temporary folder.
        UnloadTools();
        WriteProfileString(kProfileSection, kToolDirKey, nullptr);
        RenderDocument::TearDown();
    }
    TempDir dirs_;
};

TEST_F(MetafileTool, TheToolsObjectTakesThePicturesBounds)
{
    std::vector<uint8_t> picture = WithPlaceableHeader(SquareMetafile(), 100, 100);
    // The data is sized to the picture with its header, so the copy below fills it exactly.
    int16_t id = Make(kKindMetafile, 20, 10, 60, 50, static_cast<int32_t>(picture.size()));
    ASSERT_GT(id, 1);
    std::memcpy(GetObjectDataPtr(id), picture.data(), picture.size());
    int16_t made = ConvertMetafileThroughTool(id);
    ASSERT_GT(made, 1) << "the tool made nothing";
    ASSERT_NE(made, id);
    LongRect want{}, got{};
    GetObjectLongRect(&want, id);
    GetObjectLongRect(&got, made);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
    // The unary plus yields a plain value, so the assertion doesn't bind a reference to the
    // record's own field.
    EXPECT_EQ(+GetObjectRecord(made)->kind, kKindRectangle);

    // A picture without its header is not handed over.
    std::memset(GetObjectDataPtr(id), 0, 4);
    // The four zeroed bytes held the key that opens a placeable header. The refusal is -1, below
    // the ids accepted above.
    EXPECT_EQ(ConvertMetafileThroughTool(id), -1);
}

} // namespace
