// The whole program, started headless with WinMain: a metafile picture
// redrawn many times without using up GDI objects.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "shell/app/winmain.h"
#include "shell/document/document_window.h"
#include "shell/frame/frame_window.h"
#include "win/module.h"
#include "win/testing/dialog.h"
#include "win/testing/display.h"
#include "win/testing/gdi.h"
#include "win/user.h"

namespace {

std::deque<std::function<void()>> gSteps;

BOOL RunNextStep()
{
    if (gSteps.empty())
        return FALSE;
    std::function<void()> step = std::move(gSteps.front());
    gSteps.pop_front();
    step();
    return TRUE;
}

std::vector<uint8_t> FixtureBytes(const char* name)
{
    std::ifstream in(std::string(MARDEL_FIXTURE_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A metafile object in the active drawing: the picture's placeable header and
// bits, drawn 50 points square.
int16_t AddMetafileObject(const std::vector<uint8_t>& picture)
{
    int16_t id = NewObjectId();
    if (id < 2 || InitObjectRecord(kKindMetafile, id) != 0)
        return 0;
    LongRect bounds{10 << 16, 10 << 16, 60 << 16, 60 << 16};
    SetObjectLongRect(&bounds, id);
    if (AllocObjectData(id, static_cast<int32_t>(picture.size())) != 1)
        return 0;
    std::memcpy(GetObjectDataPtr(id), picture.data(), picture.size());
    return id;
}

struct Notes {
    int16_t metafileObject = 0;
    UINT objectsBeforeRedraws = 0;
    UINT objectsAfterRedraws = 0;
};

Notes gNotes;

void Quit()
{
    WinplatTestPressInNextDialog(IDNO); // Exit asks about the changed drawing
    PostMessage(FrameWindow(), WM_CLOSE, 0, 0);
}

int RunProgram()
{
    WinplatTestResetUser();
    WinplatTestSetIdleProc(RunNextStep);
    int result = WinMain(GetModuleHandle(nullptr), 0, const_cast<LPSTR>(""), SW_SHOWNORMAL);
    WinplatTestSetIdleProc(nullptr);
    return result;
}

void RedrawScript()
{
    gSteps.push_back([] {
        // A picture that deletes the pen it has selected after a SaveDC.
        gNotes.metafileObject =
            AddMetafileObject(FixtureBytes("corpus/metafile_player/delete_selected_in_saved_dc.wmf"));
        InvalidateRect(GetActiveView(), nullptr, TRUE);
        UpdateWindow(GetActiveView());
        gNotes.objectsBeforeRedraws = WinplatTestGdiObjectCount();
        for (int i = 0; i < 300; ++i) {
            InvalidateRect(GetActiveView(), nullptr, TRUE);
            UpdateWindow(GetActiveView());
        }
        gNotes.objectsAfterRedraws = WinplatTestGdiObjectCount();
        Quit();
    });
}

} // namespace

TEST(PicturesProgram, RedrawingAMetafilePictureKeepsNoGdiObjects)
{
    gNotes = Notes{};
    gSteps.clear();
    RedrawScript();
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(gSteps.empty()) << gSteps.size() << " steps were not reached";
    EXPECT_GT(gNotes.metafileObject, 1);
    EXPECT_GT(gNotes.objectsBeforeRedraws, 0u);
    EXPECT_EQ(gNotes.objectsAfterRedraws, gNotes.objectsBeforeRedraws) << "300 redraws of the picture";
    EXPECT_EQ(FrameWindow(), 0);
    WinplatTestResetUser();
}
