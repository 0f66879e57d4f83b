// The resource compiler on malformed scripts: every fault is "file:line:
// message" with exit status 1 and no output; and the dependency file of a good
// compilation names every file read.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace {

std::string MrcPath()
{
    std::ifstream in(std::string(MARDEL_FIXTURE_BUILD_DIR) + "/mrc_path.txt");
    std::string line;
    std::getline(in, line);
    return line;
}

void WriteFile(const std::string& path, const std::string& contents)
{
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A shell word in single quotes (the paths here hold no quote). Built by
// appending: GCC 12 warns wrongly (-Wrestrict) on "'" + std::string.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    quoted += text;
    quoted += '\'';
    return quoted;
}

struct Compilation {
    int status;
    std::string errors;
};

Compilation Compile(const TempDir& dir, const std::string& script)
{
    std::string platformInclude = std::string(MARDEL_FIXTURE_SOURCE_DIR) + "/../../platform/include";
    std::string command = Quoted(MrcPath());
    for (const std::string& argument : {std::string("-o"), Quoted(dir.file("out.cpp")), std::string("--depfile"),
                                        Quoted(dir.file("out.d")), std::string("-I"), Quoted(platformInclude),
                                        Quoted(script)}) {
        command += ' ';
        command += argument;
    }
    command += " 2>";
    command += Quoted(dir.file("errors.txt"));
    int raw = std::system(command.c_str());
    Compilation result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.errors = ReadFile(dir.file("errors.txt"));
    return result;
}

struct BadScript {
    const char* script;
    int line;
    const char* message;
    const char* file = "bad.rc"; // the file the fault is reported in
};

const BadScript kBadScripts[] = {
    {"1 MENU\nBEGIN\n  MENUITEM \"Open\" 5\nEND\n", 3, "expected ','"},
    {"STRINGTABLE\nBEGIN\n  1, \"never closed\nEND\n", 3, "string is not closed"},
    {"1 MENU\nBEGIN\n  MENUITEM \"a\", 1\n", 3, "missing END"},
    {"1 MENU\nBEGIN\nEND\n", 3, "at least one item"},
    {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", IDC_MISSING, 0, 0, 1, 1\nEND\n", 3, "undefined name 'IDC_MISSING'"},
    {"1 DIALOG 0, 0, 10, 10\nBEGIN\n\n  BUTTONX \"a\", 1, 0, 0, 1, 1\nEND\n", 4, "unknown dialog control"},
    {"1 DIALOG 0, 0, 10, 10\nSTYLE DS_SETFONT\nBEGIN\nEND\n", 3, "DS_SETFONT needs a FONT"},
    {"STRINGTABLE\nBEGIN\n  1, \"a\"\n  1, \"b\"\nEND\n", 4, "already defined at line 3"},
    {"1 RCDATA BEGIN 1 END\n\n1 RCDATA BEGIN 2 END\n", 3, "already defined at line 1"},
    {"1 BITMAP \"nope.bmp\"\n", 1, "cannot read 'nope.bmp'"},
    {"\n1 BITMAP \"bad.bmp\"\n", 2, "not a bitmap"},
    {"1 ICON \"short.ico\"\n", 1, "cut short"},
    {"1 ICON \"bad.bmp\"\n", 1, "not an icon"},
    {"1 CURSOR \"outside.cur\"\n", 1, "lies outside the file"},
    {"#include \"missing.h\"\n", 1, "cannot find include file"},
    {"\n#if 1\n1 RCDATA BEGIN 1 END\n", 2, "#if without #endif"},
    {"#endif\n", 1, "#endif without #if"},
    {"#include \"broken.h\"\n", 3, "#if without #endif", "broken.h"},
    {"1 ACCELERATORS\nBEGIN\n  \"^1\", 5\nEND\n", 3, "not a control character"},
    {"1 ACCELERATORS\nBEGIN\n  \"a\", 5, SHIFT\nEND\n", 3, "only to VIRTKEY"},
    {"1 ACCELERATORS\nBEGIN\n  \"ab\", 5\nEND\n", 3, "one character"},
    {"1 DIALOGEX 0, 0, 1, 1\nBEGIN\nEND\n", 1, "not supported"},
    {"1 RCDATA\nBEGIN\n  70000\nEND\n", 3, "does not fit in 16 bits"},
    {"0 RCDATA BEGIN 1 END\n", 1, "1..65535"},
    {"1 RCDATA BEGIN 1 / 0 END\n", 1, "division by zero"},
    {"/* never closed\n1 RCDATA BEGIN 1 END\n", 1, "comment is not closed"},
    {"#define F(x) x\n1 RCDATA BEGIN F(1) END\n", 2, "takes arguments"},
    {"1 MENU\nBEGIN\n  MENUITEM \"a\", 1\nEND\n2 MENU\n", 5, "expected BEGIN"},
    {"STRINGTABLE\nBEGIN\n  1, \"\\q\"\nEND\n", 3, "unknown escape"},
    {"STRINGTABLE\nBEGIN\n  1, \"\xE2\x9C\x93\"\nEND\n", 3, "U+2713 has no Windows-1252 byte"},
    {"#error stop here\n", 1, "#error stop here"},
    {"#include <cstddef>\n", 1, "cannot find include file"},
    {"#define A B B B B B B B B\n#define B C C C C C C C C\n#define C D D D D D D D D\n#define D E E E E E E E E\n"
     "#define E F F F F F F F F\n#define F G G G G G G G G\n#define G H H H H H H H H\n#define H 1 1 1 1 1 1 1 1\n"
     "1 RCDATA BEGIN A END\n", 9, "too large"},
};

TEST(RcErrorsTest, MalformedScriptsFailWithFileAndLine)
{
    ASSERT_FALSE(MrcPath().empty());
    TempDir dir;
    WriteFile(dir.file("bad.bmp"), "XX this is no bitmap at all");
    WriteFile(dir.file("short.ico"), std::string("\0\0\1\0\2\0", 6));
    // A cursor directory whose one image claims bytes past the end.
    std::string outside("\0\0\2\0\1\0", 6);
    outside += std::string("\x20\x20\0\0\0\0\0\0\xFF\0\0\0\x16\0\0\0", 16);
    WriteFile(dir.file("outside.cur"), outside);
    WriteFile(dir.file("broken.h"), "// a header\n#define GOOD 1\n#ifdef GOOD\n");

    for (const BadScript& bad : kBadScripts) {
        std::string script = dir.file("bad.rc");
        WriteFile(script, bad.script);
        std::remove(dir.file("out.cpp").c_str());
        Compilation result = Compile(dir, script);
        EXPECT_EQ(result.status, 1) << bad.script;
        std::string prefix = dir.file(bad.file) + ":" + std::to_string(bad.line) + ": ";
        EXPECT_EQ(result.errors.compare(0, prefix.size(), prefix), 0) << result.errors << "for\n" << bad.script;
        EXPECT_NE(result.errors.find(bad.message), std::string::npos) << result.errors << "for\n" << bad.script;
        EXPECT_FALSE(std::ifstream(dir.file("out.cpp")).good()) << bad.script;
    }
}

TEST(RcErrorsTest, DeepNestingIsRefusedNotOverflowed)
{
    TempDir dir;
    std::string script = dir.file("deep.rc");
    WriteFile(script, "\n1 RCDATA BEGIN " + std::string(100000, '(') + "1" + std::string(100000, ')') + " END\n");
    Compilation result = Compile(dir, script);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, script + ":2: expression nested too deeply\n");
}

TEST(RcErrorsTest, DependencyFileNamesEveryFileRead)
{
    TempDir dir;
    // Values no script uses are not checked: a float, a macro with arguments.
    WriteFile(dir.file("ids.h"), "#define IDB_LOGO 7\n#define RATIO 1e5\n#define TWICE(x) ((x) * 2)\n"
                                 "int declarations_are_skipped(void);\n");
    std::string bitmap = std::string("BM") + std::string(12, '\0') + std::string("\x0C\0\0\0\1\0\1\0\1\0\1\0", 12);
    bitmap[10] = 26; // the bits start right after the core header
    bitmap += std::string(4, '\0');
    WriteFile(dir.file("logo.bmp"), bitmap);
    // Our own headers may be included: their declarations are skipped.
    WriteFile(dir.file("good.rc"), "#include \"ids.h\"\n#include <win/resource.h>\n#include <win/module.h>\n"
                                   "IDB_LOGO BITMAP logo.bmp\n");

    Compilation result = Compile(dir, dir.file("good.rc"));
    ASSERT_EQ(result.status, 0) << result.errors;
    std::string rule = ReadFile(dir.file("out.d"));
    EXPECT_EQ(rule.rfind(dir.file("out.cpp") + ":", 0), 0u) << rule;
    for (const char* name : {"good.rc", "ids.h", "logo.bmp"})
        EXPECT_NE(rule.find(dir.file(name)), std::string::npos) << name << " in " << rule;
    std::string source = ReadFile(dir.file("out.cpp"));
    EXPECT_NE(source.find("winplat_resource_directory"), std::string::npos);
    EXPECT_NE(source.find("{ 7, nullptr }"), std::string::npos);
}

} // namespace
