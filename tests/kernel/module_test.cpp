// Modules: loading, reference counts, handles by name and file, procedures by
// name and ordinal, failure codes, and the TOOLHELP module list.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "win/module.h"
#include "win/resource.h"
#include "win/toolhelp.h"

namespace {

typedef void (*ToolEntryProc)(int32_t message, void* paramBlock, int32_t* result);

std::string FixtureModule(const char* name)
{
    return std::string(MARDEL_FIXTURE_BUILD_DIR) + "/" + name;
}

std::string FirstLineOf(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Restores the current directory when it goes.
class CurrentDirectoryGuard {
public:
    CurrentDirectoryGuard()
    {
        char buffer[4096];
        saved_ = getcwd(buffer, sizeof buffer) ? buffer : "/";
    }
    ~CurrentDirectoryGuard() { EXPECT_EQ(chdir(saved_.c_str()), 0); }

private:
    std::string saved_;
};

const HINSTANCE kWrongHandle = 0x7777;

TEST(ModuleTest, ToolModuleIsCalledByOrdinalAndByName)
{
    HINSTANCE tool = LoadLibrary(FixtureModule("testtool.mrt").c_str());
    ASSERT_GE(tool, 32);

    ToolEntryProc one = WinplatProcCast<ToolEntryProc>(GetProcAddress(tool, MAKEINTRESOURCE(1)));
    ToolEntryProc two = WinplatProcCast<ToolEntryProc>(GetProcAddress(tool, MAKEINTRESOURCE(2)));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);

    uint8_t paramBlock[162] = {};
    int32_t result = 0;
    one(21, paramBlock, &result);
    EXPECT_EQ(result, 42);
    one(5, paramBlock, &result);
    EXPECT_EQ(result, 10);
    EXPECT_EQ(paramBlock[0], 2); // the instance long counts the calls
    two(7, paramBlock, &result);
    EXPECT_EQ(result, -7);

    EXPECT_EQ(WinplatProcCast<ToolEntryProc>(GetProcAddress(tool, "ToolOneEntry")), one);
    EXPECT_EQ(GetProcAddress(tool, "toolOneEntry"), nullptr); // names match exactly
    EXPECT_EQ(GetProcAddress(tool, MAKEINTRESOURCE(3)), nullptr);
    EXPECT_EQ(GetProcAddress(tool, MAKEINTRESOURCE(0)), nullptr);

    // A far pointer with selector 0 is an ordinal too.
    LPCSTR packed = reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(MAKELONG(2, 0)));
    EXPECT_EQ(WinplatProcCast<ToolEntryProc>(GetProcAddress(tool, packed)), two);
    FreeLibrary(tool);
}

TEST(ModuleTest, LoadsAreCountedAndTheLastFreeUnloads)
{
    std::string path = FixtureModule("testtool.mrt");
    HINSTANCE first = LoadLibrary(path.c_str());
    ASSERT_GE(first, 32);
    HINSTANCE second = LoadLibrary(path.c_str());
    EXPECT_EQ(second, first);
    EXPECT_EQ(GetModuleUsage(first), 2);

    FreeLibrary(first);
    EXPECT_EQ(GetModuleUsage(first), 1);
    EXPECT_NE(GetProcAddress(first, MAKEINTRESOURCE(1)), nullptr);

    FreeLibrary(first);
    EXPECT_EQ(GetModuleUsage(first), 0);
    EXPECT_EQ(GetProcAddress(first, MAKEINTRESOURCE(1)), nullptr);
    EXPECT_EQ(GetModuleHandle("TESTTOOL"), 0);
}

TEST(ModuleTest, ModuleHandleByModuleNameAndFileName)
{
    std::string path = FixtureModule("testtool.mrt");
    HINSTANCE tool = LoadLibrary(path.c_str());
    ASSERT_GE(tool, 32);
    EXPECT_EQ(GetModuleHandle("TESTTOOL"), tool);
    EXPECT_EQ(GetModuleHandle("testtool"), tool);
    EXPECT_EQ(GetModuleHandle("TESTTOOL.MRT"), tool);
    EXPECT_EQ(GetModuleHandle("TESTTOOL.DLL"), tool); // a file name names its module
    EXPECT_EQ(GetModuleHandle(path.c_str()), tool);
    EXPECT_EQ(GetModuleHandle("OTHER"), 0);

    char name[512];
    int length = GetModuleFileName(tool, name, sizeof name);
    EXPECT_EQ(length, static_cast<int>(strlen(name)));
    EXPECT_EQ(std::string(name).substr(std::string(name).rfind('/')), "/testtool.mrt");

    char shortName[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetModuleFileName(tool, shortName, sizeof shortName), 4);
    EXPECT_EQ(std::string(shortName), std::string(name, 4));
    FreeLibrary(tool);
}

TEST(ModuleTest, TheProgramIsAModule)
{
    HMODULE program = GetModuleHandle(nullptr);
    ASSERT_GE(program, 32);
    EXPECT_EQ(GetModuleHandle("MARDEL"), program);
    EXPECT_EQ(GetModuleUsage(program), 1);
    char path[512];
    ASSERT_GT(GetModuleFileName(program, path, sizeof path), 0);
    EXPECT_NE(std::string(path).find("test_kernel"), std::string::npos);

    // Freeing the program does nothing.
    FreeLibrary(program);
    EXPECT_EQ(GetModuleHandle(nullptr), program);
    EXPECT_EQ(GetModuleUsage(program), 1);
}

TEST(ModuleTest, RelativeNamesTryTheCurrentThenTheProgramDirectory)
{
    CurrentDirectoryGuard guard;
    ASSERT_EQ(chdir(MARDEL_FIXTURE_BUILD_DIR), 0);
    // Directory listings report names upper case: the file is found anyway.
    HINSTANCE tool = LoadLibrary("TESTTOOL.MRT");
    ASSERT_GE(tool, 32);
    EXPECT_EQ(LoadLibrary(".\\testtool.mrt"), tool);

    TempDir elsewhere;
    ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
    // The test program lives beside the fixtures folder.
    EXPECT_EQ(LoadLibrary("fixtures/testtool.mrt"), tool);
    EXPECT_EQ(GetModuleUsage(tool), 3);
    FreeLibrary(tool);
    FreeLibrary(tool);
    FreeLibrary(tool);
    EXPECT_EQ(GetModuleUsage(tool), 0);
}

TEST(ModuleTest, DriveLettersMapThroughTheDrives)
{
    CurrentDirectoryGuard guard;
    setenv("WINPLAT_DRIVE_Q", MARDEL_FIXTURE_BUILD_DIR, 1);
    HINSTANCE tool = LoadLibrary("Q:\\TESTTOOL.MRT");
    unsetenv("WINPLAT_DRIVE_Q");
    ASSERT_GE(tool, 32);
    EXPECT_EQ(LoadLibrary(FixtureModule("testtool.mrt").c_str()), tool);
    EXPECT_EQ(GetModuleUsage(tool), 2);
    FreeLibrary(tool);
    FreeLibrary(tool);
}

TEST(ModuleTest, FailuresAnswerWindowsCodes)
{
    TempDir folder;
    {
        std::ofstream text(folder.file("fake.mrt"));
        text << "not a shared object\n";
    }
    struct Case {
        std::string name;
        HINSTANCE code;
    } cases[] = {
        {folder.file("missing.mrt"), 2},
        {folder.file("no-such-folder/missing.mrt"), 3},
        {"", 2},
        {folder.file("fake.mrt"), 11},
        {FixtureModule("notables.mrt"), 11},
        {FixtureModule("badabi.mrt"), 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadLibrary(c.name.c_str()), c.code) << c.name;
    EXPECT_EQ(LoadLibrary(nullptr), 2);
    EXPECT_EQ(GetModuleHandle("BADABI"), 0);
}

TEST(ModuleTest, ALinkedLibraryAnswersItsOwnTables)
{
    std::string path = FirstLineOf(std::string(MARDEL_FIXTURE_BUILD_DIR) + "/basalt_path.txt");
    ASSERT_FALSE(path.empty());
    HINSTANCE basalt = LoadLibrary(path.c_str());
    ASSERT_GE(basalt, 32);
    EXPECT_NE(basalt, GetModuleHandle(nullptr));
    EXPECT_EQ(GetModuleHandle("BASALT"), basalt);
    MODULEENTRY entry = {};
    entry.dwSize = sizeof entry;
    ASSERT_EQ(ModuleFindHandle(&entry, basalt), basalt);
    EXPECT_STREQ(entry.szModule, "BASALT");
    // The test program is linked against basalt: freeing the load leaves the
    // link's use.
    FreeLibrary(basalt);
    EXPECT_EQ(GetModuleHandle("BASALT"), basalt);
    EXPECT_EQ(GetModuleUsage(basalt), 1);
}

TEST(ModuleTest, WrongHandlesAnswerNothing)
{
    char buffer[16] = "unchanged";
    EXPECT_EQ(GetModuleUsage(kWrongHandle), 0);
    EXPECT_EQ(GetModuleFileName(kWrongHandle, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(GetProcAddress(kWrongHandle, MAKEINTRESOURCE(1)), nullptr);
    FreeLibrary(kWrongHandle);
    FreeLibrary(0);
    EXPECT_NE(GetModuleHandle(nullptr), 0);
}

TEST(ModuleTest, ProcInstancesAreTheProceduresThemselves)
{
    HINSTANCE tool = LoadLibrary(FixtureModule("testtool.mrt").c_str());
    ASSERT_GE(tool, 32);
    FARPROC proc = GetProcAddress(tool, MAKEINTRESOURCE(1));
    EXPECT_EQ(MakeProcInstance(proc, tool), proc);
    FreeProcInstance(proc);
    FreeLibrary(tool);
}

TEST(ModuleTest, ToolhelpWalksTheModuleList)
{
    HINSTANCE tool = LoadLibrary(FixtureModule("testtool.mrt").c_str());
    ASSERT_GE(tool, 32);
    LoadLibrary(FixtureModule("testtool.mrt").c_str());

    MODULEENTRY entry = {};
    EXPECT_FALSE(ModuleFirst(&entry)); // dwSize not set
    entry.dwSize = sizeof entry;
    ASSERT_TRUE(ModuleFirst(&entry));
    EXPECT_STREQ(entry.szModule, "MARDEL");
    EXPECT_EQ(entry.hModule, GetModuleHandle(nullptr));

    bool sawTool = false;
    int count = 1;
    while (ModuleNext(&entry)) {
        ++count;
        if (entry.hModule == tool) {
            sawTool = true;
            EXPECT_STREQ(entry.szModule, "TESTTOOL");
            EXPECT_EQ(entry.wcUsage, 2);
            EXPECT_NE(std::string(entry.szExePath).find("testtool.mrt"), std::string::npos);
        }
    }
    EXPECT_TRUE(sawTool);
    EXPECT_GE(count, 2);
    EXPECT_EQ(entry.wNext, 0);

    MODULEENTRY found = {};
    found.dwSize = sizeof found;
    EXPECT_EQ(ModuleFindName(&found, "testtool"), tool);
    EXPECT_EQ(found.hModule, tool);
    EXPECT_EQ(ModuleFindName(&found, "NOSUCH"), 0);
    EXPECT_EQ(ModuleFindHandle(&found, kWrongHandle), 0);

    FreeLibrary(tool);
    FreeLibrary(tool);
    EXPECT_EQ(ModuleFindHandle(&found, tool), 0);
}

HINSTANCE g_winMainInstance = 0;
std::string g_winMainCommandLine;
int g_winMainShow = 0;

int PASCAL RecordingWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand)
{
    g_winMainInstance = instance;
    g_winMainCommandLine = commandLine;
    g_winMainShow = showCommand;
    return previous == 0 ? 7 : -1;
}

TEST(ModuleTest, RunProgramCallsWinMainAndUnloadsEverything)
{
    HINSTANCE tool = LoadLibrary(FixtureModule("testtool.mrt").c_str());
    ASSERT_GE(tool, 32);
    char program[] = "mardel";
    char first[] = "drawing.mdl";
    char second[] = "/p";
    char* argv[] = {program, first, second, nullptr};
    EXPECT_EQ(WinplatRunProgram(3, argv, RecordingWinMain, winplat_ordinal_table(), winplat_resource_directory()),
              7);
    EXPECT_EQ(g_winMainCommandLine, "drawing.mdl /p");
    EXPECT_EQ(g_winMainShow, 1); // SW_SHOWNORMAL
    EXPECT_GE(g_winMainInstance, 32);
    // The run has ended: the library is unloaded and the program forgotten.
    EXPECT_EQ(GetModuleUsage(tool), 0);
    EXPECT_EQ(GetModuleHandle(nullptr), 0);

    // Tables that are not valid stop the run before WinMain.
    g_winMainCommandLine.clear();
    EXPECT_EQ(WinplatRunProgram(1, argv, RecordingWinMain, nullptr, winplat_resource_directory()), 1);
    EXPECT_TRUE(g_winMainCommandLine.empty());

    // Put the test program back for the tests that follow.
    ASSERT_GE(WinplatRegisterProgram(program, winplat_ordinal_table(), winplat_resource_directory()), 32);
}

TEST(ModuleTest, LoadingTheProgramsOwnFileAddsNoUse)
{
    HINSTANCE program = GetModuleHandle(nullptr);
    char path[4096];
    ASSERT_GT(GetModuleFileName(program, path, sizeof path), 0);
    EXPECT_EQ(LoadLibrary(path), program);
    EXPECT_EQ(GetModuleUsage(program), 1);
}

} // namespace

namespace {

std::string BuiltOleLibraryPath()
{
    return FirstLineOf(FixtureModule("mrsole_path.txt"));
}

// The test program is linked against the OLE library, as the program is: the
// library is a loaded module from the start, reachable by name, ordinal and
// resource, and its link's use cannot be freed.
TEST(ModuleTest, LinkedLibraryIsALoadedModule)
{
    HMODULE ole = GetModuleHandle("MRSOLE");
    ASSERT_GE(ole, 32);
    EXPECT_EQ(GetModuleHandle("MRSOLE.DLL"), ole);
    EXPECT_EQ(GetModuleUsage(ole), 1);

    char path[4096];
    ASSERT_GT(GetModuleFileName(ole, path, sizeof path), 0);
    char expected[4096];
    ASSERT_NE(realpath(BuiltOleLibraryPath().c_str(), expected), nullptr);
    EXPECT_STREQ(path, expected);

    EXPECT_NE(GetProcAddress(ole, MAKEINTRESOURCE(1)), nullptr);
    EXPECT_NE(FindResource(ole, MAKEINTRESOURCE(1), "TLST"), 0);

    // Loading it by file adds a use to the same module; freeing takes it away
    // again but never the link's own use.
    EXPECT_EQ(LoadLibrary(path), ole);
    EXPECT_EQ(GetModuleUsage(ole), 2);
    FreeLibrary(ole);
    FreeLibrary(ole);
    EXPECT_EQ(GetModuleUsage(ole), 1);
    EXPECT_EQ(GetModuleHandle("MRSOLE"), ole);
    EXPECT_NE(GetProcAddress(ole, MAKEINTRESOURCE(1)), nullptr);
}

} // namespace
