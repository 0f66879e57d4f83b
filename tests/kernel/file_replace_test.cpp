// The calls a file is replaced with in one step (a new file made under a name
// of its own, committed to the disk, then moved over the old one), and the
// test hooks that fail file calls on demand.
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/kernel/kernel_files_fixture.h"
#include "win/dos.h"
#include "win/file.h"
#include "win/testing/file.h"

namespace {

class FileReplace : public KernelFilesTest {
protected:
    void TearDown() override
    {
        WinplatResetFileTesting();
        KernelFilesTest::TearDown();
    }
};

TEST_F(FileReplace, MoveFileExReplacesOnlyWhenAskedAndNeverAFolderOrAReadOnlyFile)
{
    Put("new.txt", "new");
    Put("plan.mrs", "old");
    // Without the flag an existing name is refused, as _rename refuses it.
    EXPECT_FALSE(MoveFileEx("Q:\\NEW.TXT", "Q:\\PLAN.MRS", 0));
    EXPECT_EQ(Get("plan.mrs"), "old");
    // With it the file of that name, found without regard to case, is replaced.
    EXPECT_TRUE(MoveFileEx("Q:\\NEW.TXT", "Q:\\PLAN.MRS", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(Get("plan.mrs"), "new");
    struct stat info;
    EXPECT_NE(stat(temp_.file("new.txt").c_str(), &info), 0);
    EXPECT_NE(stat(temp_.file("PLAN.MRS").c_str(), &info), 0) << "no second file under the other spelling";

    // A name that does not exist is simply taken, with or without the flag.
    Put("a.txt", "a");
    EXPECT_TRUE(MoveFileEx("Q:\\A.TXT", "Q:\\B.TXT", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Get("B.TXT"), "a");
    EXPECT_FALSE(MoveFileEx("Q:\\A.TXT", "Q:\\C.TXT", 0)) << "the source is gone";

    // Neither a folder nor a read-only file is replaced; unknown flags are refused.
    ASSERT_EQ(_mkdir("Q:\\FOLDER"), 0);
    EXPECT_FALSE(MoveFileEx("Q:\\B.TXT", "Q:\\FOLDER", MOVEFILE_REPLACE_EXISTING));
    Put("locked.txt", "locked");
    chmod(temp_.file("locked.txt").c_str(), 0444);
    EXPECT_FALSE(MoveFileEx("Q:\\B.TXT", "Q:\\LOCKED.TXT", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Get("locked.txt"), "locked");
    EXPECT_FALSE(MoveFileEx("Q:\\B.TXT", "Q:\\D.TXT", 0x02));
    EXPECT_EQ(Get("B.TXT"), "a");
}

TEST_F(FileReplace, CreateNewTakesOnlyAFreeNameAndCommitFlushesAnOpenFile)
{
    Put("taken.tmp", "keep");
    int handle = 0;
    errno = 0;
    EXPECT_EQ(_dos_creatnew("Q:\\TAKEN.TMP", _A_NORMAL, &handle), unsigned(DOSERR_FILE_EXISTS));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(Get("taken.tmp"), "keep");
    EXPECT_EQ(_dos_creatnew("Q:\\NOFOLDER\\X.TMP", _A_NORMAL, &handle), unsigned(DOSERR_PATH_NOT_FOUND));
    EXPECT_EQ(_dos_creatnew("Q:\\X.TMP", 0x08, &handle), unsigned(DOSERR_ACCESS_DENIED)) << "a volume label";

    ASSERT_EQ(_dos_creatnew("Q:\\FREE.TMP", _A_NORMAL, &handle), 0u);
    HFILE file = HFILE(handle);
    ASSERT_EQ(_lwrite(file, "abc", 3), 3u);
    EXPECT_EQ(_commit(handle), 0);
    EXPECT_EQ(Get("FREE.TMP"), "abc");
    EXPECT_EQ(_lclose(file), 0);
    errno = 0;
    EXPECT_EQ(_commit(handle), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST_F(FileReplace, EachHookFailsExactlyTheChosenCallAndTheCountersSeeEveryCall)
{
    Put("a.txt", "a");
    WinplatResetFileTesting();

    // Opens: the second of three fails, as a refused open does.
    WinplatFailFileCall(WINPLAT_FILE_OPEN, 2);
    HFILE first = _lopen("Q:\\A.TXT", READ);
    EXPECT_NE(first, HFILE_ERROR);
    EXPECT_EQ(_lcreat("Q:\\B.TXT", 0), HFILE_ERROR);
    struct stat info;
    EXPECT_NE(stat(temp_.file("B.TXT").c_str(), &info), 0) << "a failed create makes nothing";
    OFSTRUCT of;
    HFILE third = OpenFile("Q:\\A.TXT", &of, OF_READ);
    EXPECT_NE(third, HFILE_ERROR);
    _lclose(third);

    // Reads.
    char buffer[4];
    WinplatFailFileCall(WINPLAT_FILE_READ, 1);
    EXPECT_EQ(_lread(first, buffer, 1), HFILE_ERROR);
    EXPECT_EQ(_lread(first, buffer, 1), 1u);
    _lclose(first);

    // Writes: one fails, one is short by half, the next is whole again.
    HFILE out = _lcreat("Q:\\OUT.TXT", 0);
    ASSERT_NE(out, HFILE_ERROR);
    WinplatFailFileCall(WINPLAT_FILE_WRITE, 1);
    WinplatShortenFileWrite(2);
    EXPECT_EQ(_lwrite(out, "0123", 4), HFILE_ERROR);
    EXPECT_EQ(_lwrite(out, "4567", 4), 2u);
    EXPECT_EQ(_lwrite(out, "89", 2), 2u);
    WinplatShortenFileWrite(1);
    EXPECT_EQ(_lwrite(out, "X", 1), 0u) << "a single byte is not written at all";
    EXPECT_EQ(Get("OUT.TXT"), "4589");

    // Commits.
    WinplatFailFileCall(WINPLAT_FILE_COMMIT, 1);
    EXPECT_EQ(_commit(int(out)), -1);
    EXPECT_EQ(_commit(int(out)), 0);
    _lclose(out);

    // Renames, by either call.
    WinplatFailFileCall(WINPLAT_FILE_RENAME, 1);
    EXPECT_EQ(_rename("Q:\\OUT.TXT", "Q:\\MOVED.TXT"), -1);
    WinplatFailFileCall(WINPLAT_FILE_RENAME, 1);
    EXPECT_FALSE(MoveFileEx("Q:\\OUT.TXT", "Q:\\A.TXT", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Get("a.txt"), "a");
    EXPECT_EQ(Get("OUT.TXT"), "4589");

    WinplatFileCounters counters = WinplatGetFileCounters();
    EXPECT_EQ(counters.calls[WINPLAT_FILE_OPEN], 4u);
    EXPECT_EQ(counters.calls[WINPLAT_FILE_READ], 2u);
    EXPECT_EQ(counters.calls[WINPLAT_FILE_WRITE], 4u);
    EXPECT_EQ(counters.calls[WINPLAT_FILE_COMMIT], 2u);
    EXPECT_EQ(counters.calls[WINPLAT_FILE_RENAME], 2u);
    EXPECT_EQ(counters.injectedFailures, 8u);
}

std::vector<std::pair<WinplatFileCall, DWORD>> gSeen;

void Note(WinplatFileCall call, DWORD number)
{
    gSeen.emplace_back(call, number);
}

TEST_F(FileReplace, TheCallProcedureSeesEachCallWithItsNumberUntilTheReset)
{
    WinplatResetFileTesting();
    gSeen.clear();
    WinplatSetFileCallProc(Note);
    HFILE file = _lcreat("Q:\\N.TXT", 0);
    _lwrite(file, "a", 1);
    _lwrite(file, "b", 1);
    _commit(int(file));
    _lclose(file);
    WinplatResetFileTesting();
    _lopen("Q:\\N.TXT", READ);
    const std::vector<std::pair<WinplatFileCall, DWORD>> expected = {
        {WINPLAT_FILE_OPEN, 1}, {WINPLAT_FILE_WRITE, 1}, {WINPLAT_FILE_WRITE, 2}, {WINPLAT_FILE_COMMIT, 1}};
    EXPECT_EQ(gSeen, expected);
    EXPECT_EQ(WinplatGetFileCounters().calls[WINPLAT_FILE_OPEN], 1u) << "counted again from 0";
}

} // namespace
