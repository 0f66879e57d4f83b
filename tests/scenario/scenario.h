// The whole program in a user's hands: WinMain started headless, and a script
// of what a user does, run step by step while the program waits for input.
// Menu commands go through the frame's menu as a choice would (the menu's
// state is brought up to date first, and a greyed item fails the test), the
// mouse and the keys through the platform's input queue with a clock that
// moves only with the input, dialogs through their controls. A saved
// document is checked by opening it in a fresh start of the program, in a
// process of its own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "win/types.h"

namespace scenario {

// A point in document points (72 to the inch), as the user aims at the page.
struct DocPoint {
    int h;
    int v;
};

// Keys held down around a press or a key stroke.
enum Modifiers : unsigned {
    kNone = 0,
    kShift = 1,
    kCtrl = 2,
    kAlt = 4,
};

// Toolbox cells (the toolbox lists cells 1-8 down the left column, 9-16 down
// the right one).
enum ToolCell : int {
    kSelectionTool = 1,
    kTextTool = 2,
    kLineTool = 3,
    kRectangleTool = 4,
    kRoundRectTool = 5,
    kOvalTool = 6,
    kArcTool = 7,
};

// Menu command ids of the program's menus.
constexpr UINT kNew = 257;
constexpr UINT kOpen = 258;
constexpr UINT kClose = 261;
constexpr UINT kSave = 262;
constexpr UINT kSaveAs = 263;
constexpr UINT kSaveLayerAs = 264;
constexpr UINT kRevert = 265;
constexpr UINT kPrint = 269;
constexpr UINT kUndo = 769;
constexpr UINT kCut = 772;
constexpr UINT kCopy = 773;
constexpr UINT kPaste = 774;
constexpr UINT kClear = 775;
constexpr UINT kSelectAll = 784;
constexpr UINT kDuplicate = 787;
constexpr UINT kGroup = 3335;
constexpr UINT kMakeComposite = 3338;

class Script {
public:
    // Runs `step` when the program next waits for input with nothing queued.
    void Do(std::function<void()> step);

    // Chooses the menu item with the command id from the frame's menu bar.
    void Menu(UINT id);
    // Clicks a toolbox cell with the modifiers held.
    void Tool(int cell, unsigned modifiers = kNone);
    // A click (press and release) at a document point in the active view.
    void Click(DocPoint at, unsigned modifiers = kNone);
    void DoubleClick(DocPoint at, unsigned modifiers = kNone);
    // Press at `from`, move in `steps` even steps to `to`, release.
    void Drag(DocPoint from, DocPoint to, unsigned modifiers = kNone, int steps = 6);
    // A quick hand: press at `from`, `steps` moves `stepDelay` ms apart to
    // `to`, and the release together with the last move, with no holding
    // still before or after, as a display delivers a flick.
    void QuickDrag(DocPoint from, DocPoint to, int steps = 4, DWORD stepDelay = 60);
    // Types the characters (letters, digits, space, punctuation, '\n' as Enter).
    void Type(const std::string& text);
    // One key stroke with the modifiers held.
    void Key(BYTE virtualKey, unsigned modifiers = kNone);

    // Answers the next file dialog by typing the host path as its DOS name and
    // pressing OK; `then` are the buttons pressed in the message boxes that
    // follow, in order.
    void AnswerFileDialog(const std::string& hostPath, std::vector<int> then = {});
    // Queues a button press for the next message box or modal dialog.
    void AnswerNextBox(int id);
    // File > Save As, answered with the path.
    void SaveAs(const std::string& hostPath, std::vector<int> then = {});

    // Repaints every window on the screen and expects exactly the pixels that
    // were there before; on a difference the test fails and both screens are
    // written as PNG files named after `name`.
    void ExpectStableRepaint(const std::string& name);
    // Writes the screen as a PNG named `name` beside the test program.
    void Snapshot(const std::string& name);

    // Ends the program from its frame (File > Exit's WM_CLOSE), pressing the
    // buttons in the message boxes that follow.
    void Quit(std::vector<int> then = {});

    // Starts the program with the command line and runs the script until the
    // program ends. Answers WinMain's result; the test fails when the script
    // was not used up or the program asked a question nobody answered. A
    // message box or dialog that comes up when no step is left to answer it
    // fails the test with its caption and text and ends the program (the
    // answer is then -1).
    int Run(const std::string& commandLine = "");

    // Steps not yet run (for the checks after Run).
    size_t Pending() const;
};

// The active document's objects, one line each in layer order and depth
// first, with kind, bounds, pen, fill, colours and the text of text objects.
std::vector<std::string> DescribeDocument();
// The characters of a text object ("" for others).
std::string ObjectText(int16_t object);
// Ids of the active document's top-level objects, bottom to top, in every layer.
std::vector<int16_t> TopLevelObjects();

// Opens the document in a fresh start of the program (a process of its own,
// with the same Windows directory) and answers DescribeDocument() there, or
// one line "open failed: <alert text>" when the program refused the file.
std::vector<std::string> ReopenInFreshProgram(const std::string& hostPath);
// The same for each document, a few fresh programs at a time; the answers in
// the order of the paths.
std::vector<std::vector<std::string>> ReopenEachInFreshProgram(const std::vector<std::string>& hostPaths);

// The DOS form of a host path ("/tmp/x" -> "C:\tmp\x").
std::string Dos(const std::string& hostPath);
// The text of the last message box, "" when none.
std::string LastMessageBoxText();
// Where tests write their pictures.
std::string ArtifactPath(const std::string& name);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// Moves the pointer to a document point with no button down, as a user's
// hand goes back to the drawing after a command: what follows the pointer
// (the information bar's readout) is brought up to date.
void Hover(Script& user, DocPoint at);

// Toolbox cells that stand for a group of tools, and the cells of the Paint
// Tools group's pop-up.
constexpr int kPaintToolsGroup = 9;
enum PaintToolCell : int {
    kLassoCell = 1,
    kMarqueeCell = 2,
    kSprayCell = 3,
    kBrushCell = 4,
    kBucketCell = 5,
    kPencilCell = 6,
    kEraserCell = 7,
    kPaintObjectCell = 8,
};

// Chooses a tool from a toolbox group cell's pop-up palette as a user does:
// holds the button on the group cell until the pop-up opens, lets go there
// (the pop-up stays open), then clicks the cell in the pop-up.
void ToolFromGroup(Script& user, int groupCell, int cell);

// Opens a toolbox group cell's pop-up palette as ToolFromGroup does and holds
// the button on the cell there until the cell's own pop-up opens.
void HoldOnGroupCell(Script& user, int groupCell, int cell);
// The same, then a click on `popupCell` of the pop-up palette that opened
// (the brush or nozzle shapes).
void PopupFromGroupCell(Script& user, int groupCell, int cell, int popupCell);

// A click at a screen point (the menu bar, a palette, a dialog), found when
// the step runs.
void ClickScreen(Script& user, std::function<POINT()> where);
// A drag (as Script::Drag) between two screen points found when the step
// runs.
void DragScreen(Script& user, std::function<POINT()> from, std::function<POINT()> to, unsigned modifiers = kNone);
// A click at a screen point with the modifiers held; the hand then rests
// there past the double-click time.
void ClickScreenWith(Script& user, std::function<POINT()> where, unsigned modifiers);
// The button held down at a screen point for `held` milliseconds, then let go.
void HoldScreen(Script& user, std::function<POINT()> where, DWORD held);
// The pointer moved to a screen point with no button down (over an open
// menu, say), found when the step runs.
void HoverScreen(Script& user, std::function<POINT()> where);

// The screen rectangle of a document rectangle in the active view.
RECT ScreenRectOf(DocPoint topLeft, DocPoint bottomRight);
// The screen's pixels in a screen rectangle, row by row.
std::vector<COLORREF> ScreenPixels(const RECT& screen);

// --- Attribute boxes ----------------------------------------------------------

// Toolbox attribute boxes (control ids below the tool buttons).
enum AttributeBox : int {
    kForeColorBox = 1,
    kBackColorBox = 2,
};

// Clicks the toolbox's attribute box, and in the palette that pops up the
// cell, as a user picks a colour or a pattern from the box.
void ChooseInAttributeBox(Script& user, int box, int cell);

// As ExpectStableRepaint, but only the active view's pixels are compared:
// for steps after which palettes outside the drawing may show stale values.
void ExpectStableViewRepaint(Script& user, const std::string& name);

// How many screen pixels inside the rectangle satisfy the test.
int CountScreenPixels(const RECT& rect, const std::function<bool(COLORREF)>& test);

// A menu item as the user sees it when the menu opens: its text and whether
// it can be chosen. Call it from a step (Do).
struct MenuItemView {
    std::string text;
    bool enabled = false;
};
MenuItemView ViewMenuItem(UINT id);

// Runs `body` (from a step) with every alert it raises answered by Enter
// at once, instead of by the script's next steps.
void WithAlertsAnswered(const std::function<void()>& body);

} // namespace scenario
