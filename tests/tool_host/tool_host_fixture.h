// A tool directory and a user directory for each test, the test tool modules
// copied in under 8.3 names, and the tool host emptied before and after.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app_globals.h"
#include "core/services.h"
#include "core/tool_fastload.h"
#include "core/tool_file_types.h"
#include "core/tool_loading.h"
#include "core/tool_menus.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "tests/fixtures/tools/tool_log.h"
#include "tests/support/temp_dir.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/resource.h"
#include "win/testing/display.h"

class ToolHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        WinplatTestResetUser();
        toolDir_ = dirs_.file("tools");
        userDir_ = dirs_.file("user");
        std::filesystem::create_directories(toolDir_);
        std::filesystem::create_directories(userDir_);
        WriteProfileString(kProfileSection, kToolDirKey, toolDir_.c_str());
        WriteProfileString(kProfileSection, "UserDir", userDir_.c_str());
        MakeServiceThunk();
        ResetHost();
    }

    void TearDown() override
    {
        ResetHost();
        EndSelvaner();
    }

    static void ResetHost()
    {
        UnloadTools();
        DisposeMenuHookTable();
        SetPendingMenuTable(0);
        DisposeFileTypeLists();
        ResetToolCommandIds();
        SetToolListFastLoaded(FALSE);
        SetAppGlobalShort(kAppGlobalPairedSource, -1);
        SetAppGlobalShort(kAppGlobalPairedTarget, -1);
    }

    static std::string FixtureModule(const std::string& fixture)
    {
        return std::string(MARDEL_FIXTURE_BUILD_DIR) + "/" + fixture + ".mrt";
    }

    // Copies a test module into the tool directory as `name`.
    void AddTool(const std::string& fixture, const std::string& name)
    {
        std::filesystem::copy_file(FixtureModule(fixture), toolDir_ + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // A full scan of the tool directory into a new table.
    void Scan()
    {
        DirectoryKeeper keeper;
        ASSERT_EQ(LocateToolDir(0), 1);
        ASSERT_TRUE(CreateToolTable());
        ScanToolModules();
    }

    static std::vector<std::string> Codes()
    {
        std::vector<std::string> codes;
        for (int16_t i = 0; i < ToolCount(); ++i) {
            uint32_t code = ToolRecordAt(i)->descriptor.code;
            codes.emplace_back(reinterpret_cast<const char*>(&code), 4);
        }
        return codes;
    }

    static int16_t IndexOf(const char (&code)[5])
    {
        return FindToolIndex(FourCharCodeOf(code));
    }

    // The message log of a loaded test module by its file name.
    std::vector<ToolLogEntry> Log(const std::string& name) const
    {
        HMODULE module = GetModuleHandle(name.c_str());
        EXPECT_NE(module, 0) << name << " is not loaded";
        auto read = WinplatProcCast<ReadToolLogProc>(GetProcAddress(module, MAKEINTRESOURCE(kToolLogOrdinal)));
        if (!read)
            return {};
        const ToolLog* log = read();
        return std::vector<ToolLogEntry>(log->entries, log->entries + log->count);
    }

    // The messages one tool received, in order.
    std::vector<int32_t> Messages(const std::string& name, const char (&code)[5]) const
    {
        std::vector<int32_t> messages;
        for (const ToolLogEntry& entry : Log(name)) {
            if (entry.code == FourCharCodeOf(code))
                messages.push_back(entry.message);
        }
        return messages;
    }

    std::vector<uint8_t> ReadFile(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::string FastLoadPath() const
    {
        return userDir_ + "/" + kFastLoadFileName;
    }

    TempDir dirs_;
    std::string toolDir_;
    std::string userDir_;
};

// The built OLE library, which registers its tool as the tool modules do.
inline std::string MrsolePath()
{
    std::ifstream in(std::string(MARDEL_FIXTURE_BUILD_DIR) + "/mrsole_path.txt");
    std::string path;
    std::getline(in, path);
    return path;
}

// A copy of a field of a packed record, for the test macros (which would
// bind a reference to it).
template <typename T>
T Value(T value)
{
    return value;
}
