#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/file_calls.h"
#include "win/testing/clock.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

// Counters of this process's read and write system calls.
struct IoCalls {
    long reads = 0, writes = 0;
};

IoCalls ReadIoCalls()
{
    IoCalls calls;
    FILE* io = fopen("/proc/self/io", "r");
    if (!io)
        return calls;
    char key[32];
    long value;
    while (fscanf(io, "%31s %ld", key, &value) == 2) {
        if (std::string(key) == "syscr:")
            calls.reads = value;
        if (std::string(key) == "syscw:")
            calls.writes = value;
    }
    fclose(io);
    return calls;
}

class FileCalls : public testing::Test {
protected:
    TempDir dir_;
    std::string path_ = dir_.file("DATA.BIN");

    int16_t CreateWith(const std::vector<uint8_t>& bytes)
    {
        int16_t file = -1;
        EXPECT_EQ(FSCreate(path_.c_str(), 0, 0, 0, 0), 0);
        EXPECT_EQ(FSOpen(path_.c_str(), 0, &file), 0);
        int32_t count = static_cast<int32_t>(bytes.size());
        EXPECT_EQ(FSWrite(file, &count, bytes.data()), 0);
        EXPECT_EQ(SetFPos(file, fsFromStart, 0), 0);
        return file;
    }
};

TEST_F(FileCalls, ReadsWholeAndShortCounts)
{
    std::vector<uint8_t> bytes = Pattern(40000);
    int16_t file = CreateWith(bytes);

    std::vector<uint8_t> back(65536);
    int32_t count = 65536;
    EXPECT_EQ(FSRead(file, &count, back.data()), eofErr);
    EXPECT_EQ(count, 40000);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), back.begin()));

    count = 10;
    EXPECT_EQ(FSRead(file, &count, back.data()), eofErr);
    EXPECT_EQ(count, 0);

    ASSERT_EQ(SetFPos(file, fsFromStart, 100), 0);
    count = 0;
    EXPECT_EQ(FSRead(file, &count, back.data()), 0);
    int32_t position = -1;
    EXPECT_EQ(GetFPos(file, &position), 0);
    EXPECT_EQ(position, 100);
    count = 39900;
    EXPECT_EQ(FSRead(file, &count, back.data()), 0);
    EXPECT_EQ(count, 39900);
    EXPECT_EQ(back[0], bytes[100]);
    EXPECT_EQ(FSClose(file), 0);
}

// The busy cursor's last step time (variable 31), moved only by a step.
uint32_t LastBusyStep()
{
    uint32_t ticks = 0;
    AccessAppGlobal(31, &ticks, 0);
    return ticks;
}

TEST_F(FileCalls, LongReadsStepTheBusyCursorAndWritesDoNot)
{
    std::vector<uint8_t> bytes = Pattern(100000);
    int16_t file = CreateWith(bytes);
    constexpr DWORD kNow = 0x00700000;
    WinplatSetTestClock(kNow);
    std::vector<uint8_t> back(bytes.size());
    struct Case {
        bool write;
        int32_t count;
        bool steps;
    };
    const Case cases[] = {{false, 32768, false}, {false, 100000, true}, {true, 100000, false}};
    for (const Case& c : cases) {
        uint32_t earlier = kNow - 1000; // a step is due
        AccessAppGlobal(31, &earlier, 1);
        ASSERT_EQ(SetFPos(file, fsFromStart, 0), 0);
        int32_t count = c.count;
        ASSERT_EQ(c.write ? FSWrite(file, &count, bytes.data()) : FSRead(file, &count, back.data()), 0);
        EXPECT_EQ(LastBusyStep() == kNow, c.steps) << (c.write ? "write " : "read ") << c.count;
    }
    EXPECT_TRUE(back == bytes) << "read whole across the pieces";
    WinplatUseRealClock();
    EXPECT_EQ(FSClose(file), 0);
}

TEST_F(FileCalls, FailedCallsAnswerOneWithCountZero)
{
    uint8_t buffer[16] = {};
    int32_t count = 16;
    EXPECT_EQ(FSRead(999, &count, buffer), 1);
    EXPECT_EQ(count, 0);
    count = 16;
    EXPECT_EQ(FSWrite(999, &count, buffer), 1);
    EXPECT_EQ(count, 0);
    int32_t value;
    EXPECT_EQ(GetFPos(999, &value), 1);
    EXPECT_EQ(GetEOF(999, &value), 1);
    EXPECT_EQ(SetFPos(999, fsFromStart, 0), 1);
    EXPECT_EQ(FSClose(999), -1);

    int16_t file = 7;
    EXPECT_EQ(FSOpen(dir_.file("MISSING.BIN").c_str(), 0, &file), 1);
    EXPECT_EQ(file, -1);
    EXPECT_EQ(FSDelete(dir_.file("MISSING.BIN").c_str()), 1);
    EXPECT_EQ(FSCreate(dir_.file("NO/SUCH/DIR.BIN").c_str(), 0, 0, 0, 0), 1);

    // A file opened for reading only refuses writes.
    CreateWith(Pattern(8));
    ASSERT_EQ(FSOpenReadOnly(path_.c_str(), 0, &file), 0);
    count = 4;
    EXPECT_EQ(FSWrite(file, &count, buffer), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(FSClose(file), 0);
}

TEST_F(FileCalls, SeekModesAndLength)
{
    int16_t file = CreateWith(Pattern(1000));
    int32_t position = 0, length = 0;
    struct Case {
        int16_t mode;
        int32_t offset;
        int32_t expected;
    };
    const Case cases[] = {
        {fsFromStart, 300, 300}, {fsFromMark, 50, 350}, {fsAtMark, 999, 350},
        {fsFromLEOF, -10, 990},  {fsFromMark, -90, 900},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SetFPos(file, c.mode, c.offset), 0) << c.mode;
        ASSERT_EQ(GetFPos(file, &position), 0);
        EXPECT_EQ(position, c.expected) << c.mode << " " << c.offset;
    }
    EXPECT_EQ(SetFPos(file, 4, 10), 1);
    EXPECT_EQ(SetFPos(file, -1, 10), 1);
    EXPECT_EQ(GetFPos(file, &position), 0);
    EXPECT_EQ(position, 900);
    EXPECT_EQ(GetEOF(file, &length), 0);
    EXPECT_EQ(length, 1000);
    EXPECT_EQ(GetFPos(file, &position), 0);
    EXPECT_EQ(position, 900);
    EXPECT_EQ(FSClose(file), 0);
    EXPECT_EQ(FSDelete(path_.c_str()), 0);
    EXPECT_EQ(FSOpen(path_.c_str(), 0, &file), 1);
}

TEST_F(FileCalls, LongTransfersGoInPiecesOf32768)
{
    std::vector<uint8_t> bytes = Pattern(100000);
    int16_t file = -1;
    ASSERT_EQ(FSCreate(path_.c_str(), 0, 0, 0, 0), 0);
    ASSERT_EQ(FSOpen(path_.c_str(), 0, &file), 0);

    IoCalls before = ReadIoCalls();
    int32_t count = 100000;
    ASSERT_EQ(FSWrite(file, &count, bytes.data()), 0);
    IoCalls after = ReadIoCalls();
    EXPECT_EQ(count, 100000);
    EXPECT_EQ(after.writes - before.writes, 4); // 3 × 32,768 + 1,696

    ASSERT_EQ(SetFPos(file, fsFromStart, 0), 0);
    IoCalls first = ReadIoCalls();
    IoCalls second = ReadIoCalls();
    long probe = second.reads - first.reads; // what one look at the counters costs
    std::vector<uint8_t> back(100000);
    count = 98304;
    before = ReadIoCalls();
    ASSERT_EQ(FSRead(file, &count, back.data()), 0);
    after = ReadIoCalls();
    EXPECT_EQ(after.reads - before.reads - probe, 3);
    EXPECT_EQ(count, 98304);
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 98304, bytes.begin()));
    EXPECT_EQ(FSClose(file), 0);
}

TEST_F(FileCalls, ShortWriteIsDiskFull)
{
    std::vector<uint8_t> bytes = Pattern(65536);
    int16_t file = -1;
    ASSERT_EQ(FSCreate(path_.c_str(), 0, 0, 0, 0), 0);
    ASSERT_EQ(FSOpen(path_.c_str(), 0, &file), 0);

    // A file size limit makes the system write only part of the second piece.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    limit.rlim_cur = 40000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    int32_t count = 65536;
    int16_t result = FSWrite(file, &count, bytes.data());
    int32_t more = 10;
    int16_t after = FSWrite(file, &more, bytes.data());
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result, dskFulErr);
    EXPECT_EQ(count, 40000);
    EXPECT_EQ(after, 1); // nothing at all could be written
    EXPECT_EQ(more, 0);
    int32_t length = 0;
    EXPECT_EQ(GetEOF(file, &length), 0);
    EXPECT_EQ(length, 40000);

    // A count of 0 is one empty write: the file ends at the current position.
    ASSERT_EQ(SetFPos(file, fsFromStart, 1234), 0);
    count = 0;
    EXPECT_EQ(FSWrite(file, &count, nullptr), 0);
    EXPECT_EQ(GetEOF(file, &length), 0);
    EXPECT_EQ(length, 1234);
    EXPECT_EQ(FSClose(file), 0);
}

} // namespace
