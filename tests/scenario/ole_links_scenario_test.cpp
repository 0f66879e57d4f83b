// Links to another program's documents: Paste Link of the test shape
// server's object, and Edit > Links listing it with its source and update
// mode, switching it to manual and back, updating it now, pointing it at
// another file, and a Cancel that brings back a link made static.
#include <signal.h>
#include <string>

#include "mrsole/ole_objects.h"
#include "tests/scenario/ole_scenario_support.h"
#include "tests/scenario/scenario.h"
#include "win/shellapi.h"
#include "win/testing/dialog.h"
#include "win/user.h"
#include "win/user_controls.h"
#include "win/user_dialog.h"

using namespace scenario;
using namespace olescenario;

namespace {

constexpr UINT kPasteSpecial = 778;
constexpr UINT kLinks = 780;
constexpr UINT kObject = 781;
constexpr int kPasteLinkButton = 402;
constexpr int kLinkList = 320;
constexpr int kAutomatic = 301;
constexpr int kManual = 302;
constexpr int kCancelLink = 304;
constexpr int kUpdateNow = 305;
constexpr int kChangeLink = 306;

std::string EntryText(HWND dialog, int index)
{
    char text[512] = "";
    SendDlgItemMessage(dialog, kLinkList, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

int EntryCount(HWND dialog)
{
    return static_cast<int>(SendDlgItemMessage(dialog, kLinkList, LB_GETCOUNT, 0, 0));
}

void Press(HWND dialog, int id)
{
    PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

// The object's last operation is over.
bool Settled(int16_t id)
{
    LPOLEOBJECT object = mrsole::CurrentOleObject(id);
    return object != nullptr && OleQueryReleaseStatus(object) == OLE_OK;
}

COLORREF PictureColour(int16_t id)
{
    LPOLEOBJECT object = mrsole::CurrentOleObject(id);
    return object != nullptr ? oletest::DrawnColour(object) : CLR_INVALID;
}

class OleLinksScenario : public OleProgramSession {
protected:
    // The server runs on A.TSH (red) and copies its object, with the link to
    // the file, to the clipboard.
    void StartServerWithLink()
    {
        documentA_ = Dos(ShapeFile("A.TSH", kRed));
        hostB_ = ShapeFile("B.TSH", kBlue);
        StartServer({documentA_});
        ASSERT_TRUE(oletest::PumpUntil([this] { return ServerPid() != 0; })) << Log();
        ASSERT_TRUE(Tell("copy")) << Log();
    }

    // Paste Special > Paste Link, then `then` once the link shows its source.
    void PasteLink(Script& user, std::function<void()> then)
    {
        user.AnswerNextBox(kPasteLinkButton);
        user.Menu(kPasteSpecial);
        AwaitThen(user, [] {
            if (OleObjects().size() != 1)
                return false;
            LPOLEOBJECT object = mrsole::CurrentOleObject(OleObjects().front());
            return object != nullptr && OleQueryReleaseStatus(object) == OLE_OK;
        }, then);
    }

    // Cancel Link makes the link a picture; Cancel brings the link back under
    // its name, linked to B again; then the drawing is saved.
    void CancelLinkThenCancel(Script& user, const std::string& path)
    {
        user.Menu(kLinks);
        user.Do([this] {
            dialog_ = GetActiveWindow();
            Press(dialog_, kCancelLink);
        });
        AwaitThen(user, [this] { return RecordOf(id_)->type == mrsole::kOleStatic; }, [this, &user, path] {
            EXPECT_EQ(EntryText(dialog_, 0), "Test Shape\tB.TSH\tsquare\tCanceled");
            Press(dialog_, IDCANCEL);
            AwaitThen(user, [this] { return RecordOf(id_)->type == mrsole::kOleLinked && Settled(id_); },
                      [this, &user, path] {
                const mrsole::OleObjectRecord* record = RecordOf(id_);
                EXPECT_STREQ(record->linkPath, Dos(hostB_).c_str());
                LPOLEOBJECT object = mrsole::CurrentOleObject(id_);
                ASSERT_NE(object, nullptr);
                char name[32] = "";
                UINT size = sizeof name;
                ASSERT_EQ(OleQueryName(object, name, &size), OLE_OK);
                EXPECT_STREQ(name, record->name);
                EXPECT_EQ(PictureColour(id_), kBlue);
                Hover(user, Centre(id_));
                ExpectStableViewRepaint(user, "ole_link_restored");
                user.SaveAs(path);
                user.Quit();
            });
        });
    }

    std::string documentA_;
    std::string hostB_;
    HWND dialog_ = 0;
    int16_t id_ = 0;
};

TEST_F(OleLinksScenario, LinksDialogShowsUpdatesSwitchesAndChangesTheLinkAndCancelUndoesACancelledLink)
{
    StartServerWithLink();
    std::string path = files_.file("LINKED.MRS");
    Script user;
    PasteLink(user, [this, &user, path] {
        id_ = OleObjects().front();
        const mrsole::OleObjectRecord* record = RecordOf(id_);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->type, mrsole::kOleLinked);
        EXPECT_STREQ(record->linkPath, documentA_.c_str());
        EXPECT_EQ(PictureColour(id_), kRed);
        // The selected object names its verb and class in the Edit menu.
        MenuItemView object = ViewMenuItem(kObject);
        EXPECT_TRUE(object.enabled);
        EXPECT_EQ(object.text, "Edit Test Shape");
        user.Menu(kLinks);
        user.Do([this] {
            dialog_ = GetActiveWindow();
            ASSERT_EQ(EntryCount(dialog_), 1);
            EXPECT_EQ(EntryText(dialog_, 0), "Test Shape\tA.TSH\tsquare\tAutomatic");
            EXPECT_EQ(IsDlgButtonChecked(dialog_, kAutomatic), 1u);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, kChangeLink)));
            Press(dialog_, kManual);
        });
        user.Do([this, &user] {
            user.Snapshot("ole_links_dialog");
            EXPECT_EQ(EntryText(dialog_, 0), "Test Shape\tA.TSH\tsquare\tManual");
            EXPECT_EQ(IsDlgButtonChecked(dialog_, kManual), 1u);
            EXPECT_EQ(RecordOf(id_)->updateOption, 2);
            // A manual link waits for Update Now.
            EXPECT_TRUE(Tell("change 00ff00"));
            EXPECT_EQ(PictureColour(id_), kRed);
            Press(dialog_, kUpdateNow);
        });
        // Update Now waits for the server, and the program runs on meanwhile.
        AwaitThen(user, [this] { return Settled(id_) && PictureColour(id_) == kGreen; }, [this, &user, path] {
            Press(dialog_, kAutomatic);
            user.Do([this] {
                EXPECT_EQ(EntryText(dialog_, 0), "Test Shape\tA.TSH\tsquare\tAutomatic");
                EXPECT_EQ(RecordOf(id_)->updateOption, 0);
                Press(dialog_, kChangeLink);
            });
            user.AnswerFileDialog(hostB_);
            user.Do([this] {
                EXPECT_EQ(EntryText(dialog_, 0), "Test Shape\tB.TSH\tsquare\tAutomatic");
                EXPECT_STREQ(RecordOf(id_)->linkPath, Dos(hostB_).c_str());
                Press(dialog_, kUpdateNow);
            });
            AwaitThen(user, [this] { return Settled(id_) && PictureColour(id_) == kBlue; }, [this, &user, path] {
                Press(dialog_, IDOK);
                AwaitThen(user, [this] { return ShareOfColour(id_, kBlue) > 0.9; }, [this, &user, path] {
                    user.Snapshot("ole_linked_blue");
                    CancelLinkThenCancel(user, path);
                });
            });
        });
    });
    ASSERT_EQ(user.Run(), 0) << Log();

    std::vector<std::string> reopened = ReopenInFreshProgram(path);
    int external = 0;
    for (const std::string& line : reopened)
        external += line.find("kind 52 ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(external, 1);
}

// A link whose server cannot be started: Update Now says so, naming the
// class, and the drawing keeps the picture it had.
TEST_F(OleLinksScenario, UpdateNowOfALinkWhoseServerCannotStartSaysSoAndKeepsThePicture)
{
    StartServerWithLink();
    Script user;
    PasteLink(user, [this, &user] {
        id_ = OleObjects().front();
        // The server goes away, and the registration database points at a
        // program that does not exist.
        for (pid_t pid : servers_)
            kill(pid, SIGKILL);
        RegSetValue(HKEY_CLASSES_ROOT, "TestShape\\protocol\\StdFileEditing\\server", REG_SZ,
                    "/nonexistent/shapesrv", 21);
        user.Menu(kLinks);
        user.Do([this] {
            dialog_ = GetActiveWindow();
            WinplatTestPressInNextDialog(IDOK);
            Press(dialog_, kUpdateNow);
        });
        AwaitThen(user, [] { return LastMessageBoxText().rfind("Failed to launch", 0) == 0; }, [this, &user] {
            EXPECT_EQ(LastMessageBoxText(), "Failed to launch server application.\n[TestShape]");
            EXPECT_EQ(PictureColour(id_), kRed);
            Press(dialog_, IDOK);
            user.Quit({IDNO});
        });
    });
    ASSERT_EQ(user.Run(), 0) << Log();
}

} // namespace
