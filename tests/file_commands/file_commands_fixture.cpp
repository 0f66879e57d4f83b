#include "tests/file_commands/file_commands_fixture.h"

#include <cstdio>
#include <cstring>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/record_store.h"
#include "core/services.h"
#include "core/tool_file_types.h"
#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/file_commands.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_table.h"
#include "shell/app/startup.h"
#include "shell/document/document_window.h"
#include "shell/frame/frame_window.h"
#include "win/commdlg.h"
#include "win/gdi.h"
#include "win/module.h"
#include "win/testing/dialog.h"
#include "win/testing/display.h"
#include "win/user.h"

namespace file_test {

std::deque<std::function<void()>>& Steps()
{
    static std::deque<std::function<void()>> steps;
    return steps;
}

BOOL RunNextStep()
{
    if (Steps().empty())
        return FALSE;
    std::function<void()> step = std::move(Steps().front());
    Steps().pop_front();
    step();
    return TRUE;
}

std::string Dos(const std::string& path)
{
    std::string dos = "C:" + path;
    for (char& c : dos) {
        if (c == '/')
            c = '\\';
    }
    return dos;
}

void ChooseInFileDialog(const std::string& name, std::vector<int> then)
{
    Steps().push_back([name, then] {
        HWND dialog = GetActiveWindow();
        ASSERT_NE(GetDlgItem(dialog, edt1), 0) << "no file dialog is up";
        SetDlgItemText(dialog, edt1, name.c_str());
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
        for (int id : then)
            WinplatTestPressInNextDialog(id);
    });
}

void CancelFileDialog()
{
    Steps().push_back([] {
        HWND dialog = GetActiveWindow();
        ASSERT_NE(GetDlgItem(dialog, edt1), 0) << "no file dialog is up";
        PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    std::fclose(f);
}

bool Exists(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::fclose(f);
    return true;
}

std::vector<uint8_t> SolidDib(int width, int height, COLORREF color)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    std::vector<uint8_t> dib(sizeof header);
    std::memcpy(dib.data(), &header, sizeof header);
    const uint8_t pixel[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
    int row = (width * 3 + 3) / 4 * 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < row; ++x)
            dib.push_back(x < width * 3 ? pixel[x % 3] : 0);
    }
    return dib;
}

std::string LastMessageBoxText()
{
    char text[512] = "";
    char caption[64];
    UINT type;
    if (!WinplatTestLastMessageBox(text, sizeof text, caption, sizeof caption, &type))
        return "";
    return text;
}

std::string WindowText(HWND window)
{
    char text[512] = "";
    GetWindowText(window, text, sizeof text);
    return text;
}

} // namespace file_test

void FileCommandsTest::SetUp()
{
    WinplatTestResetUser();
    file_test::Steps().clear();
    ASSERT_NE(MakeServiceThunk(), nullptr);
    std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
    TheDocRecordStore() = DocRecordStore{};
    ResetDocumentList();
    ASSERT_TRUE(InitApplication(GetModuleHandle(nullptr)));
    ASSERT_TRUE(InitInstance(GetModuleHandle(nullptr), const_cast<LPSTR>(""), SW_HIDE));
    frame = FrameWindow();
    ASSERT_NE(frame, 0);
    WinplatTestSetIdleProc(file_test::RunNextStep);
    ASSERT_EQ(NewDocument(1), 0);
}

void FileCommandsTest::TearDown()
{
    WinplatTestSetIdleProc(nullptr);
    file_test::Steps().clear();
    // Nothing is left to ask about: every document goes unchanged.
    for (int16_t i = 0; i < OpenDocumentCount(); ++i)
        GetDocumentStatePtr(GetDocWindowAt(i), 0)->changeCount = 0;
    TheDocumentState().changeCount = 0;
    CloseAllDocuments();
    EXPECT_EQ(OpenDocumentCount(), 0);
    if (frame != 0 && IsWindow(frame))
        DestroyWindow(frame);
    DisposeFileTypeLists();
    ResetDocumentList();
    FreeServiceThunk();
    WinplatTestResetUser();
}

int16_t FileCommandsTest::AddRectangle(int16_t left, int16_t top, int16_t right, int16_t bottom)
{
    int16_t id = NewObjectId();
    EXPECT_GT(id, 1);
    if (id < 2)
        return id;
    EXPECT_EQ(InitObjectRecord(kKindRectangle, id), 0);
    LongRect bounds{static_cast<Fixed>(top) << 16, static_cast<Fixed>(left) << 16, static_cast<Fixed>(bottom) << 16,
                    static_cast<Fixed>(right) << 16};
    SetObjectLongRect(&bounds, id);
    return id;
}

int FileCommandsTest::CountObjects() const
{
    SaveLayerObjectList(TheDocumentState().currentLayer);
    int count = 0;
    for (int16_t i = 0; i < LayerCount(); ++i) {
        const LayerRecord* layer = GetLayerRecord(i);
        if (layer != nullptr && layer->entries > 1)
            count += layer->entries - 1;
    }
    return count;
}

int16_t FileCommandsTest::SaveInPlace(const std::string& dosPath)
{
    std::snprintf(TheDocumentState().filePath, sizeof TheDocumentState().filePath, "%s", dosPath.c_str());
    TheDocumentState().fileTypeIndex = FindExportTypeByExtension("mrs");
    if ((TheDocumentState().changeCount & 1) == 0)
        TheDocumentState().changeCount = static_cast<int16_t>(TheDocumentState().changeCount + 1);
    return SaveDocumentCommand(0);
}
