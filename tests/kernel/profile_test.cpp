#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_dir.h"
#include "win/profile.h"

namespace {

// Each test gets a Windows directory of its own.
class Profile : public testing::Test {
protected:
    void SetUp() override
    {
        const char* previous = getenv("WINPLAT_WINDIR");
        saved_ = previous ? previous : "";
        setenv("WINPLAT_WINDIR", temp_.file("windows").c_str(), 1);
    }

    void TearDown() override { setenv("WINPLAT_WINDIR", saved_.c_str(), 1); }

    std::string IniPath(const char* name = "WIN.INI") { return temp_.file("windows/") + name; }

    void PutIni(const std::string& text, const char* name = "WIN.INI")
    {
        char folder[256];
        ASSERT_GT(GetWindowsDirectory(folder, sizeof folder), 0u);
        std::ofstream out(IniPath(name), std::ios::binary);
        out << text;
    }

    std::string GetIni(const char* name = "WIN.INI")
    {
        std::ifstream in(IniPath(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string Value(const char* section, const char* key, const char* def = "<none>")
    {
        char buffer[256];
        int length = GetProfileString(section, key, def, buffer, sizeof buffer);
        EXPECT_EQ(size_t(length), strlen(buffer));
        return buffer;
    }

    TempDir temp_;
    std::string saved_;
};

TEST_F(Profile, SectionsAndKeysIgnoreCaseAndValuesLoseTheirBlanks)
{
    PutIni("; settings\r\n"
           "[Mardel]\r\n"
           "ToolDir = C:\\TOOLS  \r\n"
           "  HelpFile=mardel.hlp\r\n"
           ";UserDir=commented out\r\n"
           "Empty=\r\n"
           "[Other]\r\n"
           "ToolDir=elsewhere\r\n");
    EXPECT_EQ(Value("Mardel", "ToolDir"), "C:\\TOOLS");
    EXPECT_EQ(Value("MARDEL", "tooldir"), "C:\\TOOLS");
    EXPECT_EQ(Value("mardel", "HELPFILE"), "mardel.hlp");
    EXPECT_EQ(Value("Mardel", "UserDir"), "<none>");
    EXPECT_EQ(Value("Mardel", ";UserDir"), "<none>");
    EXPECT_EQ(Value("Mardel", "Empty"), "");
    EXPECT_EQ(Value("OTHER", "ToolDir"), "elsewhere");
    EXPECT_EQ(Value("Missing", "ToolDir", "fallback"), "fallback");

    char buffer[16];
    EXPECT_EQ(GetProfileString("Mardel", "Absent", nullptr, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(Profile, NamesWithBlanksAroundThemFindWhatWasWrittenUnderThem)
{
    PutIni("[ Spaced ]\r\n Key =1\r\n");
    EXPECT_EQ(Value(" spaced ", " key "), "1");
    EXPECT_EQ(Value("Spaced", "Key"), "1");
    // A write under the blank-surrounded names goes to the same section and
    // key and reads back, rather than making a section nobody can find.
    EXPECT_NE(WriteProfileString(" Spaced", "Key ", "2"), FALSE);
    EXPECT_EQ(Value("Spaced", "Key"), "2");
    EXPECT_EQ(GetIni().find("[ Spaced ]", 1), std::string::npos) << GetIni();
}

TEST_F(Profile, ValuesAndDefaultsAreCutToTheBuffer)
{
    PutIni("[Mardel]\nToolDir=C:\\TOOLS\\PAINT\n");
    char buffer[8];
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetProfileString("Mardel", "ToolDir", "", buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "C:\\TOOL");
    EXPECT_EQ(GetProfileString("Mardel", "Absent", "a long default", buffer, 5), 4);
    EXPECT_STREQ(buffer, "a lo");
    EXPECT_EQ(GetProfileString("Mardel", "ToolDir", "", buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(GetProfileString("Mardel", "ToolDir", "", buffer, 0), 0);
    EXPECT_EQ(GetProfileString("Mardel", "ToolDir", "", nullptr, 10), 0);
}

TEST_F(Profile, ANullKeyListsTheKeys)
{
    PutIni("[devices]\n"
           "PostScript Printer=PSCRIPT,LPT1:\n"
           "; a comment is no key\n"
           "HP LaserJet=HPPCL,LPT2:\n"
           "\n"
           "[ports]\n"
           "LPT1:=\n");
    char buffer[64];
    int length = GetProfileString("DEVICES", nullptr, "", buffer, sizeof buffer);
    const char expected[] = "PostScript Printer\0HP LaserJet\0";
    ASSERT_EQ(length, int(sizeof expected - 1));
    EXPECT_EQ(memcmp(buffer, expected, sizeof expected), 0); // with the final NUL

    // A list too long for the buffer: the last key cut, two NULs, size - 2.
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetProfileString("devices", nullptr, "", buffer, 24), 22);
    EXPECT_EQ(memcmp(buffer, "PostScript Printer\0HP \0\0", 24), 0);

    // A section without keys lists nothing; a missing one gives the default.
    PutIni("[empty]\n[full]\nkey=1\n");
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetProfileString("empty", nullptr, "def", buffer, sizeof buffer), 0);
    EXPECT_EQ(memcmp(buffer, "\0\0", 2), 0);
    EXPECT_EQ(GetProfileString("missing", nullptr, "def", buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "def");
    // A null section (no section list before Windows 3.1's successors) gives
    // the default.
    EXPECT_EQ(GetProfileString(nullptr, "key", "def", buffer, sizeof buffer), 3);
}

TEST_F(Profile, WritingKeepsTheRestOfTheFile)
{
    PutIni("; top comment\r\n"
           "[Windows]\r\n"
           "KeyboardDelay=2\r\n"
           "\r\n"
           "[Mardel]\r\n"
           "ToolDir=C:\\TOOLS\r\n"
           "; keep me\r\n"
           "HelpFile=old.hlp\r\n"
           "\r\n"
           "[Last]\r\n"
           "x=1\r\n");
    EXPECT_TRUE(WriteProfileString("MARDEL", "helpfile", "new.hlp"));
    EXPECT_TRUE(WriteProfileString("Mardel", "UserDir", "C:\\USER"));
    EXPECT_TRUE(WriteProfileString("New", "Key", "value"));
    EXPECT_EQ(GetIni(), "; top comment\r\n"
                        "[Windows]\r\n"
                        "KeyboardDelay=2\r\n"
                        "\r\n"
                        "[Mardel]\r\n"
                        "ToolDir=C:\\TOOLS\r\n"
                        "; keep me\r\n"
                        "HelpFile=new.hlp\r\n"
                        "UserDir=C:\\USER\r\n"
                        "\r\n"
                        "[Last]\r\n"
                        "x=1\r\n"
                        "\r\n"
                        "[New]\r\n"
                        "Key=value\r\n");
    EXPECT_EQ(Value("Mardel", "HelpFile"), "new.hlp");
}

TEST_F(Profile, NullValueDeletesTheKeyAndNullKeyTheSection)
{
    PutIni("[Mardel]\nToolDir=C:\\TOOLS\nUserDir=C:\\USER\n[Last]\nx=1\n");
    EXPECT_TRUE(WriteProfileString("mardel", "TOOLDIR", nullptr));
    EXPECT_EQ(Value("Mardel", "ToolDir"), "<none>");
    EXPECT_EQ(Value("Mardel", "UserDir"), "C:\\USER");
    EXPECT_EQ(GetIni(), "[Mardel]\nUserDir=C:\\USER\n[Last]\nx=1\n"); // line ends kept

    EXPECT_TRUE(WriteProfileString("MARDEL", nullptr, nullptr));
    EXPECT_EQ(Value("Mardel", "UserDir"), "<none>");
    EXPECT_EQ(GetIni(), "[Last]\nx=1\n");

    // Deleting what is not there succeeds and changes nothing.
    EXPECT_TRUE(WriteProfileString("Mardel", "ToolDir", nullptr));
    EXPECT_TRUE(WriteProfileString("Nowhere", nullptr, nullptr));
    EXPECT_EQ(GetIni(), "[Last]\nx=1\n");

    // A key deleted and written again comes back.
    EXPECT_TRUE(WriteProfileString("Last", "x", nullptr));
    EXPECT_TRUE(WriteProfileString("Last", "x", "2"));
    EXPECT_EQ(Value("Last", "x"), "2");
}

TEST_F(Profile, IntegersAreTheLeadingDigits)
{
    PutIni("[n]\nplain=42\nblanks=   7  \nsuffix=102abc\nnegative=-5\nword=abc\nempty=\n"
           "big=70000\n");
    EXPECT_EQ(GetProfileInt("n", "plain", 9), 42u);
    EXPECT_EQ(GetProfileInt("N", "BLANKS", 9), 7u);
    EXPECT_EQ(GetProfileInt("n", "suffix", 9), 102u);
    EXPECT_EQ(GetProfileInt("n", "negative", 9), 0u);
    EXPECT_EQ(GetProfileInt("n", "word", 9), 0u);
    EXPECT_EQ(GetProfileInt("n", "empty", 9), 0u);
    EXPECT_EQ(GetProfileInt("n", "big", 9), UINT(70000 & 0xFFFF)); // a 16-bit UINT
    EXPECT_EQ(GetProfileInt("n", "absent", 9), 9u);
    EXPECT_EQ(GetProfileInt("n", "absent", -1), UINT(0xFFFF));
    EXPECT_EQ(GetProfileInt("n", nullptr, 9), 9u);
}

TEST_F(Profile, PrivateProfilesLieInTheWindowsDirectoryUnlessGivenAPath)
{
    EXPECT_TRUE(WritePrivateProfileString("Paths", "Prefs", "x.prf", "MARDEL.INI"));
    char buffer[32];
    EXPECT_EQ(GetPrivateProfileString("paths", "prefs", "", buffer, sizeof buffer, "mardel.ini"), 5);
    EXPECT_STREQ(buffer, "x.prf");
    EXPECT_EQ(GetIni("MARDEL.INI"), "[Paths]\r\nPrefs=x.prf\r\n");
    EXPECT_EQ(GetProfileString("Paths", "Prefs", "", buffer, sizeof buffer), 0); // not WIN.INI

    std::string elsewhere = temp_.file("own.ini");
    EXPECT_TRUE(WritePrivateProfileString("A", "n", "12", elsewhere.c_str()));
    EXPECT_EQ(GetPrivateProfileInt("a", "N", 0, elsewhere.c_str()), 12u);
    EXPECT_FALSE(WritePrivateProfileString("A", "n", "1", temp_.file("no/such/x.ini").c_str()));
}

TEST_F(Profile, WindowsAndSystemDirectories)
{
    std::string expected = temp_.file("windows");
    char buffer[256];
    EXPECT_EQ(GetWindowsDirectory(buffer, sizeof buffer), expected.size());
    EXPECT_EQ(buffer, expected);
    struct stat info;
    ASSERT_EQ(stat(expected.c_str(), &info), 0); // created on first use
    EXPECT_TRUE(S_ISDIR(info.st_mode));

    // Too small a buffer: the size needed, with the NUL, and nothing copied.
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetWindowsDirectory(buffer, UINT(expected.size())), expected.size() + 1);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(GetWindowsDirectory(nullptr, 0), expected.size() + 1);

    std::string system = expected + "/system";
    EXPECT_EQ(GetSystemDirectory(buffer, sizeof buffer), system.size());
    EXPECT_EQ(buffer, system);
    ASSERT_EQ(stat(system.c_str(), &info), 0);

    // Without WINPLAT_WINDIR the configuration folder is used.
    const char* config = getenv("XDG_CONFIG_HOME");
    std::string savedConfig = config ? config : "";
    unsetenv("WINPLAT_WINDIR");
    setenv("XDG_CONFIG_HOME", temp_.file("config").c_str(), 1);
    EXPECT_GT(GetWindowsDirectory(buffer, sizeof buffer), 0u);
    EXPECT_EQ(buffer, temp_.file("config/mardel"));
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

TEST_F(Profile, WritesThatWouldBreakOrForceTheFileAreRefused)
{
    PutIni("[A]\nk=v\n");
    EXPECT_FALSE(WriteProfileString("A", "k", "line\n[B]"));
    EXPECT_FALSE(WriteProfileString("A\n", "k", "v"));
    EXPECT_FALSE(WriteProfileString("A]", "k", "v"));
    EXPECT_FALSE(WriteProfileString("A", "k=j", "v"));
    EXPECT_FALSE(WriteProfileString("A", ";k", "v"));
    EXPECT_FALSE(WriteProfileString("A", "  ", "v"));
    EXPECT_FALSE(WriteProfileString(nullptr, "k", "v"));
    EXPECT_TRUE(WriteProfileString(nullptr, nullptr, nullptr)); // the flush request
    EXPECT_EQ(GetIni(), "[A]\nk=v\n");

    ASSERT_EQ(chmod(IniPath().c_str(), 0444), 0); // read-only
    EXPECT_FALSE(WriteProfileString("A", "k", "w"));
    EXPECT_EQ(GetIni(), "[A]\nk=v\n");
}

TEST_F(Profile, BinaryAndOversizedFilesNeverCrash)
{
    std::mt19937 random(7);
    std::string garbage(200000, '\0');
    for (char& c : garbage)
        c = char(random() & 0xFF);
    garbage += "\n[Tail]\nkey=value"; // no line end at the very end
    PutIni(garbage);
    EXPECT_EQ(Value("Tail", "key"), "value");
    char buffer[4];
    EXPECT_EQ(GetProfileString("Tail", nullptr, "", buffer, sizeof buffer), 2);
    EXPECT_EQ(memcmp(buffer, "ke\0\0", 4), 0);
    EXPECT_TRUE(WriteProfileString("Tail", "key", "changed"));
    EXPECT_EQ(Value("Tail", "key"), "changed");

    // Beyond what a profile may hold: read as defaults, and left alone.
    std::string huge(3 << 20, 'a');
    huge = "[Big]\nkey=1\n" + huge;
    PutIni(huge);
    EXPECT_EQ(Value("Big", "key"), "<none>");
    EXPECT_FALSE(WriteProfileString("Big", "key", "2"));
    EXPECT_EQ(GetIni().size(), huge.size());
}

} // namespace
