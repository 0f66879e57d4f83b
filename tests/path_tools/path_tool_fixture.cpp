#include "tests/path_tools/path_tool_fixture.h"

#include <chrono>
#include <cstring>
#include <deque>
#include <thread>

#include "core/alerts.h"
#include "document/document_state.h"
#include "document/hit_test.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "shapes/geometry/point_block.h"
#include "win/system.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace {

// After the script is used up, a loop still running gets Esc and clicks at
// new places until it ends, and the test fails.
constexpr DWORD kStuckMillis = 4000;

std::deque<InputStep> gSteps;
HWND gView = 0;
DWORD gLastStep = 0;
bool gStuck = false;
int gRescue = 0;
bool gInPoll = false;

POINT ToScreen(int x, int y)
{
    POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    ClientToScreen(gView, &p);
    return p;
}

void Give(const InputStep& step)
{
    POINT s = ToScreen(step.x, step.y);
    switch (step.kind) {
    case InputStep::move:
        WinplatTestMouseMove(s.x, s.y, 0);
        break;
    case InputStep::press:
    case InputStep::release:
        WinplatTestMouseMove(s.x, s.y, 0);
        WinplatTestMouseButton(0, step.kind == InputStep::press, 0);
        break;
    case InputStep::keyDown:
    case InputStep::keyUp:
        WinplatTestKey(step.key, step.kind == InputStep::keyDown, 0);
        break;
    }
}

void Rescue()
{
    gStuck = true;
    int x = 20 + (gRescue * 37) % 400;
    int y = 300 - (gRescue * 11) % 200;
    ++gRescue;
    Give(KeyDown(VK_ESCAPE));
    Give(KeyUp(VK_ESCAPE));
    Give(PressAt(x, y));
    Give(ReleaseAt(x, y));
}

BOOL PollScript()
{
    if (gInPoll || gView == 0)
        return FALSE;
    gInPoll = true;
    DWORD now = GetTickCount();
    if (!gSteps.empty()) {
        if (now - gLastStep >= gSteps.front().afterMs) {
            InputStep step = gSteps.front();
            gSteps.pop_front();
            Give(step);
            gLastStep = now;
        }
    } else if (now - gLastStep > kStuckMillis) {
        Rescue();
        gLastStep = now - kStuckMillis + 50;
    }
    gInPoll = false;
    return FALSE;
}

} // namespace

InputStep MoveStep(int x, int y, DWORD afterMs)
{
    return InputStep{InputStep::move, x, y, 0, afterMs};
}

InputStep PressAt(int x, int y)
{
    return InputStep{InputStep::press, x, y, 0, 30};
}

InputStep ReleaseAt(int x, int y)
{
    return InputStep{InputStep::release, x, y, 0, 30};
}

InputStep KeyDown(BYTE key)
{
    return InputStep{InputStep::keyDown, 0, 0, key, 30};
}

InputStep KeyUp(BYTE key)
{
    return InputStep{InputStep::keyUp, 0, 0, key, 30};
}

void AddClick(std::vector<InputStep>& steps, int x, int y)
{
    steps.push_back(MoveStep(x, y));
    steps.push_back(PressAt(x, y));
    steps.push_back(ReleaseAt(x, y));
}

void PathToolTest::SetUp()
{
    InteractionTest::SetUp();
    gView = view;
    ClearAlertShown();
}

void PathToolTest::TearDown()
{
    WinplatTestSetPollProc(nullptr);
    gSteps.clear();
    gView = 0;
    InteractionTest::TearDown();
}

void PathToolTest::Track(int x, int y, std::vector<InputStep> steps)
{
    gStuck = false;
    gRescue = 0;
    gSteps.assign(steps.begin(), steps.end());
    WinplatTestRunUntilIdle();
    Give(MoveStep(x, y));
    Give(PressAt(x, y));
    gLastStep = GetTickCount();
    WinplatTestSetPollProc(PollScript);
    WinplatTestRunUntilIdle();
    // Steps left when the loop has ended are given as they fall due, so a long
    // script is not drawn out by a fixed wait between them.
    while (!gSteps.empty()) {
        DWORD waited = GetTickCount() - gLastStep;
        DWORD due = gSteps.front().afterMs;
        if (waited < due)
            std::this_thread::sleep_for(std::chrono::milliseconds(due - waited));
        WinplatTestRunUntilIdle();
    }
    WinplatTestSetPollProc(nullptr);
    WinplatTestRunUntilIdle();
    EXPECT_FALSE(gStuck) << "the tool's loop did not end with the script";
}

int16_t PathToolTest::NewestPath()
{
    std::vector<int16_t> ids = LayerIds();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        uint8_t kind = GetObjectRecord(*it)->kind;
        if (kind == kKindPolygon || kind == kKindBezier)
            return *it;
    }
    return 0;
}

std::vector<int16_t> PathToolTest::LayerIds()
{
    std::vector<int16_t> ids;
    int16_t layer = TheDocumentState().currentLayer;
    for (int16_t position = 1; position < 32767; ++position) {
        int16_t id = ObjectAtLayerPosition(layer, position);
        if (id < 0)
            break;
        ids.push_back(id);
    }
    return ids;
}

std::vector<POINT> PathToolTest::PointsOf(int16_t object)
{
    // Object data is only 2-byte aligned: it is read by copies.
    std::vector<POINT> out;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    uint32_t size = GetObjectRecord(object)->dataSize;
    PointBlock header{};
    if (!data || size < sizeof header)
        return out;
    std::memcpy(&header, data, sizeof header);
    if (size < static_cast<uint32_t>(PointBlockSize(BlockCount(&header))))
        return out;
    for (int32_t i = 1; i <= BlockCount(&header); ++i) {
        LongPt p;
        std::memcpy(&p, data + 8 * i, sizeof p);
        out.push_back(POINT{static_cast<int16_t>(p.h >> 16), static_cast<int16_t>(p.v >> 16)});
    }
    return out;
}

COLORREF PathToolTest::ViewPixel(int x, int y)
{
    POINT s = ToScreen(x, y);
    return WinplatTestScreenPixel(s.x, s.y);
}
