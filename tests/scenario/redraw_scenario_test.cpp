// What is on the screen after each thing a user does is what a full repaint
// draws: no pixels left behind by menus, pop-ups, handles, alerts or printing,
// and nothing missing that only a repaint would bring.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/object_table.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shell/document/info_bar.h"
#include "shell/frame/frame_window.h"
#include "tests/scenario/scenario.h"
#include "tests/support/temp_dir.h"
#include "win/profile.h"
#include "win/system.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr UINT kSkew = 6913;
constexpr UINT kDistort = 6914;
constexpr UINT kOneSidePerspective = 6916;
constexpr UINT kTwoSidePerspective = 6917;

// The pointer back on an empty part of the page, as after any command, then
// a full repaint that must change nothing.
void ExpectSteadyScreen(Script& user, const std::string& name)
{
    Hover(user, {380, 300});
    Hover(user, {384, 304});
    user.ExpectStableRepaint(name);
}

void DrawRectangle(Script& user)
{
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {200, 160});
}

// A click on the frame's menu bar, `across` pixels from its left end: the
// menu under it drops down over the toolbox.
void ClickMenuBar(Script& user, int across)
{
    ClickScreen(user, [across] {
        RECT frame{};
        GetWindowRect(FrameWindow(), &frame);
        return POINT{static_cast<int16_t>(frame.left + GetSystemMetrics(SM_CXFRAME) + across),
                     static_cast<int16_t>(frame.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION)
                                          + GetSystemMetrics(SM_CYMENU) / 2)};
    });
}

std::vector<COLORREF> WholeScreen()
{
    return ScreenPixels(RECT{0, 0, static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN)),
                             static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN))});
}

// Printers in the Windows directory's WIN.INI, the default one writing its
// pages as pictures there.
void InstallRasterPrinter()
{
    WriteProfileString("devices", nullptr, nullptr);
    WriteProfileString("devices", "Office Raster", "RASTER,LPT1:,LPT2:");
    WriteProfileString("windows", "device", "Office Raster,RASTER,LPT1:");
}

struct Step {
    const char* name;
    std::function<void(Script&, TempDir&)> doIt;
    // The answers to the question about saving at the end (none when the
    // document ends empty or as it was opened).
    std::vector<int> atQuit = {IDNO};
};

void PrintTo(const Step& step, std::ostream* out)
{
    *out << step.name;
}

// Each case starts from a rectangle drawn with the rectangle tool (and still
// selected) and adds one thing a user does; the screen is checked after both.
class RedrawAfterStep : public testing::TestWithParam<Step> {};

TEST_P(RedrawAfterStep, AFullRepaintChangesNothing)
{
    TempDir folder;
    const Step& step = GetParam();
    Script user;
    DrawRectangle(user);
    ExpectSteadyScreen(user, std::string("redraw_") + step.name + "_start");
    step.doIt(user, folder);
    ExpectSteadyScreen(user, std::string("redraw_") + step.name);
    user.Quit(step.atQuit);
    EXPECT_EQ(user.Run(), 0);
}

const Step kSteps[] = {
    {"moved", [](Script& user, TempDir&) {
         user.Tool(kSelectionTool);
         user.Drag({120, 100}, {160, 130});
     }},
    {"moved_by_a_handle", [](Script& user, TempDir&) {
         user.Tool(kSelectionTool);
         user.Drag({200, 160}, {260, 200});
     }},
    // A drawing emptied since it was drawn still counts as changed.
    {"deleted", [](Script& user, TempDir&) { user.Key(VK_DELETE); }},
    {"cleared_from_the_menu", [](Script& user, TempDir&) { user.Menu(kClear); }},
    {"menu_opened_and_closed", [](Script& user, TempDir&) {
         // The menu drops over the toolbox and the view; once it is closed
         // the screen is as it was before.
         auto before = std::make_shared<std::vector<COLORREF>>();
         user.Do([before] { *before = WholeScreen(); });
         ClickMenuBar(user, 40);
         user.ExpectStableRepaint("redraw_menu_open");
         ClickMenuBar(user, 40);
         user.Do([before] { EXPECT_TRUE(WholeScreen() == *before) << "the menu changed the screen"; });
     }},
    {"tool_from_a_pop_up", [](Script& user, TempDir&) { ToolFromGroup(user, kPaintToolsGroup, kMarqueeCell); }},
    {"skewed", [](Script& user, TempDir&) {
         user.Menu(kSkew);
         ExpectSteadyScreen(user, "redraw_skew_started");
         user.Drag({200, 160}, {240, 160});
     }},
    {"reopened", [](Script& user, TempDir& folder) {
         const std::string path = folder.file("reopened.mrs");
         user.SaveAs(path);
         user.Menu(kClose);
         user.Menu(kNew);
         user.Menu(kOpen);
         user.AnswerFileDialog(path);
     }, {}},
    {"printed_while_typing", [](Script& user, TempDir&) {
         user.Do([] { InstallRasterPrinter(); });
         user.Tool(kTextTool);
         user.Click({100, 220});
         user.Type("Printed");
         ExpectSteadyScreen(user, "redraw_typed");
         user.AnswerNextBox(IDOK);
         user.Menu(kPrint);
     }},
    {"alert_shown", [](Script& user, TempDir& folder) {
         const std::string path = folder.file("garbage.mrs");
         FILE* f = std::fopen(path.c_str(), "wb");
         ASSERT_NE(f, nullptr);
         std::fputs("not a drawing at all, only some words", f);
         std::fclose(f);
         user.Menu(kOpen);
         user.AnswerFileDialog(path);
         user.ExpectStableRepaint("redraw_alert_up");
         user.Key(VK_RETURN);
     }},
};

INSTANTIATE_TEST_SUITE_P(Steps, RedrawAfterStep, testing::ValuesIn(kSteps),
                         [](const testing::TestParamInfo<Step>& info) { return std::string(info.param.name); });

// The pixels of the active document's information bar text.
std::vector<COLORREF> InfoBarPixels()
{
    RECT area{};
    HWND bar = GetInfoTextRect(0, &area);
    if (!bar)
        return {};
    POINT topLeft{area.left, area.top};
    POINT bottomRight{area.right, area.bottom};
    ClientToScreen(bar, &topLeft);
    ClientToScreen(bar, &bottomRight);
    return ScreenPixels(RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
}

struct Deletion {
    const char* name;
    std::function<void(Script&)> doIt;
};

void PrintTo(const Deletion& deletion, std::ostream* out)
{
    *out << deletion.name;
}

class InfoBarAfterDelete : public testing::TestWithParam<Deletion> {};

// The bar describes two selected rectangles; once they are deleted it shows
// the pointer's position again, as it did before they were selected.
TEST_P(InfoBarAfterDelete, ShowsThePointerAgain)
{
    constexpr DocPoint kRest{300, 250};
    std::vector<COLORREF> empty, described, deleted;
    Script user;
    DrawRectangle(user);
    user.Drag({120, 180}, {220, 230});
    user.Tool(kSelectionTool);
    user.Click(kRest);
    Hover(user, kRest);
    user.Do([&] { empty = InfoBarPixels(); });
    // Both selected from the keyboard, the pointer still where the bar last
    // showed it.
    user.Key('A', kCtrl);
    user.Do([&] { described = InfoBarPixels(); });
    GetParam().doIt(user);
    user.Do([&] { deleted = InfoBarPixels(); });
    ExpectSteadyScreen(user, std::string("info_bar_") + GetParam().name);
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);

    ASSERT_FALSE(empty.empty());
    EXPECT_NE(described, empty) << "the bar did not describe the selection";
    EXPECT_EQ(deleted, empty) << "the bar still describes what was deleted";
}

const Deletion kDeletions[] = {
    {"delete_key", [](Script& user) { user.Key(VK_DELETE); }},
    {"clear_from_the_menu", [](Script& user) {
         user.Menu(kClear);
         Hover(user, {300, 250});
     }},
};

INSTANTIATE_TEST_SUITE_P(Deletions, InfoBarAfterDelete, testing::ValuesIn(kDeletions),
                         [](const testing::TestParamInfo<Deletion>& info) { return std::string(info.param.name); });

// A special effect chosen for the rectangle, then its bottom-right handle
// dragged: the object takes the dragged frame's shape, its corners where the
// effect puts them (to the nearest point, top-left first, clockwise): the
// dragged corner under the pointer.
struct CornerDrag {
    const char* name;
    UINT effect;
    DocPoint to;
    std::vector<std::pair<int, int>> corners;
};

void PrintTo(const CornerDrag& drag, std::ostream* out)
{
    *out << drag.name;
}

int NearestPoint(Fixed value)
{
    return static_cast<int>((static_cast<int64_t>(value) + 0x8000) >> 16);
}

class EffectCornerDrag : public testing::TestWithParam<CornerDrag> {};

TEST_P(EffectCornerDrag, ReshapesTheObject)
{
    const CornerDrag& drag = GetParam();
    std::vector<int16_t> objects;
    std::vector<std::pair<int, int>> corners;
    int kind = -1;
    Script user;
    DrawRectangle(user);
    user.Menu(drag.effect);
    user.Drag({200, 160}, drag.to);
    user.Do([&] {
        objects = TopLevelObjects();
        if (objects.size() != 1)
            return;
        kind = GetObjectRecord(objects[0])->kind;
        std::vector<LongPt> points = ReadPathPoints(objects[0]);
        for (size_t i = 1; i < points.size(); ++i)
            corners.emplace_back(NearestPoint(points[i].h), NearestPoint(points[i].v));
    });
    ExpectSteadyScreen(user, std::string("effect_") + drag.name);
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);

    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(kind, kKindPolygon) << "the drag moved the rectangle instead of reshaping it";
    std::vector<std::pair<int, int>> closed = drag.corners;
    closed.push_back(drag.corners.front());
    ASSERT_EQ(corners.size(), closed.size());
    for (size_t i = 0; i < closed.size(); ++i)
        EXPECT_EQ(corners[i], closed[i]) << "corner " << i;
}

const CornerDrag kCornerDrags[] = {
    {"skew", kSkew, {240, 160}, {{100, 100}, {200, 100}, {240, 160}, {140, 160}}},
    {"distort", kDistort, {230, 180}, {{100, 100}, {200, 100}, {230, 180}, {100, 160}}},
    {"distort_far", kDistort, {320, 260}, {{100, 100}, {200, 100}, {320, 260}, {100, 160}}},
    {"one_side_perspective", kOneSidePerspective, {200, 190}, {{100, 100}, {200, 100}, {200, 190}, {100, 160}}},
    {"two_side_perspective", kTwoSidePerspective, {200, 180}, {{100, 100}, {200, 80}, {200, 180}, {100, 160}}},
};

INSTANTIATE_TEST_SUITE_P(Effects, EffectCornerDrag, testing::ValuesIn(kCornerDrags),
                         [](const testing::TestParamInfo<CornerDrag>& info) { return std::string(info.param.name); });

// A handle dragged in one effect run narrows the handles of that run only:
// the next run, on another object, offers all four corners again.
TEST(EffectRuns, TheNextRunOffersEveryCorner)
{
    std::vector<std::pair<int, int>> corners;
    Script user;
    DrawRectangle(user);
    user.Menu(kDistort);
    user.Drag({200, 160}, {230, 180});
    user.Tool(kSelectionTool);
    user.Click({380, 300}); // ends the run
    user.Tool(kRectangleTool);
    user.Drag({100, 220}, {200, 280});
    user.Menu(kSkew);
    user.Drag({100, 220}, {140, 220}); // the top-left corner, sideways
    user.Do([&] {
        std::vector<int16_t> objects = TopLevelObjects();
        if (objects.size() != 2)
            return;
        std::vector<LongPt> points = ReadPathPoints(objects[1]);
        for (size_t i = 1; i < points.size() && i <= 4; ++i)
            corners.emplace_back(NearestPoint(points[i].h), NearestPoint(points[i].v));
    });
    ExpectSteadyScreen(user, "effect_next_run");
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(corners, (std::vector<std::pair<int, int>>{{140, 220}, {240, 220}, {200, 280}, {100, 280}}))
        << "the second rectangle was sheared by its top-left corner";
}

} // namespace
