// The program as a container of another program's objects: Edit > Insert
// Object embeds an object of the test shape server (a separate process),
// the drawing shows it and follows the server's changes, a double click
// opens it in its server, and a saved drawing carries the object and its
// picture into a fresh start of the program, where it opens again. A
// damaged stored object is refused on its own.
#include <chrono>
#include <filesystem>
#include <memory>
#include <signal.h>
#include <thread>

#include "core/four_char_code.h"
#include "core/tool_table.h"
#include "document/object_data.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "mrsole/ole_objects.h"
#include "tests/ole/ole_session_fixture.h"
#include "tests/scenario/ole_scenario_support.h"
#include "tests/scenario/scenario.h"
#include "win/profile.h"
#include "win/testing/clock.h"
#include "win/shellapi.h"
#include "win/testing/dialog.h"

using namespace scenario;
using namespace olescenario;

namespace {

constexpr UINT kInsertObject = 782;

class OleClientScenario : public OleProgramSession {
protected:
    // Embeds a new object through Insert Object and queues `then` once the
    // server reported its first change (blue), which places the object.
    void EmbedBlueShape(Script& user, std::function<void()> then)
    {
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

// A stored object whose server starts but never answers: the double click
// ends in "Failed to launch server application." with the class, and the
// drawing keeps the picture it had.
TEST_F(OleClientScenario, ADoubleClickOnAnObjectWhoseServerNeverComesSaysSoAndKeepsThePicture)
{
    std::string path = files_.file("NOSERVER.MRS");
    Script user;
    EmbedBlueShape(user, [&user, path] {
        int16_t id = OleObjects().front();
        AwaitThen(user, [id] { return ShareOfColour(id, kBlue) > 0.9; }, [&user, path] {
            user.SaveAs(path);
            user.Quit();
        });
    });
    ASSERT_EQ(user.Run(), 0) << Log();
    if (pid_t pid = ServerPid())
        kill(pid, SIGKILL);
    // A program that ends at once in place of the server.
    RegSetValue(HKEY_CLASSES_ROOT, "TestShape\\protocol\\StdFileEditing\\server", REG_SZ, "/bin/true", 10);

    Script again;
    again.Do([&again] {
        int16_t id = OleObjects().front();
        again.AnswerNextBox(IDOK);
        again.DoubleClick(Centre(id));
        AwaitThen(again, [] { return LastMessageBoxText().rfind("Failed to launch", 0) == 0; }, [&again, id] {
            EXPECT_EQ(LastMessageBoxText(), "Failed to launch server application.\n[TestShape]");
            EXPECT_GT(ShareOfColour(id, kBlue), 0.9);
            again.Quit({IDNO});
        }, 60000);
    });
    ASSERT_EQ(again.Run(Dos(path)), 0) << Log();
}

} // namespace
