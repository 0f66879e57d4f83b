#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/record_store.h"
#include "core/settings_file.h"
#include "tests/support/temp_dir.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/profile.h"

namespace {

typedef std::vector<uint8_t> Bytes;

const FourCharCode kMrdl = FourCharCodeOf("Mrdl");
const FourCharCode kPsst = FourCharCodeOf("PSST");

Bytes ReadHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteHostFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool HostFileExists(const std::string& path)
{
    return std::ifstream(path).good();
}

// The file of a store with one 10-byte record 'Mrdl'/'PSST' id 1 "Setup",
// worked out by hand: 64 + 64 + 10 = 138 bytes.
Bytes OneRecordFile()
{
    Bytes file = {
        0x01, 0x00, 0x00, 0x00,                         // allocated
        0x01, 0x00, 0x00, 0x00,                         // live
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 34 reserved
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x0A, 0x00, 0x00, 0x00,                         // heap length at 42
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // 18 reserved
        'M', 'r', 'd', 'l', 'P', 'S', 'S', 'T',         // creator, type
        0x01, 0x00,                                     // id
        'S', 'e', 't', 'u', 'p', 0, 0, 0, 0, 0, 0, 0, 0, 0, // name[28]
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x00, 0x00, 0x00, 0x00,                         // offset
        0x0A, 0x00, 0x00, 0x00,                         // length
        0x00, 0x00, 0x00, 0x00,                         // cached handle: 0 on disk
        0x00, 0x00, 0x00, 0x00,                         // next: itself
        0x00, 0x00, 0x00, 0x00,                         // previous: itself
        0x01, 0x00,                                     // position
        0x00, 0x00, 0x00, 0x00,                         // reserved
        '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', // the heap
    };
    EXPECT_EQ(file.size(), 138u);
    return file;
}

Handle HandleWith(const Bytes& bytes)
{
    Handle handle = NewHandle(static_cast<int32_t>(bytes.size()), GMEM_MOVEABLE);
    memcpy(HLock(handle), bytes.data(), bytes.size());
    return handle;
}

class SettingsFile : public testing::Test {
protected:
    void SetUp() override { ClearAppStore(); }
    void TearDown() override { ClearAppStore(); }

    static void ClearAppStore()
    {
        FlushAppRecordHandles();
        AppRecordStore& store = TheAppRecordStore();
        if (store.index)
            DisposeHandle(store.index);
        if (store.heap)
            DisposeHandle(store.heap);
        store = {};
    }

    // Expects a failed read with every output back at 0.
    static void ExpectRead(const std::string& path, int16_t expected)
    {
        Handle index = 99, heap = 99;
        uint32_t allocated = 99, live = 99;
        EXPECT_EQ(ReadRecordStoreFile(path.c_str(), &index, &heap, &allocated, &live), expected) << path;
        EXPECT_EQ(index, 0u);
        EXPECT_EQ(heap, 0u);
        EXPECT_EQ(allocated, 0u);
        EXPECT_EQ(live, 0u);
    }

    TempDir dir_;
    std::string path_ = dir_.file("MARDEL.INI");
};

TEST_F(SettingsFile, GoldenBytesOfOneRecord)
{
    Handle data = HandleWith({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
    ASSERT_EQ(AddAppRecord(kMrdl, kPsst, data, 1, "Setup"), 1);
    const AppRecordStore& store = TheAppRecordStore();
    // The cached handle is not written even when the store still holds it.
    ASSERT_EQ(WriteRecordStoreFile(path_.c_str(), store.index, store.heap, store.allocated, store.live), 1);
    EXPECT_EQ(ReadHostFile(path_), OneRecordFile());
    EXPECT_FALSE(HostFileExists(dir_.file("MARDEL.$$$")));

    Handle index, heap;
    uint32_t allocated, live;
    ASSERT_EQ(ReadRecordStoreFile(path_.c_str(), &index, &heap, &allocated, &live), kStoreFileRead);
    EXPECT_EQ(allocated, 1u);
    EXPECT_EQ(live, 1u);
    EXPECT_EQ(GetHandleSize(heap), 10);
    RecordStoreEntry entry;
    ReadRecordStoreEntry(static_cast<const uint8_t*>(HLock(index)), &entry);
    EXPECT_EQ(entry.cachedHandle, 0u);
    EXPECT_STREQ(entry.name, "Setup");
    DisposeHandle(index);
    DisposeHandle(heap);
}

TEST_F(SettingsFile, ReaderRefusesShortAndDamagedFiles)
{
    Bytes good = OneRecordFile();
    ExpectRead("", kStoreFileNoPath);
    ExpectRead(dir_.file("NONE.INI"), kStoreFileCannotOpen);

    struct Case {
        const char* what;
        Bytes bytes;
        int16_t expected;
    };
    Bytes twoEntries(good.begin(), good.begin() + 128);
    twoEntries[0] = 2;
    Bytes hostile = good;
    WriteLE32(hostile.data(), 0x04000001); // × 64 wraps to 64 in 32 bits
    Bytes shortHeap(good.begin(), good.end() - 1);
    Bytes liveAbove = good;
    liveAbove[4] = 2;
    Bytes badOffset = good;
    WriteLE32(badOffset.data() + 64 + 38, 1);
    Bytes badLink = good;
    WriteLE32(badLink.data() + 64 + 50, 1);
    Bytes badPosition = good;
    WriteLE16(badPosition.data() + 64 + 58, 2);
    Bytes emptyWithHeap = Bytes(good.begin(), good.begin() + 64);
    WriteLE32(emptyWithHeap.data(), 0);
    emptyWithHeap.insert(emptyWithHeap.end(), 10, 0);
    const Case cases[] = {
        {"short header", Bytes(good.begin(), good.begin() + 63), kStoreFileShortHeader},
        {"two entries announced, one there", twoEntries, kStoreFileShortIndex},
        {"hostile entry count", hostile, kStoreFileShortIndex},
        {"short heap", shortHeap, kStoreFileShortHeap},
        {"more records than entries", liveAbove, kStoreFileDamaged},
        {"bytes beyond the heap", badOffset, kStoreFileDamaged},
        {"link out of range", badLink, kStoreFileDamaged},
        {"chain position wrong", badPosition, kStoreFileDamaged},
        {"no entries but a heap", emptyWithHeap, kStoreFileDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteHostFile(path_, c.bytes);
        ExpectRead(path_, c.expected);
    }

    // A header of no entries is an empty store.
    Bytes empty(64, 0);
    WriteHostFile(path_, empty);
    ExpectRead(path_, kStoreFileRead);
}

TEST_F(SettingsFile, WriterKeepsTheOldFileWhenItCannotWrite)
{
    WriteHostFile(path_, OneRecordFile());
    Handle data = HandleWith(Bytes(5000, 0x33));
    ASSERT_EQ(AddAppRecord(kMrdl, kPsst, data, 2, "Big"), 1);
    const AppRecordStore& store = TheAppRecordStore();

    // Nothing to write: no records, or no path.
    EXPECT_EQ(WriteRecordStoreFile(path_.c_str(), store.index, store.heap, store.allocated, 0), 0);
    EXPECT_EQ(WriteRecordStoreFile("", store.index, store.heap, store.allocated, store.live), 0);
    EXPECT_EQ(ReadHostFile(path_), OneRecordFile());

    // The disk fills up part way through.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    limit.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    int16_t result = WriteRecordStoreFile(path_.c_str(), store.index, store.heap, store.allocated, store.live);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadHostFile(path_), OneRecordFile());
    EXPECT_FALSE(HostFileExists(dir_.file("MARDEL.$$$")));

    // With room the new file replaces the old one.
    ASSERT_EQ(WriteRecordStoreFile(path_.c_str(), store.index, store.heap, store.allocated, store.live), 1);
    EXPECT_EQ(ReadHostFile(path_).size(), 64u + 64u + 5000u);
}

TEST_F(SettingsFile, StoresBeyondOneHandleReadBack)
{
    // Two records of 40,000 bytes: a heap no single 64 KB handle holds.
    for (int16_t id = 1; id <= 2; ++id) {
        Handle data = NewHandleMoveable(40000);
        memset(HLock(data), id, 40000);
        ASSERT_EQ(AddAppRecord(kMrdl, kPsst, data, id, nullptr), 1);
    }
    const AppRecordStore& store = TheAppRecordStore();
    ASSERT_EQ(WriteRecordStoreFile(path_.c_str(), store.index, store.heap, store.allocated, store.live), 1);
    Handle index, heap;
    uint32_t allocated, live;
    ASSERT_EQ(ReadRecordStoreFile(path_.c_str(), &index, &heap, &allocated, &live), kStoreFileRead);
    EXPECT_EQ(live, 2u);
    EXPECT_EQ(GetHandleSize(heap), 80000);
    EXPECT_EQ(static_cast<const uint8_t*>(HLock(heap))[79999], 2);
    DisposeHandle(index);
    DisposeHandle(heap);
}

TEST_F(SettingsFile, DirectoryComesFromTheProfileOrTheProgram)
{
    char directory[260];
    int16_t drive = -1;
    WriteProfileString("Mardel", "UserDir", dir_.file("missing").c_str());
    ASSERT_EQ(FindSettingsDir(&drive, directory, sizeof directory), 1);
    char program[260];
    ASSERT_GT(GetModuleFileName(GetModuleHandle(nullptr), program, sizeof program), 0);
    *strrchr(program, '/') = 0;
    EXPECT_STREQ(directory, program);
    char userDir[260];
    GetProfileString("Mardel", "UserDir", "", userDir, sizeof userDir);
    EXPECT_STREQ(userDir, program);
    EXPECT_GE(drive, 0);

    WriteProfileString("Mardel", "UserDir", "");
    WriteProfileString("Mardel", "AppDir", dir_.path().c_str());
    ASSERT_EQ(FindSettingsDir(&drive, directory, sizeof directory), 1);
    EXPECT_EQ(directory, dir_.path());
    GetProfileString("Mardel", "UserDir", "", userDir, sizeof userDir);
    EXPECT_EQ(userDir, dir_.path());
    EXPECT_EQ(FindSettingsDir(&drive, directory, 4), 0);

    EXPECT_EQ(DirectoryExists(dir_.path().c_str()), 1);
    EXPECT_EQ(DirectoryExists(dir_.file("missing").c_str()), 0);
    EXPECT_EQ(DirectoryExists(path_.c_str()), 0);
}

TEST_F(SettingsFile, SaveAndLoadSetA)
{
    WriteProfileString("Mardel", "UserDir", dir_.path().c_str());
    ASSERT_EQ(AddAppRecord(kMrdl, kPsst, HandleWith({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}), 1, "Setup"), 1);
    Handle cached = GetAppRecord(kMrdl, kPsst, 1, nullptr);
    ASSERT_EQ(SaveAppSettingsFile(), 1);
    EXPECT_EQ(TheAppRecordStore().index, 0u); // set A is gone after the save
    EXPECT_EQ(GlobalSize(static_cast<HGLOBAL>(cached)), 0u);
    EXPECT_EQ(ReadHostFile(path_), OneRecordFile());

    ASSERT_EQ(LoadAppSettingsFile(), 1);
    EXPECT_FALSE(TakeSettingsFileDamageNotice());
    Handle back = GetAppRecord(kMrdl, kPsst, 0, "Setup");
    ASSERT_NE(back, 0u);
    EXPECT_EQ(memcmp(HLock(back), "0123456789", 10), 0);

    // After all records are removed, a save leaves the file as it was.
    EXPECT_EQ(RemoveAllAppRecords(kMrdl, kPsst), 0);
    EXPECT_EQ(SaveAppSettingsFile(), 0);
    EXPECT_EQ(ReadHostFile(path_), OneRecordFile());

    // No file: an empty set A, no notice, and the save writes one.
    std::remove(path_.c_str());
    EXPECT_EQ(LoadAppSettingsFile(), kStoreFileCannotOpen);
    EXPECT_FALSE(TakeSettingsFileDamageNotice());
    ASSERT_EQ(AddAppRecord(kMrdl, kPsst, HandleWith({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}), 1, "Setup"), 1);
    EXPECT_EQ(SaveAppSettingsFile(), 1);
    EXPECT_EQ(ReadHostFile(path_), OneRecordFile());
}

TEST_F(SettingsFile, DamagedFileStartsWithDefaultsSaysSoOnceAndIsKept)
{
    WriteProfileString("Mardel", "UserDir", dir_.path().c_str());
    Bytes damaged = OneRecordFile();
    WriteLE32(damaged.data() + 64 + 42, 11); // the record runs past the heap
    WriteHostFile(path_, damaged);

    EXPECT_EQ(LoadAppSettingsFile(), kStoreFileDamaged);
    EXPECT_EQ(TheAppRecordStore().index, 0u);
    EXPECT_TRUE(TakeSettingsFileDamageNotice());
    EXPECT_FALSE(TakeSettingsFileDamageNotice());

    ASSERT_EQ(AddAppRecord(kMrdl, kPsst, HandleWith({1, 2, 3}), 1, nullptr), 1);
    EXPECT_EQ(SaveAppSettingsFile(), 0);
    EXPECT_EQ(ReadHostFile(path_), damaged);
    EXPECT_EQ(TheAppRecordStore().index, 0u);
}

} // namespace
