// The registration database as the OLE library reads it: the file filter of
// Change Link and readable class names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mrsole/registration.h"
#include "win/shellapi.h"

namespace {

void Set(const char* key, const char* value)
{
    RegSetValue(HKEY_CLASSES_ROOT, key, REG_SZ, value, static_cast<DWORD>(strlen(value) + 1));
}

// The filter's strings up to the empty one that ends it.
std::vector<std::string> FilterStrings(const char* filter)
{
    std::vector<std::string> strings;
    for (const char* at = filter; at != nullptr && *at != '\0'; at += strlen(at) + 1)
        strings.emplace_back(at);
    return strings;
}

TEST(RegistrationTest, TheFilterOfAClassListsEachOfItsExtensionsAndPointsAtTheOneAskedFor)
{
    Set("FilterShape", "Filter Shape");
    Set(".FS1", "FilterShape");
    Set(".FS2", "FilterShape");
    // An extension of a class without a readable name is left out.
    Set("NamelessShape", "");
    Set(".FS3", "NamelessShape");
    const char* filter = nullptr;
    int16_t index = mrsole::BuildFileFilter("filtershape", ".fs2", &filter);
    std::vector<std::string> expected = {"Filter Shape (*.FS1)", "*.FS1", "Filter Shape (*.FS2)", "*.FS2"};
    EXPECT_EQ(FilterStrings(filter), expected);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(mrsole::BuildFileFilter("FilterShape", ".XYZ", &filter), 0);
    mrsole::RegTerm();
}

TEST(RegistrationTest, AKeyWithoutValueIsItsOwnReadableName)
{
    Set("ReadableShape", "Readable Shape");
    char out[300] = "";
    mrsole::QueryRegValue(out, "ReadableShape");
    EXPECT_STREQ(out, "Readable Shape");
    mrsole::QueryRegValue(out, "NoSuchShapeClass");
    EXPECT_STREQ(out, "NoSuchShapeClass");
}

} // namespace
