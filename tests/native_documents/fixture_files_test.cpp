// Files built byte by byte, as older versions and the Macintosh wrote them,
// read into the active document.
#include <cstring>
#include <string>

#include "core/byte_order.h"
#include "document/byte_order_conversion.h"
#include "document/font_table.h"
#include "native_fixture.h"
#include "tests/native_documents/legacy_file_bytes.h"

using namespace native_test;

namespace {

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
