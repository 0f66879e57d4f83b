// A file dropped on a drawing becomes a packaged OLE object where it fell,
// drawn from its picture; when the packager cannot be started the drop is
// refused with its message and the drawing stays as it was.
#include <cstring>
#include <string>

#include "mrsole/ole_objects.h"
#include "tests/scenario/ole_scenario_support.h"
#include "tests/scenario/scenario.h"
#include "win/shellapi.h"
#include "win/testing/dialog.h"
#include "win/testing/shell.h"

using namespace scenario;
using namespace olescenario;

namespace {

void SetKey(const char* key, const std::string& value)
{
    RegSetValue(HKEY_CLASSES_ROOT, key, REG_SZ, value.c_str(), static_cast<DWORD>(value.size() + 1));
}

// Drops the file on the drawing at the document point.
void DropAt(Script& user, DocPoint at, const std::string& file)
{
    user.Do([at, file] {
        RECT screen = ScreenRectOf(at, DocPoint{at.h + 1, at.v + 1});
        const char* files[] = {file.c_str()};
        ASSERT_TRUE(WinplatTestDropFiles(screen.left, screen.top, files, 1));
    });
}

class OleDropScenario : public OleProgramSession {
protected:
    std::string file_;
};

TEST_F(OleDropScenario, ADroppedFileBecomesAPackagedObjectWhereItFell)
{
    SetKey("Package", "Package");
    SetKey("Package\\protocol\\StdFileEditing\\server", oletest::ShapeServerPath());
    file_ = Dos(ShapeFile("DROPPED.TSH", kBlue));
    Script user;
    DropAt(user, DocPoint{100, 120}, file_);
    AwaitThen(user, [] {
        if (OleObjects().size() != 1)
            return false;
        LPOLEOBJECT object = mrsole::CurrentOleObject(OleObjects().front());
        return object != nullptr && OleQueryReleaseStatus(object) == OLE_OK;
    }, [this, &user] {
        int16_t id = OleObjects().front();
        const mrsole::OleObjectRecord* record = RecordOf(id);
        EXPECT_EQ(record->type, mrsole::kOleEmbedded);
        EXPECT_EQ(record->placed, 1);
        EXPECT_STREQ(mrsole::ClientState().lastClass, "Package");
        DocPoint topLeft{}, bottomRight{};
        ObjectPoints(id, &topLeft, &bottomRight);
        EXPECT_EQ(topLeft.h, 100);
        EXPECT_EQ(topLeft.v, 120);
        EXPECT_EQ(bottomRight.h - topLeft.h, 72);
        EXPECT_TRUE(Logged("open " + file_)) << Log();
        AwaitThen(user, [id] { return ShareOfColour(id, kBlue) > 0.9; }, [&user] {
            user.Snapshot("ole_dropped_package");
            ExpectStableViewRepaint(user, "ole_dropped");
            user.Quit({IDNO});
        });
    });
    ASSERT_EQ(user.Run(), 0) << Log();
}

TEST_F(OleDropScenario, ADropThePackagerCannotTakeIsRefusedAndTheDrawingStaysAsItWas)
{
    SetKey("Package", "Package");
    SetKey("Package\\protocol\\StdFileEditing\\server", "/nonexistent/packager");
    std::string file = Dos(ShapeFile("DROPPED.TSH", kBlue));
    Script user;
    user.AnswerNextBox(IDOK);
    DropAt(user, DocPoint{100, 120}, file);
    AwaitThen(user, [] { return LastMessageBoxText() == "Failed To Create Wrapped OLE Object"; }, [&user] {
        EXPECT_TRUE(OleObjects().empty());
        EXPECT_TRUE(TopLevelObjects().empty());
        user.Quit();
    });
    ASSERT_EQ(user.Run(), 0) << Log();
}

} // namespace
