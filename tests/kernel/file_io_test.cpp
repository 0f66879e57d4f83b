#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/kernel/kernel_files_fixture.h"
#include "win/dos.h"
#include "win/file.h"
#include "win/profile.h"

namespace {

using FileIo = KernelFilesTest;

std::string ReadAll(HFILE file)
{
    char buffer[256];
    UINT got = _lread(file, buffer, sizeof buffer);
    return got == HFILE_ERROR ? "<error>" : std::string(buffer, got);
}

TEST_F(FileIo, ReadsShortAtTheEndAndSeeksFromEachOrigin)
{
    HFILE file = _lcreat(temp_.file("data.bin").c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    ASSERT_EQ(_lwrite(file, "0123456789", 10), 10u);

    EXPECT_EQ(_llseek(file, 0, 0), 0);
    char buffer[100];
    ASSERT_EQ(_lread(file, buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(_llseek(file, 2, 1), 6);
    EXPECT_EQ(_llseek(file, -3, 2), 7);
    ASSERT_EQ(_lread(file, buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    EXPECT_EQ(_lread(file, buffer, sizeof buffer), 0u);

    // Seeking past the end is allowed, before the start is not and moves nothing.
    EXPECT_EQ(_llseek(file, 5, 2), 15);
    EXPECT_EQ(_llseek(file, -100, 1), -1);
    EXPECT_EQ(_llseek(file, 0, 1), 15);
    EXPECT_EQ(_llseek(file, 0, 3), -1);
    EXPECT_EQ(_lclose(file), 0);
}

TEST_F(FileIo, ZeroLengthWriteTruncatesAtTheCurrentPosition)
{
    HFILE file = _lcreat(temp_.file("cut.bin").c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    ASSERT_EQ(_lwrite(file, "0123456789", 10), 10u);
    ASSERT_EQ(_llseek(file, 4, 0), 4);
    EXPECT_EQ(_lwrite(file, "", 0), 0u);
    EXPECT_EQ(_filelength(file), 4);
    EXPECT_EQ(_llseek(file, 0, 2), 4);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(Get("cut.bin"), "0123");
}

TEST_F(FileIo, WrongHandlesAnswerTheErrorValue)
{
    HFILE file = _lcreat(temp_.file("once.bin").c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    ASSERT_EQ(_lclose(file), 0);

    char buffer[4];
    UINT date, time;
    for (HFILE wrong : {HFILE(0), HFILE(1), HFILE(4), file, HFILE(300), HFILE(0xFFFF)}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(_lread(wrong, buffer, sizeof buffer), HFILE_ERROR);
        EXPECT_EQ(_lwrite(wrong, "x", 1), HFILE_ERROR);
        EXPECT_EQ(_lwrite(wrong, "", 0), HFILE_ERROR);
        EXPECT_EQ(_llseek(wrong, 0, 0), -1);
        EXPECT_EQ(_lclose(wrong), HFILE_ERROR);
        EXPECT_EQ(_filelength(wrong), -1);
        EXPECT_EQ(_dos_getftime(wrong, &date, &time), unsigned(DOSERR_INVALID_HANDLE));
        EXPECT_EQ(_dos_setftime(wrong, 0x21, 0), unsigned(DOSERR_INVALID_HANDLE));
    }
}

TEST_F(FileIo, OpenModesGrantOnlyTheirAccess)
{
    Put("modes.txt", "abc");
    std::string path = temp_.file("modes.txt");
    char buffer[8];

    HFILE reader = _lopen(path.c_str(), READ | OF_SHARE_DENY_WRITE);
    ASSERT_NE(reader, HFILE_ERROR);
    EXPECT_EQ(_lwrite(reader, "x", 1), HFILE_ERROR);
    EXPECT_EQ(ReadAll(reader), "abc");

    HFILE writer = _lopen(path.c_str(), WRITE | OF_SHARE_EXCLUSIVE);
    ASSERT_NE(writer, HFILE_ERROR);
    EXPECT_NE(writer, reader);
    EXPECT_EQ(_lread(writer, buffer, sizeof buffer), HFILE_ERROR);
    EXPECT_EQ(_lwrite(writer, "X", 1), 1u);

    HFILE both = _lopen(path.c_str(), READ_WRITE | OF_SHARE_DENY_NONE);
    ASSERT_NE(both, HFILE_ERROR);
    EXPECT_EQ(ReadAll(both), "Xbc");
    EXPECT_EQ(_lwrite(both, "d", 1), 1u);

    for (HFILE file : {reader, writer, both})
        EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(Get("modes.txt"), "Xbcd");

    EXPECT_EQ(_lopen(path.c_str(), 3), HFILE_ERROR);       // no such access
    EXPECT_EQ(_lopen(path.c_str(), READ | 0x50), HFILE_ERROR); // no such sharing
    EXPECT_EQ(_lopen(temp_.file("absent").c_str(), READ), HFILE_ERROR);
    EXPECT_EQ(_lopen(temp_.path().c_str(), READ), HFILE_ERROR); // a folder
    EXPECT_EQ(_lopen(nullptr, READ), HFILE_ERROR);
}

TEST_F(FileIo, CreateTruncatesAndKeepsTheReadOnlyAttribute)
{
    Put("old.txt", "previous contents");
    HFILE file = _lcreat(temp_.file("old.txt").c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_filelength(file), 0);
    EXPECT_EQ(_lclose(file), 0);

    file = _lcreat(temp_.file("locked.txt").c_str(), 1);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lwrite(file, "kept", 4), 4u); // the creating handle may write
    EXPECT_EQ(_lclose(file), 0);
    struct stat info;
    ASSERT_EQ(stat(temp_.file("locked.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0222, 0u);
    std::string locked = temp_.file("locked.txt");
    errno = 0;
    EXPECT_EQ(_unlink(locked.c_str()), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(_lopen(locked.c_str(), WRITE), HFILE_ERROR);
    EXPECT_EQ(_lcreat(locked.c_str(), 0), HFILE_ERROR);
    OFSTRUCT opened;
    EXPECT_EQ(OpenFile(locked.c_str(), &opened, OF_READWRITE), HFILE_ERROR);
    EXPECT_EQ(opened.nErrCode, DOSERR_ACCESS_DENIED);
    HFILE reader = _lopen(locked.c_str(), READ);
    ASSERT_NE(reader, HFILE_ERROR);
    EXPECT_EQ(ReadAll(reader), "kept");
    EXPECT_EQ(_lclose(reader), 0);

    EXPECT_EQ(_lcreat(temp_.file("bad.txt").c_str(), 0x08), HFILE_ERROR);
}

TEST_F(FileIo, OpenFileStyles)
{
    OFSTRUCT info;
    std::string path = temp_.file("Report.TXT");

    // OF_PARSE only fills the structure.
    EXPECT_EQ(OpenFile("Q:\\report.txt", &info, OF_PARSE), 0);
    EXPECT_EQ(info.cBytes, sizeof(OFSTRUCT));
    EXPECT_EQ(info.nErrCode, 0);
    EXPECT_STREQ(info.szPathName, "Q:\\report.txt");
    EXPECT_EQ(Get("Report.TXT"), "");

    EXPECT_EQ(OpenFile(path.c_str(), &info, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(OpenFile(temp_.file("no/such/x.txt").c_str(), &info, OF_READ), HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, DOSERR_PATH_NOT_FOUND);

    HFILE file = OpenFile(path.c_str(), &info, OF_CREATE | OF_WRITE);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, 0);
    EXPECT_NE(info.fFixedDisk, 0);
    EXPECT_EQ(_lwrite(file, "hello", 5), 5u);
    EXPECT_EQ(_lclose(file), 0);

    // Found through the drive and without regard to case; the path keeps the
    // host's spelling.
    EXPECT_EQ(OpenFile("q:\\REPORT.txt", &info, OF_EXIST), 1);
    EXPECT_STREQ(info.szPathName, "Q:\\Report.TXT");
    file = OpenFile("Q:\\REPORT.TXT", &info, OF_READ | OF_SHARE_DENY_WRITE | OF_PROMPT | OF_CANCEL);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(ReadAll(file), "hello");
    EXPECT_EQ(_lclose(file), 0);

    // OF_REOPEN takes the name from the structure.
    file = OpenFile(nullptr, &info, OF_REOPEN | OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lclose(file), 0);

    EXPECT_EQ(OpenFile(path.c_str(), &info, OF_READ | 3), HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, DOSERR_INVALID_ACCESS);
    EXPECT_EQ(OpenFile(path.c_str(), &info, OF_VERIFY), HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, DOSERR_INVALID_FUNCTION);
    EXPECT_EQ(OpenFile(path.c_str(), nullptr, OF_EXIST), HFILE_ERROR);

    EXPECT_EQ(OpenFile(path.c_str(), &info, OF_DELETE), 1);
    EXPECT_EQ(OpenFile(path.c_str(), &info, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(OpenFile(path.c_str(), &info, OF_DELETE), HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, DOSERR_FILE_NOT_FOUND);
}

TEST_F(FileIo, OpenFileOpensPathsLongerThanItsStructureHolds)
{
    std::string folder = std::string(140, 'd');
    ASSERT_EQ(mkdir(temp_.file(folder).c_str(), 0777), 0);
    std::string path = temp_.file(folder + "/long.txt");
    OFSTRUCT info;
    memset(&info, 'x', sizeof info);
    HFILE file = OpenFile(path.c_str(), &info, OF_CREATE);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_STREQ(info.szPathName, ""); // never a cut path naming another file
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(OpenFile(path.c_str(), &info, OF_PARSE), HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, DOSERR_PATH_NOT_FOUND);
}

TEST_F(FileIo, OpenFileLooksForABareNameInTheWindowsDirectory)
{
    char windows[256];
    ASSERT_GT(GetWindowsDirectory(windows, sizeof windows), 0u);
    std::string path = std::string(windows) + "/Setup.Dat";
    HFILE file = _lcreat(path.c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    ASSERT_EQ(_lclose(file), 0);

    ASSERT_EQ(_chdir(temp_.path().c_str()), 0);
    OFSTRUCT info;
    EXPECT_EQ(OpenFile("SETUP.DAT", &info, OF_EXIST), 1);
    // OF_CREATE makes the file where it is asked for: the current directory.
    file = OpenFile("SETUP.DAT", &info, OF_CREATE);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lclose(file), 0);
    struct stat here;
    EXPECT_EQ(stat(temp_.file("SETUP.DAT").c_str(), &here), 0);
    EXPECT_EQ(_unlink(path.c_str()), 0);
}

TEST_F(FileIo, DriveLettersMapToFoldersAndNamesIgnoreCase)
{
    ASSERT_EQ(mkdir(temp_.file("Tools").c_str(), 0777), 0);
    Put("Tools/x.mrt", "tool");
    for (const char* spelling : {"Q:\\TOOLS\\X.MRT", "q:/tools/x.mrt", "Q:\\Tools\\.\\X.mrt",
                                 "Q:\\..\\..\\TOOLS\\X.MRT", "Q:\\TOOLS\\SUB\\..\\X.MRT"}) {
        SCOPED_TRACE(spelling);
        HFILE file = _lopen(spelling, READ);
        ASSERT_NE(file, HFILE_ERROR);
        EXPECT_EQ(ReadAll(file), "tool");
        EXPECT_EQ(_lclose(file), 0);
    }

    // A new name keeps the case it is given, inside the folder found.
    HFILE file = _lcreat("Q:\\TOOLS\\New.Txt", 0);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lclose(file), 0);
    struct stat info;
    EXPECT_EQ(stat(temp_.file("Tools/New.Txt").c_str(), &info), 0);

    // An empty variable leaves a drive absent.
    setenv("WINPLAT_DRIVE_R", "", 1);
    OFSTRUCT parsed;
    EXPECT_EQ(OpenFile("R:\\X.TXT", &parsed, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(parsed.nErrCode, DOSERR_INVALID_DRIVE);
    EXPECT_EQ(_lopen("R:\\X.TXT", READ), HFILE_ERROR);
    EXPECT_EQ(_chdrive(18), -1);
}

TEST_F(FileIo, EachDriveKeepsItsCurrentDirectory)
{
    ASSERT_EQ(mkdir(temp_.file("Work").c_str(), 0777), 0);
    Put("Work/a.txt", "a");
    int start = _getdrive();

    ASSERT_EQ(_chdrive(kDriveQ), 0);
    EXPECT_EQ(_getdrive(), kDriveQ);
    char buffer[256];
    ASSERT_NE(_getcwd(buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "Q:\\");
    ASSERT_EQ(_chdir("WORK"), 0);
    ASSERT_NE(_getcwd(buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "Q:\\Work");
    HFILE file = _lopen("A.TXT", READ);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(_chdir("Q:\\NOWHERE"), -1);
    EXPECT_EQ(errno, ENOENT);

    // Leaving the drive keeps its directory for the next visit.
    ASSERT_EQ(_chdrive(start), 0);
    ASSERT_NE(_getdcwd(kDriveQ, buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "Q:\\Work");
    file = _lopen("Q:a.txt", READ); // relative to Q's own directory
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lclose(file), 0);
    ASSERT_EQ(_chdir("Q:\\"), 0); // another drive's directory, drive unchanged
    EXPECT_EQ(_getdrive(), start);
    ASSERT_NE(_getdcwd(kDriveQ, buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "Q:\\");

    unsigned drive = 0, drives = 0;
    _dos_setdrive(kDriveQ, &drives);
    _dos_getdrive(&drive);
    EXPECT_EQ(drive, unsigned(kDriveQ));
    EXPECT_EQ(drives, 26u);

    errno = 0;
    EXPECT_EQ(_getcwd(buffer, 3), nullptr); // "Q:\" needs four bytes
    EXPECT_EQ(errno, ERANGE);
    char* allocated = _getcwd(nullptr, 0);
    ASSERT_NE(allocated, nullptr);
    EXPECT_STREQ(allocated, "Q:\\");
    free(allocated);
}

TEST_F(FileIo, RenameDeleteAndFolders)
{
    Put("one.txt", "1");
    Put("two.txt", "2");
    errno = 0;
    EXPECT_EQ(_rename("Q:\\ONE.TXT", "Q:\\TWO.TXT"), -1); // never replaces
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(_rename("Q:\\ONE.TXT", "Q:\\three.txt"), 0);
    EXPECT_EQ(Get("three.txt"), "1");
    EXPECT_EQ(_rename("Q:\\ONE.TXT", "Q:\\four.txt"), -1);
    EXPECT_EQ(errno, ENOENT);

    EXPECT_EQ(_unlink("Q:\\TWO.TXT"), 0);
    EXPECT_EQ(_unlink("Q:\\TWO.TXT"), -1);
    EXPECT_EQ(errno, ENOENT);

    EXPECT_EQ(_mkdir("Q:\\Sub"), 0);
    EXPECT_EQ(_mkdir("Q:\\SUB"), -1); // exists
    EXPECT_EQ(errno, EACCES);
    Put("Sub/inner.txt", "x");
    EXPECT_EQ(_rmdir("Q:\\SUB"), -1); // not empty
    EXPECT_EQ(_unlink("Q:\\SUB\\INNER.TXT"), 0);
    EXPECT_EQ(_unlink("Q:\\SUB"), -1); // a folder is not a file
    EXPECT_EQ(_rmdir("Q:\\SUB"), 0);
}

TEST_F(FileIo, FileDateAndTimeInDosForm)
{
    HFILE file = _lcreat(temp_.file("stamp.txt").c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    UINT date = UINT(((1993 - 1980) << 9) | (4 << 5) | 17);
    UINT time = UINT((13 << 11) | (45 << 5) | (58 / 2));
    EXPECT_EQ(_dos_setftime(file, date, time), 0u);
    UINT gotDate = 0, gotTime = 0;
    EXPECT_EQ(_dos_getftime(file, &gotDate, &gotTime), 0u);
    EXPECT_EQ(gotDate, date);
    EXPECT_EQ(gotTime, time);

    UINT february31 = UINT(((1993 - 1980) << 9) | (2 << 5) | 31);
    EXPECT_EQ(_dos_setftime(file, february31, time), unsigned(DOSERR_INVALID_FUNCTION));
    EXPECT_EQ(_dos_setftime(file, UINT((13 << 9) | (13 << 5) | 1), time),
              unsigned(DOSERR_INVALID_FUNCTION));
    EXPECT_EQ(_lclose(file), 0);

    find_t found;
    ASSERT_EQ(_dos_findfirst("Q:\\STAMP.TXT", _A_NORMAL, &found), 0u);
    EXPECT_EQ(UINT(found.wr_date), date);
    EXPECT_EQ(UINT(found.wr_time), time);
}

} // namespace
