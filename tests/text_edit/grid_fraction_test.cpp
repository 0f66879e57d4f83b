// The grid fraction services: "a/b" texts and the spacing that follows from
// the measuring unit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/active_document.h"
#include "core/extended.h"
#include "document/document_state.h"
#include "text/grid_fraction.h"

namespace {

class GridFractionTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::memset(ActiveDocumentState(), 0, kDocumentStateSize);
        TheDocumentState().resolution = 72 * 65536;
        StoreExtended80(0.125L, TheDocumentState().gridFraction.bytes);
        StoreExtended80(9.0L, TheDocumentState().layoutSpacing.bytes);
    }
    void TearDown() override { std::memset(ActiveDocumentState(), 0, kDocumentStateSize); }

    static void Set(const std::string& text)
    {
        unsigned char counted[256];
        counted[0] = static_cast<unsigned char>(text.size());
        std::memcpy(counted + 1, text.data(), text.size());
        SetGridFraction(counted);
    }
    static long double Fraction() { return LoadExtended80(TheDocumentState().gridFraction.bytes); }
    static long double Spacing() { return LoadExtended80(TheDocumentState().layoutSpacing.bytes); }
};

TEST_F(GridFractionTest, TextsGiveTheirFraction)
{
    struct Case {
        const char* text;
        long double fraction;
    } cases[] = {
        {"1/8", 0.125L},   {"3", 3.0L},        {"1/0", 1.0L},     {"0.5/2", 0.25L},
        {"1/4/9", 0.25L},  {" -3/ 4", -0.75L}, {"abc/4", 0.0L},   {"", 0.0L},
        {"2e1/8", 2.5L},   {"1/2x", 0.5L},     {"1/", 1.0L},      {"/4", 0.0L},
    };
    for (const Case& c : cases) {
        StoreExtended80(99.0L, TheDocumentState().gridFraction.bytes);
        Set(c.text);
        EXPECT_EQ(Fraction(), c.fraction) << c.text;
    }
}

TEST_F(GridFractionTest, SpacingFollowsOnlyWhenRecalculated)
{
    Set("1/4");
    EXPECT_EQ(Spacing(), 9.0L);
    RecalcGridSpacing();
    EXPECT_EQ(Spacing(), 18.0L);

    // A centimetre unit (28.346 points) with the default 1/8.
    TheDocumentState().resolution = 1857713; // 28.3464 x 65536, rounded
    Set("1/8");
    RecalcGridSpacing();
    EXPECT_EQ(Spacing(), 1857713.0L / 65536.0L * 0.125L);
}

TEST_F(GridFractionTest, TheLengthByteBoundsTheText)
{
    // Characters past the count are not part of the text.
    unsigned char counted[] = {1, '3', '/', '4'};
    SetGridFraction(counted);
    EXPECT_EQ(Fraction(), 3.0L);
    SetGridFraction(nullptr);
    EXPECT_EQ(Fraction(), 3.0L);
}

} // namespace
