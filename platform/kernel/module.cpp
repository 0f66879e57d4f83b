// Modules: the program and the shared objects loaded with LoadLibrary, each
// with its ordinal table and resource directory (win/module.h).
#include "platform/kernel/module_table.h"
#include "platform/kernel/dos_path.h"
#include "platform/gdi/printer.h"
#include "platform/kernel/windows_directory.h"
#include "win/testing/module.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

// LoadLibrary's failure codes.
const HINSTANCE kOutOfMemory = 0;
const HINSTANCE kFileNotFound = 2;
const HINSTANCE kPathNotFound = 3;
const HINSTANCE kNotAModule = 11;

// Handles below 32 are LoadLibrary's failure codes.
const HMODULE kFirstHandle = 32;

struct ModuleTable {
    std::vector<ModuleRecord> modules; // load order, the program first
    HMODULE nextHandle = kFirstHandle;
};

ModuleTable& Table()
{
    static ModuleTable table;
    return table;
}

ModuleRecord* FindRecord(HMODULE handle)
{
    for (ModuleRecord& record : Table().modules) {
        if (handle == 0 ? record.isProgram : record.handle == handle)
            return &record;
    }
    return nullptr;
}

const ModuleRecord* Program()
{
    return FindRecord(0);
}

// A handle value not in use, or 0 when all are.
HMODULE TakeHandle()
{
    ModuleTable& table = Table();
    for (unsigned tries = 0; tries < 0x10000u - kFirstHandle; ++tries) {
        HMODULE candidate = table.nextHandle;
        table.nextHandle = candidate == 0xFFFF ? kFirstHandle : static_cast<HMODULE>(candidate + 1);
        if (!FindRecord(candidate))
            return candidate;
    }
    return 0;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string DirectoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithSlashes(const char* name)
{
    std::string path = name;
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return path;
    return resolved;
}

// The file at `path`, or in its folder a file whose name matches the last
// component without regard to case. Empty when there is none.
std::string FindFile(const std::string& path)
{
    if (IsRegularFile(path))
        return path;
    std::string folder = DirectoryOf(path);
    std::string base = BaseNameOf(path);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, base.c_str()) == 0) {
            std::string candidate = folder + "/" + entry->d_name;
            if (IsRegularFile(candidate)) {
                found = candidate;
                break;
            }
        }
    }
    closedir(dir);
    return found;
}

// True when a name says where it lies: from a root or on a drive.
bool NamesItsFolder(const char* name)
{
    if (name[0] == '/' || name[0] == '\\')
        return true;
    return name[0] != '\0' && name[1] == ':';
}

// Resolves a LoadLibrary name to the real path of an existing file: through the
// DOS path mapping (drives, the current directory, names without regard to
// case), then, for a bare name, in the program's folder. On failure answers
// false and the LoadLibrary code (file or path not found).
bool ResolveLibraryPath(const char* name, std::string* resolved, HINSTANCE* failure)
{
    std::vector<std::string> candidates;
    DosResolvedPath dos;
    if (DosResolvePath(name, &dos) == 0)
        candidates.push_back(dos.hostPath);
    if (!NamesItsFolder(name)) {
        if (const ModuleRecord* program = Program())
            candidates.push_back(DirectoryOf(program->path) + "/" + WithSlashes(name));
    }
    bool anyFolder = false;
    for (const std::string& candidate : candidates) {
        std::string found = FindFile(candidate);
        if (!found.empty()) {
            *resolved = RealPath(found);
            return true;
        }
        anyFolder = anyFolder || IsDirectory(DirectoryOf(candidate));
    }
    *failure = anyFolder ? kFileNotFound : kPathNotFound;
    return false;
}

// The address of `symbol` when the shared object itself defines it; a symbol
// that the dynamic loader finds in one of the object's dependencies does not
// count, since every module defines the two table functions.
void* OwnSymbol(void* library, const char* symbol)
{
    void* address = dlsym(library, symbol);
    if (!address)
        return nullptr;
    link_map* own = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &own) != 0 || !own)
        return nullptr;
    Dl_info info;
    link_map* defining = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&defining), RTLD_DL_LINKMAP) || defining != own)
        return nullptr;
    return address;
}

typedef const WinplatOrdinalTable* (*OrdinalTableProc)();
typedef const WinplatResourceDirectory* (*ResourceDirectoryProc)();

bool ReadTables(void* library, const WinplatOrdinalTable** ordinals, const WinplatResourceDirectory** resources)
{
    void* ordinalProc = OwnSymbol(library, WINPLAT_ORDINAL_TABLE_SYMBOL);
    void* resourceProc = OwnSymbol(library, WINPLAT_RESOURCE_DIRECTORY_SYMBOL);
    if (!ordinalProc || !resourceProc)
        return false;
    *ordinals = reinterpret_cast<OrdinalTableProc>(ordinalProc)();
    *resources = reinterpret_cast<ResourceDirectoryProc>(resourceProc)();
    return ModuleTablesValid(*ordinals, *resources);
}

bool KeyValid(const WinplatResourceKey& key)
{
    return (key.id != 0) != (key.text != nullptr) && (!key.text || key.text[0] != '\0');
}

void Unload(ModuleRecord& record)
{
    ResourceForgetModule(record.handle);
    if (record.library)
        dlclose(record.library);
}

bool SameText(const char* a, const std::string& b)
{
    return strcasecmp(a, b.c_str()) == 0;
}

bool HasPath(const std::string& path)
{
    for (const ModuleRecord& record : Table().modules) {
        if (record.path == path)
            return true;
    }
    return false;
}

int CollectLoadedObject(dl_phdr_info* info, size_t, void* data)
{
    // The executable itself comes first with an empty name.
    if (info->dlpi_name && info->dlpi_name[0] != '\0')
        static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
    return 0;
}

// A library the program was linked against is a loaded module, as an
// implicitly linked library is: every shared object of the process that
// carries its own ordinal table is registered with one use that stays for the
// whole run.
void RegisterLinkedLibraries()
{
    std::vector<std::string> names;
    dl_iterate_phdr(CollectLoadedObject, &names);
    for (const std::string& name : names) {
        void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!library)
            continue;
        ModuleRecord record;
        std::string path = RealPath(name);
        if (HasPath(path) || !ReadTables(library, &record.ordinals, &record.resources)) {
            dlclose(library);
            continue;
        }
        record.handle = TakeHandle();
        if (record.handle == 0) {
            dlclose(library);
            return;
        }
        record.usage = 1;
        record.isLinked = true;
        record.library = library;
        record.path = path;
        Table().modules.push_back(std::move(record));
    }
}

} // namespace

bool ModuleTablesValid(const WinplatOrdinalTable* ordinals, const WinplatResourceDirectory* resources)
{
    if (!ordinals || !resources)
        return false;
    if (ordinals->magic != WINPLAT_ORDINAL_TABLE_MAGIC || ordinals->abi != WINPLAT_MODULE_ABI)
        return false;
    if (!ordinals->moduleName || ordinals->moduleName[0] == '\0')
        return false;
    if (ordinals->count > 0 && !ordinals->entries)
        return false;
    for (WORD i = 0; i < ordinals->count; ++i) {
        const WinplatExport& entry = ordinals->entries[i];
        if (entry.ordinal == 0 || !entry.name || !entry.proc)
            return false;
    }
    if (resources->magic != WINPLAT_RESOURCE_DIRECTORY_MAGIC || resources->abi != WINPLAT_MODULE_ABI)
        return false;
    if (resources->count > 0 && !resources->entries)
        return false;
    for (DWORD i = 0; i < resources->count; ++i) {
        const WinplatResource& entry = resources->entries[i];
        if (!KeyValid(entry.type) || !KeyValid(entry.name) || (entry.size > 0 && !entry.data))
            return false;
    }
    return true;
}

const ModuleRecord* ModuleFind(HMODULE handle)
{
    return FindRecord(handle);
}

HMODULE ModuleFirstHandle()
{
    const std::vector<ModuleRecord>& modules = Table().modules;
    return modules.empty() ? 0 : modules.front().handle;
}

HMODULE ModuleNextHandle(HMODULE handle)
{
    const std::vector<ModuleRecord>& modules = Table().modules;
    for (size_t i = 0; i + 1 < modules.size(); ++i) {
        if (modules[i].handle == handle)
            return modules[i + 1].handle;
    }
    return 0;
}

void ModuleUnloadAll()
{
    std::vector<ModuleRecord>& modules = Table().modules;
    // Later modules may use earlier ones: unload in reverse load order.
    while (!modules.empty()) {
        ModuleRecord record = modules.back();
        modules.pop_back();
        Unload(record);
    }
}

HINSTANCE WinplatRegisterProgram(const char* path, const WinplatOrdinalTable* ordinals,
                                 const WinplatResourceDirectory* resources)
{
    if (const ModuleRecord* program = Program())
        return program->handle;
    if (!ModuleTablesValid(ordinals, resources))
        return 0;
    ModuleRecord record;
    record.handle = TakeHandle();
    if (record.handle == 0)
        return 0;
    record.usage = 1;
    record.isProgram = true;
    std::string self = RealPath("/proc/self/exe");
    if (self != "/proc/self/exe")
        record.path = self;
    else
        record.path = path ? RealPath(WithSlashes(path)) : std::string();
    record.ordinals = ordinals;
    record.resources = resources;
    std::vector<ModuleRecord>& modules = Table().modules;
    modules.insert(modules.begin(), std::move(record));
    HINSTANCE instance = modules.front().handle;
    RegisterLinkedLibraries();
    return instance;
}

// The built-in printer drivers load by file name ("PSCRIPT.DRV", any folder
// before it) when no file of that name is found: a module of their entries,
// with no resources, named as though it lay in the system folder.
static HINSTANCE LoadBuiltinDriver(const char* name, HINSTANCE failure)
{
    std::string base = BaseNameOf(WithSlashes(name));
    const WinplatOrdinalTable* ordinals = PrinterDriverModule(base.c_str());
    std::string folder;
    if (!ordinals || !SystemDirectoryPath(&folder))
        return failure;
    static const WinplatResourceDirectory kNoResources = {WINPLAT_RESOURCE_DIRECTORY_MAGIC, WINPLAT_MODULE_ABI, 0,
                                                          nullptr};
    std::string path = folder + "/" + ordinals->moduleName + ".DRV";
    for (ModuleRecord& record : Table().modules) {
        if (record.path != path)
            continue;
        if (record.usage < 0xFFFF)
            ++record.usage;
        return record.handle;
    }
    ModuleRecord record;
    record.handle = TakeHandle();
    if (record.handle == 0)
        return kOutOfMemory;
    record.usage = 1;
    record.path = path;
    record.ordinals = ordinals;
    record.resources = &kNoResources;
    Table().modules.push_back(std::move(record));
    return Table().modules.back().handle;
}

HINSTANCE WinplatTestLoadModuleTables(const char* path, const WinplatOrdinalTable* ordinals,
                                      const WinplatResourceDirectory* resources)
{
    if (!ModuleTablesValid(ordinals, resources))
        return kNotAModule;
    ModuleRecord record;
    record.handle = TakeHandle();
    if (record.handle == 0)
        return kOutOfMemory;
    record.usage = 1;
    record.path = path ? path : "";
    record.ordinals = ordinals;
    record.resources = resources;
    Table().modules.push_back(std::move(record));
    return Table().modules.back().handle;
}

HINSTANCE LoadLibrary(LPCSTR name)
{
    if (!name || name[0] == '\0')
        return kFileNotFound;
    std::string path;
    HINSTANCE failure = kFileNotFound;
    if (!ResolveLibraryPath(name, &path, &failure))
        return LoadBuiltinDriver(name, failure);

    for (ModuleRecord& record : Table().modules) {
        if (record.path != path)
            continue;
        // The program stays loaded for the whole run: a load of its own file
        // answers its handle without counting a use that no free could undo.
        if (!record.isProgram && record.usage < 0xFFFF)
            ++record.usage;
        return record.handle;
    }

    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return kNotAModule;
    ModuleRecord record;
    if (!ReadTables(library, &record.ordinals, &record.resources)) {
        dlclose(library);
        return kNotAModule;
    }
    record.handle = TakeHandle();
    if (record.handle == 0) {
        dlclose(library);
        return kOutOfMemory;
    }
    record.usage = 1;
    record.library = library;
    record.path = path;
    Table().modules.push_back(std::move(record));
    return Table().modules.back().handle;
}

void FreeLibrary(HINSTANCE module)
{
    if (module == 0)
        return;
    std::vector<ModuleRecord>& modules = Table().modules;
    for (size_t i = 0; i < modules.size(); ++i) {
        ModuleRecord& record = modules[i];
        if (record.handle != module || record.isProgram)
            continue;
        // The link's own use cannot be dropped: the library stays mapped
        // for as long as the program runs.
        if (record.isLinked && record.usage <= 1)
            return;
        if (--record.usage > 0)
            return;
        ModuleRecord gone = record;
        modules.erase(modules.begin() + static_cast<std::ptrdiff_t>(i));
        Unload(gone);
        return;
    }
}

HMODULE GetModuleHandle(LPCSTR name)
{
    if (!name) {
        const ModuleRecord* program = Program();
        return program ? program->handle : 0;
    }
    std::string wanted = WithSlashes(name);
    std::string wantedBase = BaseNameOf(wanted);
    std::string wantedStem = wantedBase.substr(0, wantedBase.find('.'));
    bool hasFolder = wanted.find('/') != std::string::npos;
    for (const ModuleRecord& record : Table().modules) {
        if (SameText(record.ordinals->moduleName, wanted))
            return record.handle;
        if (hasFolder ? SameText(record.path.c_str(), wanted) : SameText(BaseNameOf(record.path).c_str(), wanted))
            return record.handle;
    }
    // "NAME.EXT" names the module NAME, as a file name names its module.
    for (const ModuleRecord& record : Table().modules) {
        if (!wantedStem.empty() && SameText(record.ordinals->moduleName, wantedStem))
            return record.handle;
    }
    return 0;
}

int GetModuleUsage(HINSTANCE module)
{
    const ModuleRecord* record = module ? FindRecord(module) : nullptr;
    return record ? record->usage : 0;
}

int GetModuleFileName(HINSTANCE module, LPSTR buffer, int size)
{
    const ModuleRecord* record = module ? FindRecord(module) : nullptr;
    if (!record || !buffer || size <= 0)
        return 0;
    size_t count = record->path.size();
    if (count > static_cast<size_t>(size - 1))
        count = static_cast<size_t>(size - 1);
    memcpy(buffer, record->path.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

FARPROC GetProcAddress(HINSTANCE module, LPCSTR name)
{
    const ModuleRecord* record = module ? FindRecord(module) : nullptr;
    if (!record || !name)
        return nullptr;
    const WinplatOrdinalTable* table = record->ordinals;
    uintptr_t value = reinterpret_cast<uintptr_t>(name);
    bool byOrdinal = (value >> 16) == 0;
    for (WORD i = 0; i < table->count; ++i) {
        const WinplatExport& entry = table->entries[i];
        if (byOrdinal ? entry.ordinal == value : strcmp(entry.name, name) == 0)
            return entry.proc;
    }
    return nullptr;
}

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance)
{
    (void)instance;
    return proc;
}

void FreeProcInstance(FARPROC proc)
{
    (void)proc;
}
