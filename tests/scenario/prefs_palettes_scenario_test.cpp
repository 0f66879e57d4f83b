// Saving a preferences document keeps the places of the open palettes in
// it: the Paint Tools palette moved by the user is stored with its rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "core/four_char_code.h"
#include "core/memory.h"
#include "core/record_store.h"
#include "shell/floating/float_places.h"
#include "shell/floating/float_window.h"
#include "shell/palettes/tool_palettes.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "win/commdlg.h"
#include "win/profile.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr UINT kPaintTools = 7686;

// The palette places the active document holds.
std::vector<FloatPlaceRecord> HeldPlaces()
{
    std::vector<FloatPlaceRecord> places;
    const FourCharCode code = FourCharCodeOf("FWPs");
    for (int16_t i = 1; i <= CountDocRecords(code, code); ++i) {
        Handle record = GetIndDocRecord(code, code, i);
        if (record == 0)
            continue;
        FloatPlaceRecord place{};
        if (GetHandleSize(record) >= static_cast<int32_t>(sizeof place)) {
            std::memcpy(&place, HLock(record), sizeof place);
            places.push_back(place);
        }
        ReleaseDocRecord(record);
    }
    return places;
}

bool Same(const FloatPlaceRecord& a, const FloatPlaceRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void SaveAsType(Script& user, const char* typeName, const std::string& hostPath)
{
    user.Menu(kSaveAs);
    user.Do([typeName, hostPath] {
        HWND dialog = GetActiveWindow();
        LRESULT index = SendDlgItemMessage(dialog, cmb1, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(typeName));
        ASSERT_GE(index, 0) << "the Save As dialog offers no " << typeName;
        SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SetDlgItemText(dialog, edt1, Dos(hostPath).c_str());
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
}

TEST(PrefsPalettesScenario, APrefsDocumentKeepsTheOpenPalettesPlaces)
{
    TempDir folder;
    const std::string prefs = folder.file("MINE.MRP");
    const std::string plain = folder.file("PLAIN.MRS");
    FloatPlaceRecord place{};
    Script user;
    user.Menu(kPaintTools);
    user.Do([&] {
        HWND content = ToolPaletteContent(kGroupPaint);
        ASSERT_NE(content, 0);
        HWND floating = GetParent(content);
        RECT r{};
        GetWindowRect(floating, &r);
        MoveWindow(floating, 320, 260, r.right - r.left, r.bottom - r.top, TRUE);
        GetWindowRect(floating, &r);
        place = FloatPlaceRecord{GetWindowLong(floating, kFloatLongPaletteId), static_cast<int16_t>(r.left),
                                 static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
                                 static_cast<int16_t>(r.bottom)};
    });
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {200, 160});
    user.SaveAs(plain);
    SaveAsType(user, "Mardel Prefs", prefs);
    // Both documents opened again: only the preferences one holds the place.
    std::vector<FloatPlaceRecord> inPrefs, inPlain;
    user.Menu(kOpen);
    user.AnswerFileDialog(prefs);
    user.Do([&] { inPrefs = HeldPlaces(); });
    user.Menu(kOpen);
    user.AnswerFileDialog(plain);
    user.Do([&] { inPlain = HeldPlaces(); });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    ASSERT_NE(place.paletteId, 0) << "the palette has no id to be saved by";
    ASSERT_EQ(inPrefs.size(), 1u) << "the preferences document lost the palette's place";
    EXPECT_TRUE(Same(inPrefs[0], place));
    EXPECT_TRUE(inPlain.empty()) << "a plain document took the palette's place";
    const std::vector<std::string> reopened = ReopenInFreshProgram(prefs);
    ASSERT_FALSE(reopened.empty());
    EXPECT_EQ(reopened[0].rfind("open failed", 0), std::string::npos) << reopened[0];
}

} // namespace

namespace {

// The next start from that preferences document opens the palette where it
// was left.
TEST(PrefsPalettesScenario, TheNextStartReopensThePalettesOfThePrefsDocument)
{
    TempDir folder;
    const std::string prefs = folder.file("START.MRP");
    RECT left{};
    {
        Script user;
        user.Menu(kPaintTools);
        user.Do([&] {
            HWND floating = GetParent(ToolPaletteContent(kGroupPaint));
            RECT r{};
            GetWindowRect(floating, &r);
            MoveWindow(floating, 340, 280, r.right - r.left, r.bottom - r.top, TRUE);
            GetWindowRect(floating, &left);
        });
        SaveAsType(user, "Mardel Prefs", prefs);
        user.Quit();
        ASSERT_EQ(user.Run(), 0);
    }
    WriteProfileString("Mardel", "PrefFile", Dos(prefs).c_str());
    RECT reopened{};
    bool open = false;
    {
        Script user;
        user.Do([&] {
            HWND content = ToolPaletteContent(kGroupPaint);
            open = content != 0;
            if (open)
                GetWindowRect(GetParent(content), &reopened);
        });
        user.Quit();
        EXPECT_EQ(user.Run(), 0);
    }
    WriteProfileString("Mardel", "PrefFile", nullptr);
    ASSERT_TRUE(open) << "the palette saved in the preferences document did not come back";
    EXPECT_TRUE(EqualRect(&reopened, &left));
}

} // namespace
