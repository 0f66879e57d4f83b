// A drawing imported through a tool takes its colour set from the colour
// table the tool left.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/tool_file_types.h"
#include "core/tool_loading.h"
#include "core/tool_table.h"
#include "document/document_windows.h"
#include "document/file_commands.h"
#include "shell/palettes/color_sets.h"
#include "tests/file_commands/file_commands_fixture.h"
#include "win/profile.h"

using namespace file_test;

namespace {

// Runs a drawing import through a tool module and then reads the current colour set. SetUp copies
// the fixture tool into a tools folder and names that folder in the profile. It then locates the
// folder, creates the tool table, scans the modules and builds the file type lists, in that order.
// TearDown runs the base teardown before it unloads the tools and drops the lists.
class ImportColors : public FileCommandsTest {
protected:
    void SetUp() override
    {
        FileCommandsTest::SetUp();
        const std::string tools = folder.file("tools");
        std::filesystem::create_directories(tools);
        std::filesystem::copy_file(std::string(MARDEL_FIXTURE_BUILD_DIR) + "/iotool.mrt", tools + "/IOTOOL.MRT");
        // The profile must name the folder before LocateToolDir runs, which is expected to return
        // 1 here.
        WriteProfileString(kProfileSection, kToolDirKey, tools.c_str());
        {
            DirectoryKeeper keeper;
            ASSERT_EQ(LocateToolDir(0), 1);
            ASSERT_TRUE(CreateToolTable());
            ScanToolModules();
        }
        ASSERT_EQ(BuildFileTypeLists(), 0);
    }
    void TearDown() override
    {
        FileCommandsTest::TearDown();
        UnloadTools();
        DisposeFileTypeLists();
        // A null value removes the key, so later tests do not inherit this folder.
        WriteProfileString(kProfileSection, kToolDirKey, nullptr);
    }
    static RGBColor Entry(int32_t index)
    {
        ColorSet set;
        // The lookup works on a local copy, so it cannot alter the current set.
        std::memcpy(&set, GetCurrentColorSet(), sizeof set);
        ColorStruct color{};
        EXPECT_NE(GetColorSetEntry(&set, index, &color, 0), 0);
        return color.rgb;
    }
};

TEST_F(ImportColors, TheImportedTableBecomesTheDefaultSet)
{
    AddRectangle(0, 0, 10, 10);
    WriteBytes(folder.file("red.iot"), {'I', 'O', 'T', 'A', 'C'});
    const int16_t before = OpenDocumentCount();
    ChooseInFileDialog(Dos(folder.file("red.iot")));
    EXPECT_EQ(OpenDocumentCommand(), 0);
    // Stops here if nothing opened, since the entries read below would then not come from the
    // import.
    ASSERT_EQ(OpenDocumentCount(), before + 1) << "the import did not open";
    const RGBColor first = Entry(0);
    const RGBColor second = Entry(1);
    EXPECT_EQ(first.red, 65535);
    EXPECT_EQ(first.green, 0);
    EXPECT_EQ(first.blue, 0);
    EXPECT_EQ(second.red, 0);
    EXPECT_EQ(second.blue, 65535);
}

} // namespace
