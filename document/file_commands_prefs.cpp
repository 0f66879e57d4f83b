// Choosing the preferences document: the Open dialog with its own hook, which
// asks the question under the type list and previews the selected file.
#include <cstring>
#include <initializer_list>

#include "document/file_commands.h"
#include "document/file_commands_internal.h"
#include "document/file_dialogs.h"
#include "document/open_preview.h"
#include "shell/app/about_panel.h"
#include "shell/app/interface_drawing.h"
#include "win/commdlg.h"
#include "win/dos.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/profile.h"
#include "win/user.h"

namespace {

constexpr UINT kPrefsFilterName = 3526;
constexpr UINT kPrefsFilterPattern = 3527;
constexpr UINT kPrefsTitle = 3528;
constexpr UINT kPrefsQuestion = 3529;
constexpr UINT kAllFilesName = 3558;
constexpr UINT kAllFilesPattern = 3559;
constexpr UINT kNoPrefsButton = 7021;

int QuestionHeight(HWND dialog, const char* text)
{
    HDC dc = GetDC(dialog);
    if (dc == 0)
        return 0;
    HFONT font = static_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
    HGDIOBJ previous = font != 0 ? SelectObject(dc, font) : 0;
    DWORD extent = GetTextExtent(dc, text, static_cast<int>(strlen(text)));
    if (previous != 0)
        SelectObject(dc, previous);
    ReleaseDC(dialog, dc);
    return HIWORD(extent);
}

void OnInit(HWND dialog)
{
    char question[128];
    LoadProgramString(kPrefsQuestion, question, sizeof question);
    RECT frame{};
    GetWindowRect(dialog, &frame);
    int grow = 2 * QuestionHeight(dialog, question);
    SetWindowPos(dialog, 0, 0, 0, frame.right - frame.left, frame.bottom - frame.top + grow,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    char noPrefs[32];
    LoadProgramString(kNoPrefsButton, noPrefs, sizeof noPrefs);
    SetDlgItemText(dialog, IDCANCEL, noPrefs);
}

void OnPaint(HWND dialog)
{
    HWND combo = GetDlgItem(dialog, kFileTypeComboId);
    if (combo == 0)
        return;
    char question[128];
    LoadProgramString(kPrefsQuestion, question, sizeof question);
    RECT below{};
    GetWindowRect(combo, &below);
    POINT corner{below.left, below.bottom};
    ScreenToClient(dialog, &corner);
    int height = QuestionHeight(dialog, question);
    HDC dc = GetDC(dialog);
    if (dc == 0)
        return;
    HFONT font = static_cast<HFONT>(SendMessage(dialog, WM_GETFONT, 0, 0));
    HGDIOBJ previous = font != 0 ? SelectObject(dc, font) : 0;
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, corner.x, corner.y + height, question, static_cast<int>(strlen(question)));
    if (previous != 0)
        SelectObject(dc, previous);
    ReleaseDC(dialog, dc);
}

void PreviewSelection(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kFileListId);
    LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (index < 0 || SendMessage(list, LB_GETTEXTLEN, index, 0) >= static_cast<LRESULT>(kFileDialogPathBytes))
        return;
    char path[kFileDialogPathBytes] = "";
    SendMessage(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(path));
    CompletePreviewPath(dialog, path);
    DrawFilePreview(path, GetDlgItem(dialog, kPreviewFrameId));
}

// "name\0pattern\0...\0\0" from the strings; a display name's trailing comma
// (the filter strings are also used in comma lists) is dropped.
size_t AppendFilterPart(char* filter, size_t used, size_t size, UINT id)
{
    char part[64];
    LoadProgramString(id, part, sizeof part);
    size_t length = strlen(part);
    if (length > 0 && part[length - 1] == ',')
        part[--length] = '\0';
    if (used + length + 2 > size)
        return used;
    memcpy(filter + used, part, length + 1);
    return used + length + 1;
}

} // namespace

UINT FILEOPENHOOKPROC2(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInit(dialog);
        return 0;
    case WM_PAINT:
        OnPaint(dialog);
        return 0;
    case WM_COMMAND:
        if (wParam == static_cast<WPARAM>(kFileListId) && HIWORD(lParam) == LBN_SELCHANGE)
            PreviewSelection(dialog);
        return 0;
    default:
        return 0;
    }
}

void ChoosePrefsFile()
{
    int drive = _getdrive();
    char directory[kFileDialogPathBytes] = "";
    if (_getcwd(directory, sizeof directory) == nullptr)
        directory[0] = '\0';
    bool panel = SplashPanelWindow() != 0;
    if (panel)
        HideSplashPanel();

    char filter[256] = "";
    size_t used = 0;
    for (UINT id : {kPrefsFilterName, kPrefsFilterPattern, kAllFilesName, kAllFilesPattern})
        used = AppendFilterPart(filter, used, sizeof filter - 1, id);
    filter[used] = '\0';
    char file[kFileDialogPathBytes] = "";
    char title[kFileDialogPathBytes] = "";
    char caption[64];
    LoadProgramString(kPrefsTitle, caption, sizeof caption);

    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof(OPENFILENAME);
    ofn.hInstance = ProgramResourceInstance();
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ofn.lpstrTitle = caption;
    ofn.Flags = OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_FILEMUSTEXIST;
    ofn.lpfnHook = FILEOPENHOOKPROC2;
    ofn.lpTemplateName = "MardelOpenFile";
    if (GetOpenFileName(&ofn))
        WriteProfileString("Mardel", "PrefFile", file);
    else
        WriteProfileString("Mardel", "PrefFile", nullptr);

    _chdrive(drive);
    if (directory[0])
        _chdir(directory);
    if (panel)
        ShowSplashPanel();
}
