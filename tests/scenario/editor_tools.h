// The attribute palettes' editor tools (tests/fixtures/tools/edittool) in a
// tool directory of the test's own, each message they get recorded in
// WIN.INI, for as long as the object lives.
#pragma once

#include <filesystem>
#include <string>

#include "tests/fixtures/tools/tool_log.h"
#include "tests/support/temp_dir.h"
#include "win/profile.h"

class EditorTools {
public:
    EditorTools()
    {
        dir_ = dirs_.file("tools");
        std::filesystem::create_directories(dir_);
        std::filesystem::copy_file(std::string(MARDEL_FIXTURE_BUILD_DIR) + "/edittool.mrt", dir_ + "/edittool.mrt");
        WriteProfileString("Mardel", "ToolDir", dir_.c_str());
        WriteProfileString(kToolLogSection, nullptr, nullptr);
        WriteProfileString(kToolLogSection, "Record", "1");
    }
    ~EditorTools()
    {
        WriteProfileString("Mardel", "ToolDir", nullptr);
        WriteProfileString(kToolLogSection, nullptr, nullptr);
    }
    EditorTools(const EditorTools&) = delete;
    EditorTools& operator=(const EditorTools&) = delete;

    // The messages the tool got, as "141,44".
    static std::string Messages(const char* code)
    {
        char text[512] = "";
        GetProfileString(kToolLogSection, code, "", text, sizeof text);
        return text;
    }

private:
    TempDir dirs_;
    std::string dir_;
};
