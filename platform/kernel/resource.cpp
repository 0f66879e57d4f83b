// Resources: finding them in a module's resource directory, loading copies into
// global memory blocks, and string resources.
#include "win/resource.h"

#include <string.h>
#include <strings.h>

#include <vector>

#include "platform/kernel/module_table.h"
#include "platform/kernel/resource_bytes.h"

namespace {

// A resource found with FindResource. Its handle stays the same for the life
// of the module.
struct FoundResource {
    HRSRC handle;
    HMODULE module;
    const WinplatResource* resource;
};

// A resource loaded with LoadResource: a global block holding its copy.
struct LoadedResource {
    HGLOBAL block;
    HRSRC found;
    HMODULE module;
    DWORD loads;
};

struct ResourceTables {
    std::vector<FoundResource> found;
    std::vector<LoadedResource> loaded;
    HRSRC nextHandle = 1;
};

ResourceTables& Tables()
{
    static ResourceTables tables;
    return tables;
}

// A key as FindResource takes it: a number (MAKEINTRESOURCE or "#123") or a
// name. False for "#" followed by anything but a number in 1..65535.
struct WantedKey {
    WORD id;
    const char* text;
};

bool ParseKey(LPCSTR key, WantedKey* wanted)
{
    if (!key)
        return false;
    if (IS_INTRESOURCE(key)) {
        wanted->id = static_cast<WORD>(reinterpret_cast<uintptr_t>(key));
        wanted->text = nullptr;
        return wanted->id != 0;
    }
    if (key[0] != '#') {
        wanted->id = 0;
        wanted->text = key;
        return key[0] != '\0';
    }
    DWORD value = 0;
    const char* digit = key + 1;
    if (*digit == '\0')
        return false;
    for (; *digit; ++digit) {
        if (*digit < '0' || *digit > '9')
            return false;
        value = value * 10 + static_cast<DWORD>(*digit - '0');
        if (value > 0xFFFF)
            return false;
    }
    wanted->id = static_cast<WORD>(value);
    wanted->text = nullptr;
    return value != 0;
}

bool KeyMatches(const WinplatResourceKey& key, const WantedKey& wanted)
{
    if (wanted.text)
        return key.text && strcasecmp(key.text, wanted.text) == 0;
    return key.id == wanted.id;
}

const WinplatResource* FindInDirectory(const WinplatResourceDirectory* directory, LPCSTR type, LPCSTR name)
{
    WantedKey wantedType;
    WantedKey wantedName;
    if (!ParseKey(type, &wantedType) || !ParseKey(name, &wantedName))
        return nullptr;
    for (DWORD i = 0; i < directory->count; ++i) {
        const WinplatResource& entry = directory->entries[i];
        if (KeyMatches(entry.type, wantedType) && KeyMatches(entry.name, wantedName))
            return &entry;
    }
    return nullptr;
}

FoundResource* FindHandle(HRSRC handle)
{
    for (FoundResource& found : Tables().found) {
        if (found.handle == handle)
            return &found;
    }
    return nullptr;
}

LoadedResource* FindLoaded(HGLOBAL block)
{
    for (LoadedResource& loaded : Tables().loaded) {
        if (loaded.block == block)
            return &loaded;
    }
    return nullptr;
}

HRSRC TakeHandle()
{
    ResourceTables& tables = Tables();
    for (unsigned tries = 0; tries < 0xFFFF; ++tries) {
        HRSRC candidate = tables.nextHandle;
        tables.nextHandle = candidate == 0xFFFF ? 1 : static_cast<HRSRC>(candidate + 1);
        if (!FindHandle(candidate))
            return candidate;
    }
    return 0;
}

// The module a resource call names: 0 is the program.
const ModuleRecord* ModuleOf(HINSTANCE instance)
{
    return ModuleFind(instance);
}

// The found resource behind `handle` when it belongs to `instance`.
const FoundResource* FoundIn(HINSTANCE instance, HRSRC handle)
{
    const ModuleRecord* module = ModuleOf(instance);
    FoundResource* found = handle ? FindHandle(handle) : nullptr;
    if (!module || !found || found->module != module->handle)
        return nullptr;
    return found;
}

void ReleaseBlock(HGLOBAL block)
{
    while (GlobalFlags(block) & GMEM_LOCKCOUNT)
        GlobalUnlock(block);
    GlobalFree(block);
}

} // namespace

bool WinplatFindResourceBytes(HINSTANCE instance, LPCSTR type, LPCSTR name, WinplatResourceBytes* bytes)
{
    const ModuleRecord* module = ModuleOf(instance);
    if (!module || !bytes)
        return false;
    const WinplatResource* resource = FindInDirectory(module->resources, type, name);
    if (!resource)
        return false;
    bytes->data = resource->data;
    bytes->size = resource->size;
    return true;
}

void ResourceForgetModule(HMODULE handle)
{
    ResourceTables& tables = Tables();
    for (size_t i = tables.loaded.size(); i-- > 0;) {
        if (tables.loaded[i].module == handle) {
            ReleaseBlock(tables.loaded[i].block);
            tables.loaded.erase(tables.loaded.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (size_t i = tables.found.size(); i-- > 0;) {
        if (tables.found[i].module == handle)
            tables.found.erase(tables.found.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

HRSRC FindResource(HINSTANCE instance, LPCSTR name, LPCSTR type)
{
    const ModuleRecord* module = ModuleOf(instance);
    if (!module)
        return 0;
    const WinplatResource* resource = FindInDirectory(module->resources, type, name);
    if (!resource)
        return 0;
    for (const FoundResource& found : Tables().found) {
        if (found.resource == resource && found.module == module->handle)
            return found.handle;
    }
    HRSRC handle = TakeHandle();
    if (handle == 0)
        return 0;
    Tables().found.push_back(FoundResource{handle, module->handle, resource});
    return handle;
}

HGLOBAL LoadResource(HINSTANCE instance, HRSRC handle)
{
    const FoundResource* found = FoundIn(instance, handle);
    if (!found)
        return 0;
    for (LoadedResource& loaded : Tables().loaded) {
        if (loaded.found == handle) {
            ++loaded.loads;
            return loaded.block;
        }
    }
    const WinplatResource* resource = found->resource;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, resource->size);
    if (block == 0)
        return 0;
    if (resource->size > 0) {
        void* data = GlobalLock(block);
        if (!data) {
            GlobalFree(block);
            return 0;
        }
        memcpy(data, resource->data, resource->size);
        GlobalUnlock(block);
    }
    Tables().loaded.push_back(LoadedResource{block, handle, found->module, 1});
    return block;
}

void* LockResource(HGLOBAL resource)
{
    return GlobalLock(resource);
}

DWORD SizeofResource(HINSTANCE instance, HRSRC handle)
{
    const FoundResource* found = FoundIn(instance, handle);
    return found ? found->resource->size : 0;
}

BOOL FreeResource(HGLOBAL resource)
{
    LoadedResource* loaded = resource ? FindLoaded(resource) : nullptr;
    if (!loaded)
        return TRUE;
    if (--loaded->loads > 0)
        return FALSE;
    ReleaseBlock(loaded->block);
    std::vector<LoadedResource>& table = Tables().loaded;
    table.erase(table.begin() + (loaded - table.data()));
    return FALSE;
}

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    WinplatResourceBytes block;
    if (!WinplatFindResourceBytes(instance, RT_STRING, MAKEINTRESOURCE((id >> 4) + 1), &block))
        return 0;
    // Sixteen length-prefixed strings; a block cut short holds no more.
    DWORD offset = 0;
    for (UINT slot = 0; slot < (id & 15u); ++slot) {
        if (offset >= block.size)
            return 0;
        offset += 1u + block.data[offset];
    }
    if (offset >= block.size)
        return 0;
    DWORD length = block.data[offset];
    if (length > block.size - offset - 1)
        return 0;
    DWORD count = length < static_cast<DWORD>(size - 1) ? length : static_cast<DWORD>(size - 1);
    memcpy(buffer, block.data + offset + 1, count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}
