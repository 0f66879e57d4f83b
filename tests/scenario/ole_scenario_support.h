// What the whole-program OLE scenarios share: waits for another program
// that let this one run on, the drawing's OLE objects and their pictures on
// the screen, and a session whose tool folder makes the start-up list the
// OLE library's own tool.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/four_char_code.h"
#include "document/object_data.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "mrsole/ole_objects.h"
#include "tests/ole/ole_session_fixture.h"
#include "tests/scenario/scenario.h"
#include "win/profile.h"
#include "win/testing/clock.h"

namespace olescenario {

using namespace scenario;

constexpr uint8_t kKindExternal = 52;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Steps that wait for another program: the program runs on (its own waits
// included) while the step comes back until `done`, then `then` queues
// what follows. Nothing may be queued behind such a step.
using Deadline = std::chrono::steady_clock::time_point;
// The other program's log, shown when a wait gives up.
inline std::function<std::string()> gLog = [] { return std::string(); };

inline void AwaitStep(Script& user, std::function<bool()> done, std::function<void()> then, Deadline deadline)
{
    if (done()) {
        then();
        return;
    }
    if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the other program did not answer in time; its log:\n" << gLog();
        user.Snapshot("ole_timed_out");
        user.Quit({IDNO});
        return;
    }
    // The other program's time passes for this one too: its timers fire.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    WinplatAdvanceTestClock(5);
    user.Do([&user, done, then, deadline] { AwaitStep(user, done, then, deadline); });
}

inline void AwaitThen(Script& user, std::function<bool()> done, std::function<void()> then, int milliseconds = 30000)
{
    Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    user.Do([&user, done, then, deadline] { AwaitStep(user, done, then, deadline); });
}

inline std::vector<int16_t> OleObjects()
{
    std::vector<int16_t> found;
    for (int16_t id : TopLevelObjects()) {
        const ObjectRecord* record = GetObjectRecord(id);
        if (record->kind == kKindExternal && record->toolCode == FourCharCodeOf("MOLE"))
            found.push_back(id);
    }
    return found;
}

inline const mrsole::OleObjectRecord* RecordOf(int16_t id)
{
    if (GetObjectDataSize(id) < sizeof(mrsole::OleObjectRecord))
        return nullptr;
    return static_cast<const mrsole::OleObjectRecord*>(GetObjectDataPtr(id));
}

// The object's rectangle in document points.
inline void ObjectPoints(int16_t id, DocPoint* topLeft, DocPoint* bottomRight)
{
    LongRect bounds{};
    GetObjectLongRect(&bounds, id);
    *topLeft = DocPoint{bounds.left >> 16, bounds.top >> 16};
    *bottomRight = DocPoint{bounds.right >> 16, bounds.bottom >> 16};
}

// The share of the object's inner pixels that have the colour.
inline double ShareOfColour(int16_t id, COLORREF colour)
{
    DocPoint topLeft{};
    DocPoint bottomRight{};
    ObjectPoints(id, &topLeft, &bottomRight);
    RECT screen = ScreenRectOf(topLeft, bottomRight);
    InflateRect(&screen, -3, -3);
    int all = (screen.right - screen.left) * (screen.bottom - screen.top);
    if (all <= 0)
        return 0;
    return static_cast<double>(CountScreenPixels(screen, [colour](COLORREF pixel) { return pixel == colour; })) / all;
}

inline DocPoint Centre(int16_t id)
{
    DocPoint topLeft{};
    DocPoint bottomRight{};
    ObjectPoints(id, &topLeft, &bottomRight);
    return DocPoint{(topLeft.h + bottomRight.h) / 2, (topLeft.v + bottomRight.v) / 2};
}

inline int Count(const std::string& text, const std::string& line)
{
    int count = 0;
    for (size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1))
        ++count;
    return count;
}

class OleProgramSession : public oletest::OleSession {
protected:
    // A tool folder with a module of no tools: the start-up scans it and
    // lists the OLE library's own tool.
    void SetUp() override
    {
        oletest::OleSession::SetUp();
        gLog = [this] { return Log(); };
        std::filesystem::copy_file(std::string(MARDEL_FIXTURE_BUILD_DIR) + "/notables.mrt",
                                   tools_.file("NOTABLES.MRT"));
        WriteProfileString("Mardel", "ToolDir", tools_.path().c_str());
    }
    void TearDown() override
    {
        WriteProfileString("Mardel", "ToolDir", nullptr);
        gLog = [] { return std::string(); };
        oletest::OleSession::TearDown();
    }

    TempDir files_;
    TempDir tools_;
};

} // namespace olescenario
