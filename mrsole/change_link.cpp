#include "mrsole/change_link.h"

#include <cstdio>
#include <cstring>

#include "mrsole/link_objects.h"
#include "mrsole/ole_core.h"
#include "mrsole/registration.h"
#include "win/commdlg.h"
#include "win/user.h"

namespace mrsole {

namespace {

constexpr int16_t kCaptionString = 10000;
constexpr int16_t kChangeLinkTitle = 10008;
constexpr size_t kPathBytes = 250;

struct FileDialogState {
    OPENFILENAME record{};
    char customFilter[600] = {};
    char file[kPathBytes] = {};
    char title[64] = {};
};

FileDialogState& FileDialog()
{
    static FileDialogState state;
    return state;
}

// The pattern of the filter's entry `index` (1-based): "*.ext", or null.
const char* FilterPattern(const char* filter, DWORD index)
{
    if (filter == nullptr || index == 0)
        return nullptr;
    for (DWORD entry = 1; filter[0] != '\0'; ++entry) {
        const char* pattern = filter + strlen(filter) + 1;
        if (entry == index)
            return pattern;
        filter = pattern + strlen(pattern) + 1;
    }
    return nullptr;
}

} // namespace

void LoadOleStrings()
{
    OleLibraryState& library = OleState();
    LoadString(OleLibraryInstance(), kCaptionString, library.caption, sizeof library.caption);
    FileDialogState& dialog = FileDialog();
    LoadString(OleLibraryInstance(), kChangeLinkTitle, dialog.title, sizeof dialog.title);
    dialog.record = OPENFILENAME{};
    dialog.record.lStructSize = sizeof(OPENFILENAME);
    dialog.record.hInstance = OleLibraryInstance();
    dialog.record.lpstrCustomFilter = dialog.customFilter;
    dialog.record.nMaxCustFilter = sizeof dialog.customFilter;
    dialog.record.lpstrFile = dialog.file;
    dialog.record.nMaxFile = sizeof dialog.file;
    dialog.record.lpstrDefExt = nullptr;
    const char* filter = nullptr;
    BuildFileFilter(nullptr, nullptr, &filter);
    dialog.record.lpstrFilter = filter;
}

HANDLE OfnGetNewLinkName(HWND owner, HANDLE linkData)
{
    char className[500], document[500], item[500];
    if (!ReadLinkData(linkData, className, document, item, sizeof className))
        return 0;
    const char* slash = strrchr(document, '\\');
    const char* name = slash != nullptr ? slash + 1 : document;
    char folder[kPathBytes] = "";
    if (slash != nullptr)
        snprintf(folder, sizeof folder, "%.*s", static_cast<int>(slash - document), document);
    const char* dot = strchr(name, '.');
    const char* filter = nullptr;
    DWORD index = static_cast<DWORD>(BuildFileFilter(className, dot, &filter));
    FileDialogState& dialog = FileDialog();
    OPENFILENAME& record = dialog.record;
    snprintf(dialog.file, sizeof dialog.file, "%s", name);
    record.hwndOwner = owner;
    record.lpstrFilter = filter;
    record.nFilterIndex = index;
    record.lpstrInitialDir = folder;
    record.lpstrTitle = dialog.title;
    record.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    BOOL accepted = GetOpenFileName(&record);
    record.lpstrInitialDir = nullptr;
    if (!accepted)
        return 0;
    char path[kPathBytes + 8];
    snprintf(path, sizeof path, "%s", dialog.file);
    const char* chosenName = strrchr(path, '\\');
    chosenName = chosenName != nullptr ? chosenName + 1 : path;
    const char* pattern = FilterPattern(filter, record.nFilterIndex);
    if (strchr(chosenName, '.') == nullptr && pattern != nullptr && strcmp(pattern, "*.*") != 0) {
        const char* extension = strchr(pattern, '.');
        if (extension != nullptr && strlen(path) + strlen(extension) < sizeof path)
            strcat(path, extension);
    }
    return MakeLinkData(className, path, item);
}

} // namespace mrsole
