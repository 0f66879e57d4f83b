// How the editing commands grow with the drawing: the whole program, started
// headless, is given a drawing of 3,000 and then of 30,000 rectangles, and each
// command is chosen as a user would (menus, arrow keys, the selection tool)
// while the clock runs from the choice to the moment the program waits for
// input again, its repaint included. Each line prints both times (the best of
// three rounds), their ratio (linear growth is 10) and the goal beside it.
//
// Duplicate doubles the drawing, and the object table holds at most 32,760
// records, so it is measured on drawings of half the size: 1,500 objects
// becoming 3,000 and 15,000 becoming 30,000.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/object_table.h"
#include "document/object_tree.h"
#include "shell/app/interface_drawing.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "win/module.h"
#include "win/user.h"

using namespace scenario;

namespace {

using Clock = std::chrono::steady_clock;

constexpr UINT kUngroup = 3336;

// Seconds of each command at each drawing size.
std::map<std::string, std::map<int, double>> gSeconds;
std::vector<std::string> gOrder;

// The drawing: `count` rectangles, all but one small in a square block at
// the top left of the page, made in the active document as a drawing read from a file would
// hold them, then shown.
int Columns(int count)
{
    int columns = 1;
    while (columns * columns < count)
        ++columns;
    return columns;
}

// The drawing's last rectangle lies on top, apart from the block and larger:
// the drag takes the selection by its top edge, away from its handles.
constexpr DocPoint kHandleFree{420, 100};

void BuildDrawing(int count)
{
    int columns = Columns(count);
    for (int i = 0; i < count; ++i) {
        int16_t id = NewObjectId();
        if (id < 2)
            break;
        ObjectRecord* r = GetObjectRecord(id);
        bool last = i == count - 1;
        int16_t left = static_cast<int16_t>(last ? 400 : 20 + i % columns * 300 / columns);
        int16_t top = static_cast<int16_t>(last ? 100 : 20 + i / columns * 300 / columns);
        r->bounds[0] = left;
        r->bounds[1] = top;
        r->bounds[2] = static_cast<int16_t>(left + (last ? 100 : 6));
        r->bounds[3] = static_cast<int16_t>(top + (last ? 100 : 4));
    }
    InvalidateActiveView();
}

// Times what `act` queues, from its first step to the program's next wait.
void Timed(Script& user, int size, const std::string& name, const std::function<void()>& act)
{
    auto start = std::make_shared<Clock::time_point>();
    user.Do([start] { *start = Clock::now(); });
    act();
    user.Do([start, size, name] {
        if (gSeconds.find(name) == gSeconds.end())
            gOrder.push_back(name);
        double seconds = std::chrono::duration<double>(Clock::now() - *start).count();
        auto& kept = gSeconds[name];
        if (kept.find(size) == kept.end() || seconds < kept[size])
            kept[size] = seconds;
    });
}

// Every command once, and Undo and Redo (the next Undo) after each change
// that has them (Ungroup clears the undo).
void RunEditing(int size)
{
    Script user;
    user.Do([size] { BuildDrawing(size); });
    user.Tool(kSelectionTool);
    // A click on an empty spot tests every object under it and selects none.
    Timed(user, size, "hit test (click on empty page)", [&] { user.Click({380, 380}); });
    Timed(user, size, "select (Select All)", [&] { user.Menu(kSelectAll); });
    Timed(user, size, "nudge (right arrow)", [&] { user.Key(VK_RIGHT); });
    Timed(user, size, "  undo nudge", [&] { user.Menu(kUndo); });
    Timed(user, size, "  redo nudge", [&] { user.Menu(kUndo); });
    Timed(user, size, "move (drag the selection)", [&] { user.Drag(kHandleFree, {440, 120}, kNone, 2); });
    Timed(user, size, "  undo move", [&] { user.Menu(kUndo); });
    Timed(user, size, "  redo move", [&] { user.Menu(kUndo); });
    Timed(user, size, "group", [&] { user.Menu(kGroup); });
    Timed(user, size, "  undo group", [&] { user.Menu(kUndo); });
    Timed(user, size, "  redo group", [&] { user.Menu(kUndo); });
    Timed(user, size, "ungroup", [&] { user.Menu(kUngroup); });
    Timed(user, size, "Clear", [&] { user.Menu(kClear); });
    Timed(user, size, "  undo Clear", [&] { user.Menu(kUndo); });
    Timed(user, size, "  redo Clear", [&] { user.Menu(kUndo); });
    user.Quit();
    user.Run();
}

void RunDuplicate(int size)
{
    Script user;
    user.Do([size] { BuildDrawing(size / 2); });
    user.Menu(kSelectAll);
    Timed(user, size, "Duplicate (half the drawing)", [&] { user.Menu(kDuplicate); });
    Timed(user, size, "  undo Duplicate", [&] { user.Menu(kUndo); });
    Timed(user, size, "  redo Duplicate", [&] { user.Menu(kUndo); });
    user.Quit({IDNO});
    user.Run();
}

// Undo and redo lines (indented) also show their time over the command's.
void Print(int small, int large)
{
    std::printf("%-32s %10s %10s %7s %5s %9s %5s\n", "command", "3k", "30k", "30k/3k", "goal", "vs cmd", "goal");
    std::string command;
    for (const std::string& name : gOrder) {
        double a = gSeconds[name][small];
        double b = gSeconds[name][large];
        std::printf("%-32s %8.1fms %8.1fms %7.1f %5s", name.c_str(), a * 1e3, b * 1e3, a > 0 ? b / a : 0.0, "<=12");
        if (name[0] == ' ') {
            double c = gSeconds[command][large];
            std::printf(" %9.2f %5s", c > 0 ? b / c : 0.0, "<=2");
        } else {
            command = name;
        }
        std::printf("\n");
    }
}

} // namespace

// Two numbers set other sizes than 3,000 and 30,000 (a quick look while working).
int main(int argc, char** argv)
{
    TempDir home;
    setenv("WINPLAT_WINDIR", home.file("windows").c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.file("config").c_str(), 1);
    setenv("WINPLAT_DISPLAY", "headless", 1);
    if (WinplatRegisterProgram(argv[0], winplat_ordinal_table(), winplat_resource_directory()) == 0) {
        std::fprintf(stderr, "the program's module tables are not valid\n");
        return 1;
    }
    int small = argc > 1 ? std::atoi(argv[1]) : 3000;
    int large = argc > 2 ? std::atoi(argv[2]) : 30000;
    // The best of three rounds: the machine's other work only adds time.
    for (int round = 0; round < 3; ++round) {
        for (int size : {small, large}) {
            RunEditing(size);
            RunDuplicate(size);
        }
    }
    Print(small, large);
    return 0;
}
