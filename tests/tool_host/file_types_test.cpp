#include "tests/tool_host/tool_host_fixture.h"

#include <cstring>

namespace {

class FileTypes : public ToolHostTest {
protected:
    static std::vector<std::string> Names(Handle list, int16_t count)
    {
        std::vector<std::string> names;
        for (int16_t i = 0; i < count; ++i) {
            FileTypeEntry entry;
            EXPECT_TRUE(GetFileTypeEntry(list, count, i, &entry));
            names.emplace_back(entry.name);
        }
        return names;
    }

    static FileTypeEntry Find(Handle list, int16_t count, const char (&code)[5])
    {
        FileTypeEntry entry = {};
        for (int16_t i = 0; i < count; ++i) {
            GetFileTypeEntry(list, count, i, &entry);
            if (entry.type == FourCharCodeOf(code))
                return entry;
        }
        ADD_FAILURE() << code << " is not listed";
        return {};
    }
};

// IMPT imports Zeta Picture and a 'drw2' of its own; EXPT exports and imports
// a type whose name fills its field unterminated, and Quux Vector; NOPB
// imports but publishes nothing (instance long 0).
TEST_F(FileTypes, ListsComeFromToolsAndBuiltInsInNameOrder)
{
    AddTool("typetool", "TYPES.MRT");
    Scan();
    SeedFileTypeIds(1);
    ASSERT_EQ(BuildFileTypeLists(), 0);
    const std::string filled(255, 'B');
    EXPECT_EQ(Names(OpenTypeList(), OpenTypeCount()),
              (std::vector<std::string>{filled, "Mardel Classic", "Mardel Prefs", "Pixlane", "Quux Vector",
                                        "Zeta Picture"}));
    EXPECT_EQ(Names(SaveTypeList(), SaveTypeCount()),
              (std::vector<std::string>{filled, "Mardel", "Mardel Prefs", "Quux Vector"}));
    EXPECT_EQ(GetAppGlobalShort(kAppGlobalOpenTypeCount), 6);
    EXPECT_EQ(GetAppGlobalShort(kAppGlobalSaveTypeCount), 4);

    // The tool's 'drw2' hides the built-in one from the open list only.
    FileTypeEntry classic = Find(OpenTypeList(), OpenTypeCount(), "drw2");
    EXPECT_STREQ(classic.name, "Mardel Classic");
    EXPECT_EQ(Value(classic.toolIndex), IndexOf("IMPT"));
    FileTypeEntry native = Find(SaveTypeList(), SaveTypeCount(), "drw2");
    EXPECT_STREQ(native.extension, "mrs");
    EXPECT_EQ(Value(native.toolIndex), kBuiltInTypeTool);
    EXPECT_EQ(Value(native.number), kNativeTypeNumber);
    EXPECT_EQ(Value(native.creator), FourCharCodeOf("extn"));
    EXPECT_EQ(Find(OpenTypeList(), OpenTypeCount(), "PXLN").number, kPaintingTypeNumber);
    EXPECT_EQ(Find(SaveTypeList(), SaveTypeCount(), "def2").number, kPrefsTypeNumber);

    // A type published for both lists carries one number in both.
    FileTypeEntry openQuux = Find(OpenTypeList(), OpenTypeCount(), "QUUX");
    FileTypeEntry saveQuux = Find(SaveTypeList(), SaveTypeCount(), "QUUX");
    EXPECT_EQ(Value(openQuux.number), saveQuux.number);
    EXPECT_EQ(Value(openQuux.toolIndex), IndexOf("EXPT"));
    EXPECT_EQ(Value(openQuux.value), 2);
    EXPECT_STREQ(openQuux.extension, "qux");
    EXPECT_EQ(Value(openQuux.creator), FourCharCodeOf("QQQQ"));
    // Tool numbers differ from each other and from the built-in numbers.
    std::vector<uint16_t> numbers;
    for (const char* code : {"ZETA", "drw2", "ALPH", "QUUX"}) {
        char c[5];
        strcpy(c, code);
        numbers.push_back(Find(OpenTypeList(), OpenTypeCount(), *reinterpret_cast<const char(*)[5]>(c)).number);
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::unique(numbers.begin(), numbers.end()), numbers.end());
}

TEST_F(FileTypes, WithoutToolsOnlyTheBuiltInTypesAreListed)
{
    ASSERT_EQ(BuildFileTypeLists(), 0);
    EXPECT_EQ(Names(OpenTypeList(), OpenTypeCount()),
              (std::vector<std::string>{"Mardel", "Mardel Prefs", "Pixlane"}));
    EXPECT_EQ(Names(SaveTypeList(), SaveTypeCount()), (std::vector<std::string>{"Mardel", "Mardel Prefs"}));
    // Building again starts from empty lists.
    ASSERT_EQ(BuildFileTypeLists(), 0);
    EXPECT_EQ(OpenTypeCount(), 3);
}

TEST_F(FileTypes, AddingChecksTheList)
{
    EXPECT_EQ(AddFileType(FourCharCodeOf("TEXT"), "Text", "txt", 0, 0, 1, kOpenList), nilHandleErr);
    ASSERT_EQ(BuildFileTypeLists(), 0);
    EXPECT_EQ(AddFileType(FourCharCodeOf("TEXT"), "Text", "txt", 0, 0, 1, 3), -1);
    EXPECT_EQ(AddFileType(FourCharCodeOf("TEXT"), "Text", "txt", 0, 0, 1, kOpenList), 0);
    EXPECT_EQ(OpenTypeCount(), 4);
    EXPECT_EQ(FileTypeAbsent(OpenTypeList(), OpenTypeCount(), FourCharCodeOf("TEXT")), 0);
    EXPECT_EQ(FileTypeAbsent(SaveTypeList(), SaveTypeCount(), FourCharCodeOf("TEXT")), 1);
}

// Bubble sort: equal names keep their order; the order is lstrcmp's.
TEST_F(FileTypes, SortKeepsEqualNamesInOrder)
{
    ASSERT_EQ(BuildFileTypeLists(), 0);
    DisposeFileTypeLists();
    ASSERT_EQ(BuildFileTypeLists(), 0);
    const char* names[] = {"beta", "Alpha", "beta", "alpha"};
    int16_t value = 1;
    for (const char* name : names)
        ASSERT_EQ(AddFileType(FourCharCodeOf("TEST"), name, "t", 0, value++, 0, kSaveList), 0);
    SortFileTypes(SaveTypeList(), SaveTypeCount());
    std::vector<std::pair<std::string, int>> order;
    for (int16_t i = 0; i < SaveTypeCount(); ++i) {
        FileTypeEntry entry;
        GetFileTypeEntry(SaveTypeList(), SaveTypeCount(), i, &entry);
        order.emplace_back(entry.name, entry.value);
    }
    EXPECT_EQ(order, (std::vector<std::pair<std::string, int>>{
                         {"alpha", 4}, {"Alpha", 2}, {"beta", 1}, {"beta", 3}, {"Mardel", 0}, {"Mardel Prefs", 0}}));
}

} // namespace
