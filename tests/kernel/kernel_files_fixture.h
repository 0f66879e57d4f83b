// A temporary folder for the file tests, mapped as drive Q:, with the process's
// drive, directory and drive variables put back afterwards.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"
#include "win/dos.h"

class KernelFilesTest : public testing::Test {
protected:
    static constexpr int kDriveQ = 17;

    void SetUp() override
    {
        char* here = getcwd(nullptr, 0);
        ASSERT_NE(here, nullptr);
        savedDirectory_ = here;
        free(here);
        savedDrive_ = _getdrive();
        setenv("WINPLAT_DRIVE_Q", temp_.path().c_str(), 1);
    }

    void TearDown() override
    {
        _chdrive(savedDrive_);
        ASSERT_EQ(chdir(savedDirectory_.c_str()), 0);
        unsetenv("WINPLAT_DRIVE_Q");
        unsetenv("WINPLAT_DRIVE_R");
    }

    // Writes a host file below the temporary folder.
    void Put(const std::string& name, const std::string& bytes)
    {
        std::ofstream out(temp_.file(name), std::ios::binary);
        out << bytes;
    }

    std::string Get(const std::string& name)
    {
        std::ifstream in(temp_.file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TempDir temp_;

private:
    std::string savedDirectory_;
    int savedDrive_ = 3;
};
