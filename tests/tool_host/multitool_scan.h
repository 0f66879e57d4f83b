// The three-tool test module scanned into a fresh table, for the fixtures
// that need tools beside a document of their own, and the log of messages
// its tools received.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/services.h"
#include "core/tool_loading.h"
#include "core/tool_table.h"
#include "tests/fixtures/tools/tool_log.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/resource.h"

// Copies the module into `tools` as MULTI.MRT, makes that the tool directory
// and scans it: MLT2 (object tool), MLT3 (paint tool), MLT1 (appended), and
// MOLE of the OLE library every program is linked against.
inline void ScanMultitool(const std::string& tools)
{
    std::filesystem::create_directories(tools);
    std::filesystem::copy_file(std::string(MARDEL_FIXTURE_BUILD_DIR) + "/multitool.mrt", tools + "/MULTI.MRT",
                               std::filesystem::copy_options::overwrite_existing);
    WriteProfileString(kProfileSection, kToolDirKey, tools.c_str());
    if (GetServiceEntry() == nullptr)
        MakeServiceThunk();
    DirectoryKeeper keeper;
    LocateToolDir(0);
    ASSERT_TRUE(CreateToolTable());
    ScanToolModules();
    ASSERT_EQ(ToolCount(), 4);
}

inline const ToolLog* MultitoolLog()
{
    auto read = WinplatProcCast<ReadToolLogProc>(
        GetProcAddress(GetModuleHandle("MULTI.MRT"), MAKEINTRESOURCE(kToolLogOrdinal)));
    return read ? read() : nullptr;
}
