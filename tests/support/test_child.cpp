#include "tests/support/test_child.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Child {
    const char* name;
    TestChildMain main;
};

std::vector<Child>& Children()
{
    static std::vector<Child> children;
    return children;
}

} // namespace

TestChildRegistration::TestChildRegistration(const char* name, TestChildMain main)
{
    Children().push_back(Child{name, main});
}

TestChildMain RequestedTestChild()
{
    const char* asked = getenv("MARDEL_TEST_CHILD");
    if (asked == nullptr)
        return nullptr;
    for (const Child& child : Children()) {
        if (std::strcmp(child.name, asked) == 0)
            return child.main;
    }
    return nullptr;
}
