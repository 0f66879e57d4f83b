// The font check of a document being opened, and selecting document fonts.
#include <cstring>
#include <string>

#include "basalt/dcluster.h"
#include "document/font_table.h"
#include "native_fixture.h"
#include "render/draw_port.h"
#include "win/gdi.h"
#include "win/testing/system.h"
#include "win/user_paint.h"

using namespace native_test;

namespace {

DocFontEntry Entry(const char* name, uint16_t flags)
{
    DocFontEntry entry{};
    entry.number = 9;
    entry.flags = flags;
    entry.name[0] = static_cast<uint8_t>(std::strlen(name));
    std::memcpy(entry.name + 1, name, entry.name[0]);
    return entry;
}

Handle EntriesHandle(std::initializer_list<DocFontEntry> entries)
{
    Handle handle = NewHandleMoveable(static_cast<int32_t>(entries.size() * sizeof(DocFontEntry)));
    uint8_t* at = static_cast<uint8_t*>(HLock(handle));
    for (const DocFontEntry& entry : entries) {
        std::memcpy(at, &entry, sizeof entry);
        at += sizeof entry;
    }
    return handle;
}

std::string NameOf(int16_t number)
{
    const auto* entry = reinterpret_cast<const DocFontEntry*>(DocFontTable()->GetClusterObjPtr(number));
    return entry != nullptr ? std::string(reinterpret_cast<const char*>(entry->name + 1), entry->name[0]) : "";
}

uint16_t FlagsOf(int16_t number)
{
    const auto* entry = reinterpret_cast<const DocFontEntry*>(DocFontTable()->GetClusterObjPtr(number));
    return entry != nullptr ? entry->flags : 0xFFFF;
}

int16_t ScreenDpi()
{
    HDC screen = GetDC(0);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(0, screen);
    return static_cast<int16_t>(dpi);
}

class DocumentFontsTest : public NativeDocumentTest {
protected:
    void TearDown() override
    {
        WinplatResetWindowsVersion();
        NativeDocumentTest::TearDown();
    }
};

TEST_F(DocumentFontsTest, InstalledStateIsCheckedAndChangesCounted)
{
    TheDocumentState().displayResolution = ScreenDpi();
    const int32_t changed = LoadDocumentFonts(
        EntriesHandle({Entry("Arial", 0), Entry("Times New Roman", kFontNotInstalled), Entry("Ari al", 0),
                       Entry("Nowhere Sans", 0), Entry("Nowhere Serif", kFontNotInstalled)}),
        0);
    ASSERT_EQ(DocFontTable()->GetNumItems(), 5);
    // Became installed (2), lost (4); the others kept their state.
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(FlagsOf(1) & kFontNotInstalled, 0);
    EXPECT_EQ(FlagsOf(2) & kFontNotInstalled, 0);
    EXPECT_EQ(NameOf(3), "Arial");
    EXPECT_NE(FlagsOf(4) & kFontNotInstalled, 0);
    EXPECT_EQ(NameOf(4), "Nowhere Sans");
    EXPECT_EQ(GetDocFontNumberField(1), 0);

    TheDocumentState().displayResolution = static_cast<int16_t>(ScreenDpi() + 24);
    EXPECT_EQ(LoadDocumentFonts(EntriesHandle({Entry("Arial", 0), Entry("Symbol", 0)}), 0), 2);
}

TEST_F(DocumentFontsTest, MacintoshNamesMapToTheirWindowsFonts)
{
    struct Case {
        const char* name;
        const char* mapped;
    } cases[] = {{"Geneva", "Arial"},           {"New York", "Times New Roman"},
                 {"Courier", "Courier New"},    {"Times", "Times New Roman"},
                 {"Zaf Dingbats", "Zaf Dingbats"}, // Wingdings is not installed here
                 {"Monaco", "Monaco"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadDocumentFonts(EntriesHandle({Entry(c.name, 0)}), 1), 1);
        EXPECT_EQ(NameOf(1), c.mapped);
        EXPECT_EQ((FlagsOf(1) & kFontNotInstalled) != 0, std::strcmp(c.name, c.mapped) == 0);
    }
    WinplatSetWindowsVersion(3, 0);
    LoadDocumentFonts(EntriesHandle({Entry("Geneva", 0)}), 1);
    EXPECT_EQ(NameOf(1), "Geneva");
    EXPECT_NE(FlagsOf(1) & kFontNotInstalled, 0);
}

TEST_F(DocumentFontsTest, SelectDocFontSetsThePortFontAndAnswersItsFlags)
{
    DrawPort* port = reinterpret_cast<DrawPort*>(TheDocumentState().drawPort);
    SetCurrentPort(port);
    char symbol[] = "\x06" "Symbol";
    int16_t number = 0;
    ASSERT_EQ(GetFontNumber(symbol, &number), 2);
    StorePortField<int16_t>(&port->textSize, 18);
    EXPECT_EQ(SelectDocFont(number), static_cast<int16_t>(FlagsOf(number)));
    EXPECT_EQ(LoadPortField<int16_t>(&port->textFont), number);
    EXPECT_EQ(LoadPortField<int16_t>(&port->textSize), 18);
    EXPECT_EQ(SelectDocFont(40), 0);
    char courier[] = "\x0b" "Courier New";
    const int16_t flags = SelectFontByName(courier);
    EXPECT_EQ(flags, static_cast<int16_t>(FlagsOf(3)));
    EXPECT_EQ(LoadPortField<int16_t>(&port->textFont), 3);
    SetCurrentPort(nullptr);
}

} // namespace
