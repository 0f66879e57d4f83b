// The registration database: keys, values, enumeration, deletion, and the file
// it lives in across reloads, damaged or not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "win/shellapi.h"
#include "win/testing/shell.h"

namespace {

class RegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* old = getenv("WINPLAT_WINDIR");
        savedWindir = old ? old : "";
        setenv("WINPLAT_WINDIR", dir.path().c_str(), 1);
        WinplatTestReloadRegistry();
    }
    void TearDown() override
    {
        setenv("WINPLAT_WINDIR", savedWindir.c_str(), 1);
        WinplatTestReloadRegistry();
    }
    std::string Query(HKEY key, const char* subKey, LONG* error = nullptr)
    {
        char value[300] = "unchanged";
        LONG size = sizeof value;
        LONG result = RegQueryValue(key, subKey, value, &size);
        if (error)
            *error = result;
        return result == ERROR_SUCCESS ? std::string(value) : std::string("<error>");
    }
    void WriteDatabase(const std::string& text)
    {
        std::ofstream out(dir.file("REGDB.TXT"), std::ios::binary | std::ios::trunc);
        out << text;
    }
    TempDir dir;
    std::string savedWindir;
};

TEST_F(RegistryTest, KeysAreCreatedSetQueriedAndEnumeratedByPath)
{
    HKEY mardel = 0;
    ASSERT_EQ(RegCreateKey(HKEY_CLASSES_ROOT, "Mardel", &mardel), ERROR_SUCCESS);
    EXPECT_EQ(Query(mardel, nullptr), "");  // a key without a value answers ""
    EXPECT_EQ(RegSetValue(mardel, nullptr, REG_SZ, "Mardel Drawing", 0), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValue(mardel, "protocol\\StdFileEditing\\server", REG_SZ, "mardel.exe", 0),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValue(mardel, "x", 7, "bad type", 0), ERROR_INVALID_PARAMETER);

    EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "mardel"), "Mardel Drawing");
    EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "MARDEL\\Protocol\\stdfileediting\\SERVER"), "mardel.exe");
    LONG error = 0;
    Query(HKEY_CLASSES_ROOT, "Mardel\\nothing", &error);
    EXPECT_EQ(error, ERROR_BADKEY);
    Query(HKEY_CLASSES_ROOT, "Mardel\\\\protocol", &error);
    EXPECT_EQ(error, ERROR_BADKEY);

    // A short buffer cuts the value and says how much it wrote.
    char small[5];
    LONG size = sizeof small;
    EXPECT_EQ(RegQueryValue(mardel, nullptr, small, &size), ERROR_SUCCESS);
    EXPECT_STREQ(small, "Mard");
    EXPECT_EQ(size, 5);

    HKEY opened = 0;
    EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "Mardel\\protocol", &opened), ERROR_SUCCESS);
    EXPECT_EQ(Query(opened, "StdFileEditing\\server"), "mardel.exe");
    EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "Missing", &opened), ERROR_BADKEY);
    EXPECT_EQ(RegOpenKey(0x7777, nullptr, &opened), ERROR_BADKEY);

    RegSetValue(HKEY_CLASSES_ROOT, ".mrs", REG_SZ, "Mardel", 0);
    char name[64];
    EXPECT_EQ(RegEnumKey(HKEY_CLASSES_ROOT, 0, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Mardel");
    EXPECT_EQ(RegEnumKey(HKEY_CLASSES_ROOT, 1, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, ".mrs");
    EXPECT_EQ(RegEnumKey(HKEY_CLASSES_ROOT, 2, name, sizeof name), ERROR_BADKEY);
    EXPECT_EQ(RegEnumKey(HKEY_CLASSES_ROOT, 0, name, 3), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Ma");

    EXPECT_EQ(RegCloseKey(mardel), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(mardel), ERROR_BADKEY);
    EXPECT_EQ(Query(mardel, nullptr), "<error>");
}

TEST_F(RegistryTest, DeletingAKeyTakesEverythingUnderItAndOpenHandlesLoseIt)
{
    RegSetValue(HKEY_CLASSES_ROOT, "A\\B\\C", REG_SZ, "c", 0);
    RegSetValue(HKEY_CLASSES_ROOT, "A\\D", REG_SZ, "d", 0);
    HKEY b = 0;
    ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "A\\B", &b), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "a\\b"), ERROR_SUCCESS);
    EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "A\\B\\C"), "<error>");
    EXPECT_EQ(Query(b, "C"), "<error>");
    EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "A\\D"), "d");
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, "A\\B"), ERROR_BADKEY);
    EXPECT_EQ(RegDeleteKey(HKEY_CLASSES_ROOT, nullptr), ERROR_ACCESS_DENIED);
    RegCloseKey(b);
}

TEST_F(RegistryTest, TheDatabaseSurvivesAReloadValuesAndAll)
{
    const char* tricky = "C:\\MARDEL\\MARDEL.EXE %1\twith\ttabs\nand a line break \\n";
    RegSetValue(HKEY_CLASSES_ROOT, "Mardel\\shell\\open\\command", REG_SZ, tricky, 0);
    HKEY empty = 0;
    RegCreateKey(HKEY_CLASSES_ROOT, "Empty", &empty);
    RegCloseKey(empty);
    RegSetValue(HKEY_CLASSES_ROOT, "Gone", REG_SZ, "x", 0);
    RegDeleteKey(HKEY_CLASSES_ROOT, "Gone");

    WinplatTestReloadRegistry();
    EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "Mardel\\shell\\open\\command"), tricky);
    HKEY opened = 0;
    EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "Empty", &opened), ERROR_SUCCESS);
    RegCloseKey(opened);
    EXPECT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, "Gone", &opened), ERROR_BADKEY);
    char name[32];
    EXPECT_EQ(RegEnumKey(HKEY_CLASSES_ROOT, 1, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Empty");
    std::ifstream leftover(dir.file("REGDB.TXT.tmp"));
    EXPECT_FALSE(leftover.good());
}

// Damaged files: what can be read is kept, the rest is skipped, nothing crashes.
TEST_F(RegistryTest, ADamagedFileGivesWhatCanBeReadAndNothingElse)
{
    static const char kNulInside[] = "winplat registration database 1\nV A\tnul\0inside\n";
    struct Case {
        std::string text;
        const char* key;
        const char* value;  // nullptr: the key must be absent
    };
    const Case cases[] = {
        {"", "A", nullptr},
        {"not a database\nV A\tx\n", "A", nullptr},
        {"winplat registration database 1\nV A\tgood\nV B\tbad escape \\q\n", "A", "good"},
        {"winplat registration database 1\nV A\tgood\nV B\tbad escape \\q\n", "B", nullptr},
        {"winplat registration database 1\nV A\\\\B\tempty name\n", "A", nullptr},
        {"winplat registration database 1\nV A\tend in a backslash\\", "A", nullptr},
        {"winplat registration database 1\nZ junk\nK\nV\nV C no tab\nK D\n", "D", ""},
        {"winplat registration database 1\nV A\x01" "B\tcontrol\n", "A", nullptr},
        {"winplat registration database 1\nV A\\B\tdeep\n", "A\\B", "deep"},
        {std::string(kNulInside, sizeof kNulInside - 1), "A", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WriteDatabase(c.text);
        WinplatTestReloadRegistry();
        LONG error = 0;
        std::string value = Query(HKEY_CLASSES_ROOT, c.key, &error);
        if (c.value)
            EXPECT_EQ(value, c.value);
        else
            EXPECT_EQ(error, ERROR_BADKEY);
    }
    // A database read from a damaged file is written back whole and sound.
    WriteDatabase("winplat registration database 1\nV A\tkept\n\xff\xfe garbage\n");
    WinplatTestReloadRegistry();
    EXPECT_EQ(RegSetValue(HKEY_CLASSES_ROOT, "B", REG_SZ, "new", 0), ERROR_SUCCESS);
    WinplatTestReloadRegistry();
    EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "A"), "kept");
    EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "B"), "new");
}

TEST_F(RegistryTest, WinHelpRecordsEachRequestAndSucceeds)
{
    WinplatTestTakeHelpRequests(nullptr, 0);
    EXPECT_TRUE(WinHelp(0, "MARDEL.HLP", HELP_CONTEXT, 42));
    EXPECT_TRUE(WinHelp(0, "MARDEL.HLP", HELP_QUIT, 0));
    WinplatHelpRequest requests[4];
    ASSERT_EQ(WinplatTestTakeHelpRequests(requests, 4), 2);
    EXPECT_STREQ(requests[0].file, "MARDEL.HLP");
    EXPECT_EQ(requests[0].command, HELP_CONTEXT);
    EXPECT_EQ(requests[0].data, 42u);
    EXPECT_EQ(requests[1].command, HELP_QUIT);
    EXPECT_EQ(WinplatTestTakeHelpRequests(requests, 4), 0);
}

}  // namespace
