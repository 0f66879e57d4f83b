// The small parts of the file commands: the document-window table accessors,
// captions, the type lists and filters, tool import and export, and the
// pending alert.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/file_calls.h"
#include "core/memory.h"
#include "core/tool_file_types.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/file_commands.h"
#include "document/file_commands_internal.h"
#include "document/file_commands_ole.h"
#include "shell/app/interface_drawing.h"
#include "shell/palettes/color_sets.h"
#include "shell/document/document_window.h"
#include "win/dos.h"
#include "win/user.h"

namespace {

constexpr size_t kAlertTextLimit = 80;
// The path buffer callers of the service give: the 64 bytes paths once had.
constexpr size_t kServicePathBytes = 64;
constexpr int32_t kFilterEntryBytes = 512;
constexpr UINT kDuplicateQuestion = 7007;
constexpr UINT kUntitledString = 7010;
constexpr UINT kCopySeparator = 7024;
constexpr UINT kNameSeparator = 7025;
constexpr UINT kPatternSeparator = 7031;
constexpr UINT kListSeparator = 7028;
constexpr UINT kAllFilesName = 3558;
constexpr UINT kAllFilesPattern = 3559;
constexpr int32_t kLastOpenTypeNone = -1;

struct PendingAlert {
    bool pending = false;
    char text[kAlertTextLimit + 1] = "";
    int32_t error = 0;
    int32_t location = 0;
};

PendingAlert gAlert;
int32_t gLastOpenType = kLastOpenTypeNone;
int16_t gReuse = 0;

bool SameText(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

const char* SkipDot(const char* extension)
{
    return extension != nullptr && extension[0] == '.' ? extension + 1 : extension;
}

int16_t FindTypeByExtension(Handle list, int16_t count, const char* extension)
{
    const char* wanted = SkipDot(extension);
    if (wanted == nullptr)
        return count;
    for (int16_t i = 0; i < count; ++i) {
        FileTypeEntry entry;
        if (!GetFileTypeEntry(list, count, i, &entry))
            break;
        entry.extension[sizeof entry.extension - 1] = '\0';
        if (SameText(entry.extension, wanted))
            return i;
    }
    return count;
}

void MapType(int32_t* index, Handle fromList, int16_t fromCount, Handle toList, int16_t toCount)
{
    if (index == nullptr)
        return;
    FileTypeEntry entry;
    if (*index >= 0 && *index < fromCount && GetFileTypeEntry(fromList, fromCount, static_cast<int16_t>(*index), &entry)) {
        entry.extension[sizeof entry.extension - 1] = '\0';
        int16_t found = FindTypeByExtension(toList, toCount, entry.extension);
        if (found < toCount) {
            *index = found;
            return;
        }
    }
    *index = FindTypeByExtension(toList, toCount, "mrs");
}

void AppendText(char* list, size_t size, const char* text)
{
    size_t used = strlen(list);
    if (used < size)
        snprintf(list + used, size - used, "%s", text);
}

Handle BuildFilterList(bool open)
{
    EnsureFileTypeLists();
    Handle types = open ? OpenTypeList() : SaveTypeList();
    int16_t count = open ? OpenTypeCount() : SaveTypeCount();
    if (types == 0 || count <= 0)
        return 0;
    int32_t size = (count + (open ? 1 : 0)) * kFilterEntryBytes;
    Handle list = NewHandle(size, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (list == 0)
        return 0;
    char pattern[16] = "";
    char separator[8] = "";
    LoadProgramString(kPatternSeparator, pattern, sizeof pattern);
    LoadProgramString(kListSeparator, separator, sizeof separator);
    char* text = static_cast<char*>(HLock(list));
    for (int16_t i = 0; i < count; ++i) {
        FileTypeEntry entry;
        if (!GetFileTypeEntry(types, count, i, &entry))
            break;
        entry.name[sizeof entry.name - 1] = '\0';
        entry.extension[3] = '\0';
        AppendText(text, static_cast<size_t>(size), entry.name);
        AppendText(text, static_cast<size_t>(size), pattern);
        AppendText(text, static_cast<size_t>(size), entry.extension);
        AppendText(text, static_cast<size_t>(size), separator);
    }
    if (open) {
        char all[64] = "";
        LoadProgramString(kAllFilesName, all, sizeof all);
        AppendText(text, static_cast<size_t>(size), all);
        LoadProgramString(kAllFilesPattern, all, sizeof all);
        AppendText(text, static_cast<size_t>(size), all);
    } else {
        size_t length = strlen(text);
        if (length > 0 && text[length - 1] == ',')
            text[length - 1] = '\0';
    }
    return list;
}

void FillIoRecord(FileIoRecord* record, const char* path, int16_t file)
{
    *record = FileIoRecord{};
    record->file = file;
    record->sameFile = file;
    snprintf(record->path, sizeof record->path, "%s", path != nullptr ? path : "");
}

} // namespace

int16_t LoadProgramString(unsigned id, char* out, int size)
{
    if (out == nullptr || size <= 0)
        return 0;
    out[0] = '\0';
    return static_cast<int16_t>(LoadString(ProgramResourceInstance(), id, out, size));
}

void EnsureFileTypeLists()
{
    if (OpenTypeList() == 0 && SaveTypeList() == 0)
        BuildFileTypeLists();
}

void FillFileIoRecord(FileIoRecord* record, const char* path, int16_t file)
{
    if (record != nullptr)
        FillIoRecord(record, path, file);
}

void SendFileToolMessage(int32_t message, void* data, FileIoRecord* record)
{
    uint32_t code = static_cast<uint32_t>(GetAppGlobalLong(kAppGlobalFileToolCode));
    if (code == 0)
        return;
    int16_t index = FindToolIndex(code);
    if (index < 0)
        return;
    SendToolMessage(index, data, message, reinterpret_cast<intptr_t>(record));
}

namespace {

// The colours of an imported drawing are those of the table the tool left.
void RebuildDefaultColorSet()
{
    ColorSet rebuilt = {};
    if (InitDefaultColorSet(&rebuilt) == 0)
        return;
    // Worked on in an aligned copy: the set lies at a 2-byte boundary.
    ColorSet old;
    std::memcpy(&old, GetCurrentColorSet(), sizeof old);
    DisposeColorSet(&old);
    std::memcpy(GetCurrentColorSet(), &rebuilt, sizeof rebuilt);
}

} // namespace

int16_t ImportWithTool(const char* path, int16_t file, int16_t type, int16_t flag)
{
    FileIoRecord record;
    FillIoRecord(&record, path, file);
    Handle list = OpenTypeList();
    int16_t count = OpenTypeCount();
    uintptr_t which = static_cast<uint16_t>(type) | static_cast<uintptr_t>(static_cast<uint16_t>(flag)) << 16;
    auto offer = [&](int16_t index) -> int16_t {
        FileTypeEntry entry;
        if (!GetFileTypeEntry(list, count, index, &entry) || entry.toolIndex == kBuiltInTypeTool)
            return 1;
        SetFPos(file, fsFromStart, 0);
        record.typeCode = entry.type;
        int32_t answer = SendToolMessage(static_cast<int16_t>(entry.toolIndex), reinterpret_cast<void*>(which), 36,
                                         reinterpret_cast<intptr_t>(&record));
        return answer == 0 ? 0 : answer == 2 ? 2 : 1;
    };
    if (type >= 0 && type < count) {
        int16_t answer = offer(type);
        if (answer == 0) {
            RebuildDefaultColorSet();
            return type;
        }
        if (answer == 2)
            return kImportRefused;
    }
    for (int16_t i = 0; i < count; ++i) {
        if (i == type)
            continue;
        int16_t answer = offer(i);
        if (answer == 0) {
            RebuildDefaultColorSet();
            return i;
        }
        if (answer == 2)
            return kImportRefused;
    }
    SetFPos(file, fsFromStart, 0);
    return kImportNone;
}

int32_t ExportWithTool(const char* path, int16_t file, int16_t type)
{
    FileTypeEntry entry;
    if (!GetFileTypeEntry(SaveTypeList(), SaveTypeCount(), type, &entry) || entry.toolIndex == kBuiltInTypeTool)
        return kExportBuiltIn;
    FileIoRecord record;
    FillIoRecord(&record, path, file);
    record.typeCode = entry.type;
    if (HWND active = GetActiveDocWindow())
        UpdateWindow(active);
    int32_t index = type;
    // The tool writes through the file handle in the record.
    return SendToolMessage(static_cast<int16_t>(entry.toolIndex), &index, 37, reinterpret_cast<intptr_t>(&record));
}

void GetDocPathAt(char* out, int16_t index)
{
    CopyDocPathAt(out, kServicePathBytes, index);
}

void CopyDocPathAt(char* out, size_t size, int16_t index)
{
    if (out == nullptr || size == 0)
        return;
    out[0] = '\0';
    HWND window = GetDocWindowAt(index);
    if (window == 0)
        return;
    const DocumentState* state = GetDocumentStatePtr(window, 0);
    size_t length = strnlen(state->filePath, sizeof state->filePath - 1);
    if (length >= size)
        length = size - 1;
    memcpy(out, state->filePath, length);
    out[length] = '\0';
}

void SetDocPathAt(const char* path, int16_t index)
{
    HWND window = GetDocWindowAt(index);
    if (window == 0)
        return;
    DocumentState* state = GetDocumentStatePtr(window, 0);
    snprintf(state->filePath, sizeof state->filePath, "%s", path != nullptr ? path : "");
    state->changeCount = 4;
}

HWND GetDocWindowAt(int16_t index)
{
    if (index < 0 || index >= OpenDocumentCount())
        return 0;
    const DocumentWindowEntry* entry = GetDocumentWindowEntry(index);
    return entry != nullptr ? static_cast<HWND>(entry->window) : 0;
}

uint32_t GetDocWindowOleDoc(HWND window)
{
    int16_t index = FindDocumentEntry(window);
    return index >= 0 ? GetDocumentWindowEntry(index)->oleDocument : 0;
}

HWND FindDocWindowByOleDoc(uint32_t oleDocument)
{
    for (int16_t i = 0; i < OpenDocumentCount(); ++i) {
        const DocumentWindowEntry* entry = GetDocumentWindowEntry(i);
        if (entry != nullptr && entry->oleDocument == oleDocument)
            return static_cast<HWND>(entry->window);
    }
    return 0;
}

int16_t IsEmbeddedDocWindow(HWND window)
{
    int16_t index = FindDocumentEntry(window);
    return index >= 0 ? static_cast<int16_t>(GetDocumentWindowEntry(index)->embedded) : 0;
}

int16_t FindDocumentEntry(HWND window)
{
    if (window == 0)
        return -1;
    for (int16_t i = 0; i < OpenDocumentCount(); ++i) {
        const DocumentWindowEntry* entry = GetDocumentWindowEntry(i);
        if (entry != nullptr && entry->window == window)
            return i;
    }
    return -1;
}

void RemoveDocumentEntry(HWND window)
{
    int16_t index = FindDocumentEntry(window);
    if (index < 0)
        return;
    int16_t count = OpenDocumentCount();
    for (int16_t i = index; i + 1 < count; ++i)
        *GetDocumentWindowEntry(i) = *GetDocumentWindowEntry(i + 1);
    *GetDocumentWindowEntry(count - 1) = DocumentWindowEntry{};
    SetAppGlobalShort(kOpenDocumentsVariable, static_cast<int16_t>(count - 1));
}

int16_t IsDocumentPathOpen(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return 0;
    for (int16_t i = 0; i < OpenDocumentCount(); ++i) {
        char open[kDocumentPathBytes];
        CopyDocPathAt(open, sizeof open, i);
        if (SameText(open, path))
            return 1;
    }
    return 0;
}

int16_t AskOpenDuplicateDocument()
{
    char text[128];
    char caption[64];
    LoadProgramString(kDuplicateQuestion, text, sizeof text);
    LoadProgramString(kProgramNameString, caption, sizeof caption);
    return MessageBox(GetActiveDocWindow(), text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
}

void FormatDocumentTitle(char* out, size_t size, const char* name, int16_t copy, const char* typeName)
{
    char separator[16] = "";
    LoadProgramString(copy ? kCopySeparator : kNameSeparator, separator, sizeof separator);
    snprintf(out, size, "%s%s%s", typeName != nullptr ? typeName : "", separator, name != nullptr ? name : "");
}

void SetDocumentTitle(const char* name, int16_t copy, const char* typeName)
{
    HWND window = GetActiveDocWindow();
    if (window == 0)
        return;
    char title[kDocumentPathBytes + 300];
    FormatDocumentTitle(title, sizeof title, name, copy, typeName);
    SetWindowText(window, title);
}

void RegisterUntitledOleDoc()
{
    char untitled[32];
    LoadProgramString(kUntitledString, untitled, sizeof untitled);
    OleRegisterClientDoc(untitled);
    OleRegisterServerDoc(untitled);
}

int16_t FileExists(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return 0;
    find_t found{};
    return _dos_findfirst(path, 0x27, &found) == 0 ? 1 : 0;
}

int16_t FindImportTypeByExtension(const char* extension)
{
    EnsureFileTypeLists();
    return FindTypeByExtension(OpenTypeList(), OpenTypeCount(), extension);
}

int16_t FindExportTypeByExtension(const char* extension)
{
    EnsureFileTypeLists();
    return FindTypeByExtension(SaveTypeList(), SaveTypeCount(), extension);
}

void MapOpenTypeToSaveType(int32_t* index)
{
    EnsureFileTypeLists();
    MapType(index, OpenTypeList(), OpenTypeCount(), SaveTypeList(), SaveTypeCount());
}

void MapSaveTypeToOpenType(int32_t* index)
{
    EnsureFileTypeLists();
    if (index == nullptr)
        return;
    MapType(index, SaveTypeList(), SaveTypeCount(), OpenTypeList(), OpenTypeCount());
}

Handle BuildOpenFilterList()
{
    return BuildFilterList(true);
}

Handle BuildSaveFilterList()
{
    return BuildFilterList(false);
}

void SetPendingFileAlert(const char* text, int32_t error, int32_t location)
{
    gAlert.pending = true;
    snprintf(gAlert.text, sizeof gAlert.text, "%s", text != nullptr ? text : "");
    gAlert.error = error;
    gAlert.location = location;
}

void SetPendingFileAlertString(unsigned id, int32_t error)
{
    char text[kAlertTextLimit + 1];
    LoadProgramString(id, text, sizeof text);
    SetPendingFileAlert(text, error, 0);
}

void ShowPendingFileAlert()
{
    if (!gAlert.pending)
        return;
    gAlert.pending = false;
    AlertWithText(gAlert.text, gAlert.error, gAlert.location);
}

void ClearPendingFileAlert()
{
    gAlert.pending = false;
}

int16_t FileAlertPending()
{
    return gAlert.pending ? 1 : 0;
}

int32_t LastOpenType()
{
    return gLastOpenType;
}

void SetLastOpenType(int32_t type)
{
    gLastOpenType = type;
}

int16_t ReuseDocumentFlag()
{
    return gReuse;
}

void SetReuseDocumentFlag(int16_t flag)
{
    gReuse = flag;
}
