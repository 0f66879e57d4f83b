// Pattern values: the ordered-dither greys, list entries from the built-in
// table, and brushes whose set bits paint in the text colour (read back from
// the pixels of a memory DC).
#include <bit>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/active_document.h"
#include "core/memory.h"
#include "shell/palettes/pattern_brushes.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/testing/memory.h"

namespace {

constexpr int32_t kCountField = 118;
constexpr int32_t kListField = 2754;

using Pattern = std::vector<uint8_t>;

Pattern Bits(int16_t value, uint8_t fill = 0x5A)
{
    Pattern bits(8, fill);
    CopyPatternBits(bits.data(), value);
    return bits;
}

int SetBits(const Pattern& bits)
{
    int n = 0;
    for (uint8_t b : bits)
        n += std::popcount(b);
    return n;
}

class PatternTest : public testing::Test {
protected:
    void SetUp() override
    {
        WinplatResetMemoryTesting();
        std::memcpy(&savedCount_, ActiveDocumentState() + kCountField, 2);
        std::memcpy(&savedList_, ActiveDocumentState() + kListField, 4);
        SetList(0, 0);
        ASSERT_TRUE(CreateGrayPatternBitmap());
    }

    void TearDown() override
    {
        WinplatResetMemoryTesting();
        DeleteGrayPatternBitmap();
        if (List() != 0)
            DisposeHandle(List());
        std::memcpy(ActiveDocumentState() + kCountField, &savedCount_, 2);
        std::memcpy(ActiveDocumentState() + kListField, &savedList_, 4);
    }

    static void SetList(Handle list, int16_t count)
    {
        std::memcpy(ActiveDocumentState() + kListField, &list, 4);
        std::memcpy(ActiveDocumentState() + kCountField, &count, 2);
    }
    static Handle List()
    {
        Handle list;
        std::memcpy(&list, ActiveDocumentState() + kListField, 4);
        return list;
    }
    static int16_t Count()
    {
        int16_t count;
        std::memcpy(&count, ActiveDocumentState() + kCountField, 2);
        return count;
    }

    int16_t savedCount_ = 0;
    Handle savedList_ = 0;
};

// A 16 x 16 memory DC painted with a brush in red text on a blue background.
class PaintedSquare {
public:
    explicit PaintedSquare(HBRUSH brush)
    {
        dc_ = CreateCompatibleDC(0);
        bitmap_ = CreateBitmap(16, 16, 1, 24, nullptr);
        old_ = SelectObject(dc_, bitmap_);
        SetTextColor(dc_, RGB(255, 0, 0));
        SetBkColor(dc_, RGB(0, 0, 255));
        RECT all = {0, 0, 16, 16};
        FillRect(dc_, &all, brush);
    }
    ~PaintedSquare()
    {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    PaintedSquare(const PaintedSquare&) = delete;
    PaintedSquare& operator=(const PaintedSquare&) = delete;

    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

    // Every pixel against the pattern: set bits red, clear bits blue.
    bool Shows(const Pattern& bits) const
    {
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                bool set = (bits[y % 8] >> (7 - x % 8)) & 1;
                if (At(x, y) != (set ? RGB(255, 0, 0) : RGB(0, 0, 255)))
                    return false;
            }
        return true;
    }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

} // namespace

TEST_F(PatternTest, GreysAreNestedOrderedDithersFromWhiteToBlack)
{
    EXPECT_EQ(Bits(154), Pattern(8, 0x00));
    EXPECT_EQ(Bits(254), Pattern(8, 0xFF));
    EXPECT_EQ(Bits(204), (Pattern{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}));
    Pattern plain(8, 0);
    EXPECT_EQ(MakeGreyPatternBits(plain.data(), 204, 0), 0);
    EXPECT_EQ(plain, (Pattern{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}));

    // Every grey darkens its lighter neighbour: its black pixels include the
    // other's, and it has 64 - (100 - p) x 64 / 100 of them.
    Pattern lighter = Bits(154);
    for (int16_t value = 155; value <= 254; ++value) {
        Pattern bits = Bits(value);
        int p = value - 154;
        EXPECT_EQ(SetBits(bits), 64 - (100 - p) * 64 / 100) << value;
        for (int row = 0; row < 8; ++row)
            EXPECT_EQ(bits[row] & lighter[row], lighter[row]) << value;
        lighter = bits;
    }

    for (int16_t value : {0, 1, 153, 255, -1}) {
        Pattern bits(8, 0x5A);
        EXPECT_EQ(MakeGreyPatternBits(bits.data(), value, 1), 1) << value;
        EXPECT_EQ(bits, Pattern(8, 0x5A)) << value;
    }
}

TEST_F(PatternTest, TheBuiltInTableKeepsItsNamedEntries)
{
    LoadPatternTable();
    ASSERT_EQ(Count(), 120);
    ASSERT_EQ(GetHandleSize(List()), 2 + 120 * 8);
    const uint8_t* list = static_cast<const uint8_t*>(HLock(List()));
    EXPECT_EQ(list[0] | list[1] << 8, 120);
    GlobalUnlock(static_cast<HGLOBAL>(List()));

    const Pattern checker = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    EXPECT_EQ(Bits(1), Pattern(8, 0xFF));
    EXPECT_EQ(Bits(20), Pattern(8, 0x00));
    EXPECT_EQ(Bits(4), checker);
    EXPECT_EQ(Bits(60), checker);
    EXPECT_EQ(Bits(100), Pattern(8, 0xFF));
    EXPECT_EQ(Bits(204), Bits(204, 0)); // greys do not depend on what out held

    // None, values between the list and the greys, and 255 leave out alone.
    for (int16_t value : {0, 121, 153, 255, -3}) {
        Pattern bits(8, 0x5A);
        EXPECT_EQ(CopyPatternBits(bits.data(), value), 1) << value;
        EXPECT_EQ(bits, Pattern(8, 0x5A)) << value;
    }
}

TEST_F(PatternTest, ListEntriesAreReadOnlyWhereTheListHoldsThem)
{
    // A new document counts 120 patterns before its list is loaded.
    Handle empty = NewHandle(0, GMEM_MOVEABLE);
    SetList(empty, 120);
    Pattern bits(8, 0x5A);
    EXPECT_EQ(CopyPatternBits(bits.data(), 1), 1);
    EXPECT_EQ(bits, Pattern(8, 0x5A));
    EXPECT_EQ(Bits(254), Pattern(8, 0xFF));

    // A list that cannot be sized counts no patterns (the first allocation
    // loads the resource; the list's resize comes after it).
    WinplatFailAllocation(2, WINPLAT_FAIL_ALWAYS);
    LoadPatternTable();
    WinplatResetMemoryTesting();
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(CopyPatternBits(bits.data(), 1), 1);
}

TEST_F(PatternTest, PatternBrushesPaintSetBitsInTheTextColour)
{
    const Pattern first = {0x80, 0xC0, 0xE0, 0x01, 0x03, 0x0F, 0x3C, 0xF1};
    const Pattern second = {0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x00};
    HBRUSH a = MakePatternBrush(first.data());
    HBRUSH b = MakePatternBrush(second.data()); // the shared bitmap is reused
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_TRUE(PaintedSquare(a).Shows(first));
    EXPECT_TRUE(PaintedSquare(b).Shows(second));
    DeleteObject(a);
    DeleteObject(b);

    EXPECT_EQ(MakePatternBrush(nullptr), 0);
    DeleteGrayPatternBitmap();
    EXPECT_EQ(MakePatternBrush(first.data()), 0);
}

TEST_F(PatternTest, FillBrushesAreSolidForGreysAndPatternedOtherwise)
{
    struct Case {
        int16_t value;
        COLORREF colour;
    };
    for (const Case& c : {Case{154, RGB(255, 255, 255)}, Case{254, RGB(0, 0, 0)}, Case{204, RGB(128, 128, 128)},
                          Case{155, RGB(253, 253, 253)}}) {
        HBRUSH brush = CreateFillPatternBrush(c.value);
        ASSERT_NE(brush, 0) << c.value;
        PaintedSquare square(brush);
        EXPECT_EQ(square.At(0, 0), c.colour) << c.value;
        EXPECT_EQ(square.At(15, 9), c.colour) << c.value;
        DeleteObject(brush);
    }
    LoadPatternTable();
    HBRUSH checker = CreateFillPatternBrush(4);
    ASSERT_NE(checker, 0);
    EXPECT_TRUE(PaintedSquare(checker).Shows({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}));
    DeleteObject(checker);
}
