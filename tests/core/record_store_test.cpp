#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "core/record_store.h"
#include "win/global_memory.h"
#include "win/testing/memory.h"

namespace {

typedef std::vector<uint8_t> Bytes;

const FourCharCode kMrdl = FourCharCodeOf("Mrdl");
const FourCharCode kPage = FourCharCodeOf("Page");
const FourCharCode kPsst = FourCharCodeOf("PSST");
const FourCharCode kClrm = FourCharCodeOf("clrM");
const FourCharCode kCset = FourCharCodeOf("CSet");

Handle HandleWith(const Bytes& bytes)
{
    Handle handle = NewHandle(static_cast<int32_t>(bytes.size()), GMEM_MOVEABLE);
    if (handle && !bytes.empty())
        memcpy(HLock(handle), bytes.data(), bytes.size());
    return handle;
}

Bytes BytesOf(Handle handle)
{
    int32_t size = GetHandleSize(handle);
    const uint8_t* data = static_cast<const uint8_t*>(HLock(handle));
    return Bytes(data, data + size);
}

bool HandleIsLive(Handle handle)
{
    return handle && GlobalSize(static_cast<HGLOBAL>(handle)) != 0;
}

void FreeStore(Handle& index, Handle& heap)
{
    if (index)
        DisposeHandle(index);
    if (heap)
        DisposeHandle(heap);
    index = heap = 0;
}

class RecordStore : public testing::Test {
protected:
    void SetUp() override
    {
        WinplatResetMemoryTesting();
        SeedRecordIdGenerator(2026);
    }

    void TearDown() override
    {
        WinplatResetMemoryTesting();
        FlushAppRecordHandles();
        FlushDocRecordHandles();
        AppRecordStore& app = TheAppRecordStore();
        FreeStore(app.index, app.heap);
        app = {};
        DocRecordStore& doc = TheDocRecordStore();
        FreeStore(doc.index, doc.heap);
        doc = {};
    }

    static RecordStoreEntry Entry(uint32_t i)
    {
        RecordStoreEntry entry;
        const uint8_t* index = static_cast<const uint8_t*>(HLock(TheAppRecordStore().index));
        ReadRecordStoreEntry(index + i * kRecordStoreEntrySize, &entry);
        return entry;
    }

    static bool AppStoreIsSound()
    {
        const AppRecordStore& store = TheAppRecordStore();
        if (!store.index)
            return store.live == 0;
        return RecordStoreIsSound(static_cast<const uint8_t*>(HLock(store.index)), store.allocated, store.live,
                                  static_cast<uint32_t>(GetHandleSize(store.heap)));
    }

    // Adds a record whose bytes are its text, with an id and a name.
    static Handle Add(FourCharCode type, const std::string& text, int16_t id, const char* name = nullptr)
    {
        Handle data = HandleWith(Bytes(text.begin(), text.end()));
        EXPECT_EQ(AddAppRecord(kMrdl, type, data, id, name), 1);
        EXPECT_TRUE(AppStoreIsSound());
        return data;
    }

    static std::string Text(Handle handle)
    {
        Bytes bytes = BytesOf(handle);
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(RecordStore, ChainsKeepPositionsThroughAddsAndRemoves)
{
    Handle a = Add(kPage, "first", 10);
    Add(kPsst, "other", 1);
    Add(kPage, "second", 11);
    Add(kPage, "third", 12);
    EXPECT_EQ(CountAppRecords(kMrdl, kPage), 3);
    EXPECT_EQ(CountAppRecords(kMrdl, kPsst), 1);
    const char* texts[] = {"first", "second", "third"};
    for (int16_t position = 1; position <= 3; ++position)
        EXPECT_EQ(Text(GetIndAppRecord(kMrdl, kPage, position)), texts[position - 1]);

    // The links: entry 0 (first) <-> 2 (second) <-> 3 (third) <-> 0.
    EXPECT_EQ(Entry(0).next, 2u);
    EXPECT_EQ(Entry(0).previous, 3u);
    EXPECT_EQ(Entry(3).next, 0u);
    EXPECT_EQ(Entry(1).next, 1u);

    ASSERT_EQ(RemoveAppRecord(a), 1);
    DisposeHandle(a);
    EXPECT_TRUE(AppStoreIsSound());
    EXPECT_EQ(CountAppRecords(kMrdl, kPage), 2);
    EXPECT_EQ(Text(GetIndAppRecord(kMrdl, kPage, 1)), "second");
    EXPECT_EQ(Text(GetIndAppRecord(kMrdl, kPage, 2)), "third");
    EXPECT_EQ(GetIndAppRecord(kMrdl, kPage, 3), 0u);
    EXPECT_EQ(RecordStoreError(), kRecordStoreNotFound);

    // Compaction: no free entries, and the heap holds exactly the live bytes.
    const AppRecordStore& store = TheAppRecordStore();
    EXPECT_EQ(store.live, 3u);
    EXPECT_EQ(store.allocated, 3u);
    EXPECT_EQ(GetHandleSize(store.heap), 5 + 6 + 5);
    EXPECT_EQ(GetHandleSize(store.index), 3 * kRecordStoreEntrySize);
    EXPECT_EQ(Entry(0).type, kPsst);
    EXPECT_EQ(Entry(0).offset, 0u);
    EXPECT_EQ(Entry(1).offset, 5u);
    EXPECT_EQ(Entry(1).position, 1);
    EXPECT_EQ(Entry(2).offset, 11u);
    EXPECT_EQ(Entry(1).next, 2u);
    EXPECT_EQ(Entry(2).next, 1u);

    // Removing a middle record renumbers only those after it.
    Handle b = Add(kPage, "fourth", 13);
    Handle second = GetAppRecord(kMrdl, kPage, 11, nullptr);
    ASSERT_EQ(RemoveAppRecord(second), 1);
    DisposeHandle(second);
    EXPECT_EQ(Text(GetIndAppRecord(kMrdl, kPage, 1)), "third");
    EXPECT_EQ(Text(GetIndAppRecord(kMrdl, kPage, 2)), "fourth");
    EXPECT_EQ(GetIndAppRecord(kMrdl, kPage, 2), b);
    EXPECT_TRUE(AppStoreIsSound());
}

TEST_F(RecordStore, RemovingEveryRecordLeavesEmptyBlocksThatGrowAgain)
{
    for (int i = 1; i <= 4; ++i)
        Add(kPage, "page" + std::to_string(i), static_cast<int16_t>(i));
    Add(kPsst, "setup", 1);
    EXPECT_EQ(RemoveAllAppRecords(kMrdl, kPage), 0);
    EXPECT_EQ(CountAppRecords(kMrdl, kPage), 0);
    Handle setup = GetAppRecord(kMrdl, kPsst, 1, nullptr);
    ASSERT_EQ(RemoveAppRecord(setup), 1);
    DisposeHandle(setup);

    const AppRecordStore& store = TheAppRecordStore();
    EXPECT_NE(store.index, 0u);
    EXPECT_EQ(store.live, 0u);
    EXPECT_EQ(store.allocated, 0u);
    EXPECT_EQ(GetHandleSize(store.index), 0);
    EXPECT_EQ(GetHandleSize(store.heap), 0);

    Add(kPage, "again", 5);
    EXPECT_EQ(store.live, 1u);
    EXPECT_EQ(store.allocated, 1u);
    EXPECT_EQ(Text(GetAppRecord(kMrdl, kPage, 5, nullptr)), "again");
}

TEST_F(RecordStore, CachedHandlesAreHandedOutUntilReleased)
{
    Handle added = Add(kPage, "stored", 7);
    // The added handle is the record's cached handle.
    EXPECT_EQ(GetAppRecord(kMrdl, kPage, 7, nullptr), added);
    ASSERT_EQ(DetachAppRecord(added), 1);
    EXPECT_EQ(DetachAppRecord(added), 0);
    DisposeHandle(added);

    Handle got = GetAppRecord(kMrdl, kPage, 7, nullptr);
    ASSERT_NE(got, 0u);
    EXPECT_EQ(GetAppRecord(kMrdl, kPage, 7, nullptr), got);
    static_cast<char*>(HLock(got))[0] = 'S';
    EXPECT_EQ(Text(GetAppRecord(kMrdl, kPage, 7, nullptr)), "Stored");

    // Releasing disposes the handle; the next get copies the stored bytes again.
    EXPECT_EQ(ReleaseAppRecord(got), 1);
    EXPECT_FALSE(HandleIsLive(got));
    Handle again = GetAppRecord(kMrdl, kPage, 7, nullptr);
    EXPECT_EQ(Text(again), "stored");

    // A flush disposes every cached handle and loses changes made through them.
    static_cast<char*>(HLock(again))[0] = 'X';
    FlushAppRecordHandles();
    EXPECT_FALSE(HandleIsLive(again));
    EXPECT_EQ(Text(GetAppRecord(kMrdl, kPage, 7, nullptr)), "stored");

    // Releasing a handle that is not cached still disposes it.
    Handle loose = HandleWith({1, 2});
    EXPECT_EQ(ReleaseAppRecord(loose), 0);
    EXPECT_FALSE(HandleIsLive(loose));
    EXPECT_EQ(DetachAppRecord(0), 0);
}

TEST_F(RecordStore, OneHandleCachesOneRecord)
{
    Handle shared = Add(kPage, "one", 1);
    ASSERT_EQ(AddAppRecord(kMrdl, kPage, shared, 2, nullptr), 1);
    FlushAppRecordHandles(); // would dispose the handle twice if both records held it
    EXPECT_EQ(Text(GetAppRecord(kMrdl, kPage, 1, nullptr)), "one");
    EXPECT_EQ(Text(GetAppRecord(kMrdl, kPage, 2, nullptr)), "one");
}

TEST_F(RecordStore, IdsNamesSizesAndInfo)
{
    Add(kPage, "data", 3, "A name much longer than twenty-seven characters");
    Add(kPage, "more", 4, "");
    char name[kRecordNameSize];
    memset(name, '#', sizeof name);
    EXPECT_EQ(GetAppRecordName(kMrdl, kPage, 3, name), 1);
    EXPECT_STREQ(name, "A name much longer than twe");
    memset(name, '#', sizeof name);
    EXPECT_EQ(GetAppRecordName(kMrdl, kPage, 4, name), 0);
    EXPECT_EQ(name[0], '#');
    EXPECT_EQ(GetAppRecordName(kMrdl, kPage, 0, name), 0);
    EXPECT_EQ(RecordStoreError(), kRecordStoreNotFound);
    EXPECT_EQ(GetAppRecordId(kMrdl, kPage, "A name much longer than twe"), 3);
    EXPECT_EQ(GetAppRecordId(kMrdl, kPage, "A name"), 0);
    EXPECT_EQ(GetAppRecordId(kMrdl, kPage, nullptr), 0);
    GetIndAppRecordName(kMrdl, kPage, 1, name);
    EXPECT_STREQ(name, "A name much longer than twe");
    GetIndAppRecordName(kMrdl, kPage, 9, name);
    EXPECT_STREQ(name, "");

    Handle byName = GetAppRecord(kMrdl, kPage, 0, "A name much longer than twe");
    EXPECT_EQ(Text(byName), "data");
    EXPECT_EQ(GetAppRecord(kMrdl, kPage, 0, nullptr), 0u);
    EXPECT_EQ(RecordStoreError(), kRecordStoreNotFound);
    EXPECT_EQ(GetAppRecord(kMrdl, kPage, 3, "both"), 0u);
    EXPECT_EQ(GetAppRecord(kMrdl, kPsst, 3, nullptr), 0u);

    FourCharCode creator = 0, type = 0;
    int16_t id = 0;
    EXPECT_EQ(GetAppRecordInfo(byName, &creator, &type, &id, name), 1);
    EXPECT_EQ(creator, kMrdl);
    EXPECT_EQ(type, kPage);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(GetAppRecordInfo(0, &creator, &type, &id, name), 0);

    // The Doc-only forms.
    Handle doc = HandleWith(Bytes(160, 0x5A));
    ASSERT_EQ(AddDocRecord(kClrm, kCset, doc, 100, "Colours"), 1);
    EXPECT_EQ(GetDocRecordSize(kClrm, kCset, 100), 160);
    EXPECT_EQ(GetDocRecordSize(kClrm, kCset, 101), 0);
    EXPECT_EQ(RecordStoreError(), kRecordStoreNotFound);
    EXPECT_EQ(SetDocRecordInfo(doc, 101, "Renamed"), 1);
    EXPECT_EQ(GetDocRecordId(kClrm, kCset, "Renamed"), 101);
    EXPECT_EQ(SetDocRecordInfo(HandleWith({}), 1, "x"), 0);
}

TEST_F(RecordStore, UniqueIdsDrawWithoutReseeding)
{
    // The store's first record takes the first draw; a new type in a store that
    // has records answers -1; later records draw until the id is free.
    Handle first = HandleWith({1});
    ASSERT_EQ(AddAppRecord(kMrdl, kPage, first, 0, nullptr), 1);
    int16_t firstId = Entry(0).id;
    EXPECT_GE(firstId, 0);
    EXPECT_LE(firstId, 32766);

    ASSERT_EQ(AddAppRecord(kMrdl, kPsst, HandleWith({2}), 0, nullptr), 1);
    EXPECT_EQ(Entry(1).id, -1);
    EXPECT_EQ(RecordStoreError(), kRecordStoreOk);

    // Hundreds of draws in the same second: every id differs.
    std::set<int16_t> ids = {-1};
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(AddAppRecord(kMrdl, kPsst, HandleWith({3}), 0, nullptr), 1);
        int16_t id = Entry(TheAppRecordStore().allocated - 1).id;
        EXPECT_GE(id, 0);
        EXPECT_LE(id, 32766);
        EXPECT_TRUE(ids.insert(id).second) << id;
    }

    // The generator goes on from where it stands rather than from the clock.
    SeedRecordIdGenerator(7);
    int16_t a = UniqueRecordId(kMrdl, kPsst);
    int16_t b = UniqueRecordId(kMrdl, kPsst);
    SeedRecordIdGenerator(7);
    EXPECT_EQ(UniqueRecordId(kMrdl, kPsst), a);
    EXPECT_EQ(UniqueRecordId(kMrdl, kPsst), b);
    EXPECT_NE(a, b);
    EXPECT_EQ(UniqueRecordId(kMrdl, FourCharCodeOf("none")), -1);
    EXPECT_EQ(RecordStoreError(), kRecordStoreNotFound);
}

TEST_F(RecordStore, AppAndDocFormsUseTheirOwnStores)
{
    Add(kPage, "app", 1);
    ASSERT_EQ(AddDocRecord(kMrdl, kPage, HandleWith({'d', 'o', 'c'}), 1, nullptr), 1);
    ASSERT_EQ(AddDocRecord(kMrdl, kPage, HandleWith({'t', 'w', 'o'}), 2, nullptr), 1);
    EXPECT_EQ(CountAppRecords(kMrdl, kPage), 1);
    EXPECT_EQ(CountDocRecords(kMrdl, kPage), 2);
    EXPECT_EQ(Text(GetAppRecord(kMrdl, kPage, 1, nullptr)), "app");
    EXPECT_EQ(Text(GetDocRecord(kMrdl, kPage, 1, nullptr)), "doc");
    EXPECT_EQ(TheDocRecordStore().live, 2);
    EXPECT_EQ(TheDocRecordStore().allocated, 2);

    // Switching documents swaps the four values; the Doc forms follow.
    DocRecordStore first = TheDocRecordStore();
    TheDocRecordStore() = {};
    EXPECT_EQ(CountDocRecords(kMrdl, kPage), 0);
    EXPECT_EQ(GetDocRecord(kMrdl, kPage, 1, nullptr), 0u);
    ASSERT_EQ(AddDocRecord(kMrdl, kPsst, HandleWith({9}), 1, nullptr), 1);
    DocRecordStore second = TheDocRecordStore();
    TheDocRecordStore() = first;
    EXPECT_EQ(CountDocRecords(kMrdl, kPsst), 0);
    EXPECT_EQ(Text(GetIndDocRecord(kMrdl, kPage, 2)), "two");

    // Removing through a handle only finds records of the store it belongs to.
    Handle appHandle = GetAppRecord(kMrdl, kPage, 1, nullptr);
    EXPECT_EQ(RemoveDocRecord(appHandle), 0);
    EXPECT_EQ(RemoveAppRecord(appHandle), 1);
    DisposeHandle(appHandle);

    // The other document's store is freed by its owner.
    TheDocRecordStore() = second;
    FlushDocRecordHandles();
    FreeStore(second.index, second.heap);
    TheDocRecordStore() = first;
}

TEST_F(RecordStore, CopyAsTypeKeepsTheSources)
{
    ASSERT_EQ(AddDocRecord(kClrm, kCset, HandleWith({1, 2, 3}), 100, "one"), 1);
    ASSERT_EQ(AddDocRecord(kClrm, kCset, HandleWith({4, 5}), 200, "two"), 1);
    Handle held = GetDocRecord(kClrm, kCset, 100, nullptr);
    EXPECT_EQ(CopyDocRecordsAsType(kClrm, kCset, kMrdl, kPage), 0);
    EXPECT_EQ(CountDocRecords(kClrm, kCset), 2);
    EXPECT_EQ(CountDocRecords(kMrdl, kPage), 2);
    EXPECT_EQ(BytesOf(GetDocRecord(kMrdl, kPage, 0, "two")), (Bytes{4, 5}));
    EXPECT_EQ(GetDocRecordId(kMrdl, kPage, "one"), 100);
    // The source's cached handle survives and is still the record's.
    EXPECT_TRUE(HandleIsLive(held));
    EXPECT_EQ(GetDocRecord(kClrm, kCset, 100, nullptr), held);
    EXPECT_EQ(RemoveAllDocRecords(kClrm, kCset), 0);
    EXPECT_EQ(CountDocRecords(kClrm, kCset), 0);
    EXPECT_EQ(CountDocRecords(kMrdl, kPage), 2);
}

TEST_F(RecordStore, NoMemoryLeavesTheStoreAsItWas)
{
    Add(kPage, "kept", 1);
    const AppRecordStore before = TheAppRecordStore();
    auto indexBytes = [](const AppRecordStore& store) {
        Bytes bytes = BytesOf(store.index);
        bytes.resize(store.allocated * kRecordStoreEntrySize);
        return bytes;
    };
    Bytes indexBefore = indexBytes(before), heapBefore = BytesOf(before.heap);
    Handle data = HandleWith(Bytes(3000, 7));
    for (DWORD nth = 1; nth <= 2; ++nth) {
        WinplatFailAllocation(nth, WINPLAT_FAIL_ALWAYS);
        EXPECT_EQ(AddAppRecord(kMrdl, kPage, data, 2, nullptr), 0) << nth;
        WinplatResetMemoryTesting();
        EXPECT_EQ(RecordStoreError(), kRecordStoreNoMemory);
        const AppRecordStore& after = TheAppRecordStore();
        EXPECT_EQ(after.live, before.live);
        EXPECT_EQ(after.allocated, before.allocated);
        EXPECT_EQ(indexBytes(after), indexBefore);
        EXPECT_EQ(BytesOf(after.heap), heapBefore);
    }
    DisposeHandle(data);

    // A first add that cannot make its blocks leaves no store.
    Handle docData = NewHandle(4, GMEM_MOVEABLE);
    ASSERT_NE(docData, 0u);
    WinplatFailAllocation(2, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(AddDocRecord(kMrdl, kPage, docData, 1, nullptr), 0);
    WinplatResetMemoryTesting();
    EXPECT_EQ(TheDocRecordStore().index, 0u);
    DisposeHandle(docData);

    // A record too large for a handle of its own is stored but cannot be got.
    Handle large = NewHandleMoveable(70000);
    ASSERT_EQ(AddAppRecord(kMrdl, kPage, large, 3, nullptr), 1);
    ASSERT_EQ(ReleaseAppRecord(large), 1);
    EXPECT_EQ(GetAppRecord(kMrdl, kPage, 3, nullptr), 0u);
    EXPECT_EQ(RecordStoreError(), kRecordStoreNoMemory);
    EXPECT_EQ(AddAppRecord(kMrdl, kPage, 0, 4, nullptr), 0);
    EXPECT_EQ(RecordStoreError(), kRecordStoreNotFound);
    EXPECT_EQ(AddAppRecord(0, kPage, HandleWith({1}), 4, nullptr), 0);
}

// A loaded store may hold free entries with bytes and empty records anywhere;
// compaction keeps such a store sound.
TEST_F(RecordStore, CompactionOfALoadedStoreWithFreeEntries)
{
    Bytes index(3 * kRecordStoreEntrySize, 0);
    RecordStoreEntry free = {};
    free.type = FourCharCodeOf("ZEPH");
    free.length = 4;
    WriteRecordStoreEntry(free, index.data());
    RecordStoreEntry empty = {};
    empty.creator = kMrdl;
    empty.type = kPage;
    empty.id = 1;
    empty.offset = 2; // inside the free entry's bytes
    empty.next = empty.previous = 1;
    empty.position = 1;
    WriteRecordStoreEntry(empty, index.data() + kRecordStoreEntrySize);
    RecordStoreEntry full = empty;
    full.type = kPsst;
    full.offset = 4;
    full.length = 4;
    full.next = full.previous = 2;
    WriteRecordStoreEntry(full, index.data() + 2 * kRecordStoreEntrySize);
    Bytes heap = {'f', 'r', 'e', 'e', 'd', 'a', 't', 'a'};
    ASSERT_TRUE(RecordStoreIsSound(index.data(), 3, 2, 8));
    TheAppRecordStore() = {HandleWith(index), HandleWith(heap), 2, 3};

    Handle data = GetAppRecord(kMrdl, kPsst, 1, nullptr);
    EXPECT_EQ(Text(data), "data");
    ASSERT_EQ(RemoveAppRecord(data), 1);
    DisposeHandle(data);
    EXPECT_TRUE(AppStoreIsSound());
    EXPECT_EQ(TheAppRecordStore().allocated, 1u);
    EXPECT_EQ(GetHandleSize(TheAppRecordStore().heap), 0);
    EXPECT_EQ(Entry(0).offset, 0u);
    EXPECT_EQ(GetHandleSize(GetAppRecord(kMrdl, kPage, 1, nullptr)), 0);
}

// A sound two-record index (one chain of two) and the faults a loaded store
// can carry.
TEST(RecordStoreSoundness, RejectsWhatALoadedStoreMustNotCarry)
{
    auto make = [](Bytes* index) {
        index->assign(2 * kRecordStoreEntrySize, 0);
        for (uint32_t i = 0; i < 2; ++i) {
            RecordStoreEntry e = {};
            e.creator = kMrdl;
            e.type = kPage;
            e.id = static_cast<int16_t>(i + 1);
            strcpy(e.name, "n");
            e.offset = i * 4;
            e.length = 4;
            e.next = e.previous = 1 - i;
            e.position = static_cast<uint16_t>(i + 1);
            WriteRecordStoreEntry(e, index->data() + i * kRecordStoreEntrySize);
        }
    };
    Bytes index;
    make(&index);
    EXPECT_TRUE(RecordStoreIsSound(index.data(), 2, 2, 8));

    struct Fault {
        const char* what;
        int field;     // offset within entry 1
        uint32_t value;
        int width;
        uint32_t live, heap;
    };
    const Fault faults[] = {
        {"live above allocated", -1, 0, 0, 3, 8},
        {"live count wrong", -1, 0, 0, 1, 8},
        {"bytes past the heap", 38, 5, 4, 2, 8},
        {"length past the heap", 42, 0xFFFFFFFF, 4, 2, 8},
        {"overlapping bytes", 38, 2, 4, 2, 8},
        {"next out of range", 50, 2, 4, 2, 8},
        {"previous out of range", 54, 0xFFFFFFFF, 4, 2, 8},
        {"broken back link", 54, 1, 4, 2, 8},
        {"position gap", 58, 3, 2, 2, 8},
        {"position 0 in a record", 58, 0, 2, 2, 8},
        {"second chain of the type", 58, 1, 2, 2, 8},
        {"other type in the chain", 4, FourCharCodeOf("PSST"), 4, 2, 8},
    };
    for (const Fault& f : faults) {
        make(&index);
        uint8_t* entry = index.data() + kRecordStoreEntrySize;
        if (f.width == 4)
            WriteLE32(entry + f.field, f.value);
        else if (f.width == 2)
            WriteLE16(entry + f.field, static_cast<uint16_t>(f.value));
        EXPECT_FALSE(RecordStoreIsSound(index.data(), 2, f.live, f.heap)) << f.what;
    }
    make(&index);
    memset(index.data() + kRecordStoreEntrySize + 10, 'x', kRecordNameSize);
    EXPECT_FALSE(RecordStoreIsSound(index.data(), 2, 2, 8)) << "unterminated name";

    // A free entry (creator 0) may keep bytes, as long as they overlap nothing.
    make(&index);
    Bytes three = index;
    three.resize(3 * kRecordStoreEntrySize, 0);
    WriteLE32(three.data() + 2 * kRecordStoreEntrySize + 42, 4);
    WriteLE32(three.data() + 2 * kRecordStoreEntrySize + 38, 8);
    EXPECT_TRUE(RecordStoreIsSound(three.data(), 3, 2, 12));
    WriteLE32(three.data() + 2 * kRecordStoreEntrySize + 38, 6);
    EXPECT_FALSE(RecordStoreIsSound(three.data(), 3, 2, 12));
}

} // namespace
