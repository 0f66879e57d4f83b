// The whole program, started headless with WinMain: pictures another program
// put on the clipboard pasted with Edit > Paste and drawn on the screen, a
// picture of a depth the program cannot draw refused with its alert, and a
// metafile picture redrawn many times without using up GDI objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
#include "document/object_tree.h"
#include "document/selection.h"
#include "shell/app/winmain.h"
#include "shell/document/document_window.h"
#include "shell/frame/frame_window.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/testing/dialog.h"
#include "win/testing/display.h"
#include "win/testing/gdi.h"
#include "win/user.h"
#include "win/user_clipboard.h"

namespace {

constexpr WPARAM kPasteCommand = 774;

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

std::string ArtifactPath(const char* name)
{
    const char* artifacts = getenv("MARDEL_ARTIFACT_DIR");
    std::string folder = artifacts ? artifacts : MARDEL_FIXTURE_BUILD_DIR "/..";
    return folder + "/" + name;
}

// Another program puts `bytes` on the clipboard as its only format.
void PutOnClipboard(UINT format, const std::vector<uint8_t>& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(bytes.size()));
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    OpenClipboard(0);
    EmptyClipboard();
    SetClipboardData(format, block);
    CloseClipboard();
}

int16_t ObjectsOfKind(uint8_t kind)
{
    int16_t count = 0;
    for (int16_t id = 2; id < TheDocumentState().objectCount; ++id) {
        const ObjectRecord* record = GetObjectRecord(id);
        if (record != nullptr && record->kind == kind)
            ++count;
    }
    return count;
}

std::string LastMessage()
{
    char text[256] = "";
    char caption[64] = "";
    UINT type = 0;
    return WinplatTestLastMessageBox(text, sizeof text, caption, sizeof caption, &type) ? text : "";
}

// The screen pixels of the active view's client area, rows from the top.
struct ViewPixels {
    POINT origin{0, 0};
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;

    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

ViewPixels CaptureView()
{
    ViewPixels view;
    HWND window = GetActiveView();
    RECT client{};
    GetClientRect(window, &client);
    ClientToScreen(window, &view.origin);
    view.width = client.right;
    view.height = client.bottom;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
            view.pixels.push_back(WinplatTestScreenPixel(view.origin.x + x, view.origin.y + y));
    return view;
}

// The smallest rectangle holding every pixel that differs between two
// captures of the view.
RECT ChangedBounds(const ViewPixels& before, const ViewPixels& after)
{
    RECT bounds{32767, 32767, -1, -1};
    if (before.pixels.size() != after.pixels.size())
        return bounds;
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            if (after.At(x, y) == before.At(x, y))
                continue;
            bounds.left = std::min<int16_t>(bounds.left, static_cast<int16_t>(x));
            bounds.top = std::min<int16_t>(bounds.top, static_cast<int16_t>(y));
            bounds.right = std::max<int16_t>(bounds.right, static_cast<int16_t>(x + 1));
            bounds.bottom = std::max<int16_t>(bounds.bottom, static_cast<int16_t>(y + 1));
        }
    }
    return bounds;
}

// The colour of pixel (x, y) of the 33 x 17 picture: its colour table says
// 0 bits are black and 1 bits white; rows 0 to 14 have their 1 bits in columns
// 0 to 14 and 30 to 32, rows 15 and 16 in columns 15 to 29.
COLORREF OddPicturePixel(int x, int y)
{
    bool middle = x >= 15 && x <= 29;
    bool one = y <= 14 ? !middle : middle;
    return one ? RGB(255, 255, 255) : RGB(0, 0, 0);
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
    int16_t paintsAfterPaste = -1;
    int16_t selectedAfterPaste = -1;
    RECT pictureOnScreen{};
    int wrongPixels = -1;
    ViewPixels beforePaste;
    ViewPixels beforeRefusal;
    std::string refusalMessage;
    int16_t paintsAfterRefusal = -1;
    int pendingPressesAfterRefusal = -1;
    bool viewUnchangedAfterRefusal = false;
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

void PasteScript()
{
    gSteps.push_back([] {
        gNotes.beforePaste = CaptureView();
        std::vector<uint8_t> file = FixtureBytes("images/m1_odd.bmp");
        const size_t fileHeader = 14; // the BMP file's own header is not part of a CF_DIB
        PutOnClipboard(CF_DIB, std::vector<uint8_t>(file.begin() + fileHeader, file.end()));
        PostMessage(FrameWindow(), WM_COMMAND, kPasteCommand, 0);
    });
    gSteps.push_back([] {
        gNotes.paintsAfterPaste = ObjectsOfKind(kKindPaint);
        gNotes.selectedAfterPaste = GetChildObject(kSelectionObject, -1);
        // Without its selection handles, only the picture changed the view.
        DeselectAll();
        InvalidateRect(GetActiveView(), nullptr, TRUE);
    });
    gSteps.push_back([] {
        WinplatTestSaveScreen(ArtifactPath("paste_one_bit_dib.png").c_str());
        ViewPixels view = CaptureView();
        RECT r = ChangedBounds(gNotes.beforePaste, view);
        gNotes.pictureOnScreen = r;
        if (r.right - r.left == 33 && r.bottom - r.top == 17) {
            gNotes.wrongPixels = 0;
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < 33; ++x)
                    gNotes.wrongPixels += view.At(r.left + x, r.top + y) != OddPicturePixel(x, y);
        }
        gNotes.beforeRefusal = view;

        // A 32-bit DIB: two by two pixels of red.
        std::vector<uint8_t> deep(40 + 16, 0);
        BITMAPINFOHEADER header{};
        header.biSize = 40;
        header.biWidth = 2;
        header.biHeight = 2;
        header.biPlanes = 1;
        header.biBitCount = 32;
        std::memcpy(deep.data(), &header, sizeof header);
        for (int i = 0; i < 4; ++i)
            deep[40 + 4 * i + 2] = 0xFF;
        PutOnClipboard(CF_DIB, deep);
        WinplatTestPressInNextDialog(IDOK); // the importer's alert
        WinplatTestPressInNextDialog(IDOK); // the paste's
        PostMessage(FrameWindow(), WM_COMMAND, kPasteCommand, 0);
    });
    gSteps.push_back([] {
        gNotes.refusalMessage = LastMessage();
        gNotes.pendingPressesAfterRefusal = WinplatTestPendingDialogPresses();
        gNotes.paintsAfterRefusal = ObjectsOfKind(kKindPaint);
        InvalidateRect(GetActiveView(), nullptr, TRUE);
    });
    gSteps.push_back([] {
        gNotes.viewUnchangedAfterRefusal = CaptureView().pixels == gNotes.beforeRefusal.pixels;
        Quit();
    });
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

TEST(PicturesProgram, PastedPicturesShowTheirTablesColoursAndUndrawableDepthsAreRefused)
{
    gNotes = Notes{};
    gSteps.clear();
    PasteScript();
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_TRUE(gSteps.empty()) << gSteps.size() << " steps were not reached";
    EXPECT_EQ(gNotes.paintsAfterPaste, 1);
    EXPECT_EQ(gNotes.selectedAfterPaste, 1);
    EXPECT_EQ(gNotes.pictureOnScreen.right - gNotes.pictureOnScreen.left, 33);
    EXPECT_EQ(gNotes.pictureOnScreen.bottom - gNotes.pictureOnScreen.top, 17);
    EXPECT_EQ(gNotes.wrongPixels, 0) << "the picture shows the colours of its table";

    EXPECT_EQ(gNotes.refusalMessage, "Unable To Paste Contents of Clipboard");
    EXPECT_EQ(gNotes.pendingPressesAfterRefusal, 0) << "both alerts were shown";
    EXPECT_EQ(gNotes.paintsAfterRefusal, 1);
    EXPECT_TRUE(gNotes.viewUnchangedAfterRefusal);
    EXPECT_EQ(FrameWindow(), 0);
    WinplatTestResetUser();
}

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
