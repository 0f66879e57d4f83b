// Test programs that start themselves again as a child process: a child
// registers under a name, and main() runs it instead of the tests when
// MARDEL_TEST_CHILD names it.
#pragma once

using TestChildMain = int (*)();

struct TestChildRegistration {
    TestChildRegistration(const char* name, TestChildMain main);
};

// The child named by MARDEL_TEST_CHILD, or null when none is asked for or the
// name is unknown.
TestChildMain RequestedTestChild();
