// The style registries: find-or-add by content with stable indexes, colour
// pairs with kept sides, dash entries read back, and growth failures reported
// as no entry rather than as the last one.
#include <array>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "basalt/basalt.h"
#include "basalt/dcluster.h"
#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/memory.h"
#include "core/services.h"
#include "shapes/kinds/style_registry.h"
#include "win/testing/memory.h"

namespace {

using Color = std::array<uint8_t, kColorStructSize>;

Color NamedColor(const std::string& name, uint16_t red, uint16_t cyan = 0)
{
    Color c{};
    c[0] = 0x01; // flags
    std::memcpy(&c[2], &red, 2);
    std::memcpy(&c[8], &cyan, 2);
    c[16] = static_cast<uint8_t>(name.size());
    std::memcpy(&c[17], name.data(), name.size());
    return c;
}

DashRecord Dash(std::initializer_list<int> points)
{
    DashRecord d = {};
    for (int p : points)
        d.lengths[d.count++] = p * kFixedOne;
    return d;
}

class StyleRegistryTest : public testing::Test {
protected:
    void SetUp() override
    {
        MakeServiceThunk();
        ASSERT_EQ(NewColorRegistries(), 0);
        ASSERT_EQ(NewDashRegistry(), 0);
        savedPair_ = GetAppGlobalShort(160);
    }

    void TearDown() override
    {
        WinplatResetMemoryTesting();
        SetAppGlobalShort(160, savedPair_);
        ActiveDocumentBlock& doc = ActiveDocument();
        for (void** registry : {&doc.namedColorRegistry, &doc.colorPairRegistry, &doc.dashRegistry}) {
            ClusterDispose(static_cast<DCluster*>(*registry));
            *registry = nullptr;
        }
        InitBasalt(nullptr);
        FreeServiceThunk();
    }

    int16_t savedPair_ = 0;
};

} // namespace

TEST_F(StyleRegistryTest, NamedColoursAreFoundByTheirKeyAndKeepTheirIndexes)
{
    Color red = NamedColor("Red", 0xFFFF);
    Color blue = NamedColor("Blue", 0);
    EXPECT_EQ(FindNamedColor(red.data()), 0);
    EXPECT_EQ(FindOrAddNamedColor(red.data()), 1);
    EXPECT_EQ(FindOrAddNamedColor(blue.data()), 2);
    EXPECT_EQ(FindOrAddNamedColor(red.data()), 1);

    // Only the CMYK words differ: another colour.
    Color redPrint = NamedColor("Red", 0xFFFF, 0x1234);
    EXPECT_EQ(FindOrAddNamedColor(redPrint.data()), 3);

    // Bytes past the name are not part of the key.
    Color redAgain = red;
    redAgain[40] = 0x77;
    EXPECT_EQ(FindNamedColor(redAgain.data()), 1);

    Color out{};
    EXPECT_EQ(GetNamedColorEntry(2, out.data()), 1);
    EXPECT_EQ(out, blue);
    EXPECT_EQ(GetNamedColorEntry(4, out.data()), 0);
    EXPECT_EQ(GetNamedColorEntry(0, out.data()), 0);
    EXPECT_EQ(ClusterGetNumItems(static_cast<DCluster*>(ActiveDocument().namedColorRegistry)), 3);
}

TEST_F(StyleRegistryTest, RegisterColorPairTakesColoursNoneAndKeptSides)
{
    Color red = NamedColor("Red", 0xFFFF);
    Color blue = NamedColor("Blue", 0);
    DCluster* pairs = static_cast<DCluster*>(ActiveDocument().colorPairRegistry);

    // Two plain sides: no pair, nothing registered.
    EXPECT_EQ(RegisterColorPair(nullptr, nullptr), 0);
    EXPECT_EQ(pairs->GetNumItems(), 0);

    EXPECT_EQ(RegisterColorPair(red.data(), blue.data()), 1);
    EXPECT_EQ(RegisterColorPair(nullptr, blue.data()), 2);
    EXPECT_EQ(RegisterColorPair(red.data(), blue.data()), 1);
    ColorPair pair{};
    ASSERT_EQ(GetColorPairEntry(2, &pair), 1);
    EXPECT_EQ(pair.fore, 0);
    EXPECT_EQ(pair.back, 2);

    // Keeping the foreground of the current pair 1 (red) with a new background.
    SetAppGlobalShort(160, 1);
    Color green = NamedColor("Green", 0x10);
    int32_t kept = RegisterColorPair(KeepCurrentColor(), green.data());
    ASSERT_EQ(GetColorPairEntry(kept, &pair), 1);
    EXPECT_EQ(pair.fore, 1);
    EXPECT_EQ(pair.back, FindNamedColor(green.data()));

    // Without a current pair a kept side is none.
    SetAppGlobalShort(160, 0);
    EXPECT_EQ(RegisterColorPair(KeepCurrentColor(), nullptr), 0);
    EXPECT_EQ(RegisterColorPair(KeepCurrentColor(), blue.data()), 2);
}

TEST_F(StyleRegistryTest, ClearColorSpecClearsOnlyTheFlagsAndTheNameLength)
{
    Color red = NamedColor("Red", 0xFFFF);
    Color cleared = red;
    EXPECT_EQ(ClearColorSpec(cleared.data()), 0);
    Color expected = red;
    expected[0] = expected[1] = expected[16] = 0;
    EXPECT_EQ(cleared, expected);
    EXPECT_EQ(ClearColorSpec(nullptr), -1);
}

TEST_F(StyleRegistryTest, DashPatternsAreFoundByTheirLengthsAndReadBack)
{
    DashRecord a = Dash({10, 4});
    DashRecord b = Dash({20, 4, 6, 4});
    EXPECT_EQ(FindOrAddDashPattern(&a), 1);
    EXPECT_EQ(FindOrAddDashPattern(&b), 2);
    // Stale bytes past the count do not make another pattern.
    DashRecord stale = a;
    stale.lengths[5] = 99 * kFixedOne;
    EXPECT_EQ(FindOrAddDashPattern(&stale), 1);
    EXPECT_EQ(CountDashPatterns(), 2);

    // The element is the record and two zero bytes.
    DCluster* dashes = static_cast<DCluster*>(ActiveDocument().dashRegistry);
    const signed char* element = dashes->GetClusterObjPtr(1);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element[58], 0);
    EXPECT_EQ(element[59], 0);

    DashRecord out{};
    ASSERT_EQ(GetDashPatternEntry(2, &out), 1);
    EXPECT_EQ(DashRecordsEqual(&out, &b), 1);
    EXPECT_EQ(GetDashPatternEntry(3, &out), 0);

    // A single length is the solid line: the entry exists but is no dash.
    DashRecord single = SolidDashRecord();
    EXPECT_EQ(FindOrAddDashPattern(&single), 3);
    EXPECT_EQ(GetDashPatternEntry(3, &out), 0);
}

TEST_F(StyleRegistryTest, DashCountsPastTheRecordAreRefused)
{
    DashRecord tooMany = Dash({1, 2});
    tooMany.count = 15;
    EXPECT_EQ(AddDashPattern(&tooMany), 0);
    EXPECT_EQ(CountDashPatterns(), 0);

    // An element as a document could bring it, with a count of 200.
    DashRegistryEntry crafted = {};
    crafted.dash.count = 200;
    DCluster* dashes = static_cast<DCluster*>(ActiveDocument().dashRegistry);
    ASSERT_EQ(dashes->Add(reinterpret_cast<signed char*>(&crafted)), 1);
    DashRecord out = Dash({7, 7});
    EXPECT_EQ(GetDashPatternEntry(1, &out), 0);
    Fixed untouched = out.lengths[0];
    EXPECT_EQ(untouched, 7 * kFixedOne);
    EXPECT_EQ(FindDashPattern(&crafted.dash), 1);
}

TEST_F(StyleRegistryTest, ARegistryThatCannotGrowAnswersNoEntry)
{
    // The first growth makes three slots; the fourth entry needs a resize.
    DashRecord dashes[3] = {Dash({1, 1}), Dash({2, 2}), Dash({3, 3})};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(AddDashPattern(&dashes[i]), i + 1);

    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    DashRecord fourth = Dash({4, 4});
    EXPECT_EQ(FindOrAddDashPattern(&fourth), 0);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(CountDashPatterns(), 3);
    // What is there is still found.
    EXPECT_EQ(FindOrAddDashPattern(&dashes[2]), 3);

    // An empty registry fails on its first entry; a pair with a colour that
    // could not be registered is no pair, not a pair with that side empty.
    Color red = NamedColor("Red", 0xFFFF);
    EXPECT_EQ(FindOrAddNamedColor(red.data()), 0);
    EXPECT_EQ(RegisterColorPair(red.data(), nullptr), 0);
    ColorPair pair = {0, 1};
    EXPECT_EQ(FindOrAddColorPair(&pair), 0);

    WinplatResetMemoryTesting();
    EXPECT_EQ(FindOrAddDashPattern(&fourth), 4);
    EXPECT_EQ(RegisterColorPair(red.data(), nullptr), 1);
}

TEST_F(StyleRegistryTest, WithoutRegistriesNothingIsFoundOrAdded)
{
    ActiveDocumentBlock& doc = ActiveDocument();
    void* kept = doc.dashRegistry;
    doc.dashRegistry = nullptr;
    DashRecord a = Dash({10, 4});
    EXPECT_EQ(FindOrAddDashPattern(&a), 0);
    EXPECT_EQ(CountDashPatterns(), 0);
    doc.dashRegistry = kept;
    EXPECT_EQ(FindOrAddDashPattern(nullptr), 0);
    EXPECT_EQ(CountDashPatterns(), 0);
}
