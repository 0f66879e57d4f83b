// The main() of every test program: the platform's Windows directory and the
// user's configuration folder point at a fresh temporary folder, so no test ever
// reads or writes the real configuration.
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    TempDir home;
    setenv("WINPLAT_WINDIR", home.file("windows").c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
    setenv("WINPLAT_DISPLAY", "headless", 1);
    return RUN_ALL_TESTS();
}
