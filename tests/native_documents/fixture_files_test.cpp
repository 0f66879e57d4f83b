// Files built byte by byte, as older versions and the Macintosh wrote them,
// read into the active document.
#include <cstring>
#include <string>

#include "core/byte_order.h"
#include "document/byte_order_conversion.h"
#include "document/font_table.h"
#include "native_fixture.h"

using namespace native_test;

namespace {

// Appends little- or big-endian numbers and raw bytes.
struct Bytes {
    bool big = false;
    std::vector<uint8_t> out;

    void U8(uint8_t v) { out.push_back(v); }
    void U16(uint16_t v)
    {
        uint8_t b[2];
        big ? WriteBE16(b, v) : WriteLE16(b, v);
        out.insert(out.end(), b, b + 2);
    }
    void U32(uint32_t v)
    {
        uint8_t b[4];
        big ? WriteBE32(b, v) : WriteLE32(b, v);
        out.insert(out.end(), b, b + 4);
    }
    void Raw(const void* bytes, size_t n)
    {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        out.insert(out.end(), p, p + n);
    }
    void Zeros(size_t n) { out.insert(out.end(), n, 0); }
    void Counted(const char* text, size_t width)
    {
        const size_t length = std::strlen(text);
        U8(static_cast<uint8_t>(length));
        Raw(text, length);
        Zeros(width - 1 - length);
    }
};

// One 86-byte record in the given order: bounds as the order keeps them.
std::vector<uint8_t> Record(bool big, uint8_t kind, const int16_t bounds[4], uint32_t offset, uint32_t size,
                            int16_t parent = 0, const char* tool = nullptr)
{
    Bytes r{big, {}};
    for (int i = 0; i < 4; ++i)
        r.U16(static_cast<uint16_t>(bounds[i]));
    r.U8(kind);
    r.U8(1);
    r.U8(1);
    r.U8(0);
    r.U8(0);
    r.U8(big ? 3 : 8); // draw mode; Macintosh modes are 8 lower
    r.U8(1);
    r.U8(20);
    r.U16(0);          // flags
    r.U32(offset);     // Intel: u16 offset, u16 block
    r.U32(size);
    r.U16(0);
    r.U16(0);
    r.U16(1);
    r.U16(static_cast<uint16_t>(parent));
    r.Zeros(86 - 34 - 4);
    if (tool != nullptr)
        r.Raw(tool, 4);
    else
        r.Zeros(4);
    return r.out;
}

// The settings block of a fresh document with the counts a fixture needs.
std::vector<uint8_t> Settings(int16_t records, int32_t blocks, int16_t patterns, int16_t views)
{
    std::vector<uint8_t> s(ActiveDocumentState() + 6, ActiveDocumentState() + 6 + 2148);
    auto at = [&](size_t offset) { return s.data() + offset - 6; };
    WriteLE32(at(6), static_cast<uint32_t>(blocks));
    WriteLE16(at(176), static_cast<uint16_t>(records));
    WriteLE16(at(178), static_cast<uint16_t>(records));
    WriteLE16(at(118), static_cast<uint16_t>(patterns));
    WriteLE16(at(150), 0xFFFF);
    WriteLE16(at(212), 0);
    WriteLE16(at(214), 1);
    WriteLE16(at(218), static_cast<uint16_t>(views));
    std::memset(at(982), 0, 4);
    std::memset(at(1692), 0, 80);
    WriteLE32(at(2082), 0);
    return s;
}

std::vector<uint8_t> LayerRecordBytes(bool big, uint32_t listLength, uint16_t entries)
{
    Bytes l{big, {}};
    l.U32(listLength);
    l.U16(entries);
    l.U8(17);
    l.U8(1);
    l.Zeros(4);
    l.U16(0x1234); // +12 and +14 are cleared on old Macintosh files
    l.U16(0x5678);
    l.Zeros(6);
    l.Counted("Layer 1", 20);
    return l.out;
}

constexpr int16_t kRectBounds[4] = {10, 20, 30, 40};
constexpr int16_t kNoBounds[4] = {0, 0, 0, 0};

// An Intel-order file of the version: four objects (scratch, selection,
// a rectangle, a line with data), one layer, and what the version adds.
std::vector<uint8_t> IntelFile(uint8_t version)
{
    Bytes f;
    const uint32_t tableBytes = 4 * 86;
    f.U32(tableBytes);
    f.U32(16);
    f.U32(42);
    f.U32(10);
    f.Zeros(32 + 4);
    f.U8(1);
    f.U8(version);
    f.U16(0);
    if (version >= 106) {
        f.U32(12);
        f.Zeros(12);
    }
    f.Zeros(128);
    f.Raw(Settings(4, 1, 2, 0).data(), 2148);
    f.Raw(Record(false, 0, kNoBounds, 0, 0).data(), 86);
    f.Raw(Record(false, 99, kNoBounds, 0, 10).data(), 86);
    f.Raw(Record(false, 4, kRectBounds, 0, 0).data(), 86);
    f.Raw(Record(false, 3, kRectBounds, 10, 46).data(), 86);
    f.U32(0); // block table: handle, objects, used bytes, flags
    f.U32(2);
    f.U32(56);
    f.U32(0x0F); // a lock count from another run
    f.Zeros(10);
    for (int i = 0; i < 46; ++i)
        f.U8(static_cast<uint8_t>(0x40 + i));
    f.Raw(LayerRecordBytes(false, 6, 3).data(), 42);
    f.U16(0);
    f.U16(2);
    f.U16(3);
    f.Zeros(10);      // views
    f.Zeros(16);      // two patterns
    f.Zeros(1536);
    f.Zeros(96);
    f.Zeros(486);
    if (version >= 101) {
        f.U16(6);
        f.Zeros(348);
    }
    if (version >= 103) {
        for (int i = 0; i < 10; ++i)
            f.U32(i == 4 ? 132 : 0);
        f.U16(0);
        f.U16(0);
        f.Counted("Courier New", 128);
    }
    f.U32(0);
    f.U32(0);
    return f.out;
}

class FixtureFileTest : public NativeDocumentTest {};

TEST_F(FixtureFileTest, IntelVersionsReadWithWhatEachHolds)
{
    for (uint8_t version : {100, 101, 103, 105, 106, 107}) {
        SCOPED_TRACE(int(version));
        ClearAlertShown();
        ASSERT_EQ(OpenBytes(IntelFile(version)), 0);
        EXPECT_FALSE(AlertWasShown());
        const DocumentState& doc = TheDocumentState();
        ASSERT_EQ(+doc.objectCount, 4);
        EXPECT_EQ(GetObjectRecord(2)->kind, kKindRectangle);
        EXPECT_EQ(GetObjectRecord(2)->bounds[3], 40);
        const uint8_t* line = static_cast<const uint8_t*>(GetObjectDataPtr(3));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line[45], 0x40 + 45);
        EXPECT_EQ(DataBlockEntry(0)->blockFlags & kBlockLockMask, 0u);
        EXPECT_EQ(+doc.layerListEntries, 3);
        EXPECT_EQ(FindLayerOfObject(3), 0);
        EXPECT_EQ(+doc.savedBlockWord, version >= 101 ? 6 : 0);
        unsigned char name[32];
        GetFontName(1, name);
        const std::string first(reinterpret_cast<char*>(name + 1), name[0]);
        EXPECT_EQ(first, version >= 103 ? "Courier New" : "Arial");
    }
}

// A read that fails part way leaves nothing of the file's that clean-up would
// follow: the settings' undo copy, free chain and hidden container stay out
// of the state, whose counts describe the table it holds.
TEST_F(FixtureFileTest, FailedReadsLeaveNoFileIdsForTheCleanUp)
{
    constexpr size_t kSettingsAt = 56 + 128 - 6; // version 105: file offset of state +0
    struct Case {
        const char* what;
        size_t cut;          // file length, 0 = whole
        int16_t objectCount; // 0 = as built
        int16_t undoCopy;
    };
    const Case cases[] = {
        {"counts refused", 0, 5000, 3000},
        {"object table cut", 2400, 0, 3},
        {"object data cut", 2700, 0, 3},
        {"layers cut", 2760, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = IntelFile(105);
        WriteLE16(bytes.data() + kSettingsAt + 158, static_cast<uint16_t>(c.undoCopy));
        WriteLE16(bytes.data() + kSettingsAt + 76, static_cast<uint16_t>(-20000));
        WriteLE16(bytes.data() + kSettingsAt + 182, 1);
        WriteLE16(bytes.data() + kSettingsAt + 150, 3);
        if (c.objectCount != 0)
            WriteLE16(bytes.data() + kSettingsAt + 178, static_cast<uint16_t>(c.objectCount));
        if (c.cut != 0)
            bytes.resize(c.cut);
        const std::string path = dir_.file("failed.mrs");
        WriteWholeFile(path, bytes);
        int16_t file = -1;
        ASSERT_EQ(FSOpenReadOnly(path.c_str(), 0, &file), 0);
        EXPECT_LT(ReadDocument(file), 0);
        FSClose(file);

        const DocumentState& doc = TheDocumentState();
        EXPECT_EQ(+doc.undoCopyObject, -1);
        EXPECT_EQ(+doc.freeObjectHead, 0);
        EXPECT_EQ(+doc.freeObjectCount, 0);
        EXPECT_EQ(+doc.hiddenContainer, -1);
        EXPECT_LE(doc.objectCount, doc.objectCapacity);
        EXPECT_GE(GetHandleSize(doc.objectTable), ObjectTableBytes(doc.objectCapacity));
        // What Open does with a failed read, then a fresh document again.
        DisposeDocumentData(0);
        std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
        TheDocRecordStore() = DocRecordStore{};
        ASSERT_EQ(InitDocumentDefaults(kMakeNewStorage), 0);
    }
}

// A Macintosh file of version 103: big-endian records in Macintosh
// rectangle order, one shared data block, an old view, a spray shape with
// inverted bits, Macintosh text and a font that only has a Windows twin.
std::vector<uint8_t> MacintoshFile()
{
    Bytes f{true, {}};
    constexpr int16_t kRecords = 8;
    // The one data block: selection (10), text (42), polygon (24),
    // container (6), tool object (8) = 90 bytes.
    Bytes data{true, {}};
    data.U16(0);
    data.Zeros(8);
    data.Zeros(14);
    data.U16(0);     // +14 plain text
    data.Zeros(2);
    data.U32(4);     // +18 text length
    data.Zeros(16);
    data.Raw("caf\x8E", 4);
    data.U32(0);     // point block: +4 count
    data.U32(2);
    data.U32(0x00010002);
    data.U32(0x00030004);
    data.U32(0x00050006);
    data.U32(0x00070008);
    data.U16(2);
    data.U16(2);
    data.U16(4);
    data.Raw("TOOLDATA", 8);
    EXPECT_EQ(data.out.size(), 90u);

    f.U32(kRecords * 86);
    f.U32(90);
    f.U32(42);
    f.U32(26);
    f.Zeros(32 + 4);
    f.U8(0);
    f.U8(103);
    f.U16(0);

    std::vector<uint8_t> settings = Settings(kRecords, 0, 2, 1);
    auto at = [&](size_t offset) { return settings.data() + offset - 6; };
    WriteLE16(at(186), 30);
    WriteLE16(at(174), 3);
    std::memcpy(at(288), "\x04Grid", 5);
    WriteLE32(at(1692), 18);
    WriteLE16(at(1024), 5); // the current font number, reset by the fix-ups
    EXPECT_EQ(ConvertRecordByteOrder(settings.data(), GetRecordTemplate(RecordTemplate::SettingsBlock)), 2100);
    f.Raw(settings.data(), settings.size());

    const int16_t macRect[4] = {20, 10, 40, 30}; // top, left, bottom, right
    f.Raw(Record(true, 0, kNoBounds, 0, 0).data(), 86);
    f.Raw(Record(true, 99, kNoBounds, 0, 10).data(), 86);
    f.Raw(Record(true, 4, macRect, 0, 0, 5).data(), 86);
    f.Raw(Record(true, 2, macRect, 10, 42).data(), 86);
    f.Raw(Record(true, 9, macRect, 52, 24, 5).data(), 86);
    f.Raw(Record(true, 99, macRect, 76, 6).data(), 86);
    f.Raw(Record(true, 52, macRect, 82, 8, 0, "TOOL").data(), 86);
    f.Raw(Record(true, 3, macRect, 80, 46).data(), 86); // runs past the block
    f.Raw(data.out.data(), data.out.size());

    f.Raw(LayerRecordBytes(true, 10, 5).data(), 42);
    for (uint16_t id : {0, 3, 5, 6, 7})
        f.U16(id);
    f.U16(100);
    f.U16(200);
    f.U16(static_cast<uint16_t>(-2));
    f.Counted("Home", 20);
    f.Zeros(16);
    f.Zeros(1536);
    f.Zeros(96);
    f.U32(0);        // spray: unused, row bytes, top, left, bottom, right
    f.U16(2);
    f.U16(0);
    f.U16(0);
    f.U16(2);
    f.U16(9);
    f.U8(0xF0);
    f.U8(0x0F);
    f.U8(0xFF);
    f.U8(0x00);
    f.Zeros(486);
    f.U16(1);
    f.U16(2);        // first dash record: two lengths
    f.U32(0x00040000);
    f.Zeros(350 - 8);
    for (int i = 0; i < 10; ++i)
        f.U32(i == 4 ? 132 : 0);
    f.U16(0);
    f.U16(0);
    f.Counted("Geneva", 128);
    return f.out;
}

TEST_F(FixtureFileTest, MacintoshOrderIsConverted)
{
    ClearAlertShown();
    ASSERT_EQ(OpenBytes(MacintoshFile()), 0);
    EXPECT_TRUE(AlertWasShown()); // the line's data ran past the block
    const DocumentState& doc = TheDocumentState();
    EXPECT_EQ(+doc.mode, 29);
    EXPECT_EQ(+doc.penMode, 11);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ActiveDocumentState() + 288)), "Grid");
    EXPECT_EQ(ReadLE16(doc.textAttributes), 0);

    const ObjectRecord* rect = GetObjectRecord(2);
    EXPECT_EQ(rect->bounds[0], 10);
    EXPECT_EQ(rect->bounds[1], 20);
    EXPECT_EQ(rect->bounds[2], 30);
    EXPECT_EQ(rect->bounds[3], 40);
    EXPECT_EQ(rect->drawMode, 11);
    EXPECT_EQ(rect->parent, 5);

    const uint8_t* text = static_cast<const uint8_t*>(GetObjectDataPtr(3));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(ReadLE32(text + 18), 4u);
    EXPECT_EQ(std::memcmp(text + 38, "caf\xE9", 4), 0);
    const uint8_t* points = static_cast<const uint8_t*>(GetObjectDataPtr(4));
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(ReadLE32(points + 4), 2u);
    EXPECT_EQ(ReadLE32(points + 8), 0x00010002u);
    EXPECT_EQ(GetChildObject(5, -1), 2);
    EXPECT_EQ(GetChildObject(5, 1), 4);

    const ObjectRecord* tool = GetObjectRecord(6);
    EXPECT_EQ(+tool->toolCode, kParkedToolCode);
    ASSERT_EQ(+tool->dataSize, 12u);
    EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(GetObjectDataPtr(6)) + 8, "TOOL", 4), 0);
    EXPECT_EQ(+GetObjectRecord(7)->dataSize, 10u);

    const LayerRecord* layer = GetLayerRecord(0);
    EXPECT_EQ(layer->entries, 5);
    EXPECT_EQ(layer->overrideColorIndex, 0);

    ASSERT_EQ(+doc.viewCount, 1);
    const uint8_t* view = static_cast<const uint8_t*>(HLock(doc.viewTable));
    EXPECT_EQ(ReadLE32(view + 0), 200u << 16);
    EXPECT_EQ(ReadLE32(view + 4), 100u << 16);
    EXPECT_EQ(ReadLE32(view + 8), 2u << 16);
    EXPECT_EQ(view[16], 1);
    EXPECT_EQ(std::memcmp(view + 32, "\x04Home", 5), 0);

    const uint8_t* spray = static_cast<const uint8_t*>(HLock(doc.sprayShapes[0]));
    ASSERT_NE(spray, nullptr);
    EXPECT_EQ(ReadLE16(spray + 0), 9);
    EXPECT_EQ(ReadLE16(spray + 2), 2);
    EXPECT_EQ(ReadLE16(spray + 4), 2);
    EXPECT_EQ(spray[8], 0x0F);
    EXPECT_EQ(spray[11], 0xFF);

    EXPECT_EQ(+doc.savedBlockWord, 1);
    EXPECT_EQ(ReadLE16(doc.dashTable), 2);
    unsigned char name[32];
    GetFontName(1, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Arial");

    // The parked tool object survives a save as it is.
    ASSERT_EQ(Save(dir_.file("parked.mrs")), 0);
    ASSERT_EQ(Open(dir_.file("parked.mrs")), 0);
    EXPECT_EQ(+GetObjectRecord(6)->toolCode, kParkedToolCode);
    ASSERT_EQ(+GetObjectRecord(6)->dataSize, 12u);
    EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(GetObjectDataPtr(6)) + 8, "TOOL", 4), 0);
}

} // namespace
