// Writing and reading back native documents: the same document for every
// kind of object, packed and plain; the header and section offsets of a small
// document; the switches held at save time; files cut short at each section.
#include <algorithm>
#include <cstring>

#include "core/byte_order.h"
#include "document/font_table.h"
#include "document/native_format.h"
#include "native_fixture.h"
#include "shapes/kinds/object_arrows.h"
#include "shapes/kinds/style_registry.h"
#include "tests/support/every_kind_document.h"

using namespace native_test;
using namespace every_kind;

namespace {

constexpr int32_t kThumbnailBytes = 40;

HGLOBAL MakeThumbnail()
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, kThumbnailBytes);
    uint8_t* bytes = static_cast<uint8_t*>(GlobalLock(block));
    // The whole block is saved, as large as the allocator made it.
    for (uint32_t i = 0; i < GlobalSize(block); ++i)
        bytes[i] = static_cast<uint8_t>(0xA0 + i);
    GlobalUnlock(block);
    return block;
}

class RoundTripTest : public NativeDocumentTest {
protected:
    // A document holding every kind the program builds, attributes of every
    // registry, shapes, a view, a record and a large object of its own block.
    void BuildFullDocument()
    {
        BuildDocumentOfEveryKind(&ids_);
        TheDocumentState().changeCount = 0;
        SetDocumentThumbnailProc(MakeThumbnail);
    }

    std::vector<int16_t> ids_;
};

TEST_F(RoundTripTest, EveryKindComesBackPlainAndPacked)
{
    BuildFullDocument();
    const std::vector<ObjectImage> before = Images();
    for (const bool packed : {true, false}) {
        SCOPED_TRACE(packed ? "packed" : "plain");
        if (!packed)
            WinplatTestKey(VK_MENU, TRUE, 0);
        const std::string first = dir_.file(packed ? "a.mrs" : "c.mrs");
        const std::string second = dir_.file(packed ? "b.mrs" : "d.mrs");
        ASSERT_EQ(Save(first), 0);
        WinplatTestKey(VK_MENU, FALSE, 0);
        EXPECT_EQ(NativeCompressionOn(), packed);
        const std::vector<uint8_t> written = ReadWholeFile(first);
        ASSERT_GT(written.size(), 56u);
        EXPECT_EQ(ReadLE16(written.data() + 54), packed ? 1 : 0);

        ASSERT_EQ(Open(first), 0);
        EXPECT_FALSE(AlertWasShown());
        ExpectSameObjects(before, Images());
        const DocumentState& doc = TheDocumentState();
        EXPECT_EQ(+doc.objectDataBlockCount, 2);
        EXPECT_EQ(+doc.viewCount, 1);
        EXPECT_EQ(static_cast<const uint8_t*>(HLock(doc.viewTable))[51], 0x5A);
        EXPECT_EQ(GetHandleSize(doc.brushShapes[20]), 36);
        EXPECT_EQ(static_cast<const uint8_t*>(HLock(doc.sprayShapes[3]))[1], 0x33 + 7);
        EXPECT_EQ(doc.dashTable[5], 0x42);
        EXPECT_EQ(CountDashPatterns(), 1);
        unsigned char name[32];
        GetFontName(2, name);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Courier New");
        EXPECT_EQ(GetDocRecordSize(kRecordCreator, kRecordType, 7), 30);
        EXPECT_EQ(+doc.arrowheadCount, 1);
        // Entry 0 of a layer list holds no id: it is saved as 0, not as
        // whatever memory held there.
        const LayerRecord* layer = GetLayerRecord(0);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(ReadLE16(static_cast<const uint8_t*>(HLock(layer->objectList))), 0);

        // A second save of what was read writes the same bytes.
        SetDocumentThumbnailProc(MakeThumbnail);
        ASSERT_EQ(Save(second), 0);
        EXPECT_TRUE(ReadWholeFile(second) == written);
    }
}

TEST_F(RoundTripTest, AltTurnsCompressionOffForEveryLaterSave)
{
    ASSERT_EQ(Save(dir_.file("one.mrs")), 0);
    WinplatTestKey(VK_MENU, TRUE, 0);
    ASSERT_EQ(Save(dir_.file("two.mrs")), 0);
    WinplatTestKey(VK_MENU, FALSE, 0);
    ASSERT_EQ(Save(dir_.file("three.mrs")), 0);
    EXPECT_EQ(ReadWholeFile(dir_.file("one.mrs"))[54], 1);
    EXPECT_EQ(ReadWholeFile(dir_.file("two.mrs"))[54], 0);
    EXPECT_EQ(ReadWholeFile(dir_.file("three.mrs"))[54], 0);
}

TEST_F(RoundTripTest, ControlLeavesTheThumbnailOutAndSpraySlotsHoldSizes)
{
    DocumentState& doc = TheDocumentState();
    Handle spray = FilledHandle(18, 1);
    doc.sprayShapes[0] = spray;
    SetDocumentThumbnailProc(MakeThumbnail);
    WinplatTestKey(VK_CONTROL, TRUE, 0);
    WinplatTestKey(VK_MENU, TRUE, 0);
    ASSERT_EQ(Save(dir_.file("ctrl.mrs")), 0);
    const std::vector<uint8_t> file = ReadWholeFile(dir_.file("ctrl.mrs"));
    EXPECT_EQ(ReadLE32(file.data() + 56), 0u);
    // The settings block in the file holds the spray size, the state the handle.
    EXPECT_EQ(ReadLE32(file.data() + 60 + 128 + (1692 - 6)), 18u);
    EXPECT_EQ(+doc.sprayShapes[0], spray);
    // The object table starts at 2,336: its first record is the scratch object.
    EXPECT_EQ(std::memcmp(file.data() + 2336, GetObjectRecord(0), 86), 0);
}

// A new document, plain: its header, and where each section starts.
TEST_F(RoundTripTest, SmallDocumentHasGoldenHeaderAndOffsets)
{
    WinplatTestKey(VK_MENU, TRUE, 0);
    SetDocumentThumbnailProc(MakeThumbnail);
    ASSERT_EQ(Save(dir_.file("small.mrs")), 0);
    const std::vector<uint8_t> file = ReadWholeFile(dir_.file("small.mrs"));
    const DocumentState& doc = TheDocumentState();
    ASSERT_EQ(+doc.objectCapacity, 52);
    ASSERT_EQ(+doc.objectDataBlockCount, 1);
    uint8_t golden[56] = {
        0x78, 0x11, 0, 0, // 52 records of 86 bytes
        0x10, 0, 0, 0,    // one block table entry
        0x2A, 0, 0, 0,    // one layer
        0x0A, 0, 0, 0,    // no views
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0,       // no ninth brush
        1, 107, 0, 0,     // Intel order, version 107, plain
    };
    // The byte lengths of brush shapes 0 to 7, loaded from the program's bitmaps.
    uint32_t brushBytes = 0;
    for (int i = 0; i < 8; ++i) {
        const uint32_t size = static_cast<uint32_t>(GetHandleSize(doc.brushShapes[i]));
        ASSERT_GE(size, 34u);
        std::memcpy(golden + 16 + 4 * i, &size, 4);
        brushBytes += size;
    }
    ASSERT_GE(file.size(), 56u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 56), std::vector<uint8_t>(golden, golden + 56));
    const uint32_t thumbnail = ReadLE32(file.data() + 56);
    ASSERT_GE(thumbnail, static_cast<uint32_t>(kThumbnailBytes));
    EXPECT_EQ(file[60], 0xA0);
    // The settings block follows the 128-byte brush table.
    const size_t settingsAt = 60 + thumbnail + 128;
    EXPECT_EQ(ReadLE16(file.data() + settingsAt + (176 - 6)), 52);
    const size_t tableAt = 2336 + thumbnail;
    EXPECT_EQ(std::memcmp(file.data() + tableAt + 86, GetObjectRecord(1), 86), 0);
    const size_t blockTableAt = tableAt + 52 * 86;
    EXPECT_EQ(ReadLE32(file.data() + blockTableAt + 8), DataBlockEntry(0)->usedBytes);
    EXPECT_EQ(ReadLE32(file.data() + blockTableAt), 0u); // handles are not stored
    const size_t layersAt = blockTableAt + 16 + DataBlockEntry(0)->usedBytes;
    EXPECT_EQ(ReadLE32(file.data() + layersAt), 2u); // the list's length, not its handle
    const size_t viewsAt = layersAt + 42 + 2;
    const size_t colorsAt = viewsAt + 10 + static_cast<size_t>(doc.fillPatternCount) * 8;
    // Brush shapes 8 to 39 and the spray shapes follow, by the sizes in the
    // block-size table and in the settings block.
    for (int i = 0; i < 32; ++i)
        brushBytes += ReadLE32(file.data() + 60 + thumbnail + 4 * i);
    uint32_t sprayBytes = 0;
    for (int i = 0; i < 20; ++i)
        sprayBytes += ReadLE32(file.data() + settingsAt + (1692 - 6) + 4 * i);
    EXPECT_GT(sprayBytes, 0u);
    const size_t reservedAt = colorsAt + 1536 + 96 + brushBytes + sprayBytes;
    const size_t optionalSizesAt = reservedAt + 486 + 350;
    const uint32_t fontBytes = ReadLE32(file.data() + optionalSizesAt + 16);
    EXPECT_EQ(fontBytes, 132u); // the default font
    size_t storeAt = optionalSizesAt + 40;
    for (int i = 0; i < 6; ++i)
        storeAt += ReadLE32(file.data() + optionalSizesAt + 4 * i);
    const uint32_t indexBytes = ReadLE32(file.data() + storeAt);
    const uint32_t heapBytes = ReadLE32(file.data() + storeAt + 4 + indexBytes);
    EXPECT_EQ(file.size(), storeAt + 8 + indexBytes + heapBytes);
}

TEST_F(RoundTripTest, LargeTablesKeepTheirPieceLayout)
{
    for (int i = 0; i < 800; ++i)
        MakeObject(kKindRectangle);
    const int16_t last = MakeTextObject("last");
    ASSERT_GT(+TheDocumentState().objectCapacity, 762);
    WinplatTestKey(VK_MENU, TRUE, 0);
    ASSERT_EQ(Save(dir_.file("big.mrs")), 0);
    const std::vector<uint8_t> file = ReadWholeFile(dir_.file("big.mrs"));
    const int32_t capacity = TheDocumentState().objectCapacity;
    EXPECT_EQ(ReadLE32(file.data()), static_cast<uint32_t>(ObjectTableBytes(capacity)));
    // Record 762 lies behind the 4 unused bytes of the first piece.
    EXPECT_EQ(std::memcmp(file.data() + 2336 + 65536, GetObjectRecord(762), 86), 0);
    const ObjectRecord before = *GetObjectRecord(last);
    ASSERT_EQ(Open(dir_.file("big.mrs")), 0);
    EXPECT_EQ(GetObjectRecord(last)->kind, kKindText);
    EXPECT_EQ(std::memcmp(GetObjectRecord(last)->bounds, before.bounds, 8), 0);
    EXPECT_EQ(std::memcmp(static_cast<uint8_t*>(GetObjectDataPtr(last)) + 38, "last", 4), 0);
}

TEST_F(RoundTripTest, EveryCutGivesAnErrorOrARepairWithoutLeaks)
{
    MakeObject(kKindLine, 46, 1);
    uint8_t arrows[32] = {0};
    arrows[30] = 1;
    FindOrAddArrow(arrows);
    TheDocumentState().sprayShapes[1] = FilledHandle(16, 3);
    for (const bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed" : "plain");
        WinplatTestKey(VK_MENU, packed ? FALSE : TRUE, 0);
        ResetNativeCompression();
        ASSERT_EQ(Open(dir_.file("none")), 98);
        MakeObject(kKindLine, 46, 1);
        ASSERT_EQ(Save(dir_.file("whole.mrs")), 0);
        const std::vector<uint8_t> whole = ReadWholeFile(dir_.file("whole.mrs"));
        ASSERT_EQ(Open(dir_.file("whole.mrs")), 0);
        // The first alert of the program keeps its dialog resources.
        WinplatTestPressInNextDialog(IDOK);
        AlertWithStringId(kFileDamagedString, -39, kRecoveryLocation);
        const int blocksBefore = HeapBlocks();
        for (size_t cut = 0; cut < whole.size(); cut += (cut < 2400 ? 97 : packed ? 29 : 11)) {
            SCOPED_TRACE(cut);
            ClearAlertShown();
            const int16_t result = OpenBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + cut));
            EXPECT_TRUE(result < 0 || AlertWasShown()) << result;
            if (cut < 2336) {
                EXPECT_EQ(result, kNativeFileTooShort);
            }
        }
        ASSERT_EQ(Open(dir_.file("whole.mrs")), 0);
        EXPECT_EQ(HeapBlocks(), blocksBefore);
    }
}

TEST_F(RoundTripTest, ForeignHeadersAreNotNativeDocuments)
{
    WinplatTestKey(VK_MENU, TRUE, 0);
    ASSERT_EQ(Save(dir_.file("good.mrs")), 0);
    const std::vector<uint8_t> good = ReadWholeFile(dir_.file("good.mrs"));
    struct Case {
        size_t offset;
        uint8_t value;
    } cases[] = {{53, 201}, {53, 99}, {52, 2}, {3, 0x7F}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.offset] = c.value;
        EXPECT_EQ(OpenBytes(bad), kNotNativeDocument) << c.offset << " " << int(c.value);
    }
}

// Counts of the settings block that the sections cannot hold.
TEST_F(RoundTripTest, CountsBeyondTheirSectionsAreRefused)
{
    MakeObject(kKindContainer, 10, 0);
    WinplatTestKey(VK_MENU, TRUE, 0);
    ASSERT_EQ(Save(dir_.file("good.mrs")), 0);
    const std::vector<uint8_t> good = ReadWholeFile(dir_.file("good.mrs"));
    const size_t settings = 60 + 128 - 6;
    struct Case {
        size_t stateOffset;
        int16_t value;
    } cases[] = {
        {176, 1},     {176, 32767}, {178, 60},  {178, 1}, // capacity and records in use
        {6, 9},       {6, -1},                            // data blocks
        {214, 2},     {214, 0},     {212, 1},             // layers, current layer
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        WriteLE16(bad.data() + settings + c.stateOffset, static_cast<uint16_t>(c.value));
        if (c.stateOffset == 6)
            WriteLE32(bad.data() + settings + 6, static_cast<uint32_t>(static_cast<int32_t>(c.value)));
        EXPECT_EQ(OpenBytes(bad), kNotNativeDocument) << c.stateOffset << " " << c.value;
    }
}

} // namespace

namespace {

// Containers that hold each other, or share a child, are no tree.
TEST_F(RoundTripTest, ContainerCyclesAreRefused)
{
    const int16_t outer = MakeObject(kKindContainer, 10, 0);
    const int16_t inner = MakeObject(kKindContainer, 10, 0);
    const int16_t leaf = MakeObject(kKindOval);
    std::memset(GetObjectDataPtr(outer), 0, 10);
    std::memset(GetObjectDataPtr(inner), 0, 10);
    InsertObject(outer, inner, kInsertAppend);
    WinplatTestKey(VK_MENU, TRUE, 0);
    for (const int16_t second : {outer, leaf}) {
        SCOPED_TRACE(second);
        // inner lists `second` behind the store's back.
        uint8_t* data = static_cast<uint8_t*>(GetObjectDataPtr(inner));
        WriteLE16(data, 1);
        WriteLE16(data + 2, static_cast<uint16_t>(second));
        if (second == leaf) {
            uint8_t* outerData = static_cast<uint8_t*>(GetObjectDataPtr(outer));
            WriteLE16(outerData, 2);
            WriteLE16(outerData + 4, static_cast<uint16_t>(leaf));
        }
        ASSERT_EQ(Save(dir_.file("cycle.mrs")), 0);
        ClearAlertShown();
        const std::vector<uint8_t> bytes = ReadWholeFile(dir_.file("cycle.mrs"));
        std::vector<uint8_t> kept = bytes;
        EXPECT_EQ(OpenBytes(kept), kNotNativeDocument);
        // Open left a new document: build the same objects again.
        ASSERT_EQ(MakeObject(kKindContainer, 10, 0), outer);
        ASSERT_EQ(MakeObject(kKindContainer, 10, 0), inner);
        ASSERT_EQ(MakeObject(kKindOval), leaf);
        std::memset(GetObjectDataPtr(outer), 0, 10);
        std::memset(GetObjectDataPtr(inner), 0, 10);
        InsertObject(outer, inner, kInsertAppend);
    }
}

} // namespace
