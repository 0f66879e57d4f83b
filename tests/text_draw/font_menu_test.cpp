// The system font list and the Font menu built from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "document/system_font_list.h"
#include "shell/frame/long_menus.h"
#include "tests/text_draw/text_draw_fixture.h"
#include "text/font_menu.h"
#include "win/user_menu.h"

namespace {

// Made-up faces are fed to FONTFUNC, the callback of a font enumeration, and the resulting list
// and menu are queried with length-prefixed names. The font list is shared by the whole program,
// so each test resets it first and TearDown rebuilds it from the system. A freshly reset list
// already counts one entry, which is why the expected counts are one above the number of faces
// added.
std::string Counted(const char* name)
{
    std::string s(1, static_cast<char>(std::strlen(name)));
    return s + name;
}

// The pointer looks into the string it is given. A temporary lives until the end of the full
// expression, which is long enough for the calls here, but the result must not be stored.
const uint8_t* Bytes(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

class FontList : public TextDrawTest {
protected:
    void TearDown() override
    {
        BuildSystemFontList();
        TextDrawTest::TearDown();
    }
    // The menu travels in the LPARAM, and 0 means that only the list is filled. The structure
    // starts zeroed and one byte less than the field is copied, so a long name still ends in a
    // null.
    static void Add(HMENU menu, const char* name, uint8_t pitch, int16_t type, uint8_t charSet = 0)
    {
        LOGFONT lf{};
        std::strncpy(lf.lfFaceName, name, sizeof lf.lfFaceName - 1);
        lf.lfCharSet = charSet;
        TEXTMETRIC tm{};
        tm.tmPitchAndFamily = pitch;
        FONTFUNC(&lf, &tm, type, static_cast<LPARAM>(menu));
    }
};

TEST_F(FontList, NamesCompareWithoutCaseButWithTheirLength)
{
    ASSERT_TRUE(ResetSystemFontList());
    Add(0, "Arial", 0x04, 4);
    Add(0, "Symbol", 0x04, 4, 2);
    Add(0, "ARIAL", 0x04, 4);  // the same name again: no second entry
    // One entry from the reset plus Arial and Symbol; the second spelling of Arial adds nothing.
    EXPECT_EQ(SystemFontCount(), 3);
    EXPECT_EQ(IsFontInstalled(Bytes(Counted("arial"))), 1);
    EXPECT_EQ(IsFontInstalled(Bytes(Counted("Arial Black"))), 0);
    EXPECT_EQ(IsFontInstalled(Bytes(Counted("Aria"))), 0);
    EXPECT_EQ(GetFontCharSetByName(Bytes(Counted("symbol"))), 2);
    // A name that is not listed gives 0, which is also the ANSI character set, so this answer
    // alone does not tell whether a font exists.
    EXPECT_EQ(GetFontCharSetByName(Bytes(Counted("Wingdings"))), 0);
    std::string symbol = Counted("Symbol");
    EXPECT_EQ(GetFontTypeByName(symbol.data()), 4);
}

TEST_F(FontList, RasterFacesAreListedOnlyWhenEveryFontIsAsked)
{
    uint8_t options = 0;
    AccessAppGlobal(kAppGlobalDocumentOptions, &options, kAppGlobalGet);
    ASSERT_TRUE(ResetSystemFontList());
    Add(0, "Courier", 0x00, 1);   // raster
    Add(0, "Modern", 0x02, 2);    // vector
    Add(0, "Tms Rmn", 0x08, 2);   // device only
    EXPECT_EQ(IsFontInstalled(Bytes(Counted("Courier"))), 0);
    EXPECT_EQ(IsFontInstalled(Bytes(Counted("Modern"))), 1);
    EXPECT_EQ(IsFontInstalled(Bytes(Counted("Tms Rmn"))), 0);
    // Only the one bit is added, so the other document options stay as they were; the saved byte
    // is put back at the end because the option outlives the test.
    uint8_t all = static_cast<uint8_t>(options | kOptionListAllFonts);
    AccessAppGlobal(kAppGlobalDocumentOptions, &all, kAppGlobalSet);
    // Courier was turned away when first offered, so it has to be offered again under the new
    // option.
    Add(0, "Courier", 0x00, 1);
    EXPECT_EQ(IsFontInstalled(Bytes(Counted("Courier"))), 1);
    AccessAppGlobal(kAppGlobalDocumentOptions, &options, kAppGlobalSet);
}

TEST_F(FontList, MenuItemsFollowTheListAndShowSorted)
{
    HMENU menu = CreatePopupMenu();
    ASSERT_TRUE(ResetSystemFontList());
    // Twenty-five names: the block grows twice on the way.
    std::vector<std::string> names;
    // The names run from "Face Y" down to "Face A", the reverse of the order the menu must show.
    for (int i = 0; i < 25; ++i)
        names.push_back(std::string("Face ") + static_cast<char>('Y' - i));
    for (const std::string& name : names)
        Add(menu, name.c_str(), 0x04, 4);
    Add(menu, names[3].c_str(), 0x04, 4);  // listed already: no second item
    InsertSortedLongMenu(menu);
    EXPECT_EQ(SystemFontCount(), 26);
    for (const std::string& name : names)
        EXPECT_EQ(IsFontInstalled(Bytes(Counted(name.c_str()))), 1) << name;
    // The items show the names sorted, whatever order they came in.
    char first[64] = {}, second[64] = {};
    GetMenuString(menu, 0, first, sizeof first, MF_BYPOSITION);
    GetMenuString(menu, 1, second, sizeof second, MF_BYPOSITION);
    EXPECT_STREQ(first, "Face A");
    EXPECT_STREQ(second, "Face B");
    // A rebuild replaces the items instead of adding to them.
    ASSERT_TRUE(ResetSystemFontList());
    BuildFontList(menu);
    int items = GetMenuItemCount(menu);
    BuildFontList(menu);
    EXPECT_EQ(GetMenuItemCount(menu), items);
    // The record kept for the menu is removed while its handle is still valid, before the menu is
    // destroyed.
    RemoveMenuRecord(menu, 0);
    DestroyMenu(menu);
}

TEST_F(FontList, ForEachStopsAtTheFirstNonzeroAnswer)
{
    ASSERT_TRUE(ResetSystemFontList());
    for (const char* name : {"One", "Two", "Three"})
        Add(0, name, 0x04, 4);
    // Static because the callback must convert to a plain function pointer and so cannot capture.
    // It is cleared first, since it would keep its names if the test ran twice in one process.
    static std::vector<std::string> seen;
    seen.clear();
    auto proc = [](SystemFontEntry* entry, int16_t a, int16_t b) -> int16_t {
        // The first byte of the name is its length and the characters follow it, so the string is
        // built from both.
        seen.emplace_back(reinterpret_cast<const char*>(entry->name + 1), entry->name[0]);
        return std::string(reinterpret_cast<const char*>(entry->name + 1), entry->name[0]) == "Two"
                   ? static_cast<int16_t>(a + b)
                   : 0;
    };
    SystemFontProc p = proc;
    // "Two" answers 5 + 6 = 11, which ends the walk and becomes the result, so "Three" is not
    // visited. The entry that a reset leaves in the count is not passed to the callback before
    // "One".
    EXPECT_EQ(ForEachSystemFont(reinterpret_cast<void*>(p), 5, 6), 11);
    EXPECT_EQ(seen, (std::vector<std::string>{"One", "Two"}));
    auto none = [](SystemFontEntry*, int16_t, int16_t) -> int16_t { return 0; };
    SystemFontProc q = none;
    EXPECT_EQ(ForEachSystemFont(reinterpret_cast<void*>(q), 0, 0), 0);
}

} // namespace
