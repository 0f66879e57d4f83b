// The native block: a selection carried into another document under new ids
// and fonts, the visible layers of a whole document, and damaged framing.
#include <cstring>
#include <string>

#include "core/app_globals.h"
#include "core/byte_order.h"
#include "document/flatten.h"
#include "document/font_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "mrsole/native_data.h"
#include "place_fixture.h"

using namespace place_test;
using native_test::TextWithFont;

namespace {

class NativeDataTest : public PlaceDocumentTest {
protected:
    void TearDown() override
    {
        if (block_ != 0)
            DisposeHandle(block_);
        PlaceDocumentTest::TearDown();
    }

    // A new document as Open makes one (the named file is missing).
    void SwitchToNewDocument()
    {
        ASSERT_EQ(Open(dir_.file("missing")), 98);
        mrsole::_InitOleCore(GetServiceEntry());
    }

    std::vector<uint8_t> BlockBytes() const
    {
        const auto* bytes = static_cast<const uint8_t*>(HLock(block_));
        return std::vector<uint8_t>(bytes, bytes + GetHandleSize(block_));
    }

    Handle block_ = 0;
};

TEST_F(NativeDataTest, SelectionTravelsToAnotherDocumentUnderNewIdsAndFonts)
{
    // Both calls go through the library's exports.
    char courier[] = "\x0b" "Courier New";
    int16_t number = 0;
    ASSERT_EQ(GetFontNumber(courier, &number), 2);
    const int16_t rect = MakeObject(kKindRectangle);
    const int16_t text = MakeObject(kKindText);
    std::vector<uint8_t> data = TextWithFont(2);
    ASSERT_EQ(SetObjectData(text, data.data(), static_cast<int32_t>(data.size())), 1);
    MakeObject(kKindLine, 46, 7); // not selected: stays behind
    AddToSelection(rect);
    AddToSelection(text);

    block_ = OleGetNative(1, kSelectionObject);
    ASSERT_NE(block_, mrsole::kNativeFailed);
    std::vector<uint8_t> bytes = BlockBytes();
    ASSERT_GE(bytes.size(), 16u);
    const uint32_t len1 = ReadLE32(bytes.data());
    const uint32_t len2 = ReadLE32(bytes.data() + 4);
    EXPECT_EQ(len1, 3u * kFlattenSlotBytes);
    EXPECT_EQ(len2, data.size());
    const uint8_t* fonts = bytes.data() + 8 + len1 + len2;
    EXPECT_EQ(bytes.size(), 8 + len1 + len2 + 8 + ReadLE32(fonts + 4));
    EXPECT_EQ(GetAppGlobalShort(274), 0);

    // The receiver already holds objects and knows Times New Roman first.
    SwitchToNewDocument();
    char times[] = "\x0f" "Times New Roman";
    ASSERT_EQ(GetFontNumber(times, &number), 2);
    const int16_t mine = MakeObject(kKindPolygon, 8);
    AddToSelection(mine);

    ASSERT_EQ(OlePutNative(block_, kSelectionObject), 1);
    EXPECT_EQ(GetAppGlobalShort(274), 0);
    EXPECT_EQ(GetSelectionState(), 1);
    ASSERT_EQ(CountSelected(), 2) << "only the pasted objects are selected";
    const int16_t first = GetSelectedObject(0);
    const int16_t second = GetSelectedObject(1);
    EXPECT_NE(first, mine);
    EXPECT_NE(second, mine);
    EXPECT_EQ(Kinds({first, second}), (std::vector<uint8_t>{kKindRectangle, kKindText}));
    EXPECT_EQ(LayerIds(0), (std::vector<int16_t>{mine, first, second}));
    const auto* pasted = static_cast<const uint8_t*>(GetObjectDataPtr(second));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(ReadLE16(pasted + every_kind::PlainTextFontAt(2)), 3);
    unsigned char name[32];
    GetFontName(3, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Courier New");
}

TEST_F(NativeDataTest, WholeDocumentTakesTheVisibleLayersOnly)
{
    const int16_t bottom = MakeObject(kKindRectangle);
    AddLayer(false, [&] { MakeObject(kKindLine, 46, 1); });
    AddLayer(true, [&] {
        MakeObject(kKindOval);
        MakeObject(kKindPolygon, 8);
    });
    const std::vector<int16_t> hidden = LayerIds(1);
    const std::vector<int16_t> shown = LayerIds(2);

    block_ = mrsole::_GetNative(0, 0);
    ASSERT_NE(block_, mrsole::kNativeFailed);
    // The gathering leaves the document as it was.
    EXPECT_EQ(LayerIds(0), (std::vector<int16_t>{bottom}));
    EXPECT_EQ(LayerIds(1), hidden);
    EXPECT_EQ(LayerIds(2), shown);
    for (int16_t id : {bottom, shown[0], shown[1]})
        EXPECT_EQ(GetObjectRecord(id)->parent, 0);

    SwitchToNewDocument();
    ASSERT_EQ(mrsole::_PutNative(static_cast<int32_t>(block_), 0, kSelectionObject), 1);
    ASSERT_EQ(CountSelected(), 3);
    EXPECT_EQ(Kinds({GetSelectedObject(0), GetSelectedObject(1), GetSelectedObject(2)}),
              (std::vector<uint8_t>{kKindRectangle, kKindOval, kKindPolygon}));
}

TEST_F(NativeDataTest, EveryLayerHiddenGivesAnEmptyContainer)
{
    MakeObject(kKindRectangle);
    GetLayerRecord(0)->active = 0;
    block_ = mrsole::_GetNative(0, 0);
    ASSERT_NE(block_, mrsole::kNativeFailed);
    std::vector<uint8_t> bytes = BlockBytes();
    EXPECT_EQ(ReadLE32(bytes.data()), static_cast<uint32_t>(kFlattenSlotBytes)) << "the container's slot alone";
    EXPECT_EQ(ReadLE32(bytes.data() + 4), 0u);

    SwitchToNewDocument();
    ASSERT_EQ(mrsole::_PutNative(static_cast<int32_t>(block_), 0, kSelectionObject), 1);
    EXPECT_EQ(CountSelected(), 0);
}

// Lengths that reach past the handle are refused before anything is read or
// changed.
TEST_F(NativeDataTest, DamagedFramingIsRefusedWithoutReadingPastTheBlock)
{
    const int16_t rect = MakeObject(kKindRectangle);
    AddToSelection(rect);
    Handle good = mrsole::_GetNative(1, kSelectionObject);
    ASSERT_NE(good, mrsole::kNativeFailed);
    const auto* goodBytes = static_cast<const uint8_t*>(HLock(good));
    const std::vector<uint8_t> whole(goodBytes, goodBytes + GetHandleSize(good));
    DisposeHandle(good);
    const uint32_t len1 = ReadLE32(whole.data());

    struct Case {
        const char* damage;
        size_t keep;       // bytes kept of the good block
        int offset;        // a u32 written there, unless negative
        uint32_t value;
    } cases[] = {
        {"shorter than the framing", 5, -1, 0},
        {"records beyond the handle", whole.size(), 0, 0xFFFFFFF0u},
        {"data beyond the handle", whole.size(), 4, 0x7FFFFFFFu},
        {"both lengths wrapping round", whole.size(), 4, 0xFFFFFFFFu - len1 + 9},
        {"no room for the font table", 8 + len1 + 4, -1, 0},
        {"font table longer than the rest", whole.size(), static_cast<int>(8 + len1 + 4), 0x10000u},
    };
    const std::vector<int16_t> before = LayerIds(0);
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.keep));
        if (c.offset >= 0)
            WriteLE32(bytes.data() + c.offset, c.value);
        Handle damaged = NewHandle(static_cast<int32_t>(bytes.size()), 0);
        ASSERT_NE(damaged, 0u);
        std::memcpy(HLock(damaged), bytes.data(), bytes.size());
        EXPECT_EQ(mrsole::_PutNative(static_cast<int32_t>(damaged), 0, kSelectionObject), 0) << c.damage;
        EXPECT_EQ(CountSelected(), 1) << c.damage << ": the selection is untouched";
        EXPECT_EQ(LayerIds(0), before) << c.damage;
        EXPECT_EQ(GetAppGlobalShort(274), 0) << c.damage;
        DisposeHandle(damaged);
    }
    EXPECT_EQ(mrsole::_PutNative(0, 0, kSelectionObject), 0);
}

} // namespace

namespace {

// The library's start: called before the frame exists it keeps no main
// window; called again it takes the frame and the active document's state.
TEST_F(NativeDataTest, InitOleCoreTakesTheFrameAndTheActiveState)
{
    SetAppGlobalShort(257, 0);
    OleInitCore(GetServiceEntry());
    EXPECT_EQ(mrsole::OleState().mainWindow, 0);
    EXPECT_EQ(mrsole::OleState().documentState, ActiveDocumentState());

    SetAppGlobalShort(257, 0x1234);
    OleInitCore(GetServiceEntry());
    EXPECT_EQ(mrsole::OleState().mainWindow, 0x1234);
    SetAppGlobalShort(257, 0);

    // Without the service entry nothing can be reached: both calls fail.
    mrsole::_InitOleCore(nullptr);
    EXPECT_EQ(mrsole::_GetNative(1, kSelectionObject), mrsole::kNativeFailed);
    EXPECT_EQ(mrsole::_PutNative(5, 0, kSelectionObject), 0);
}

} // namespace
