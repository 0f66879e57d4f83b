// Every menu item the program offers does something. For each state a user
// can bring the program into, the menus are opened and every item they show
// enabled is chosen, each in a fresh start of the program in that state; the
// document, the screen, the windows, the clipboard, the menus' own checks
// and texts, a help request or a dialog (answered here) must show that its
// command ran.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/object_attributes.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "text/text_edit.h"
#include "mrsole/clipboard_state.h"
#include "shell/document/document_window.h"
#include "shell/frame/frame_window.h"
#include "tests/scenario/scenario.h"
#include "win/testing/dialog.h"
#include "win/testing/display.h"
#include "win/testing/shell.h"
#include "win/system.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr UINT kEditCurve = 3345;
constexpr UINT kLock = 3341;
constexpr UINT kToBezier = 9473;
constexpr UINT kToPolygon = 9474;
constexpr UINT kSelectAllCommand = 784;
constexpr UINT kAgain = 770;
constexpr UINT kShuffleUp = 3587;
constexpr int32_t kVarChangeCounter = 58;

// Menus another part of the work covers: the layer commands, the Font menu's
// names, the image effects, the lasso and the special effects.
bool LeftOut(UINT id)
{
    // The system menu of a maximised document window, and the Window menu's
    // entry of the document already active.
    if (id >= 0xF000)
        return true;
    if (id >= 0x2000 && id < 0x2100) {
        HWND client = MdiClientWindow();
        HWND active = client != 0 ? static_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)) : 0;
        return active != 0 && GetWindowWord(active, GWW_ID) == static_cast<WORD>(id);
    }
    int menu = static_cast<int>(id >> 8);
    return menu == 7 || menu == 15 || menu == 16 || menu == 22 || menu == 27 || menu == 28 || menu == 29
           || id == 513;
}

// Items that end the program or its document: checked on their own below.
bool EndsTheRun(UINT id)
{
    return id == 273;
}

struct ItemState {
    UINT id;
    std::string text;
    bool enabled;
    bool checked;
};

// Opens every pop-up of the bar once, as the user's pointer would, so their
// items are up to date, and reads every item.
void ReadPopup(HWND frame, HMENU menu, std::vector<ItemState>* items)
{
    for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        if (sub != 0) {
            SendMessage(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), MAKELPARAM(i, FALSE));
            ReadPopup(frame, sub, items);
            continue;
        }
        UINT id = GetMenuItemID(menu, i);
        if (id == 0 || id == static_cast<UINT>(-1))
            continue;
        char text[256] = "";
        GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        items->push_back(ItemState{id, text, (state & (MF_GRAYED | MF_DISABLED)) == 0, (state & MF_CHECKED) != 0});
    }
}

std::vector<ItemState> AllItems()
{
    std::vector<ItemState> items;
    HWND frame = FrameWindow();
    HMENU bar = frame != 0 ? GetMenu(frame) : 0;
    if (bar == 0)
        return items;
    SendMessage(frame, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    ReadPopup(frame, bar, &items);
    return items;
}

// Every item the menus show enabled once opened, those left out excepted.
std::vector<ItemState> EnabledItems()
{
    std::vector<ItemState> enabled;
    for (const ItemState& item : AllItems()) {
        if (item.enabled && !LeftOut(item.id))
            enabled.push_back(item);
    }
    return enabled;
}

uint64_t Fnv(uint64_t hash, const void* bytes, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}

struct World {
    std::vector<std::string> document;
    uint64_t screen = 0;
    std::string windows;
    std::string clipboard;
    std::string menus;
};

std::string WindowsNow()
{
    std::ostringstream out;
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            if (!IsWindowVisible(hwnd))
                return TRUE;
            char name[64] = "", title[128] = "";
            GetClassName(hwnd, name, sizeof name);
            GetWindowText(hwnd, title, sizeof title);
            RECT r{};
            GetWindowRect(hwnd, &r);
            *reinterpret_cast<std::ostringstream*>(data) << name << "|" << title << "|" << r.left << ","
                                                          << r.top << "," << r.right << "," << r.bottom << ";";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    // The document windows and what they show.
    if (HWND client = MdiClientWindow()) {
        for (HWND child = GetWindow(client, GW_CHILD); child != 0; child = GetWindow(child, GW_HWNDNEXT)) {
            char title[128] = "";
            GetWindowText(child, title, sizeof title);
            out << "doc|" << title << "|" << IsWindowVisible(child) << IsIconic(child) << IsZoomed(child) << ";";
        }
    }
    return out.str();
}

// The formats on the clipboard and who put them there (asking for the data
// would render delayed formats).
std::string ClipboardNow()
{
    std::ostringstream out;
    if (!OpenClipboard(FrameWindow()))
        return "closed";
    out << GetClipboardOwner() << ":";
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format))
        out << format << ";";
    CloseClipboard();
    return out.str();
}

std::string MenusNow()
{
    std::ostringstream out;
    // Again names every command chosen: its text shows nothing of the job.
    for (const ItemState& item : AllItems()) {
        if (item.id != kAgain)
            out << item.id << item.text << item.enabled << item.checked << ";";
    }
    return out.str();
}

World Capture()
{
    World world;
    world.document = DescribeDocument();
    RECT screen{};
    GetWindowRect(GetDesktopWindow(), &screen);
    std::vector<COLORREF> pixels = ScreenPixels(screen);
    world.screen = Fnv(14695981039346656037ull, pixels.data(), pixels.size() * sizeof(COLORREF));
    world.windows = WindowsNow();
    world.clipboard = ClipboardNow();
    world.menus = MenusNow();
    return world;
}

// What differs between two worlds, "" when nothing does.
std::string Differences(const World& a, const World& b)
{
    std::string out;
    if (a.document != b.document)
        out += "document ";
    if (a.screen != b.screen)
        out += "screen ";
    if (a.windows != b.windows)
        out += "windows ";
    if (a.clipboard != b.clipboard)
        out += "clipboard ";
    if (a.menus != b.menus)
        out += "menus ";
    return out;
}

// A scribble in the active view's corner, so that a command whose job is to
// draw the drawing again shows on the screen.
void Scribble()
{
    HWND view = GetActiveView();
    if (view == 0)
        return;
    HDC dc = GetDC(view);
    RECT corner{2, 2, 12, 12};
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &corner, brush);
    DeleteObject(brush);
    ReleaseDC(view, dc);
}

// The modal box up over the frame, 0 when none.
HWND BoxUp()
{
    HWND box = GetActiveWindow();
    HWND frame = FrameWindow();
    if (box == 0 || box == frame || !IsWindow(box) || (GetWindowLong(box, GWL_STYLE) & WS_CHILD) != 0)
        return 0;
    char kind[64] = "";
    GetClassName(box, kind, sizeof kind);
    return std::strcmp(kind, "#32770") == 0 || !IsWindowEnabled(frame) ? box : 0;
}

// Takes every box away (Cancel, else OK), then goes on with `then`.
void CloseBoxes(Script& user, int tries, std::function<void()> then)
{
    user.Do([&user, tries, then] {
        HWND box = BoxUp();
        if (box == 0 || tries == 0) {
            then();
            return;
        }
        // Escape as a hand would, then Cancel, then OK.
        if (tries % 3 == 2) {
            WinplatTestKey(VK_ESCAPE, TRUE, GetTickCount());
            WinplatTestKey(VK_ESCAPE, FALSE, GetTickCount());
        } else
            PostMessage(box, WM_COMMAND, tries % 3 == 1 ? IDCANCEL : IDOK, 0);
        CloseBoxes(user, tries - 1, then);
    });
}

// Whether the active document has changes a close asks about.
bool ActiveDocumentChanged()
{
    return GetActiveDocWindow() != 0 && GetAppGlobalShort(kVarChangeCounter) > 1;
}

// Closes the documents one by one, answering No to saving, then the frame.
void CloseDocuments(Script& user, int left)
{
    user.Do([&user, left] {
        if (HWND box = BoxUp()) {
            PostMessage(box, WM_COMMAND, IDNO, 0);
            CloseDocuments(user, left - 1);
            return;
        }
        HWND child = GetActiveDocWindow();
        if (child == 0 || left == 0) {
            // Leaving asks whether to keep what was copied.
            if (mrsole::Exchange().native != 0)
                WinplatTestPressInNextDialog(IDNO);
            PostMessage(FrameWindow(), WM_CLOSE, 0, 0);
            return;
        }
        PostMessage(child, WM_CLOSE, 0, 0);
        CloseDocuments(user, left - 1);
    });
}

// Ends the run: boxes are closed, every document is closed without saving.
void EndRun(Script& user)
{
    CloseBoxes(user, 9, [&user] { CloseDocuments(user, 16); });
}

struct StateCase {
    const char* name;
    std::function<void(Script&)> setup;
};

void Draw(Script& user, int tool, DocPoint from, DocPoint to)
{
    user.Tool(tool);
    user.Drag(from, to);
}

// A line left out of the selection, so that Select All has something to do.
void Spare(Script& user)
{
    Draw(user, kLineTool, {300, 300}, {360, 300});
}

// Everything but the spare line selected.
void SelectDrawn(Script& user)
{
    user.Tool(kSelectionTool);
    user.Menu(kSelectAllCommand);
    user.Click({330, 300}, kShift);
}

void One(Script& user, int tool)
{
    Spare(user);
    Draw(user, tool, {100, 100}, {200, 160});
    SelectDrawn(user);
}

void OneRectangleAs(Script& user, UINT conversion)
{
    One(user, kRectangleTool);
    user.Menu(conversion);
}

void TypedText(Script& user)
{
    user.Tool(kTextTool);
    user.Click({100, 100});
    user.Type("Hello");
}

void TwoShapes(Script& user)
{
    Spare(user);
    Draw(user, kRectangleTool, {100, 100}, {200, 160});
    Draw(user, kOvalTool, {220, 100}, {300, 160});
    SelectDrawn(user);
}

const StateCase kStates[] = {
    {"NoDocument", [](Script& user) { user.Menu(kClose); }},
    {"EmptyDocument", [](Script&) {}},
    {"Line", [](Script& user) { One(user, kLineTool); }},
    {"Rectangle", [](Script& user) { One(user, kRectangleTool); }},
    {"RoundRect", [](Script& user) { One(user, kRoundRectTool); }},
    {"Oval", [](Script& user) { One(user, kOvalTool); }},
    {"Arc", [](Script& user) { One(user, kArcTool); }},
    {"Polygon", [](Script& user) { OneRectangleAs(user, kToPolygon); }},
    {"Bezier", [](Script& user) { OneRectangleAs(user, kToBezier); }},
    {"Text",
     [](Script& user) {
         Spare(user);
         TypedText(user);
         user.Tool(kSelectionTool);
     }},
    {"Group",
     [](Script& user) {
         TwoShapes(user);
         user.Menu(kGroup);
     }},
    {"Several", TwoShapes},
    {"Locked",
     [](Script& user) {
         One(user, kRectangleTool);
         user.Menu(kLock);
     }},
    {"TextEdited", TypedText},
    {"TextSelected",
     [](Script& user) {
         TypedText(user);
         user.Key(VK_LEFT, kShift);
         user.Key(VK_LEFT, kShift);
     }},
    {"PaintEdited",
     [](Script& user) {
         ToolFromGroup(user, kPaintToolsGroup, kPaintObjectCell);
         user.Drag({100, 100}, {200, 160});
         ToolFromGroup(user, kPaintToolsGroup, kPencilCell);
         user.Drag({120, 120}, {180, 140});
     }},
    {"PointEditing",
     [](Script& user) {
         OneRectangleAs(user, kToPolygon);
         user.Menu(kEditCurve);
     }},
};

// Items whose Part enables them in a state where their job is already done.
struct KnownNoOp {
    const char* state;
    UINT id;
};
const KnownNoOp kAlreadyDone[] = {
    {"Polygon", kToPolygon},       // a plain polygon may become a polygon
    {"Bezier", kToBezier},         // and a curve a curve
    {"PointEditing", kToPolygon},
    {"PointEditing", kEditCurve},  // its points are being edited already
    {"PointEditing", 770},         // Again repeats Edit Curve
};

bool AlreadyDone(const char* state, UINT id)
{
    for (const KnownNoOp& entry : kAlreadyDone) {
        if (std::strcmp(entry.state, state) == 0 && entry.id == id)
            return true;
    }
    std::string name = state;
    // Nothing to select in an empty document; the top object cannot go up.
    if ((name == "EmptyDocument" && id == kSelectAllCommand) || id == kShuffleUp)
        return name == "EmptyDocument" || name == "Polygon" || name == "Bezier" || name == "PointEditing";
    // A rectangle's outline flips onto itself, and a flip passes over a
    // locked object without a word; the 100% view of a view at 100% has
    // nothing to show.
    if ((name == "Polygon" || name == "Bezier" || name == "PointEditing" || name == "Locked") && id >= 5893
        && id <= 5895)
        return true;
    // A text choice made on a selection holding no text has nothing to
    // change, and leaves the attributes of text to come as they were.
    int menu = static_cast<int>(id >> 8);
    bool textAttribute = menu >= 8 && menu <= 12;
    if (textAttribute && (name == "Polygon" || name == "Bezier" || name == "Locked" || name == "PointEditing"))
        return true;
    // With no object selected a text choice sets the attributes of text to
    // come (the text defaults test types one), and Copy Color has no
    // object's colours to copy.
    bool noObject = name == "EmptyDocument" || name == "TextEdited" || name == "TextSelected" || name == "PaintEdited";
    if ((textAttribute && name == "PaintEdited") || (id == 1035 && noObject))
        return true;
    // Rotating in point editing turns the selected points, and none is.
    if (name == "PointEditing" && (menu == 24 || menu == 25))
        return true;
    return name == "PaintEdited" && id == 7684;
}

// What the state's name promises, checked once its steps have run.
void ExpectState(const std::string& name)
{
    auto selectedKinds = [] {
        std::vector<int> kinds;
        for (int16_t i = 0; i < CountSelected(); ++i)
            kinds.push_back(GetObjectRecord(GetSelectedObject(i))->kind);
        return kinds;
    };
    const struct {
        const char* state;
        std::vector<int> kinds;
    } kSelections[] = {
        {"Line", {kKindLine}},       {"Rectangle", {kKindRectangle}}, {"RoundRect", {kKindRoundRect}},
        {"Oval", {kKindOval}},       {"Arc", {kKindArc}},             {"Polygon", {kKindPolygon}},
        {"Bezier", {kKindBezier}},   {"Text", {kKindText}},           {"Group", {kKindContainer}},
        {"Several", {kKindRectangle, kKindOval}}, {"Locked", {kKindRectangle}},
        {"PointEditing", {kKindPolygon}},
    };
    for (const auto& entry : kSelections) {
        if (name == entry.state)
            EXPECT_EQ(selectedKinds(), entry.kinds) << "the selection of state " << name;
    }
    if (name == "NoDocument")
        EXPECT_EQ(GetActiveDocWindow(), 0);
    if (name == "TextEdited" || name == "TextSelected")
        EXPECT_NE(TEEditedObject(), -1) << "a text is being edited";
    if (name == "PaintEdited")
        EXPECT_EQ(TheDocumentState().mode, 30) << "a paint object is being edited";
    if (name == "PointEditing")
        EXPECT_NE(IsObjectInPointEdit(GetSelectedObject(0)), 0);
}

void PrintTo(const StateCase& state, std::ostream* out)
{
    *out << state.name;
}

class MenuStates : public ::testing::TestWithParam<StateCase> {};

// The enabled items of the state, found in a start of their own.
std::vector<ItemState> EnabledInState(const StateCase& state)
{
    std::vector<ItemState> enabled;
    Script user;
    state.setup(user);
    user.Do([&] {
        ExpectState(state.name);
        enabled = EnabledItems();
    });
    EndRun(user);
    user.Run();
    return enabled;
}

TEST_P(MenuStates, EveryEnabledItemDoesSomething)
{
    const StateCase& state = GetParam();
    std::vector<ItemState> enabled = EnabledInState(state);
    ASSERT_FALSE(enabled.empty()) << "New and Open are always there";
    std::vector<std::string> dead;
    for (const ItemState& item : enabled) {
        UINT id = item.id;
        SCOPED_TRACE("item " + std::to_string(id));
        World before, after;
        bool boxCame = false, helped = false, ended = false;
        Script user;
        state.setup(user);
        user.Do([&] {
            WinplatTestTakeHelpRequests(nullptr, 0);
            Scribble();
            before = Capture();
            if (EndsTheRun(id) && mrsole::Exchange().native != 0)
                WinplatTestPressInNextDialog(IDNO);
            if (EndsTheRun(id) && ActiveDocumentChanged())
                WinplatTestPressInNextDialog(IDNO);
        });
        user.Menu(id);
        if (EndsTheRun(id)) {
            ended = user.Run() == 0;
            EXPECT_TRUE(ended) << "the program ended on item " << id;
            continue;
        }
        user.Do([&] {
            boxCame = BoxUp() != 0;
            CloseBoxes(user, 9, [&] {
                helped = WinplatTestTakeHelpRequests(nullptr, 0) > 0;
                after = Capture();
                EndRun(user);
            });
        });
        user.Run();
        std::string changed = Differences(before, after);
        bool silent = !boxCame && !helped && changed.empty();
        if (silent && !AlreadyDone(state.name, id))
            dead.push_back(std::to_string(id) + " \"" + item.text + "\"");
    }
    EXPECT_TRUE(dead.empty()) << [&] {
        std::string all;
        for (const std::string& item : dead)
            all += item + " ";
        return "enabled and doing nothing: " + all;
    }();
}

// Links and Object stay grey with no linked or embedded object selected;
// Insert Object is there whenever a document is.
TEST(MenuCommandsScenario, TheOleItemsStayGreyWithoutAnythingToInsertOrLink)
{
    std::vector<bool> items;
    Script user;
    user.Do([&] {
        for (UINT id : {780u, 781u, 782u})
            items.push_back(ViewMenuItem(id).enabled);
    });
    user.Quit();
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(items, std::vector<bool>({false, false, true}));
}

INSTANTIATE_TEST_SUITE_P(Program, MenuStates, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

} // namespace
