// The open palettes' places kept in the preferences document: saved with it,
// the program started again from it with the palettes back where they were;
// damaged places leave those palettes closed and the rest as saved. The
// palettes go off the screen while the program is in the background and come
// back with it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "core/four_char_code.h"
#include "core/memory.h"
#include "core/record_store.h"
#include "document/document_state.h"
#include "platform/user/focus.h"
#include "render/zoom_refresh.h"
#include "shell/dialogs/popup_box.h"
#include "shell/floating/float_places.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_frame.h"
#include "shell/palettes/attribute_boxes.h"
#include "shell/palettes/toolbox.h"
#include "shell/palettes/zoom_palette.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "win/commdlg.h"
#include "win/profile.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr UINT kPaintTools = 7686;
// The ids of the floating windows, as saved in the place records. They are separate from the menu
// command: 7686 opens Paint Tools, 257 finds its window.
constexpr int32_t kPaintToolsId = 257;
constexpr int32_t kZoomId = 267;

HWND ZoomBox()
{
    HWND toolbox = static_cast<HWND>(GetAppGlobalShort(kAppGlobalToolboxWindow));
    return toolbox != 0 ? GetDlgItem(toolbox, kZoomBoxId) : 0;
}

// A palette that is not open gives an all-zero rectangle, so the tests read right == 0 as closed.
// One moved off the screen still has its window and gives its real, negative place.
RECT PlaceOf(int32_t id)
{
    RECT r{};
    if (HWND floating = FindFloatWindowById(id))
        GetWindowRect(floating, &r);
    return r;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Opens Paint Tools from the Window menu and the zoom palette torn off its
// box, and moves both where the user wants them.
void OpenTwoPalettes(Script& user)
{
    user.Menu(kPaintTools);
    user.Do([] {
        HWND floating = FindFloatWindowById(kPaintToolsId);
        ASSERT_NE(floating, 0) << "Paint Tools did not open";
        RECT r;
        GetWindowRect(floating, &r);
        // Only the position changes; the size is passed back as it was. The first test checks for
        // the left edge of 610 later.
        MoveWindow(floating, 610, 120, r.right - r.left, r.bottom - r.top, TRUE);
    });
    // This click has to come first: it opens the zoom box's pop-up, and the drag after it starts
    // from the window that PopupBoxGetTracking gives while that pop-up is up.
    ClickScreenWith(user, [] {
        RECT r{};
        GetClientRect(ZoomBox(), &r);
        POINT p{24, static_cast<int16_t>(r.bottom / 2)};
        ClientToScreen(ZoomBox(), &p);
        return p;
    }, kNone);
    // Dragging from the middle of item 2 to a point away from the toolbox tears the pop-up off as
    // a floating palette, which can then be found by its id.
    DragScreen(user, [] {
        HWND content = FloatContentWindow(PopupBoxGetTracking(ZoomBox()));
        RECT r{};
        PaletteGetItemRect(content, 2, &r);
        POINT p{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
        ClientToScreen(content, &p);
        return p;
    }, [] { return POINT{330, 470}; });
    user.Do([] { ASSERT_NE(FindFloatWindowById(kZoomId), 0) << "the zoom palette was not torn off"; });
}

// File > Save As with the type named `kind` chosen in the dialog.
void SaveAsType(Script& user, const std::string& path, const char* kind)
{
    user.Menu(kSaveAs);
    // The path and the kind are captured by value because this step plays after SaveAsType has
    // returned, when references to its parameters would dangle.
    user.Do([path, kind] {
        HWND dialog = GetActiveWindow();
        HWND types = GetDlgItem(dialog, cmb1);
        ASSERT_NE(types, 0) << "no file dialog with a type list is up";
        int count = static_cast<int>(SendMessage(types, CB_GETCOUNT, 0, 0));
        int prefs = -1;
        for (int i = 0; i < count && prefs < 0; ++i) {
            char text[128] = "";
            SendMessage(types, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            size_t n = std::strlen(kind);
            // The name must end the entry or be followed by " (", so "Mardel" takes "Mardel (*.x)"
            // but not "Mardel Prefs", where the two characters after the sixth are " P".
            bool named = std::strncmp(text, kind, n) == 0 && (text[n] == '\0' || std::strncmp(text + n, " (", 2) == 0);
            if (named)
                prefs = i;
        }
        ASSERT_GE(prefs, 0) << "the type list has no type " << kind;
        SendMessage(types, CB_SETCURSEL, static_cast<WPARAM>(prefs), 0);
        // CB_SETCURSEL does not notify the parent, so the dialog is told of the new type by hand.
        // The window goes in the low word and the notification code in the high word.
        SendMessage(dialog, WM_COMMAND, cmb1, MAKELPARAM(types, CBN_SELCHANGE));
        SetDlgItemText(dialog, edt1, Dos(path).c_str());
        // Posted rather than sent, so this step returns before the dialog handles OK and closes.
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
}

void SaveAsPreferences(Script& user, const std::string& path)
{
    SaveAsType(user, path, "Mardel Prefs");
}

// What the restarted program showed, gathered while it ran because its windows are gone after Run.
// The zero defaults stand for a palette that did not open.
struct Started {
    RECT paintTools{};
    RECT zoom{};
    bool zoomLinked = false;
    int objects = 0;
};

// The program started with the preferences document named in WIN.INI.
Started StartFromPreferences(const std::string& path)
{
    Started seen;
    // Written before Run because the program looks for its preferences document as it starts. The
    // null value after the run deletes the entry again, so later runs do not start from it.
    WriteProfileString("Mardel", "PrefFile", Dos(path).c_str());
    Script user;
    user.Do([&] {
        seen.paintTools = PlaceOf(kPaintToolsId);
        seen.zoom = PlaceOf(kZoomId);
        HWND floating = FindFloatWindowById(kZoomId);
        // The test against 0 matters: with no palette open both handles could be 0 and would
        // compare as linked.
        seen.zoomLinked = floating != 0 && PopupBoxGetPalette(ZoomBox()) == floating;
        seen.objects = static_cast<int>(TopLevelObjects().size());
    });
    user.Snapshot("palette_places_started_again");
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    WriteProfileString("Mardel", "PrefFile", nullptr);
    return seen;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

// The size is the caller's, so a record shorter than a FloatPlaceRecord can be stored too. The
// handle is detached from the store before it is disposed of.
void AddPlace(int16_t id, const void* bytes, int32_t size)
{
    Handle h = NewHandleMoveable(size);
    ASSERT_NE(h, 0u);
    std::memcpy(HLock(h), bytes, static_cast<size_t>(size));
    ASSERT_EQ(AddDocRecord(FourCharCodeOf("FWPs"), FourCharCodeOf("FWPs"), h, id, nullptr), 1);
    DetachDocRecord(h);
    DisposeHandle(h);
}

// The document's saved places replaced by damaged ones and a sound one for
// the zoom palette: a record cut short, Paint Tools off the desktop, a
// palette of a tool that is not there.
void DamagePlaces(const RECT& zoom)
{
    RemoveAllDocRecords(FourCharCodeOf("FWPs"), FourCharCodeOf("FWPs"));
    // Five bytes cannot hold an id and four coordinates, so this record ends in the middle.
    const uint8_t cut[5] = {0x01, 0x01, 0, 0, 0x10};
    AddPlace(1, cut, sizeof cut);
    // A well-formed rectangle, 1000 wide and 500 high; just its position is bad.
    FloatPlaceRecord off{kPaintToolsId, -30000, 32000, -29000, 32500};
    AddPlace(2, &off, sizeof off);
    // The sound record stands between damaged ones, so a reader that gave up at the first bad
    // record would lose it.
    FloatPlaceRecord sound{kZoomId, zoom.left, zoom.top, zoom.right, zoom.bottom};
    AddPlace(3, &sound, sizeof sound);
    FloatPlaceRecord missingTool{0x5A5A5A5A, 100, 100, 200, 200};
    AddPlace(4, &missingTool, sizeof missingTool);
}

TEST(PalettePlacesScenario, PlacesSavedWithThePreferencesComeBackWhenTheProgramStartsAgain)
{
    TempDir folder;
    const std::string prefs = folder.file("places.mrp");
    RECT paintTools{}, zoom{};
    {
        Script user;
        user.Tool(4);
        // Draws the one object that the restarted program is expected to show.
        user.Drag({60, 60}, {140, 110});
        OpenTwoPalettes(user);
        user.Do([&] {
            paintTools = PlaceOf(kPaintToolsId);
            zoom = PlaceOf(kZoomId);
        });
        user.Snapshot("palette_places_saved");
        SaveAsPreferences(user, prefs);
        user.Quit();
        EXPECT_EQ(user.Run(), 0);
    }
    // Shows that a real place was recorded; two all-zero rectangles would otherwise compare equal
    // below.
    ASSERT_EQ(paintTools.left, 610);
    Started again = StartFromPreferences(prefs);
    EXPECT_TRUE(SameRect(again.paintTools, paintTools)) << "Paint Tools came back at " << again.paintTools.left << ", "
                                                        << again.paintTools.top;
    EXPECT_TRUE(SameRect(again.zoom, zoom)) << "the zoom palette came back at " << again.zoom.left << ", "
                                            << again.zoom.top;
    EXPECT_TRUE(again.zoomLinked) << "the reopened zoom palette is not its box's palette";
    EXPECT_EQ(again.objects, 1) << "the preferences' drawing did not come with them";

}

TEST(PalettePlacesScenario, DamagedPlacesOrADamagedFileLeaveThosePalettesClosedAndLoseNothingElse)
{
    TempDir folder;
    const std::string damaged = folder.file("DAMAGED.MRS");
    const std::string cut = folder.file("CUT.MRP");
    RECT zoom{};
    {
        Script user;
        user.Tool(4);
        user.Drag({60, 60}, {140, 110});
        OpenTwoPalettes(user);
        // The intact preferences are saved before the places are damaged, as this file is later
        // cut short and must have no other fault.
        SaveAsPreferences(user, cut);
        user.Do([&] {
            zoom = PlaceOf(kZoomId);
            DamagePlaces(zoom);
        });
        // Saved as a plain document, the places are stored as they are.
        SaveAsType(user, damaged, "Mardel");
        user.Quit();
        EXPECT_EQ(user.Run(), 0);
    }
    Started again = StartFromPreferences(damaged);
    EXPECT_EQ(again.paintTools.right, 0) << "a palette was opened off the desktop";
    EXPECT_TRUE(SameRect(again.zoom, zoom)) << "damaged places lost the sound one";
    EXPECT_TRUE(again.zoomLinked);
    EXPECT_EQ(again.objects, 1) << "damaged places lost the drawing";

    // A preferences file cut short loses its places, which lie at its end:
    // the program starts with the drawing the file still holds and no
    // palettes.
    std::vector<uint8_t> bytes = ReadFileBytes(cut);
    ASSERT_GT(bytes.size(), 200u);
    // Half the bytes go, so 4000 would leave 2000: enough for the drawing at the front, without
    // the places at the end.
    bytes.resize(bytes.size() / 2);
    WriteBytes(cut, bytes);
    Started broken = StartFromPreferences(cut);
    EXPECT_EQ(broken.paintTools.right, 0);
    EXPECT_EQ(broken.zoom.right, 0);
    EXPECT_EQ(broken.objects, 1);
}

TEST(PalettePlacesScenario, PalettesLeaveTheScreenWithTheProgramAndComeBackWithIt)
{
    RECT before{}, away{}, back{};
    // Each flag starts as the opposite of what is expected, so a step that did not run cannot
    // pass.
    bool enabledAway = true, enabledBack = false;
    Script user;
    OpenTwoPalettes(user);
    user.Do([&] {
        before = PlaceOf(kPaintToolsId);
        UserApplicationDeactivated();
    });
    user.Do([&] {
        away = PlaceOf(kPaintToolsId);
        enabledAway = IsWindowEnabled(FindFloatWindowById(kZoomId)) != 0;
    });
    user.Snapshot("palettes_away");
    user.Do([&] { UserApplicationActivated(); });
    user.Do([&] {
        back = PlaceOf(kPaintToolsId);
        enabledBack = IsWindowEnabled(FindFloatWindowById(kZoomId)) != 0;
    });
    user.Snapshot("palettes_back");
    // Clicks on a palette still work once it is back.
    ClickScreen(user, [] {
        HWND content = FindPaletteContent(ZoomBoxPaletteProc);
        RECT r{};
        // Item 7 sets the view scale to 2 * kFixedOne, twice the size, which the next step reads
        // back as proof that the click arrived.
        PaletteGetItemRect(content, 7, &r);
        POINT p{static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2)};
        ClientToScreen(content, &p);
        return p;
    });
    user.Do([] { EXPECT_EQ(GetViewScale(), 2 * kFixedOne) << "the palette that came back did not take the click"; });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    // A negative right edge puts the whole palette left of the screen with its window still there;
    // a closed palette would give 0 and fail.
    EXPECT_LT(away.right, 0) << "the palettes stayed on the screen";
    EXPECT_FALSE(enabledAway);
    EXPECT_TRUE(SameRect(back, before)) << "the palette did not come back to its place";
    EXPECT_TRUE(enabledBack);
}

TEST(PalettePlacesScenario, ClosingTheLastDocumentPutsThePalettesAwayAndANewOneBringsThemBack)
{
    RECT closed{}, reopened{}, before{};
    Script user;
    OpenTwoPalettes(user);
    user.Do([&] { before = PlaceOf(kPaintToolsId); });
    // Nothing was drawn, so closing needs no answer about saving. The palettes are expected to
    // move away as in the background, not to close, so that New can put them back at the same
    // rectangle.
    user.Menu(kClose);
    user.Do([&] { closed = PlaceOf(kPaintToolsId); });
    user.Menu(kNew);
    user.Do([&] { reopened = PlaceOf(kPaintToolsId); });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_LT(closed.right, 0) << "the palettes stayed with no document";
    EXPECT_TRUE(SameRect(reopened, before));
}

} // namespace
