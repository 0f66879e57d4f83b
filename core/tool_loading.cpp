// Tool module loading and the start-up of the tool host.
#include "core/tool_loading.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/alerts.h"
#include "core/cursors.h"
#include "core/services.h"
#include "core/settings_file.h"
#include "core/tool_fastload.h"
#include "core/tool_hooks.h"
#include "core/tool_menus.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "core/typed_resource.h"
#include "document/object_helpers.h"
#include "shell/app/about_panel.h"
#include "shell/app/interface_drawing.h"
#include "win/dos.h"
#include "win/file.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/profile.h"
#include "win/resource.h"
#include "win/user.h"

namespace {

constexpr FourCharCode kDescriptorType = FourCharCodeOf("TLST");
constexpr UINT kLoadingString = 4;
constexpr UINT kInitializingString = 5;
constexpr UINT kEllipsisString = 230;
constexpr UINT kToolFilterNameString = 400;
constexpr UINT kToolPatternString = 401;
constexpr UINT kLocatePromptString = 402;
constexpr UINT kLocateTitleString = 403;
constexpr UINT kDamagedToolString = 3570;
constexpr UINT kAlreadyLoadedString = 7044;
constexpr UINT kToolErrorCaptionString = 7045;
constexpr UINT kNoToolsString = 7053;
constexpr int kCancelButton = 2;
constexpr int kFileTypeCombo = 1136;
constexpr int kMenuTextSize = 32;
constexpr int kToolDirSize = 256;

// One load of a module the host made for tools and must free once.
std::vector<HINSTANCE> gModuleLoads;

BOOL gNoToolsChosen = FALSE;
BOOL gLocateChoseFile = FALSE;
HINSTANCE gPicker = 0;

HINSTANCE Resources()
{
    return ProgramResourceInstance();
}

void ForgetModuleLoad(HINSTANCE module)
{
    for (size_t i = 0; i < gModuleLoads.size(); ++i) {
        if (gModuleLoads[i] == module) {
            gModuleLoads.erase(gModuleLoads.begin() + static_cast<std::ptrdiff_t>(i));
            FreeLibrary(module);
            return;
        }
    }
}

bool KeyHeld(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

// The start-up asks for the tool directory only where someone can answer: a
// display without a pointing device (a headless run) has no user, and a
// dialog there would wait for ever.
int16_t UserCanAnswer()
{
    return GetSystemMetrics(SM_MOUSEPRESENT) != 0 ? 1 : 0;
}

// Loads a listed module by its name from the current (tool) directory; the
// OLE library is loaded through its loaded module's file.
HINSTANCE LoadListedModule(const char* name)
{
    if (lstrcmpi(name, kOleLibraryFileName) == 0) {
        char path[260];
        HMODULE ole = GetModuleHandle(kOleLibraryFileName);
        if (ole == 0 || GetModuleFileName(ole, path, sizeof path) <= 0)
            return 2;
        return LoadLibrary(path);
    }
    return LoadLibrary(name);
}

bool FileDateTime(const char* path, uint16_t* date, uint16_t* time)
{
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR)
        return false;
    UINT d = 0;
    UINT t = 0;
    bool ok = _dos_getftime(file, &d, &t) == 0;
    _lclose(file);
    *date = static_cast<uint16_t>(d);
    *time = static_cast<uint16_t>(t);
    return ok;
}

void HideSplashWhile(bool hide)
{
    if (HWND panel = SplashPanelWindow())
        ShowWindow(panel, hide ? SW_HIDE : SW_SHOWNA);
}

// The format with its first "%s" replaced by name (the format is a string
// resource: nothing else in it is interpreted).
void FormatWithName(char* text, size_t size, const char* format, const char* name)
{
    const char* mark = strstr(format, "%s");
    if (!mark) {
        CopyToolText(text, format, size);
        return;
    }
    snprintf(text, size, "%.*s%s%s", static_cast<int>(mark - format), format, name, mark + 2);
}

void WarnToolAlreadyLoaded(const char* registeredName)
{
    char format[128];
    char caption[64];
    char text[256];
    LoadProgramString(kAlreadyLoadedString, format, sizeof format);
    LoadProgramString(kToolErrorCaptionString, caption, sizeof caption);
    FormatWithName(text, sizeof text, format, registeredName);
    HideSplashWhile(true);
    MessageBox(0, text, caption, MB_OK | MB_ICONEXCLAMATION);
    HideSplashWhile(false);
}

// A descriptor resource shorter than 28 bytes cannot be trusted.
void AlertDamagedDescriptor(const char* fileName, int16_t index)
{
    char text[kAlertProblemLimit + 1];
    LoadProgramString(kDamagedToolString, text, sizeof text);
    size_t used = strlen(text);
    snprintf(text + used, sizeof text - used, "%s", fileName);
    AlertWithText(text, -192, index);
}

// Descriptor `index` of the module into *descriptor; false when it is missing
// or short (the latter alerted).
bool ReadDescriptor(HINSTANCE module, int16_t index, const char* fileName, ToolDescriptor* descriptor)
{
    char type[kFourCharTypeNameSize];
    FourCharTypeName(kDescriptorType, type);
    HRSRC found = FindResource(module, MAKEINTRESOURCE(index), type);
    if (found == 0)
        return false;
    if (SizeofResource(module, found) < sizeof(ToolDescriptor)) {
        AlertDamagedDescriptor(fileName, index);
        return false;
    }
    HGLOBAL loaded = LoadResource(module, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes)
        memcpy(descriptor, bytes, sizeof *descriptor);
    if (loaded)
        FreeResource(loaded);
    return bytes != nullptr;
}

void AddManagerItem(const ToolRecord& record)
{
    char text[kMenuTextSize + 4];
    CopyToolText(text, record.menuText, sizeof record.menuText);
    AppendEllipsis(text);
    AddToolMenuItem(text, 5, record.descriptor.code, 32000, nullptr);
}

bool ShowsSplash()
{
    return SplashPanelWindow() != 0;
}

// The picker's start and end calls: message 7 with a block that holds only
// the action and the service entry.
int32_t CallPicker(intptr_t action)
{
    ToolEntryProc entry = WinplatProcCast<ToolEntryProc>(GetProcAddress(gPicker, MAKEINTRESOURCE(1)));
    if (!entry)
        return 0;
    ToolParamBlock block = {};
    block.argument = action;
    block.service = GetServiceEntry();
    int32_t result = 0;
    entry(kToolMsgInit, &block, &result);
    return result;
}

bool FindFirst(const char* pattern, find_t* found)
{
    return _dos_findfirst(pattern, _A_NORMAL, found) == 0;
}

void ToolPattern(char* pattern, int size)
{
    LoadProgramString(kToolPatternString, pattern, size);
    if (!pattern[0])
        snprintf(pattern, static_cast<size_t>(size), "*.mrt");
}

bool AnyToolFile()
{
    char pattern[32];
    ToolPattern(pattern, sizeof pattern);
    find_t found;
    return FindFirst(pattern, &found);
}

} // namespace

DirectoryKeeper::DirectoryKeeper() : drive_(_getdrive())
{
    if (!_getcwd(dir_, sizeof dir_))
        dir_[0] = '\0';
}

DirectoryKeeper::~DirectoryKeeper()
{
    _chdrive(drive_);
    if (dir_[0])
        _chdir(dir_);
}

void MakeDirectoryCurrent(const char* dir)
{
    if (!dir || !dir[0])
        return;
    if (dir[1] == ':') {
        char letter = dir[0];
        if (letter >= 'a' && letter <= 'z')
            letter = static_cast<char>(letter - 'a' + 'A');
        if (letter >= 'A' && letter <= 'Z')
            _chdrive(letter - 'A' + 1);
    }
    _chdir(dir);
}

void GetToolDir(char* dir, int size)
{
    GetProfileString(kProfileSection, kToolDirKey, "", dir, size);
}

int16_t LocateToolDir(int16_t allowAsk)
{
    char dir[kToolDirSize];
    GetToolDir(dir, sizeof dir);
    gNoToolsChosen = FALSE;
    gLocateChoseFile = FALSE;
    bool ask = allowAsk && (dir[0] == '\0' || (ShowsSplash() && KeyHeld(VK_SHIFT)));
    if (ask) {
        char filter[80] = "";
        char title[256] = "";
        char file[256] = "";
        LoadProgramString(kToolFilterNameString, filter, 32);
        size_t nameLength = strlen(filter);
        ToolPattern(filter + nameLength + 1, 32);
        filter[nameLength + 1 + strlen(filter + nameLength + 1) + 1] = '\0';
        LoadProgramString(kLocateTitleString, title, sizeof title);
        OPENFILENAME ofn = {};
        if (ShowOpenFileDialog(&ofn, dir, file, title, filter, &FILEOPENHOOKPROC)) {
            char* slash = strrchr(file, '\\');
            char* other = strrchr(file, '/');
            if (!slash || (other && other > slash))
                slash = other;
            if (slash) {
                *slash = '\0';
                CopyToolText(dir, file, sizeof dir);
                // Only the tool directory: "HelpFile" keeps naming the help file.
                WriteProfileString(kProfileSection, kToolDirKey, dir);
                gLocateChoseFile = TRUE;
            }
        }
    }
    if (!gLocateChoseFile && ask) {
        // "No Tools" keeps the current directory as the tool directory, and
        // it is remembered as one, so later starts do not ask again (Shift
        // at start-up still does).
        char current[kToolDirSize];
        if (gNoToolsChosen && _getcwd(current, sizeof current) && current[0])
            WriteProfileString(kProfileSection, kToolDirKey, current);
        return gNoToolsChosen ? 0 : 1;
    }
    MakeDirectoryCurrent(dir);
    return gNoToolsChosen ? 0 : 1;
}

int16_t ShowOpenFileDialog(OPENFILENAME* ofnTemplate, LPCSTR initialDir, LPSTR file, LPSTR title,
                           LPCSTR filter, LPOFNHOOKPROC hook)
{
    if (!ofnTemplate || !file || !title)
        return 0;
    OPENFILENAME ofn = *ofnTemplate;
    ofn.lStructSize = sizeof ofn;
    HWND panel = SplashPanelWindow();
    ofn.hwndOwner = panel ? 0 : GetActiveWindow();
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    file[0] = '\0';
    ofn.lpstrFile = file;
    ofn.nMaxFile = 255;
    ofn.lpstrTitle = title;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = 255;
    ofn.lpstrInitialDir = initialDir;
    ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    FARPROC instance = nullptr;
    if (hook) {
        instance = MakeProcInstance(reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(hook)), Resources());
        ofn.lpfnHook = WinplatProcCast<LPOFNHOOKPROC>(instance);
        ofn.Flags |= OFN_ENABLEHOOK;
    }
    if (panel)
        ShowWindow(panel, SW_HIDE);
    BOOL chosen = GetOpenFileName(&ofn);
    if (panel)
        ShowWindow(panel, SW_SHOWNA);
    if (instance)
        FreeProcInstance(instance);
    *ofnTemplate = ofn;
    return chosen ? 1 : 0;
}

UINT FILEOPENHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    char prompt[128];
    switch (message) {
    case WM_INITDIALOG: {
        LoadProgramString(kLocatePromptString, prompt, sizeof prompt);
        HDC dc = GetDC(dialog);
        int height = dc ? HIWORD(GetTextExtent(dc, prompt, static_cast<int>(strlen(prompt)))) : 16;
        if (dc)
            ReleaseDC(dialog, dc);
        RECT frame;
        GetWindowRect(dialog, &frame);
        SetWindowPos(dialog, 0, 0, 0, frame.right - frame.left, frame.bottom - frame.top + 2 * height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
        char noTools[32];
        LoadProgramString(kNoToolsString, noTools, sizeof noTools);
        if (HWND cancel = GetDlgItem(dialog, kCancelButton))
            SetWindowText(cancel, noTools);
        return 1;
    }
    case WM_PAINT: {
        HWND combo = GetDlgItem(dialog, kFileTypeCombo);
        if (!combo)
            return 0;
        LoadProgramString(kLocatePromptString, prompt, sizeof prompt);
        RECT box;
        GetWindowRect(combo, &box);
        POINT corner = {box.left, box.bottom};
        ScreenToClient(dialog, &corner);
        // Painted here, background first, so the dialog's own painting
        // that follows finds nothing left to erase over the line.
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        if (!dc)
            return 0;
        int length = static_cast<int>(strlen(prompt));
        int height = HIWORD(GetTextExtent(dc, prompt, length));
        SetBkMode(dc, TRANSPARENT);
        TextOut(dc, corner.x, corner.y + height, prompt, length);
        EndPaint(dialog, &paint);
        return 0;
    }
    case WM_COMMAND:
        if (wParam == kCancelButton)
            gNoToolsChosen = TRUE;
        return 0;
    default:
        return 0;
    }
}

int16_t CountToolFiles()
{
    char pattern[32];
    ToolPattern(pattern, sizeof pattern);
    find_t found;
    int16_t count = 0;
    for (bool more = FindFirst(pattern, &found); more; more = _dos_findnext(&found) == 0)
        ++count;
    return count;
}

int16_t ListToolModules(Handle* list)
{
    if (!list)
        return 0;
    std::vector<ToolModuleEntry> entries;
    HMODULE ole = GetModuleHandle(kOleLibraryFileName);
    char path[260];
    if (ole != 0 && GetModuleFileName(ole, path, sizeof path) > 0) {
        ToolModuleEntry entry = {};
        CopyToolText(entry.name, kOleLibraryFileName, sizeof entry.name);
        uint16_t date = 0;
        uint16_t time = 0;
        if (FileDateTime(path, &date, &time)) {
            entry.date = date;
            entry.time = time;
            entries.push_back(entry);
        }
    }
    char pattern[32];
    ToolPattern(pattern, sizeof pattern);
    find_t found;
    for (bool more = FindFirst(pattern, &found); more; more = _dos_findnext(&found) == 0) {
        ToolModuleEntry entry = {};
        CopyToolText(entry.name, found.name, sizeof entry.name);
        entry.date = static_cast<uint16_t>(found.wr_date);
        entry.time = static_cast<uint16_t>(found.wr_time);
        entries.push_back(entry);
    }
    // Byte-wise order of the names (insertion sort keeps equal names in order).
    for (size_t i = 1; i < entries.size(); ++i) {
        for (size_t j = i; j > 0 && strcmp(entries[j - 1].name, entries[j].name) > 0; --j)
            std::swap(entries[j - 1], entries[j]);
    }
    int32_t bytes = static_cast<int32_t>(entries.size() * sizeof(ToolModuleEntry));
    Handle handle = NewHandle(bytes, GMEM_MOVEABLE);
    if (handle == 0)
        return 0;
    if (bytes > 0)
        memcpy(HLock(handle), entries.data(), static_cast<size_t>(bytes));
    *list = handle;
    return static_cast<int16_t>(entries.size());
}

void ScanToolModules()
{
    find_t found;
    gPicker = 0;
    if (FindFirst(kToolPickerFileName, &found)) {
        HINSTANCE picker = LoadLibrary(kToolPickerFileName);
        if (picker >= 32) {
            gPicker = picker;
            SetSplashStatus(MAKEINTRESOURCE(kLoadingString), "Selvaner");
            if (CallPicker(kPickerStart) == 0) {
                FreeLibrary(gPicker);
                gPicker = 0;
            }
        }
    }

    bool any = AnyToolFile();
    char remembered[kToolDirSize];
    GetToolDir(remembered, sizeof remembered);
    // A tool directory that is there but holds no module is the one "No
    // Tools" kept: asking again at every start would not take that answer.
    bool stale = remembered[0] == '\0' || DirectoryExists(remembered) == 0;
    if (!any && gPicker == 0 && stale && UserCanAnswer()) {
        WriteProfileString(kProfileSection, kToolDirKey, nullptr);
        LocateToolDir(1);
        if (gLocateChoseFile) {
            any = AnyToolFile();
        } else {
            // "No Tools" has put its own answer in place of a directory
            // that is gone.
            if (!gNoToolsChosen)
                WriteProfileString(kProfileSection, kToolDirKey, remembered);
            return;
        }
    }
    if (!any)
        return;

    Handle list = 0;
    int16_t count = ListToolModules(&list);
    if (list == 0)
        return;
    for (int16_t i = 0; i < count; ++i) {
        ToolModuleEntry entry;
        memcpy(&entry, static_cast<uint8_t*>(HLock(list)) + i * sizeof entry, sizeof entry);
        HINSTANCE module = LoadListedModule(entry.name);
        if (module < 32)
            continue;
        int32_t timeDate = static_cast<int32_t>(static_cast<uint32_t>(entry.date) << 16 | entry.time);
        LoadToolsFromModule(module, timeDate, entry.name, 1);
    }
    DisposeHandle(list);
}

void LoadToolsFromModule(int32_t moduleValue, int32_t timeDate, char* fileName, int16_t announce)
{
    HINSTANCE module = static_cast<HINSTANCE>(moduleValue & 0xFFFF);
    if (module < 32)
        return;
    gModuleLoads.push_back(module);
    const char* file = fileName ? fileName : "";
    int32_t count = CountResources(kDescriptorType, module);
    int registered = 0;
    for (int32_t i = 1; i <= count && i <= 0x7FFF; ++i) {
        ToolDescriptor descriptor;
        if (!ReadDescriptor(module, static_cast<int16_t>(i), file, &descriptor))
            continue;
        if (int16_t existing = FindToolIndex(descriptor.code); existing >= 0) {
            if (announce) {
                char name[sizeof(ToolRecord::name)];
                CopyToolText(name, ToolRecordAt(existing)->name, sizeof name);
                WarnToolAlreadyLoaded(name);
            }
            break; // no further tools of this module
        }
        ToolRecord record = {};
        if (LoadString(module, static_cast<UINT>(i), record.name, sizeof record.name) <= 0)
            record.name[0] = '\0';
        if (LoadString(module, static_cast<UINT>(i * 100), record.menuText, sizeof record.menuText) <= 0)
            record.menuText[0] = '\0';
        CopyToolText(record.fileName, file, sizeof record.fileName);
        record.fileTime = static_cast<uint16_t>(timeDate & 0xFFFF);
        record.fileDate = static_cast<uint16_t>((static_cast<uint32_t>(timeDate) >> 16) & 0xFFFF);
        if (announce)
            SetSplashStatus(MAKEINTRESOURCE(kLoadingString), record.name);
        record.descriptor = descriptor;
        record.ordinal = static_cast<uint16_t>(i);
        record.instance = 0;
        FARPROC proc = GetProcAddress(module, MAKEINTRESOURCE(i));
        record.entry = TakeEntryToken(WinplatProcCast<ToolEntryProc>(proc));
        record.module = module;
        record.icon = LoadBitmap(module, MAKEINTRESOURCE(i));
        int16_t at = InsertToolRecord(record);
        if (at < 0) {
            ReleaseEntryToken(record.entry);
            if (record.icon)
                DeleteObject(static_cast<HGDIOBJ>(record.icon));
            continue;
        }
        ++registered;
        for (int16_t c = 0; c < 5; ++c)
            SetToolCapabilityMaskLong(c, ToolCapabilityMaskLong(c) | descriptor.capability[c]);
        if (descriptor.capability[0] & kCap0InitWhenRegistered)
            SendToolMessage(FindToolIndex(descriptor.code), nullptr, kToolMsgInit, 0);
        if (descriptor.capability[0] & kCap0Manager)
            AddManagerItem(record);
        if (descriptor.kind & kToolToolboxModes)
            SetToolboxToolLoaded(TRUE);
    }
    // The load stays only while a registered tool uses the module: freeing it
    // under earlier tools of the same module would leave them calling into
    // unloaded code.
    if (registered == 0)
        ForgetModuleLoad(module);
}

ToolEntryProc LoadToolModule(int16_t index)
{
    ToolRecord* record = ToolRecordAt(index);
    if (!record)
        return nullptr;
    if (record->entry != 0)
        return EntryOfToken(record->entry);
    DirectoryKeeper keeper;
    LocateToolDir(0);
    char fileName[sizeof(ToolRecord::fileName)];
    CopyToolText(fileName, record->fileName, sizeof fileName);
    uint32_t code = record->descriptor.code;
    HINSTANCE module = LoadListedModule(fileName);
    if (module < 32)
        return nullptr;
    gModuleLoads.push_back(module);
    record = ToolRecordAt(index);
    FARPROC proc = GetProcAddress(module, MAKEINTRESOURCE(record->ordinal));
    record->entry = TakeEntryToken(WinplatProcCast<ToolEntryProc>(proc));
    record->module = module;
    ToolEntryProc entry = EntryOfToken(record->entry);
    uint32_t cap0 = record->descriptor.capability[0];
    uint32_t cap1 = record->descriptor.capability[1];
    uint32_t kind = record->descriptor.kind;

    int16_t cleared = ClearPendingMenuEntries(code);
    bool init = cleared > 0 || (cap0 & (kCap0InitWhenRegistered | kCap0InitAtStart)) != 0
        || ((cap1 & kCap1InitAtStartup) && !(kind & (kToolExportTypes | kToolImportTypes)));
    if (init)
        SendToolMessage(index, nullptr, kToolMsgInit, 0);
    if (cap0 & kCap0Manager) {
        if (const ToolRecord* again = ToolRecordAt(FindToolIndex(code)))
            AddManagerItem(*again);
    }
    return entry;
}

void AppendEllipsis(char* text)
{
    if (!text)
        return;
    char ellipsis[8];
    LoadProgramString(kEllipsisString, ellipsis, sizeof ellipsis);
    if (!ellipsis[0])
        return;
    if (strstr(text, ellipsis))
        return;
    if (strlen(text) + strlen(ellipsis) < kMenuTextSize)
        strcat(text, ellipsis);
}

void StartTools()
{
    DirectoryKeeper keeper;
    if (LocateToolDir(UserCanAnswer()) == 0)
        return;
    if (KeyHeld(VK_SPACE) || KeyHeld(VK_CONTROL) || LoadFastLoadList() != 0) {
        CreateToolTable();
        ScanToolModules();
    }
}

int16_t InitTools()
{
    if (ToolTableHandle() == 0)
        return 1;
    BOOL fastLoaded = ToolListFastLoaded();
    for (int16_t i = 0; i < ToolCount(); ++i) {
        const ToolRecord* record = ToolRecordAt(i);
        if (!record)
            break;
        uint32_t kind = record->descriptor.kind;
        bool atStartup = (record->descriptor.capability[1] & kCap1InitAtStartup)
            && !(kind & (kToolExportTypes | kToolImportTypes));
        bool init = (!fastLoaded && atStartup) || (record->descriptor.capability[0] & kCap0InitAtStart);
        if (!init)
            continue;
        SpinBusyCursor();
        if (CheckFreeMemory() != 0) {
            StartupProgressHook();
            if (CheckFreeMemory() != 0)
                return 1;
        }
        char name[sizeof(ToolRecord::name)];
        CopyToolText(name, record->name, sizeof name);
        SetSplashStatus(MAKEINTRESOURCE(kInitializingString), name);
        if (fastLoaded)
            LoadToolModule(i);
        else
            SendToolMessage(i, nullptr, kToolMsgInit, 0);
    }
    for (int16_t i = 0; i < ToolCount(); ++i) {
        const ToolRecord* record = ToolRecordAt(i);
        if (record && (record->descriptor.kind & kToolToolboxModes)) {
            SetToolboxToolLoaded(TRUE);
            ActivateToolModule(i);
            break;
        }
    }
    SetSplashStatus("", nullptr);
    SetToolsInitialised(TRUE);
    return 0;
}

void UnloadTools()
{
    for (int16_t i = 0; i < ToolCount(); ++i) {
        ToolRecord* record = ToolRecordAt(i);
        if (!record)
            break;
        if (record->icon != 0 && record->icon != 0xFFFFFFFFu)
            DeleteObject(static_cast<HGDIOBJ>(record->icon & 0xFFFF));
        record->icon = 0;
        ReleaseEntryToken(record->entry);
        record->entry = 0;
        record->module = 0;
    }
    for (HINSTANCE module : gModuleLoads)
        FreeLibrary(module);
    gModuleLoads.clear();
    DisposeToolTable();
    SetToolboxToolLoaded(FALSE);
    SetToolsInitialised(FALSE);
    SetCurrentToolModuleIndex(-1);
}

int16_t EndSelvaner()
{
    if (gPicker == 0)
        return 0;
    CallPicker(kPickerEnd);
    FreeLibrary(gPicker);
    gPicker = 0;
    return 1;
}
