// Windows font names replaced by the printer's resident fonts: Helv and Tms
// Rmn always, the TrueType core fonts only while printing with the page's
// printer-font flag.
#include <cstring>
#include <string>

#include "core/record_store.h"
#include "print/output_stream.h"
#include "print/printer_records.h"
#include "print/ps_font_names.h"
#include "render/port_procs.h"
#include "tests/render_objects/render_fixture.h"

namespace {

// Each test picks a setting with Printing, which sets the port's device kind and writes a page
// record, and then runs names through Map, which calls MapFontName on a scratch buffer. Both
// settings outlive a test, so SetUp remembers the device kind, and TearDown puts it back and
// removes the printer records before the base class closes the document.
class PSFontNamesTest : public RenderDocument {
protected:
    void SetUp() override
    {
        RenderDocument::SetUp();
        kind_ = LivePortProcs()->getDeviceKind();
    }
    void TearDown() override
    {
        LivePortProcs()->setDeviceKind(kind_);
        RemovePrinterRecords();
        FlushDocRecordHandles();
        RenderDocument::TearDown();
    }
    static void Printing(bool printing, uint16_t pageFlags)
    {
        LivePortProcs()->setDeviceKind(printing ? kStreamPrinter : 0);
        PageRecord page{};
        // Zeroed apart from its flags, so the flags are the only page setting that differs between
        // cases.
        page.flags = pageFlags;
        ASSERT_TRUE(WritePageRecord(page));
    }
    struct Mapped {
        uint8_t replaced;
        std::string name;
        int16_t symbol;
    };
    static Mapped Map(const char* given, int16_t face)
    {
        // A length byte followed by the characters, with no terminator. The name is replaced in
        // place, so the buffer needs room for the longer result: the 4 characters of "Helv" can
        // become the 21 of "Helvetica-BoldOblique".
        uint8_t name[kMappedFontNameSize] = {};
        name[0] = static_cast<uint8_t>(std::strlen(given));
        std::memcpy(name + 1, given, name[0]);
        int16_t symbol = -7; // untouched unless the printer-font table is consulted
        uint8_t replaced = MapFontName(name, face, &symbol);
        // The length is read back from name[0] after the call, because a replacement changes it.
        return {replaced, std::string(reinterpret_cast<char*>(name + 1), name[0]), symbol};
    }
    int16_t kind_ = 0;
};

constexpr int16_t kBold = kFontFaceBold;
constexpr int16_t kItalic = kFontFaceItalic;

TEST_F(PSFontNamesTest, WindowsFontsBecomeResidentFontsInEverySetting)
{
    struct Case {
        const char* given;
        int16_t face;
        const char* name;
    } cases[] = {
        {"Helv", 0, "Helvetica"},
        {"Helv", kBold, "Helvetica-Bold"},
        {"Helv", kItalic, "Helvetica-Oblique"},
        {"Helv", kBold | kItalic, "Helvetica-BoldOblique"},
        {"Tms Rmn", 0, "Times-Roman"},
        {"Tms Rmn", kBold, "Times-Bold"},
        {"Tms Rmn", kItalic, "Times-Italic"},
        {"Tms Rmn", kBold | kItalic, "Times-BoldItalic"},
    };
    for (bool printing : {false, true}) {
        Printing(printing, 0);
        for (const Case& c : cases) {
            Mapped mapped = Map(c.given, c.face);
            EXPECT_EQ(mapped.replaced, 1) << c.given;
            EXPECT_EQ(mapped.name, c.name) << c.given << " " << c.face;
            // Still -7 while printing too: these two fonts are settled without the printer-font
            // table.
            EXPECT_EQ(mapped.symbol, -7);
        }
    }
    // The comparison is exact.
    EXPECT_EQ(Map("helv", 0).replaced, 0);
    EXPECT_EQ(Map("helv", 0).name, "helv");
    // A null name answers 0, and the null symbol pointer does no harm on this path.
    EXPECT_EQ(MapFontName(nullptr, 0, nullptr), 0);
}

TEST_F(PSFontNamesTest, CoreTrueTypeFontsAreReplacedOnlyWhilePrintingWithTheFlag)
{
    struct Case {
        const char* given;
        int16_t face;
        const char* name;
        int16_t symbol;
    } cases[] = {
        {"Arial", kBold, "Helvetica-Bold", 0},
        {"Courier New", kBold | kItalic, "Courier-BoldOblique", 0},
        {"Courier New", 0, "Courier", 0},
        {"Times New Roman", 0, "Times-Roman", 0},
        {"Symbol", kBold, "Symbol", 1},
    };
    // Both conditions hold here, so the table is consulted. "Symbol" counts as replaced though its
    // name stays the same, and bold adds no suffix to it.
    Printing(true, kPageTrueTypeSubstitution);
    for (const Case& c : cases) {
        Mapped mapped = Map(c.given, c.face);
        EXPECT_EQ(mapped.replaced, 1) << c.given;
        EXPECT_EQ(mapped.name, c.name) << c.given;
        EXPECT_EQ(mapped.symbol, c.symbol) << c.given;
    }
    Mapped other = Map("Wingdings", 0);
    EXPECT_EQ(other.replaced, 0);
    // The symbol went from -7 to 0: the table was searched and had no entry, unlike the cases
    // below where it is never reached.
    EXPECT_EQ(other.symbol, 0);

    // Without the flag, or not printing, they stay TrueType fonts.
    for (auto [printing, flags] : {std::pair{true, uint16_t(0)}, std::pair{false, kPageTrueTypeSubstitution}}) {
        // Each pair switches off just one of the two conditions, so either one missing is enough
        // to keep the name.
        Printing(printing, flags);
        for (const Case& c : cases) {
            Mapped mapped = Map(c.given, c.face);
            EXPECT_EQ(mapped.replaced, 0) << c.given;
            EXPECT_EQ(mapped.name, c.given);
            EXPECT_EQ(mapped.symbol, -7);
        }
    }
}

} // namespace
