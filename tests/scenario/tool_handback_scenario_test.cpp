// Tools that hand the pointer back by themselves: closing a polygon or a
// curve at its first point, pulling an inner anchor's handle with the curve
// tool, smoothing with the polygon tool, double-clicking a text. The tool
// that is current afterwards is the one the toolbox marks.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "core/app_globals.h"
#include "shell/floating/palette_protocol.h"
#include "shell/frame/frame_window.h"
#include "tests/scenario/scenario.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr int kPolygonCell = 11;
constexpr int kCurveCell = 12;
constexpr UINT kSmoothCurves = 4357;
constexpr int32_t kVarCurrentTool = 6;

void ThreeCorners(Script& user)
{
    user.Click({100, 100});
    user.Click({200, 100});
    user.Click({150, 180});
}

struct Handback {
    const char* name;
    int toolCell;
    std::function<void(Script&)> steps;
    int expectedTool;  // the current tool number and the toolbox's marked cell
};

const Handback kHandbacks[] = {
    {"polygon_closed_at_its_first_point", kPolygonCell,
     [](Script& user) {
         ThreeCorners(user);
         user.Click({100, 100});
     },
     kSelectionTool},
    {"curve_closed_at_its_first_point", kCurveCell,
     [](Script& user) {
         ThreeCorners(user);
         user.Click({106, 100});
     },
     kSelectionTool},
    {"curve_inner_anchor_handle_pulled", kCurveCell,
     [](Script& user) {
         ThreeCorners(user);
         user.Drag({200, 100}, {230, 90});
     },
     kSelectionTool},
    {"polygon_smoothed", kPolygonCell,
     [](Script& user) {
         ThreeCorners(user);
         user.Menu(kSmoothCurves);
     },
     kSelectionTool},
    {"text_double_clicked", kTextTool,
     [](Script& user) {
         user.Click({100, 100});
         user.Type("Mardel");
         user.Tool(kSelectionTool);
         user.DoubleClick({110, 106});
     },
     kTextTool},
};

void PrintTo(const Handback& handback, std::ostream* out)
{
    *out << handback.name;
}

class ToolHandback : public testing::TestWithParam<Handback> {};

TEST_P(ToolHandback, TheToolboxMarksTheToolThatIsCurrent)
{
    const Handback& handback = GetParam();
    int current = -1;
    LRESULT marked = -1;
    Script user;
    user.Tool(handback.toolCell);
    handback.steps(user);
    user.Do([&] {
        current = GetAppGlobalShort(kVarCurrentTool);
        marked = SendMessage(ToolboxWindow(), kPaletteGetValue, 0, 0);
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);

    EXPECT_EQ(current, handback.expectedTool);
    EXPECT_EQ(marked, handback.expectedTool) << "the toolbox still marks another tool";
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolHandback, testing::ValuesIn(kHandbacks),
                         [](const testing::TestParamInfo<Handback>& info) { return std::string(info.param.name); });

} // namespace
