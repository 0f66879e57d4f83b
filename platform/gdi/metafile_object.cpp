// Metafile objects: the bytes of a closed recording, of a metafile file or of a
// global block, and the calls that move them between the three.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/gdi/metafile_dc.h"
#include "platform/kernel/dos_path.h"
#include "win/global_memory.h"

namespace {

constexpr size_t kHeaderBytes = sizeof(METAHEADER);
constexpr size_t kMaxMetafileBytes = GLOBAL_MAX_BLOCK_SIZE;

WORD Word(const uint8_t* p)
{
    return static_cast<WORD>(p[0] | p[1] << 8);
}

HMETAFILE MakeMetafile(const uint8_t* bytes, size_t available, WORD type)
{
    size_t size = MetaCheckHeader(bytes, available);
    if (size == 0)
        return 0;
    auto object = std::unique_ptr<MetafileObject>(new (std::nothrow) MetafileObject);
    if (!object)
        return 0;
    object->bytes.assign(bytes, bytes + size);
    object->bytes[0] = static_cast<uint8_t>(type);
    object->bytes[1] = 0;
    return GdiAddObject(std::move(object));
}

bool ReadHostFile(const std::string& path, std::vector<uint8_t>* bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bytes->clear();
    uint8_t chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (bytes->size() + got > kMaxMetafileBytes)
            break;
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    bool ok = !std::ferror(file) && got == 0;
    std::fclose(file);
    return ok;
}

bool ResolveName(LPCSTR fileName, std::string* hostPath)
{
    DosResolvedPath resolved;
    if (!fileName || DosResolvePath(fileName, &resolved) != 0)
        return false;
    *hostPath = resolved.hostPath;
    return true;
}

} // namespace

size_t MetaCheckHeader(const uint8_t* bytes, size_t available)
{
    if (!bytes || available < kHeaderBytes)
        return 0;
    WORD type = Word(bytes), headerWords = Word(bytes + 2), version = Word(bytes + 4);
    uint64_t words = Word(bytes + 6) | static_cast<uint64_t>(Word(bytes + 8)) << 16;
    if ((type != MEMORYMETAFILE && type != DISKMETAFILE) || headerWords != kHeaderBytes / 2 ||
        (version != 0x0100 && version != 0x0300))
        return 0;
    if (words * 2 < kHeaderBytes || words * 2 > available || words * 2 > kMaxMetafileBytes)
        return 0;
    return static_cast<size_t>(words * 2);
}

BOOL DeleteMetaFile(HMETAFILE metafile)
{
    if (!GdiFind<MetafileObject>(metafile))
        return FALSE;
    GdiRemoveObject(metafile);
    return TRUE;
}

HMETAFILE GetMetaFile(LPCSTR fileName)
{
    std::string path;
    std::vector<uint8_t> bytes;
    if (!ResolveName(fileName, &path) || !ReadHostFile(path, &bytes))
        return 0;
    return MakeMetafile(bytes.data(), bytes.size(), DISKMETAFILE);
}

HMETAFILE CopyMetaFile(HMETAFILE metafile, LPCSTR fileName)
{
    const MetafileObject* object = GdiFind<MetafileObject>(metafile);
    if (!object)
        return 0;
    std::vector<uint8_t> bytes = object->bytes;
    if (!fileName)
        return MakeMetafile(bytes.data(), bytes.size(), MEMORYMETAFILE);
    std::string path;
    if (!ResolveName(fileName, &path))
        return 0;
    bytes[0] = DISKMETAFILE;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written)
        return 0;
    return MakeMetafile(bytes.data(), bytes.size(), DISKMETAFILE);
}

HGLOBAL GetMetaFileBits(HMETAFILE metafile)
{
    const MetafileObject* object = GdiFind<MetafileObject>(metafile);
    if (!object)
        return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(object->bytes.size()));
    void* data = GlobalLock(block);
    if (!data) {
        GlobalFree(block);
        return 0;
    }
    std::memcpy(data, object->bytes.data(), object->bytes.size());
    GlobalUnlock(block);
    // The bits now stand for the metafile: its handle is gone.
    GdiRemoveObject(metafile);
    return block;
}

HMETAFILE SetMetaFileBits(HGLOBAL bits)
{
    const uint8_t* data = static_cast<const uint8_t*>(GlobalLock(bits));
    if (!data)
        return 0;
    HMETAFILE made = MakeMetafile(data, GlobalSize(bits), MEMORYMETAFILE);
    GlobalUnlock(bits);
    if (made)
        GlobalFree(bits);
    return made;
}
