// The program as a container of another program's objects: Edit > Insert
// Object embeds an object of the test shape server (a separate process),
// the drawing shows it and follows the server's changes, a double click
// opens it in its server, and a saved drawing carries the object and its
// picture into a fresh start of the program, where it opens again. A
// damaged stored object is refused on its own.
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "core/four_char_code.h"
#include "core/tool_table.h"
#include "document/object_data.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "mrsole/ole_objects.h"
#include "tests/ole/ole_session_fixture.h"
#include "tests/scenario/scenario.h"
#include "win/profile.h"
#include "win/testing/clock.h"
#include "win/testing/dialog.h"

using namespace scenario;

namespace {

constexpr UINT kInsertObject = 782;
constexpr uint8_t kKindExternal = 52;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Steps that wait for another program: the program runs on (its own waits
// included) while the step comes back until `done`, then `then` queues
// what follows. Nothing may be queued behind such a step.
using Deadline = std::chrono::steady_clock::time_point;
std::function<std::string()> gLog = [] { return std::string(); };

void AwaitStep(Script& user, std::function<bool()> done, std::function<void()> then, Deadline deadline)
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

void AwaitThen(Script& user, std::function<bool()> done, std::function<void()> then, int milliseconds = 30000)
{
    Deadline deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    user.Do([&user, done, then, deadline] { AwaitStep(user, done, then, deadline); });
}

std::vector<int16_t> OleObjects()
{
    std::vector<int16_t> found;
    for (int16_t id : TopLevelObjects()) {
        const ObjectRecord* record = GetObjectRecord(id);
        if (record->kind == kKindExternal && record->toolCode == FourCharCodeOf("MOLE"))
            found.push_back(id);
    }
    return found;
}

const mrsole::OleObjectRecord* RecordOf(int16_t id)
{
    if (GetObjectDataSize(id) < sizeof(mrsole::OleObjectRecord))
        return nullptr;
    return static_cast<const mrsole::OleObjectRecord*>(GetObjectDataPtr(id));
}

// The object's rectangle in document points.
void ObjectPoints(int16_t id, DocPoint* topLeft, DocPoint* bottomRight)
{
    LongRect bounds{};
    GetObjectLongRect(&bounds, id);
    *topLeft = DocPoint{bounds.left >> 16, bounds.top >> 16};
    *bottomRight = DocPoint{bounds.right >> 16, bounds.bottom >> 16};
}

// The share of the object's inner pixels that have the colour.
double ShareOfColour(int16_t id, COLORREF colour)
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

DocPoint Centre(int16_t id)
{
    DocPoint topLeft{};
    DocPoint bottomRight{};
    ObjectPoints(id, &topLeft, &bottomRight);
    return DocPoint{(topLeft.h + bottomRight.h) / 2, (topLeft.v + bottomRight.v) / 2};
}

int Count(const std::string& text, const std::string& line)
{
    int count = 0;
    for (size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1))
        ++count;
    return count;
}

class OleClientScenario : public oletest::OleSession {
protected:
    // A tool folder with a module of no tools: the start-up scans it and
    // lists the OLE library's own tool.
    void SetUp() override
    {
        oletest::OleSession::SetUp();
        std::filesystem::copy_file(std::string(MARDEL_FIXTURE_BUILD_DIR) + "/notables.mrt",
                                   tools_.file("NOTABLES.MRT"));
        WriteProfileString("Mardel", "ToolDir", tools_.path().c_str());
    }
    void TearDown() override
    {
        WriteProfileString("Mardel", "ToolDir", nullptr);
        oletest::OleSession::TearDown();
    }

    // Embeds a new object through Insert Object and queues `then` once the
    // server reported its first change (blue), which places the object.
    void EmbedBlueShape(Script& user, std::function<void()> then)
    {
        gLog = [this] { return Log(); };
        user.AnswerNextBox(IDOK);
        user.Menu(kInsertObject);
        // Made, and the library's conversation with the server is over.
        AwaitThen(user, [this] {
            LPOLEOBJECT object = OleObjects().size() == 1 ? mrsole::CurrentOleObject(OleObjects().front()) : nullptr;
            return object != nullptr && Logged("hostnames Mardel Mardel #0000") && OleQueryReleaseStatus(object) == OLE_OK;
        }, [this, &user, then] {
            int16_t id = OleObjects().front();
            const mrsole::OleObjectRecord* record = RecordOf(id);
            ASSERT_NE(record, nullptr);
            EXPECT_STREQ(record->className, "TestShape");
            EXPECT_STREQ(record->name, "Mardel #0000");
            int16_t type = record->type;
            EXPECT_EQ(type, mrsole::kOleEmbedded);
            // One inch of the server's picture is 72 points (and the edge).
            LongRect bounds{};
            GetObjectLongRect(&bounds, id);
            EXPECT_EQ(bounds.right - bounds.left, 72 << 16);
            EXPECT_EQ(bounds.bottom - bounds.top, 72 << 16);
            EXPECT_TRUE(Tell("change ff0000"));
            AwaitThen(user, [] {
                const mrsole::OleObjectRecord* r = OleObjects().size() == 1 ? RecordOf(OleObjects().front()) : nullptr;
                return r != nullptr && r->placed == 1;
            }, then);
        });
    }

    TempDir files_;
    TempDir tools_;
};

TEST_F(OleClientScenario, InsertedObjectIsDrawnFollowsItsServerOpensOnDoubleClickAndComesBackAfterARestart)
{
    std::string path = files_.file("SHAPES.MRS");
    Script user;
    EmbedBlueShape(user, [this, &user, path] {
        int16_t id = OleObjects().front();
        EXPECT_TRUE(Logged("create"));
        AwaitThen(user, [id] { return ShareOfColour(id, kBlue) > 0.9; }, [this, &user, path, id] {
            user.Snapshot("ole_embedded_blue");
            Hover(user, Centre(id));
            user.ExpectStableRepaint("ole_embedded");
            int shown = Count(Log(), "show");
            user.DoubleClick(Centre(id));
            AwaitThen(user, [this, shown] { return Count(Log(), "show") > shown; }, [&user, path] {
                user.SaveAs(path);
                user.Quit();
            });
        });
    });
    ASSERT_EQ(user.Run(), 0) << Log();

    std::vector<std::string> reopened = ReopenInFreshProgram(path);
    ASSERT_FALSE(reopened.empty());
    EXPECT_NE(reopened.front().rfind("open failed", 0), 0u) << reopened.front();
    int external = 0;
    for (const std::string& line : reopened)
        external += line.find("kind 52 ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(external, 1);

    // Restarted on the file: the stored picture shows without the server,
    // and a double click opens the object in a server started anew.
    Script again;
    again.Do([this, &again] {
        ASSERT_EQ(OleObjects().size(), 1u);
        int16_t id = OleObjects().front();
        EXPECT_GT(ShareOfColour(id, kBlue), 0.9);
        EXPECT_STREQ(RecordOf(id)->name, "Mardel #0001");
        int edits = Count(Log(), "edit");
        again.DoubleClick(Centre(id));
        AwaitThen(again, [this, edits] { return Count(Log(), "edit") > edits; }, [this, &again] {
            EXPECT_TRUE(Tell("change 0000ff"));
            AwaitThen(again, [] { return ShareOfColour(OleObjects().front(), kRed) > 0.9; }, [&again] {
                again.Snapshot("ole_reopened_red");
                again.Quit({IDNO});
            });
        });
    });
    ASSERT_EQ(again.Run(Dos(path)), 0);
}

TEST_F(OleClientScenario, DamagedStoredObjectIsRefusedAndTheRestOfTheDrawingOpens)
{
    std::string path = files_.file("DAMAGED.MRS");
    Script user;
    EmbedBlueShape(user, [&user, path] {
        // The library's saved form behind the record and the name is
        // overwritten, as a damaged file would hold it.
        int16_t id = OleObjects().front();
        auto* data = static_cast<uint8_t*>(GetObjectDataPtr(id));
        uint32_t size = GetObjectDataSize(id);
        uint16_t nameLength = 0;
        memcpy(&nameLength, data + sizeof(mrsole::OleObjectRecord), 2);
        size_t stream = sizeof(mrsole::OleObjectRecord) + 2 + nameLength;
        ASSERT_GT(size, stream + 24);
        memset(data + stream, 0xFF, 24);
        user.Tool(kRectangleTool);
        user.Drag({300, 300}, {360, 340});
        user.SaveAs(path);
        user.Quit();
    });
    ASSERT_EQ(user.Run(), 0);

    // The box comes while the file opens, before any step.
    Script again;
    WinplatTestPressInNextDialog(IDOK);
    again.Do([] {
        EXPECT_EQ(LastMessageBoxText(), "Failed To Read OLE Object");
        ASSERT_EQ(OleObjects().size(), 1u);
        EXPECT_EQ(TopLevelObjects().size(), 2u);
        uint32_t current = RecordOf(OleObjects().front())->currentObject;
        EXPECT_EQ(current, 0u);
    });
    again.ExpectStableRepaint("ole_damaged");
    again.Quit();
    ASSERT_EQ(again.Run(Dos(path)), 0);
}

} // namespace
