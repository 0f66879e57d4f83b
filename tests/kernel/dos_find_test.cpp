#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/kernel/dos_wildcard.h"
#include "tests/kernel/kernel_files_fixture.h"
#include "win/dos.h"
#include "win/file.h"

namespace {

struct MatchCase {
    const char* pattern;
    const char* name;
    bool matches;
};

TEST(DosWildcards, MatchAsDosMatchesEightThreeNames)
{
    const MatchCase cases[] = {
        {"*.mrt", "Tool.MRT", true},
        {"*.MRT", "tool.mrt", true},
        {"*.mrt", "TOOL.MRI", false},
        {"*.*", "README", true},
        {"*.*", "A.B", true},
        {"*", "README", true},
        {"*", "README.TXT", false},      // "*" alone means no extension
        {"*.", "README", true},
        {"*.", "README.TXT", false},
        {"?????.TXT", "ABC.TXT", true},  // '?' also matches the padding
        {"?.TXT", "AB.TXT", false},
        {"FOO?", "FOO", true},
        {"FOO?", "FOOD", true},
        {"FOO?", "FOODS", false},
        {"A*B.TXT", "AXYZ.TXT", true},   // characters after '*' are ignored
        {"A*B.TXT", "BA.TXT", false},
        {"*.T*", "X.TXT", true},
        {"*.T*", "X.DOC", false},
        {"TOOL.MR?", "TOOL.MR", true},
        {"TOOL.MR?", "TOOL.MRT", true},
        {"abcdefghij.txt", "ABCDEFGH.TXT", true}, // too long: cut as DOS cuts
        {"TOOL.MRT", "TOOL.MRT", true},
        {"TOOL.MRT", "TOOLS.MRT", false},
        {"*.mrt", "LongToolName.mrt", false}, // does not fit 8.3
        {"*.*", ".profile", false},
        {"*.*", "a.b.c", false},
        {"*.*", "two words.txt", false},
        {"*.*", "NAME.", false},
        {"*.*", "ABC.DEFG", false},
    };
    for (const MatchCase& test : cases) {
        SCOPED_TRACE(std::string(test.pattern) + " against " + test.name);
        EXPECT_EQ(DosNameMatches(test.pattern, test.name), test.matches);
    }
}

TEST(DosWildcards, NamesAreReportedUpperCase)
{
    char field[DOS_NAME_FIELD];
    ASSERT_TRUE(DosNameToField("Tool.mrt", field));
    EXPECT_EQ(DosNameFromField(field), "TOOL.MRT");
    ASSERT_TRUE(DosNameToField("readme", field));
    EXPECT_EQ(DosNameFromField(field), "README");
    ASSERT_TRUE(DosNameToField("a-b_c~1.$$$", field));
    EXPECT_EQ(DosNameFromField(field), "A-B_C~1.$$$");
}

using DosFind = KernelFilesTest;

std::vector<std::string> FindAll(const char* pattern, unsigned attributes,
                                 std::vector<find_t>* entries = nullptr)
{
    std::vector<std::string> names;
    find_t found;
    for (unsigned result = _dos_findfirst(pattern, attributes, &found); result == 0;
         result = _dos_findnext(&found)) {
        names.push_back(found.name);
        if (entries)
            entries->push_back(found);
    }
    return names;
}

TEST_F(DosFind, FindsMatchingNamesWithoutRegardToCase)
{
    Put("Tool.MRT", "12345");
    Put("other.mrt", "");
    Put("readme.txt", "");
    Put("LongToolName.mrt", ""); // skipped: no 8.3 spelling
    ASSERT_EQ(mkdir(temp_.file("Sub.mrt").c_str(), 0777), 0);

    std::vector<find_t> entries;
    EXPECT_EQ(FindAll("Q:\\*.mrt", _A_NORMAL, &entries),
              (std::vector<std::string>{"OTHER.MRT", "TOOL.MRT"}));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(DWORD(entries[1].size), 5u);
    EXPECT_EQ(int(entries[1].attrib), _A_NORMAL);
    EXPECT_GE(UINT(entries[1].wr_date) >> 9, 2000 - 1980); // this century's file
    EXPECT_NE(UINT(entries[1].wr_date) & 0x1F, 0u);

    // Folders only when asked for, and marked as folders.
    entries.clear();
    EXPECT_EQ(FindAll("Q:\\*.MRT", _A_SUBDIR, &entries),
              (std::vector<std::string>{"OTHER.MRT", "SUB.MRT", "TOOL.MRT"}));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(int(entries[1].attrib), _A_SUBDIR);
    EXPECT_EQ(FindAll("Q:\\*.*", _A_SUBDIR),
              (std::vector<std::string>{"OTHER.MRT", "README.TXT", "SUB.MRT", "TOOL.MRT"}));
    // Below the root of the drive a folder lists itself and its parent.
    EXPECT_EQ(FindAll("Q:\\SUB.MRT\\*.*", _A_SUBDIR), (std::vector<std::string>{".", ".."}));
    EXPECT_TRUE(FindAll("Q:\\SUB.MRT\\*.*", _A_NORMAL).empty());
    EXPECT_TRUE(FindAll("Q:\\*.*", _A_VOLID).empty()); // no volume labels
}

TEST_F(DosFind, SearchesRelativeToDrivesAndFoldersFoundIgnoringCase)
{
    ASSERT_EQ(mkdir(temp_.file("Tools").c_str(), 0777), 0);
    Put("Tools/paint.mrt", "");
    EXPECT_EQ(FindAll("Q:\\TOOLS\\*.MRT", _A_NORMAL), (std::vector<std::string>{"PAINT.MRT"}));
    EXPECT_EQ(FindAll("q:/tools/PAINT.*", _A_NORMAL), (std::vector<std::string>{"PAINT.MRT"}));

    ASSERT_EQ(_chdrive(kDriveQ), 0);
    ASSERT_EQ(_chdir("TOOLS"), 0);
    EXPECT_EQ(FindAll("*.mrt", _A_NORMAL), (std::vector<std::string>{"PAINT.MRT"}));
    EXPECT_EQ(FindAll("Q:*.mrt", _A_NORMAL), (std::vector<std::string>{"PAINT.MRT"}));
}

TEST_F(DosFind, ReadOnlyFilesCarryTheirAttribute)
{
    HFILE file = _lcreat(temp_.file("locked.dat").c_str(), _A_RDONLY);
    ASSERT_NE(file, HFILE_ERROR);
    ASSERT_EQ(_lclose(file), 0);
    find_t found;
    ASSERT_EQ(_dos_findfirst("Q:\\LOCKED.DAT", _A_NORMAL, &found), 0u);
    EXPECT_EQ(int(found.attrib), _A_RDONLY);
}

TEST_F(DosFind, FailuresAnswerDosErrors)
{
    Put("only.txt", "");
    find_t found;
    EXPECT_EQ(_dos_findfirst("Q:\\*.mrt", _A_NORMAL, &found), unsigned(DOSERR_NO_MORE_FILES));
    EXPECT_EQ(_dos_findfirst("Q:\\NOWHERE\\*.*", _A_NORMAL, &found),
              unsigned(DOSERR_PATH_NOT_FOUND));
    EXPECT_EQ(_dos_findfirst("Q:\\ONLY.TXT\\*.*", _A_NORMAL, &found),
              unsigned(DOSERR_PATH_NOT_FOUND));
    EXPECT_EQ(_dos_findfirst("Q:\\", _A_NORMAL, &found), unsigned(DOSERR_PATH_NOT_FOUND));
    EXPECT_EQ(_dos_findfirst(nullptr, _A_NORMAL, &found), unsigned(DOSERR_PATH_NOT_FOUND));
    EXPECT_NE(_dos_findfirst("Q:\\*.*", _A_NORMAL, nullptr), 0u);

    // The end of a search stays the end; a find_t no search filled has none.
    ASSERT_EQ(_dos_findfirst("Q:\\*.TXT", _A_NORMAL, &found), 0u);
    EXPECT_EQ(_dos_findnext(&found), unsigned(DOSERR_NO_MORE_FILES));
    EXPECT_EQ(_dos_findnext(&found), unsigned(DOSERR_NO_MORE_FILES));
    find_t blank;
    memset(&blank, 0, sizeof blank);
    EXPECT_EQ(_dos_findnext(&blank), unsigned(DOSERR_NO_MORE_FILES));
    memset(&blank, 0xFF, sizeof blank);
    EXPECT_EQ(_dos_findnext(&blank), unsigned(DOSERR_NO_MORE_FILES));
}

TEST_F(DosFind, ASearchWhoseSlotWasReusedEnds)
{
    Put("a.txt", "");
    Put("b.txt", "");
    find_t first;
    ASSERT_EQ(_dos_findfirst("Q:\\*.TXT", _A_NORMAL, &first), 0u);
    EXPECT_STREQ(first.name, "A.TXT");
    // Searches a program abandons are many; the oldest slot goes first.
    for (int i = 0; i < 40; ++i) {
        find_t other;
        ASSERT_EQ(_dos_findfirst("Q:\\*.TXT", _A_NORMAL, &other), 0u);
    }
    EXPECT_EQ(_dos_findnext(&first), unsigned(DOSERR_NO_MORE_FILES));
}

} // namespace
