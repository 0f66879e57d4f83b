#include "tests/scenario/scenario.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "document/document_state.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "render/draw_port.h"
#include "render/view_mapping.h"
#include "shell/app/winmain.h"
#include "shell/dialogs/popup_box.h"
#include "shell/document/document_window.h"
#include "shell/floating/float_window.h"
#include "shell/floating/palette_protocol.h"
#include "shell/frame/frame_window.h"
#include "tests/support/alert_answer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_child.h"
#include "text/text_object_data.h"
#include "win/commdlg.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/system.h"
#include "win/testing/clock.h"
#include "win/testing/dialog.h"
#include "win/testing/display.h"
#include "win/user.h"

extern char** environ;

namespace scenario {

namespace {

// One event of the user's hand, due `delay` milliseconds after the one
// before it.
struct RawInput {
    enum Kind { kMove, kButton, kKey } kind;
    int x = 0;
    int y = 0;
    int code = 0;  // button or virtual key
    bool down = false;
    DWORD delay = 10;
    DWORD due = 0;
};

// Longer than the double-click time, so separate clicks stay separate.
constexpr DWORD kBetweenActions = 1000;
// Longer than the press-and-hold time of the selection tool's click.
constexpr int kHoldSteps = 8;
constexpr DWORD kHoldDelay = 40;

std::deque<std::function<void()>> gSteps;
std::deque<RawInput> gInput;
DWORD gLastDue = 0;

bool Reached(DWORD due)
{
    return static_cast<int32_t>(GetTickCount() - due) >= 0;
}

void Feed(const RawInput& input)
{
    if (getenv("MARDEL_SCENARIO_TRACE"))
        fprintf(stderr, "feed %d %d,%d code %d down %d at %lu\n", input.kind, input.x, input.y, input.code,
                input.down, static_cast<unsigned long>(input.due));
    switch (input.kind) {
    case RawInput::kMove:
        WinplatTestMouseMove(input.x, input.y, input.due);
        break;
    case RawInput::kButton:
        WinplatTestMouseButton(input.code, input.down ? TRUE : FALSE, input.due);
        break;
    case RawInput::kKey:
        WinplatTestKey(static_cast<BYTE>(input.code), input.down ? TRUE : FALSE, input.due);
        break;
    }
}

// Gives the input queue every event whose time has come; with `wait`, the
// clock moves on to the next event first, as while the program waits.
BOOL FeedDueInput(bool wait)
{
    if (gInput.empty())
        return FALSE;
    if (wait && !Reached(gInput.front().due))
        WinplatSetTestClock(gInput.front().due);
    bool fed = false;
    while (!gInput.empty() && Reached(gInput.front().due)) {
        RawInput input = gInput.front();
        gInput.pop_front();
        Feed(input);
        fed = true;
    }
    return fed ? TRUE : FALSE;
}

std::string ModalText(HWND box);

// The modal box that is up and waits, or 0: a top-level window other than
// the frame, a dialog or one the frame is disabled for.
HWND ModalBoxUp()
{
    HWND box = GetActiveWindow();
    HWND frame = FrameWindow();
    if (box == 0 || box == frame || !IsWindow(box) || (GetWindowLong(box, GWL_STYLE) & WS_CHILD) != 0)
        return 0;
    char kind[64] = "";
    GetClassName(box, kind, sizeof kind);
    bool dialog = std::strcmp(kind, "#32770") == 0;
    return dialog || (frame != 0 && !IsWindowEnabled(frame)) ? box : 0;
}

// Set once a box nobody answers has ended the run.
bool gEnding = false;
int gEndingWaits = 0;
// Waits allowed for the program to end once told to; past them it is stuck.
constexpr int kEndingWaits = 10000;

// A box up with no step left to answer it would wait for good, the
// program's timers keeping its loop going: the test fails naming it, and
// the program is told to quit, which ends every modal loop on the way out.
BOOL EndOnUnansweredBox()
{
    if (gEnding) {
        if (++gEndingWaits > kEndingWaits) {
            fprintf(stderr, "scenario: the program does not end after an unanswered box\n");
            abort();
        }
        PostQuitMessage(1);
        return TRUE;
    }
    HWND box = ModalBoxUp();
    if (box == 0)
        return FALSE;
    char caption[256] = "";
    GetWindowText(box, caption, sizeof caption);
    ADD_FAILURE() << "the box \"" << caption << "\" came up and no step answers it: " << ModalText(box);
    gEnding = true;
    PostQuitMessage(1);
    return TRUE;
}

// The program waits: the hand goes on, else the next step runs.
BOOL OnIdle()
{
    if (FeedDueInput(true))
        return TRUE;
    if (gSteps.empty())
        return EndOnUnansweredBox();
    std::function<void()> step = std::move(gSteps.front());
    gSteps.pop_front();
    step();
    return TRUE;
}

// Tracking loops poll the input themselves and never wait: each poll takes
// a millisecond of the clock while the hand is moving, so the hand moves on
// in time with the program's own work.
BOOL OnPoll()
{
    if (gInput.empty())
        return TRUE;
    WinplatAdvanceTestClock(1);
    FeedDueInput(false);
    return TRUE;
}

void Push(RawInput input)
{
    DWORD now = GetTickCount();
    if (gInput.empty() || static_cast<int32_t>(now - gLastDue) > 0)
        gLastDue = now;
    gLastDue += input.delay;
    input.due = gLastDue;
    gInput.push_back(input);
}

void PushKey(BYTE key, bool down)
{
    Push(RawInput{RawInput::kKey, 0, 0, key, down, 10});
}

void PushModifiers(unsigned modifiers, bool down)
{
    if (modifiers & kCtrl)
        PushKey(VK_CONTROL, down);
    if (modifiers & kShift)
        PushKey(VK_SHIFT, down);
    if (modifiers & kAlt)
        PushKey(VK_MENU, down);
}

void PushMove(POINT at, DWORD delay = 10)
{
    Push(RawInput{RawInput::kMove, at.x, at.y, 0, false, delay});
}

void PushButton(bool down, DWORD delay = 10)
{
    Push(RawInput{RawInput::kButton, 0, 0, 0, down, delay});
}

// The screen point of a document point in the active view.
POINT ScreenPoint(DocPoint at)
{
    HWND view = GetActiveView();
    EXPECT_NE(view, 0) << "no document view to aim at";
    EXPECT_NE(CurrentPort(), nullptr) << "the active view has no port to map through";
    POINT p{DocToWindowH(static_cast<Fixed>(at.h) << 16), DocToWindowV(static_cast<Fixed>(at.v) << 16)};
    ClientToScreen(view, &p);
    return p;
}

// Finds the item with the command id: `chain` ends as the menus from `menu`
// down to the pop-up that holds it.
bool FindMenuItem(HMENU menu, UINT id, std::vector<HMENU>* chain)
{
    chain->push_back(menu);
    for (int i = 0, count = GetMenuItemCount(menu); i < count; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        if (sub == 0 && GetMenuItemID(menu, i) == id)
            return true;
        if (sub != 0 && FindMenuItem(sub, id, chain))
            return true;
    }
    chain->pop_back();
    return false;
}

std::string FormatFixed(int16_t whole, uint16_t fraction)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d+%u/65536", whole, fraction);
    return text;
}

void Describe(int16_t id, int depth, std::vector<std::string>* lines)
{
    const ObjectRecord* record = GetObjectRecord(id);
    if (record == nullptr) {
        lines->push_back(std::string(static_cast<size_t>(depth * 2), ' ') + "missing object");
        return;
    }
    std::ostringstream line;
    line << std::string(static_cast<size_t>(depth * 2), ' ') << "kind " << int(record->kind) << " bounds ("
         << FormatFixed(record->bounds[0], record->boundsFrac[0]) << ", "
         << FormatFixed(record->bounds[1], record->boundsFrac[1]) << ", "
         << FormatFixed(record->bounds[2], record->boundsFrac[2]) << ", "
         << FormatFixed(record->bounds[3], record->boundsFrac[3]) << ") pen " << int(record->penPattern) << " "
         << int(record->penWidth) << "x" << int(record->penHeight) << " fill " << int(record->fillPattern)
         << " fore " << record->foreColor[0] << "," << record->foreColor[1] << "," << record->foreColor[2]
         << " back " << record->backColor[0] << "," << record->backColor[1] << "," << record->backColor[2]
         << " rotation " << record->rotation << " data " << record->dataSize;
    if (record->kind == kKindText)
        line << " text \"" << ObjectText(id) << "\"";
    lines->push_back(line.str());
    if (record->kind != kKindContainer)
        return;
    int16_t count = GetChildObject(id, -1);
    for (int16_t i = 0; i < count; ++i)
        Describe(GetChildObject(id, i), depth + 1, lines);
}

std::vector<COLORREF> ReadScreen(int* width, int* height)
{
    *width = GetSystemMetrics(SM_CXSCREEN);
    *height = GetSystemMetrics(SM_CYSCREEN);
    std::vector<COLORREF> pixels(static_cast<size_t>(*width) * static_cast<size_t>(*height));
    for (int y = 0; y < *height; ++y) {
        for (int x = 0; x < *width; ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(*width) + static_cast<size_t>(x)] = WinplatTestScreenPixel(x, y);
    }
    return pixels;
}

std::vector<COLORREF> gScreenBefore;

// A repaint of the whole screen, then the comparison once it is painted:
// answers "" when both screens are the same, else what differs.
void RepaintAndCompare(const std::string& name, std::function<void(const std::string&)> report)
{
    gSteps.push_front([name, report] {
        int width = 0, height = 0;
        std::vector<COLORREF> after = ReadScreen(&width, &height);
        int differing = 0;
        RECT box{32767, 32767, -1, -1};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                if (at >= gScreenBefore.size() || gScreenBefore[at] == after[at])
                    continue;
                ++differing;
                box.left = std::min<int16_t>(box.left, static_cast<int16_t>(x));
                box.top = std::min<int16_t>(box.top, static_cast<int16_t>(y));
                box.right = std::max<int16_t>(box.right, static_cast<int16_t>(x + 1));
                box.bottom = std::max<int16_t>(box.bottom, static_cast<int16_t>(y + 1));
            }
        }
        if (differing == 0) {
            report("");
            return;
        }
        WinplatTestSaveScreen(ArtifactPath(name + ".after.png").c_str());
        std::ostringstream what;
        what << "a full repaint changed " << differing << " pixels in (" << box.left << ", " << box.top << ", "
             << box.right << ", " << box.bottom << "); see " << name << ".before.png and " << name << ".after.png";
        report(what.str());
    });
    int width = 0, height = 0;
    gScreenBefore = ReadScreen(&width, &height);
    WinplatTestSaveScreen(ArtifactPath(name + ".before.png").c_str());
    InvalidateRect(0, nullptr, TRUE);
}

// What a modal box that is up says: its static texts, joined.
std::string ModalText(HWND box)
{
    std::string text;
    for (HWND child = GetWindow(box, GW_CHILD); child != 0; child = GetWindow(child, GW_HWNDNEXT)) {
        char part[512] = "";
        GetWindowText(child, part, sizeof part);
        if (part[0] == '\0')
            continue;
        if (!text.empty())
            text += " | ";
        text += part;
    }
    return text;
}

// Opens the menus down to the item's pop-up as a click would, so their items
// are up to date; the pop-up that holds the item, 0 when there is none.
HMENU OpenMenusTo(UINT id)
{
    HWND frame = FrameWindow();
    HMENU bar = frame != 0 ? GetMenu(frame) : 0;
    std::vector<HMENU> chain;
    if (bar == 0 || !FindMenuItem(bar, id, &chain))
        return 0;
    SendMessage(frame, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    for (size_t i = 1; i < chain.size(); ++i) {
        HMENU parent = chain[i - 1];
        int index = 0;
        for (int n = GetMenuItemCount(parent); index < n; ++index) {
            if (GetSubMenu(parent, index) == chain[i])
                break;
        }
        SendMessage(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(chain[i]), MAKELPARAM(index, FALSE));
    }
    return chain.back();
}

// The screen point at the centre of a palette's cell; false when the palette
// does not show the cell.
bool CellCentre(HWND palette, int cell, POINT* at)
{
    RECT rect{};
    if (SendMessage(palette, kPaletteCellRect, static_cast<WPARAM>(cell), reinterpret_cast<LPARAM>(&rect)) == 0)
        return false;
    *at = POINT{static_cast<int16_t>((rect.left + rect.right) / 2), static_cast<int16_t>((rect.top + rect.bottom) / 2)};
    ClientToScreen(palette, at);
    return true;
}

} // namespace

void Script::Do(std::function<void()> step)
{
    gSteps.push_back(std::move(step));
}

void Script::Menu(UINT id)
{
    Do([id] {
        HWND frame = FrameWindow();
        ASSERT_NE(frame, 0) << "no frame window";
        HMENU popup = OpenMenusTo(id);
        ASSERT_NE(popup, 0) << "no menu item " << id << " in the menu bar";
        if (GetMenuState(popup, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) {
            ADD_FAILURE() << "menu item " << id << " is greyed";
            return;
        }
        PostMessage(frame, WM_COMMAND, id, 0);
    });
}

void Script::Tool(int cell, unsigned modifiers)
{
    Do([cell, modifiers] {
        HWND toolbox = ToolboxWindow();
        ASSERT_NE(toolbox, 0) << "no toolbox";
        POINT p{};
        ASSERT_TRUE(CellCentre(toolbox, cell, &p))
            << "the toolbox has no cell " << cell;
        PushModifiers(modifiers, true);
        PushMove(p, kBetweenActions);
        PushButton(true);
        PushButton(false);
        PushModifiers(modifiers, false);
    });
}

void Script::Click(DocPoint at, unsigned modifiers)
{
    Do([at, modifiers] {
        POINT p = ScreenPoint(at);
        PushModifiers(modifiers, true);
        PushMove(p, kBetweenActions);
        PushButton(true);
        PushButton(false);
        PushModifiers(modifiers, false);
    });
}

void Script::DoubleClick(DocPoint at, unsigned modifiers)
{
    Do([at, modifiers] {
        POINT p = ScreenPoint(at);
        PushModifiers(modifiers, true);
        PushMove(p, kBetweenActions);
        PushButton(true);
        PushButton(false, 30);
        PushButton(true, 30);
        PushButton(false, 30);
        PushModifiers(modifiers, false);
    });
}

void Script::Drag(DocPoint from, DocPoint to, unsigned modifiers, int steps)
{
    Do([from, to, modifiers, steps] {
        POINT a = ScreenPoint(from);
        POINT b = ScreenPoint(to);
        PushModifiers(modifiers, true);
        PushMove(a, kBetweenActions);
        PushButton(true);
        // Held still first, so the press counts as a drag and not a click.
        for (int i = 0; i < kHoldSteps; ++i)
            PushMove(a, kHoldDelay);
        for (int i = 1; i <= steps; ++i) {
            POINT p{static_cast<int16_t>(a.x + (b.x - a.x) * i / steps), static_cast<int16_t>(a.y + (b.y - a.y) * i / steps)};
            PushMove(p, kHoldDelay);
        }
        for (int i = 0; i < 3; ++i)
            PushMove(b, kHoldDelay);
        PushButton(false);
        PushModifiers(modifiers, false);
    });
}

static void PushDrag(POINT a, POINT b, unsigned modifiers, int steps)
{
    PushModifiers(modifiers, true);
    PushMove(a, kBetweenActions);
    PushButton(true);
    // Held still first, so the press counts as a drag and not a click.
    for (int i = 0; i < kHoldSteps; ++i)
        PushMove(a, kHoldDelay);
    for (int i = 1; i <= steps; ++i) {
        POINT p{static_cast<int16_t>(a.x + (b.x - a.x) * i / steps), static_cast<int16_t>(a.y + (b.y - a.y) * i / steps)};
        PushMove(p, kHoldDelay);
    }
    for (int i = 0; i < 3; ++i)
        PushMove(b, kHoldDelay);
    PushButton(false);
    PushModifiers(modifiers, false);
}

void Script::QuickDrag(DocPoint from, DocPoint to, int steps, DWORD stepDelay)
{
    Do([from, to, steps, stepDelay] {
        POINT a = ScreenPoint(from);
        POINT b = ScreenPoint(to);
        PushMove(a, kBetweenActions);
        PushButton(true);
        for (int i = 1; i <= steps; ++i) {
            POINT p{static_cast<int16_t>(a.x + (b.x - a.x) * i / steps), static_cast<int16_t>(a.y + (b.y - a.y) * i / steps)};
            PushMove(p, stepDelay);
        }
        PushButton(false, 0);
    });
}

void Script::Type(const std::string& text)
{
    Do([text] {
        static const char kShifted[] = ")!@#$%^&*(";
        struct Oem {
            char plain;
            char shifted;
            BYTE key;
        };
        static const Oem kOem[] = {
            {';', ':', VK_OEM_1},  {'=', '+', VK_OEM_PLUS},   {',', '<', VK_OEM_COMMA}, {'-', '_', VK_OEM_MINUS},
            {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2}, {'`', '~', VK_OEM_3},     {'[', '{', VK_OEM_4},
            {'\\', '|', VK_OEM_5}, {']', '}', VK_OEM_6},      {'\'', '"', VK_OEM_7},
        };
        for (char c : text) {
            BYTE key = 0;
            bool shift = false;
            if (c >= 'a' && c <= 'z') {
                key = static_cast<BYTE>(c - 'a' + 'A');
            } else if (c >= 'A' && c <= 'Z') {
                key = static_cast<BYTE>(c);
                shift = true;
            } else if (c >= '0' && c <= '9') {
                key = static_cast<BYTE>(c);
            } else if (c == ' ') {
                key = VK_SPACE;
            } else if (c == '\n') {
                key = VK_RETURN;
            } else if (const char* digit = std::strchr(kShifted, c); digit != nullptr && c != '\0') {
                key = static_cast<BYTE>('0' + (digit - kShifted));
                shift = true;
            } else {
                for (const Oem& oem : kOem) {
                    if (oem.plain == c || oem.shifted == c) {
                        key = oem.key;
                        shift = oem.shifted == c;
                    }
                }
            }
            ASSERT_NE(key, 0) << "no key types '" << c << "'";
            if (shift)
                PushKey(VK_SHIFT, true);
            PushKey(key, true);
            PushKey(key, false);
            if (shift)
                PushKey(VK_SHIFT, false);
        }
    });
}

void Script::Key(BYTE virtualKey, unsigned modifiers)
{
    Do([virtualKey, modifiers] {
        PushModifiers(modifiers, true);
        PushKey(virtualKey, true);
        PushKey(virtualKey, false);
        PushModifiers(modifiers, false);
    });
}

void Script::AnswerFileDialog(const std::string& hostPath, std::vector<int> then)
{
    Do([hostPath, then] {
        HWND dialog = GetActiveWindow();
        ASSERT_NE(GetDlgItem(dialog, edt1), 0) << "no file dialog is up";
        SetDlgItemText(dialog, edt1, Dos(hostPath).c_str());
        for (int id : then)
            WinplatTestPressInNextDialog(id);
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
}

void Script::AnswerNextBox(int id)
{
    Do([id] { WinplatTestPressInNextDialog(id); });
}

void Script::SaveAs(const std::string& hostPath, std::vector<int> then)
{
    Menu(kSaveAs);
    AnswerFileDialog(hostPath, std::move(then));
}

void Script::ExpectStableRepaint(const std::string& name)
{
    Do([name] {
        RepaintAndCompare(name, [](const std::string& difference) { EXPECT_EQ(difference, ""); });
    });
}

void Script::Snapshot(const std::string& name)
{
    Do([name] { WinplatTestSaveScreen(ArtifactPath(name + ".png").c_str()); });
}

void Script::Quit(std::vector<int> then)
{
    Do([then] {
        for (int id : then)
            WinplatTestPressInNextDialog(id);
        PostMessage(FrameWindow(), WM_CLOSE, 0, 0);
    });
}

int Script::Run(const std::string& commandLine)
{
    WinplatTestResetUser();
    gInput.clear();
    gEnding = false;
    gEndingWaits = 0;
    WinplatSetTestClock(100000);
    gLastDue = GetTickCount();
    WinplatTestSetIdleProc(OnIdle);
    WinplatTestSetPollProc(OnPoll);
    int result = WinMain(GetModuleHandle(nullptr), 0, const_cast<LPSTR>(commandLine.c_str()), SW_SHOWNORMAL);
    WinplatTestSetIdleProc(nullptr);
    WinplatTestSetPollProc(nullptr);
    WinplatUseRealClock();
    EXPECT_TRUE(gSteps.empty()) << gSteps.size() << " steps were not reached";
    EXPECT_EQ(WinplatTestPendingDialogPresses(), 0) << "answers were left for boxes that never came";
    gInput.clear();
    size_t left = gSteps.size();
    gSteps.clear();
    WinplatTestResetUser();
    if (gEnding)
        return -1;
    return left == 0 ? result : -1;
}

size_t Script::Pending() const
{
    return gSteps.size();
}

std::string ObjectText(int16_t object)
{
    TextDataLayout layout;
    const uint8_t* data = TextObjectData(object, &layout);
    if (data == nullptr)
        return "";
    return std::string(reinterpret_cast<const char*>(data + sizeof(TextAttributes)), layout.textLength);
}

std::vector<int16_t> TopLevelObjects()
{
    std::vector<int16_t> ids;
    SaveLayerObjectList(CurrentLayer());
    for (int16_t index = 0; index < LayerCount(); ++index) {
        const LayerRecord* layer = GetLayerRecord(index);
        if (layer == nullptr || layer->entries < 2)
            continue;
        const auto* slots = static_cast<const uint16_t*>(GlobalLock(layer->objectList));
        for (uint16_t i = 1; i < layer->entries; ++i)
            ids.push_back(static_cast<int16_t>(slots[i]));
        GlobalUnlock(layer->objectList);
    }
    return ids;
}

std::vector<std::string> DescribeDocument()
{
    std::vector<std::string> lines;
    SaveLayerObjectList(CurrentLayer());
    for (int16_t index = 0; index < LayerCount(); ++index) {
        const LayerRecord* layer = GetLayerRecord(index);
        if (layer == nullptr)
            continue;
        lines.push_back("layer " + std::to_string(index));
        if (layer->entries < 2)
            continue;
        std::vector<int16_t> ids;
        const auto* slots = static_cast<const uint16_t*>(GlobalLock(layer->objectList));
        for (uint16_t i = 1; i < layer->entries; ++i)
            ids.push_back(static_cast<int16_t>(slots[i]));
        GlobalUnlock(layer->objectList);
        for (int16_t id : ids)
            Describe(id, 1, &lines);
    }
    return lines;
}

std::string Dos(const std::string& hostPath)
{
    std::string dos = "C:" + hostPath;
    for (char& c : dos) {
        if (c == '/')
            c = '\\';
    }
    return dos;
}

std::string LastMessageBoxText()
{
    char text[512] = "";
    char caption[64];
    UINT type;
    if (!WinplatTestLastMessageBox(text, sizeof text, caption, sizeof caption, &type))
        return "";
    return text;
}

std::string ArtifactPath(const std::string& name)
{
    const char* artifacts = getenv("MARDEL_ARTIFACT_DIR");
    std::string folder = artifacts ? artifacts : MARDEL_FIXTURE_BUILD_DIR "/..";
    return folder + "/" + name;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- The fresh start ---------------------------------------------------------

namespace {

constexpr const char* kReopenChild = "scenario-reopen";

// In the child: opens the document given on the command line, writes what it
// holds (and whether a full repaint changes the screen) to the output file.
int ReopenChild()
{
    const char* document = getenv("MARDEL_SCENARIO_DOCUMENT");
    const char* output = getenv("MARDEL_SCENARIO_OUTPUT");
    const char* windows = getenv("MARDEL_SCENARIO_WINDIR");
    if (document == nullptr || output == nullptr)
        return 2;
    if (windows != nullptr)
        setenv("WINPLAT_WINDIR", windows, 1);
    auto lines = std::make_shared<std::vector<std::string>>();
    Script user;
    user.Do([lines] {
        HWND active = GetActiveWindow();
        if (active != FrameWindow()) {
            lines->push_back("open failed: " + ModalText(active));
            WinplatTestPressInNextDialog(IDOK);
            return;
        }
        *lines = DescribeDocument();
    });
    user.Do([lines] {
        if (!lines->empty() && lines->front().rfind("open failed", 0) == 0)
            return;
        RepaintAndCompare("scenario_reopened", [lines](const std::string& difference) {
            if (!difference.empty())
                lines->push_back("repaint: " + difference);
        });
    });
    user.Quit();
    int result = user.Run(Dos(document));
    std::ofstream out(output);
    for (const std::string& line : *lines)
        out << line << "\n";
    return result == 0 && !testing::Test::HasFailure() ? 0 : 1;
}

const TestChildRegistration kRegisterReopen(kReopenChild, ReopenChild);

} // namespace

namespace {

struct Reopening {
    pid_t pid = -1;
    std::string output;
};

Reopening StartReopening(const std::string& hostPath, const std::string& output, const std::string& windows)
{
    Reopening reopening{-1, output};
    std::vector<std::string> settings = {
        std::string("MARDEL_TEST_CHILD=") + kReopenChild,
        "MARDEL_SCENARIO_DOCUMENT=" + hostPath,
        "MARDEL_SCENARIO_OUTPUT=" + output,
        "MARDEL_SCENARIO_WINDIR=" + windows,
    };
    std::vector<char*> environment;
    for (std::string& setting : settings)
        environment.push_back(setting.data());
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "MARDEL_TEST_CHILD=", 18) != 0 && std::strncmp(*entry, "MARDEL_SCENARIO_", 16) != 0)
            environment.push_back(*entry);
    }
    environment.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* arguments[] = {self, nullptr};
    if (posix_spawn(&reopening.pid, self, nullptr, nullptr, arguments, environment.data()) != 0) {
        ADD_FAILURE() << "the fresh program could not be started";
        reopening.pid = -1;
    }
    return reopening;
}

std::vector<std::string> FinishReopening(const Reopening& reopening)
{
    if (reopening.pid < 0)
        return {};
    int status = 0;
    waitpid(reopening.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the fresh program ended with status " << status;
    std::vector<std::string> lines;
    std::ifstream in(reopening.output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

std::vector<std::string> ReopenInFreshProgram(const std::string& hostPath)
{
    return ReopenEachInFreshProgram({hostPath}).front();
}

std::vector<std::vector<std::string>> ReopenEachInFreshProgram(const std::vector<std::string>& hostPaths)
{
    // A few programs at a time: each is a whole program, and the tests run
    // side by side already. Programs running together each get a copy of the
    // Windows directory, so that none reads settings another is writing.
    constexpr size_t kAtOnce = 4;
    TempDir scratch;
    const char* shared = getenv("WINPLAT_WINDIR");
    const std::string windows = shared != nullptr ? shared : "";
    auto windowsOf = [&](size_t i) {
        if (hostPaths.size() == 1 || windows.empty() || !std::filesystem::is_directory(windows))
            return windows;
        const std::string copy = scratch.file("windows" + std::to_string(i));
        std::error_code error;
        std::filesystem::copy(windows, copy, std::filesystem::copy_options::recursive, error);
        return error ? windows : copy;
    };
    std::vector<std::vector<std::string>> described;
    for (size_t first = 0; first < hostPaths.size(); first += kAtOnce) {
        std::vector<Reopening> running;
        for (size_t i = first; i < hostPaths.size() && i < first + kAtOnce; ++i) {
            const std::string output = scratch.file("described" + std::to_string(i) + ".txt");
            running.push_back(StartReopening(hostPaths[i], output, windowsOf(i)));
        }
        for (const Reopening& reopening : running)
            described.push_back(FinishReopening(reopening));
    }
    return described;
}

void Hover(Script& user, DocPoint at)
{
    user.Do([at] { PushMove(ScreenPoint(at), kBetweenActions); });
}

} // namespace scenario

namespace scenario {

void ToolFromGroup(Script& user, int groupCell, int cell)
{
    user.Do([groupCell] {
        HWND toolbox = ToolboxWindow();
        ASSERT_NE(toolbox, 0) << "no toolbox";
        POINT p{};
        ASSERT_TRUE(CellCentre(toolbox, groupCell, &p))
            << "the toolbox has no cell " << groupCell;
        PushMove(p, kBetweenActions);
        PushButton(true);
        for (int i = 0; i < kHoldSteps; ++i)
            PushMove(p, kHoldDelay);
        PushButton(false);
    });
    user.Do([cell] {
        // The pop-up holds the capture while it waits for the choice.
        HWND popup = GetCapture();
        HWND content = popup != 0 ? FloatContentWindow(popup) : 0;
        ASSERT_NE(content, 0) << "no pop-up palette is open";
        POINT p{};
        ASSERT_TRUE(CellCentre(content, cell, &p))
            << "the pop-up has no cell " << cell;
        PushMove(p, kBetweenActions);
        PushButton(true);
        PushButton(false);
    });
}

void DragScreen(Script& user, std::function<POINT()> from, std::function<POINT()> to, unsigned modifiers)
{
    user.Do([from, to, modifiers] { PushDrag(from(), to(), modifiers, 6); });
}

void HoldOnGroupCell(Script& user, int groupCell, int cell)
{
    user.Do([groupCell] {
        HWND toolbox = ToolboxWindow();
        ASSERT_NE(toolbox, 0) << "no toolbox";
        POINT p{};
        ASSERT_TRUE(CellCentre(toolbox, groupCell, &p)) << "the toolbox has no cell " << groupCell;
        PushMove(p, kBetweenActions);
        PushButton(true);
        for (int i = 0; i < kHoldSteps; ++i)
            PushMove(p, kHoldDelay);
        PushButton(false);
    });
    // In the group's pop-up the button is held on the cell until the cell's
    // own pop-up opens.
    user.Do([cell] {
        HWND popup = GetCapture();
        HWND content = popup != 0 ? FloatContentWindow(popup) : 0;
        ASSERT_NE(content, 0) << "no pop-up palette is open";
        POINT p{};
        ASSERT_TRUE(CellCentre(content, cell, &p)) << "the pop-up has no cell " << cell;
        PushMove(p, kBetweenActions);
        PushButton(true);
        for (int i = 0; i < kHoldSteps; ++i)
            PushMove(p, kHoldDelay);
        PushButton(false);
    });
}

void PopupFromGroupCell(Script& user, int groupCell, int cell, int popupCell)
{
    HoldOnGroupCell(user, groupCell, cell);
    user.Do([popupCell] {
        HWND popup = GetCapture();
        HWND content = popup != 0 ? FloatContentWindow(popup) : 0;
        ASSERT_NE(content, 0) << "the cell opened no pop-up palette";
        POINT p{};
        ASSERT_TRUE(CellCentre(content, popupCell, &p)) << "the pop-up has no cell " << popupCell;
        PushMove(p, kBetweenActions);
        PushButton(true);
        PushButton(false);
    });
}

void ClickScreen(Script& user, std::function<POINT()> where)
{
    user.Do([where] {
        PushMove(where(), kBetweenActions);
        PushButton(true);
        PushButton(false);
    });
}

void ClickScreenWith(Script& user, std::function<POINT()> where, unsigned modifiers)
{
    user.Do([where, modifiers] {
        POINT at = where();
        PushModifiers(modifiers, true);
        PushMove(at, kBetweenActions);
        PushButton(true);
        PushButton(false);
        PushModifiers(modifiers, false);
        // The hand rests past the double-click time, so a box that waits
        // for a second click learns there is none.
        PushMove(at, static_cast<DWORD>(GetDoubleClickTime()));
    });
}

void HoldScreen(Script& user, std::function<POINT()> where, DWORD held)
{
    user.Do([where, held] {
        POINT at = where();
        PushMove(at, kBetweenActions);
        PushButton(true);
        for (DWORD waited = 0; waited < held; waited += 50)
            PushMove(at, 50);
        PushButton(false);
    });
}

void ChooseInAttributeBox(Script& user, int box, int cell)
{
    user.Do([box] {
        HWND toolbox = ToolboxWindow();
        ASSERT_NE(toolbox, 0) << "no toolbox";
        HWND window = GetDlgItem(toolbox, box);
        ASSERT_NE(window, 0) << "the toolbox has no attribute box " << box;
        RECT rect{};
        GetClientRect(window, &rect);
        POINT p{static_cast<int16_t>((rect.left + rect.right) / 2), static_cast<int16_t>((rect.top + rect.bottom) / 2)};
        ClientToScreen(window, &p);
        PushMove(p, kBetweenActions);
        PushButton(true);
        PushButton(false);
        // The hand rests on the box past the double-click time, so the click
        // stays a single one and the palette pops up.
        PushMove(p, static_cast<DWORD>(GetDoubleClickTime()));
    });
    user.Do([box, cell] {
        HWND window = GetDlgItem(ToolboxWindow(), box);
        HWND popup = PopupBoxGetTracking(window);
        ASSERT_NE(popup, 0) << "no palette popped up from attribute box " << box;
        HWND content = FloatContentWindow(popup);
        ASSERT_NE(content, 0);
        POINT p{};
        ASSERT_TRUE(CellCentre(content, cell, &p))
            << "cell " << cell << " is not shown in the palette";
        PushMove(p, 10);
        PushButton(true);
        PushButton(false);
    });
}

void ExpectStableViewRepaint(Script& user, const std::string& name)
{
    user.Do([name] {
        HWND view = GetActiveView();
        ASSERT_NE(view, 0) << "no document view to repaint";
        RECT area{};
        GetWindowRect(view, &area);
        RepaintAndCompare(name, [area, name](const std::string&) {
            int width = 0, height = 0;
            std::vector<COLORREF> after = ReadScreen(&width, &height);
            int differing = 0;
            for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, height); ++y) {
                for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, width); ++x) {
                    size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                    if (at < gScreenBefore.size() && gScreenBefore[at] != after[at])
                        ++differing;
                }
            }
            EXPECT_EQ(differing, 0) << "a full repaint changed " << differing << " pixels of the view; see " << name
                                    << ".before.png and " << name << ".after.png";
        });
    });
}

void HoverScreen(Script& user, std::function<POINT()> where)
{
    user.Do([where] { PushMove(where(), kBetweenActions); });
}

RECT ScreenRectOf(DocPoint topLeft, DocPoint bottomRight)
{
    POINT a = ScreenPoint(topLeft);
    POINT b = ScreenPoint(bottomRight);
    return RECT{a.x, a.y, b.x, b.y};
}

std::vector<COLORREF> ScreenPixels(const RECT& screen)
{
    std::vector<COLORREF> pixels;
    for (int y = screen.top; y < screen.bottom; ++y) {
        for (int x = screen.left; x < screen.right; ++x)
            pixels.push_back(WinplatTestScreenPixel(x, y));
    }
    return pixels;
}

int CountScreenPixels(const RECT& rect, const std::function<bool(COLORREF)>& test)
{
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            if (test(WinplatTestScreenPixel(x, y)))
                ++count;
        }
    }
    return count;
}

MenuItemView ViewMenuItem(UINT id)
{
    MenuItemView view;
    HMENU popup = OpenMenusTo(id);
    EXPECT_NE(popup, 0) << "no menu item " << id << " in the menu bar";
    if (popup == 0)
        return view;
    char text[256] = "";
    GetMenuString(popup, id, text, sizeof text, MF_BYCOMMAND);
    view.text = text;
    view.enabled = (GetMenuState(popup, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) == 0;
    return view;
}

void WithAlertsAnswered(const std::function<void()>& body)
{
    alert_answer::Start();
    body();
    alert_answer::Stop();
    WinplatTestSetIdleProc(OnIdle);
}

} // namespace scenario
