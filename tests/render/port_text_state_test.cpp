// The font cache of a drawing session and the saved text state.
#include <cstring>

#include <gtest/gtest.h>

#include "basalt/basalt.h"
#include "basalt/dcluster.h"
#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/services.h"
#include "port_fixture.h"
#include "render/port_text_state.h"
#include "win/gdi_font.h"

namespace {

class TextStateTest : public PortTest {
protected:
    void SetUp() override
    {
        PortTest::SetUp();
        NewPortFontCache();
        cache_ = port_->fontCache;
        ASSERT_NE(cache_, 0u);
    }
    void TearDown() override
    {
        DisposePortFontCache();
        PortTest::TearDown();
    }
    FontCacheHeader Header() const
    {
        FontCacheHeader h;
        std::memcpy(&h, HLock(cache_), sizeof h);
        return h;
    }
    FontCacheEntry Entry(int i) const
    {
        FontCacheEntry e;
        std::memcpy(&e, static_cast<uint8_t*>(HLock(cache_)) + 8 + 22 * i, sizeof e);
        return e;
    }
    int CellHeight() const
    {
        TEXTMETRIC tm{};
        GetTextMetrics(surface_.dc, &tm);
        return tm.tmHeight;
    }
    Handle cache_ = 0;
};

TEST_F(TextStateTest, OneFontPerDescription)
{
    EXPECT_EQ(GetHandleSize(cache_), kFontCacheInitialSize);
    SetTextStyle(24, 1, 1);
    int tall = CellHeight();
    SetTextStyle(12, 1, 0);
    SetTextStyle(24, 1, 1);
    EXPECT_EQ(Header().count, 2);
    EXPECT_EQ(CellHeight(), tall);
    EXPECT_GT(tall, 20);
    EXPECT_EQ(+port_->textSize, 24);
    EXPECT_GE(+port_->spaceWidth, kFixedOne);
    EXPECT_EQ(+port_->textScaleNumer[0], 0);

    // The tenth entry grows the block by ten.
    for (int16_t size = 30; size < 38; ++size)
        SetTextStyle(size, 1, 0);
    EXPECT_EQ(Header().count, 10);
    EXPECT_EQ(GetHandleSize(cache_), 8 + 22 * 20);
}

TEST_F(TextStateTest, TheFortySecondFontEmptiesTheCache)
{
    for (int16_t size = 6; size < 6 + 41; ++size)
        SetTextStyle(size, 1, 0);
    EXPECT_EQ(Header().count, 41);
    EXPECT_EQ(Header().generation, 0);
    HFONT oldest = Entry(0).handle;
    SetTextStyle(80, 1, 0);
    EXPECT_EQ(Header().count, 1);
    EXPECT_EQ(Header().generation, 1);
    EXPECT_EQ(Entry(0).size, 80);
    // The emptied fonts are gone.
    LOGFONT lf{};
    EXPECT_EQ(GetObject(oldest, sizeof lf, &lf), 0) << "font " << oldest << " still exists";
}

TEST_F(TextStateTest, RotatedFontsKeepAnUnrotatedTwin)
{
    TransformMatrix m = DefaultTransformMatrix();
    m.m02 = -900;
    port_->rotation = m;
    port_->rotationOn = 1;
    HFONT twin = GetCachedFont(cache_, 1, 20, 0, 0, 0);
    ASSERT_NE(twin, 0);
    EXPECT_EQ(Header().count, 2);
    EXPECT_EQ(+port_->fontEscapement, 2700);
    EXPECT_EQ(+port_->unrotatedFont, twin);
    bool rotated = false, flat = false;
    for (int i = 0; i < 2; ++i) {
        rotated = rotated || (Entry(i).angle == 2700 && Entry(i).handle != twin);
        flat = flat || (Entry(i).angle == 0 && Entry(i).handle == twin);
    }
    EXPECT_TRUE(rotated);
    EXPECT_TRUE(flat);
    // Asking again finds both.
    EXPECT_EQ(GetCachedFont(cache_, 1, 20, 0, 0, 0), twin);
    EXPECT_EQ(Header().count, 2);
}

TEST_F(TextStateTest, ScaledFontsStretchTheCell)
{
    SetTextStyleScaled(20, 1, 0, 0, 0);
    TEXTMETRIC plain{};
    GetTextMetrics(surface_.dc, &plain);
    // Twice as wide, the same height: 2/1 horizontally, 1/1 vertically.
    SetTextStyleScaled(20, 1, 0, 0x00010002, 0x00010001);
    TEXTMETRIC wide{};
    GetTextMetrics(surface_.dc, &wide);
    EXPECT_NEAR(wide.tmAveCharWidth, 2 * plain.tmAveCharWidth, 1);
    EXPECT_EQ(+port_->textScaleNumer[0], 2);
    EXPECT_EQ(+port_->textScaleNumer[1], 1);
}

TEST_F(TextStateTest, SavedStateReselectsAfterTheCacheWasEmptied)
{
    SetTextStyle(30, 1, 1);
    port_->extraSpacing[1] = FixedOf(0.5);
    TextState saved{};
    HFONT before = 0;
    GetTextState(&saved, &before, cache_);
    EXPECT_EQ(saved.size, 30);
    EXPECT_EQ(saved.generation, 0);

    for (int16_t size = 40; size < 82; ++size)
        SetTextStyle(size, 1, 0);
    ASSERT_EQ(Header().generation, 1);
    SetTextState(&saved, before, cache_);
    EXPECT_EQ(+port_->textSize, 30);
    EXPECT_EQ(+port_->extraSpacing[1], FixedOf(0.5));
    FontCacheEntry last = Entry(Header().count - 1);
    EXPECT_EQ(last.size, 30);
    EXPECT_EQ(last.face, 1);
    EXPECT_GT(CellHeight(), 25);
}

// A document font table of two entries: a plain face and a double-byte one.
struct FontTable {
    DCluster* cluster = nullptr;
    void* previous = nullptr;
    FontTable()
    {
        MakeServiceThunk();
        cluster = NewCluster(132, 1);
        Add(0x0000, "Arial");
        Add(0x0080, "IPAMincho"); // Shift-JIS, double-byte
        previous = ActiveDocument().fontTable;
        ActiveDocument().fontTable = cluster;
    }
    ~FontTable()
    {
        ActiveDocument().fontTable = previous;
        ClusterDispose(cluster);
        InitBasalt(nullptr);
        FreeServiceThunk();
    }
    void Add(uint16_t flags, const char* name)
    {
        signed char entry[132] = {};
        entry[2] = static_cast<signed char>(flags & 0xFF);
        entry[3] = static_cast<signed char>(flags >> 8);
        entry[4] = static_cast<signed char>(std::strlen(name));
        std::memcpy(entry + 5, name, std::strlen(name));
        ClusterAdd(cluster, entry);
    }
};

LOGFONT LogFontOf(HFONT font)
{
    LOGFONT lf{};
    GetObject(font, sizeof lf, &lf);
    return lf;
}

TEST_F(TextStateTest, VerticalDoubleByteFacesTurnInJapaneseMode)
{
    FontTable table;
    SetAppGlobalByte(301, 1);
    struct Case {
        int16_t font, face;
        const char* name;
        int escapement;
        uint16_t flags;
    } cases[] = {
        {2, 0x100, "@IPAMincho", 2700, kFontDoubleByte | kFontVertical},
        {2, 0, "IPAMincho", 0, kFontDoubleByte},
        {1, 0x100, "Arial", 0, kFontVertical},
        {9, 0, "Arial", 0, 0}, // an unknown number takes font 1
    };
    for (const Case& c : cases) {
        GetCachedFont(cache_, c.font, 18, c.face, 0, 0);
        FontCacheEntry e = Entry(Header().count - 1);
        LOGFONT lf = LogFontOf(e.handle);
        EXPECT_STREQ(lf.lfFaceName, c.name);
        EXPECT_EQ(lf.lfEscapement, c.escapement) << c.name;
        EXPECT_EQ(lf.lfOrientation, c.escapement) << c.name;
        EXPECT_EQ(e.flags & ~kFontRaster, c.flags) << c.name;
        EXPECT_EQ(+port_->textFlags, e.flags);
    }
    SetAppGlobalByte(301, 0);
}

} // namespace
