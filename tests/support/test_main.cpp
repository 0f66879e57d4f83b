// The main() of every test program: the platform's Windows directory and the
// user's configuration folder point at a fresh temporary folder, so no test ever
// reads or writes the real configuration. A test that starts the program again
// as a child process names the child in MARDEL_TEST_CHILD. The test program registers itself as
// the program module, so that tests can load the program's own resources.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/test_child.h"
#include "win/module.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    TempDir home;
    setenv("WINPLAT_WINDIR", home.file("windows").c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
    setenv("WINPLAT_DISPLAY", "headless", 1);
    if (WinplatRegisterProgram(argv[0], winplat_ordinal_table(), winplat_resource_directory()) == 0) {
        fprintf(stderr, "the test program's module tables are not valid\n");
        return 1;
    }
    if (getenv("MARDEL_TEST_CHILD") != nullptr) {
        TestChildMain child = RequestedTestChild();
        return child != nullptr ? child() : 2;
    }
    return RUN_ALL_TESTS();
}
