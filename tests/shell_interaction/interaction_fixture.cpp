/*
 * Drives a document window with scripted mouse input on a single thread, so that tracking loops
 * which run until the button comes up can be tested. The steps of a script wait in a file-wide
 * queue. The first press is made directly, and the rest are taken one by one from a timer or an
 * idle procedure while the program handles that press. SetUp has to run first, because it records
 * the view whose client area gives the steps their screen positions.
 */
#include "tests/shell_interaction/interaction_fixture.h"

#include <chrono>
#include <deque>
#include <thread>

#include "core/app_globals.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "render/document_draw.h"
#include "shell/document/document_window.h"
#include "shell/document/info_bar.h"
#include "win/testing/clock.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

constexpr UINT kScriptTimer = 77;
constexpr UINT kStepMilliseconds = 30;

std::deque<MouseStep> gSteps;
HWND gView = 0;

POINT ToScreen(HWND view, int x, int y)
{
    // Coordinates are cut to 16 bits here, so a view point must lie between -32768 and 32767.
    POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    ClientToScreen(view, &p);
    return p;
}

// The picture is taken before the move, so it shows the result of the earlier steps. The move
// comes before the button, so that a press or release happens at the new place.
void RunStep(const MouseStep& step)
{
    if (step.snapshot)
        WinplatTestSaveScreen(PicturePath(step.snapshot).c_str());
    POINT s = ToScreen(gView, step.x, step.y);
    WinplatTestMouseMove(s.x, s.y, 0);
    if (step.button >= 0)
        WinplatTestMouseButton(0, step.button ? TRUE : FALSE, 0);
}

void ScriptTimer(HWND, UINT, UINT id, DWORD)
{
    if (gSteps.empty()) {
        KillTimer(0, id);
        return;
    }
    MouseStep step = gSteps.front();
    gSteps.pop_front();
    RunStep(step);
}

// Plays one step per call and answers whether it supplied any input; FALSE means the script has
// run out.
BOOL ScriptIdle()
{
    if (gSteps.empty())
        return FALSE;
    MouseStep step = gSteps.front();
    gSteps.pop_front();
    RunStep(step);
    return TRUE;
}

} // namespace

std::string PicturePath(const char* name)
{
    return std::string(MARDEL_FIXTURE_BUILD_DIR) + "/../" + name;
}

void InteractionTest::SetUp()
{
    ShellDocumentTest::SetUp();
    ASSERT_NE(RegisterInfoClass(kInstance), 0);
    // Press sleeps in real time between timer ticks, so the timers must run on the real clock too.
    WinplatUseRealClock();
    window = NewDocument();
    ASSERT_NE(window, 0);
    SetClientSize(window, 500, 400);
    view = GetDlgItem(window, kViewId);
    ASSERT_NE(view, 0);
    // The timer and idle callbacks are plain functions without a fixture object, so they reach the
    // view through this copy.
    gView = view;
    SetAppGlobalShort(6, 1);  // the selection tool
    WinplatTestRunUntilIdle();
}

void InteractionTest::TearDown()
{
    // Steps left over by a failed test must not play into the next test's window.
    gSteps.clear();
    gView = 0;
    WinplatTestSetIdleProc(nullptr);
    ShellDocumentTest::TearDown();
}

int16_t InteractionTest::MakeRect(int left, int top, int right, int bottom)
{
    int16_t id = NewObjectId();
    EXPECT_GT(id, 1);
    if (id < 2)
        return id;
    EXPECT_EQ(InitObjectRecord(kKindRectangle, id), 0);
    // Whole points become 16.16 fixed point, 20 becoming 1310720. The order is top, left, bottom,
    // right, unlike that of the arguments.
    LongRect bounds{top << 16, left << 16, bottom << 16, right << 16};
    SetObjectLongRect(&bounds, id);
    ObjectRecord* record = GetObjectRecord(id);
    record->penPattern = 1;
    record->penWidth = 1;
    record->penHeight = 1;
    record->fillPattern = 1;
    return id;
}

RECT InteractionTest::Bounds(int16_t object)
{
    const ObjectRecord* record = GetObjectRecord(object);
    return RECT{record->bounds[0], record->bounds[1], record->bounds[2], record->bounds[3]};
}

std::vector<int16_t> InteractionTest::Selected()
{
    std::vector<int16_t> ids;
    if (GetSelectionState() == kSelectionNone)
        return ids;
    for (int16_t i = 0; i < CountSelected(); ++i)
        ids.push_back(GetSelectedObject(i));
    return ids;
}

void InteractionTest::Press(int x, int y, std::vector<MouseStep> steps, std::vector<BYTE> keys)
{
    for (BYTE key : keys)
        WinplatTestKey(key, TRUE, 0);
    WinplatTestRunUntilIdle();
    RunStep(MouseStep{x, y, 1});
    gSteps.assign(steps.begin(), steps.end());
    SetTimer(0, kScriptTimer, kStepMilliseconds, ScriptTimer);
    // The press, then whatever tracking loop it starts; the steps come from
    // the timer meanwhile.
    WinplatTestRunUntilIdle();
    // The run above can go idle before the next tick is due, so wait one interval and pump again
    // until the queue is empty.
    while (!gSteps.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMilliseconds));
        WinplatTestRunUntilIdle();
    }
    KillTimer(0, kScriptTimer);
    for (BYTE key : keys)
        WinplatTestKey(key, FALSE, 0);
    WinplatTestRunUntilIdle();
}

void InteractionTest::PressWaiting(int x, int y, std::vector<MouseStep> steps, std::vector<BYTE> keys)
{
    for (BYTE key : keys)
        WinplatTestKey(key, TRUE, 0);
    WinplatTestRunUntilIdle();
    RunStep(MouseStep{x, y, 1});
    gSteps.assign(steps.begin(), steps.end());
    // Installed only after the press is queued; the earlier run must not use up the steps.
    WinplatTestSetIdleProc(ScriptIdle);
    WinplatTestRunUntilIdle();
    WinplatTestSetIdleProc(nullptr);
    for (BYTE key : keys)
        WinplatTestKey(key, FALSE, 0);
    WinplatTestRunUntilIdle();
}

void InteractionTest::Click(int x, int y, std::vector<BYTE> keys)
{
    for (BYTE key : keys)
        WinplatTestKey(key, TRUE, 0);
    RunStep(MouseStep{x, y, 1});
    RunStep(MouseStep{x, y, 0});
    WinplatTestRunUntilIdle();
    // The keys stay down until both button events are handled, so the handler still sees Shift or
    // Ctrl held.
    for (BYTE key : keys)
        WinplatTestKey(key, FALSE, 0);
    WinplatTestRunUntilIdle();
}
