#include "core/settings_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/byte_order.h"
#include "core/file_calls.h"
#include "core/record_store.h"
#include "win/dos.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/profile.h"

namespace {

constexpr char kSettingsSection[] = "Mardel";
constexpr char kSettingsFileName[] = "MARDEL.INI";
constexpr int kDirectorySize = 80; // directories of up to 79 characters
constexpr int kPathSize = 260;

bool gLoadFailedOnFile = false; // the file is there but was not read
bool gDamageNotice = false;

void DisposeIfAny(Handle handle)
{
    if (handle)
        DisposeHandle(handle);
}

int16_t FailRead(int16_t file, int16_t result, Handle index, Handle heap)
{
    FSClose(file);
    DisposeIfAny(index);
    DisposeIfAny(heap);
    return result;
}

// Cached handles mean nothing on disk.
void ClearCachedHandles(uint8_t* index, uint32_t allocated)
{
    for (uint32_t i = 0; i < allocated; ++i)
        memset(index + static_cast<size_t>(i) * kRecordStoreEntrySize + 46, 0, 4);
}

// The path with its extension replaced by "$$$"; empty when the path already
// has that extension.
std::string TemporaryPathFor(const std::string& path)
{
    size_t nameStart = path.find_last_of("\\/:");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = path.find('.', nameStart);
    std::string stem = dot == std::string::npos ? path : path.substr(0, dot);
    std::string temporary = stem + ".$$$";
    return temporary == path ? std::string() : temporary;
}

int16_t WriteAll(int16_t file, const void* bytes, int32_t length)
{
    int32_t count = length;
    return FSWrite(file, &count, bytes);
}

// The header, the index with its cached handles cleared, and the heap.
int16_t WriteStoreBytes(int16_t file, const uint8_t* index, uint32_t allocated, uint32_t live,
                        const uint8_t* heap, uint32_t heapLength)
{
    uint8_t header[kSettingsFileHeaderSize] = {};
    WriteLE32(header + 0, allocated);
    WriteLE32(header + 4, live);
    WriteLE32(header + 42, heapLength);
    int16_t result = WriteAll(file, header, sizeof header);

    constexpr uint32_t kEntriesPerPiece = kFilePieceSize / kRecordStoreEntrySize;
    static uint8_t piece[kFilePieceSize];
    for (uint32_t done = 0; result == 0 && done < allocated;) {
        uint32_t entries = allocated - done < kEntriesPerPiece ? allocated - done : kEntriesPerPiece;
        memcpy(piece, index + static_cast<size_t>(done) * kRecordStoreEntrySize, entries * kRecordStoreEntrySize);
        ClearCachedHandles(piece, entries);
        result = WriteAll(file, piece, static_cast<int32_t>(entries * kRecordStoreEntrySize));
        done += entries;
    }
    if (result == 0 && heapLength > 0)
        result = WriteAll(file, heap, static_cast<int32_t>(heapLength));
    return result;
}

// Moves the finished temporary file over path; renaming never replaces a file,
// so the old one goes first.
bool ReplaceFile(const char* temporary, const char* path)
{
    if (_rename(temporary, path) == 0)
        return true;
    if (FSDelete(path) != 0) {
        FSDelete(temporary);
        return false;
    }
    return _rename(temporary, path) == 0;
}

bool HasDrive(const char* path)
{
    return path[0] && path[1] == ':' && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

int DriveNumber(const char* path) // 1 = A
{
    return (path[0] | 0x20) - 'a' + 1;
}

bool ProfileDirectory(LPCSTR key, char* directory)
{
    GetProfileString(kSettingsSection, key, "", directory, kDirectorySize);
    return directory[0] != 0 && DirectoryExists(directory);
}

// The settings file's full path, with the settings directory made current; the
// caller goes back to the directory noted in `saved`.
struct SettingsPlace {
    char saved[kPathSize];
    int savedDrive;
    char path[kPathSize + 16];
};

bool EnterSettingsDirectory(SettingsPlace* place)
{
    place->savedDrive = _getdrive();
    if (!_getcwd(place->saved, sizeof place->saved))
        return false;
    int16_t drive = 0;
    char directory[kPathSize];
    if (!FindSettingsDir(&drive, directory, sizeof directory))
        return false;
    if (HasDrive(directory))
        _chdrive(DriveNumber(directory));
    if (_chdir(directory) != 0) {
        _chdrive(place->savedDrive);
        return false;
    }
    size_t length = strlen(directory);
    bool separated = length > 0 && (directory[length - 1] == '\\' || directory[length - 1] == '/');
    snprintf(place->path, sizeof place->path, "%s%s%s", directory, separated ? "" : "\\", kSettingsFileName);
    return true;
}

void LeaveSettingsDirectory(const SettingsPlace& place)
{
    _chdrive(place.savedDrive);
    _chdir(place.saved);
}

void FreeAppStore()
{
    FlushAppRecordHandles();
    AppRecordStore& store = TheAppRecordStore();
    DisposeIfAny(store.index);
    DisposeIfAny(store.heap);
    store = {};
}

} // namespace

int16_t ReadRecordStoreFile(LPCSTR path, Handle* index, Handle* heap, uint32_t* allocated, uint32_t* live)
{
    if (!index || !heap || !allocated || !live)
        return kStoreFileNoPath;
    *index = *heap = 0;
    *allocated = *live = 0;
    if (!path || !*path)
        return kStoreFileNoPath;
    int16_t file;
    if (FSOpenReadOnly(path, 0, &file) != 0)
        return kStoreFileCannotOpen;

    int32_t fileLength = 0;
    uint8_t header[kSettingsFileHeaderSize];
    int32_t count = sizeof header;
    if (GetEOF(file, &fileLength) != 0 || FSRead(file, &count, header) != 0)
        return FailRead(file, kStoreFileShortHeader, 0, 0);

    uint32_t entries = ReadLE32(header + 0);
    uint32_t records = ReadLE32(header + 4);
    uint32_t heapLength = ReadLE32(header + 42);
    uint64_t indexLength = static_cast<uint64_t>(entries) * kRecordStoreEntrySize;
    uint64_t after = static_cast<uint64_t>(fileLength) - kSettingsFileHeaderSize;
    // What the header announces must be in the file before anything is made.
    if (indexLength > after)
        return FailRead(file, kStoreFileShortIndex, 0, 0);
    if (heapLength > after - indexLength)
        return FailRead(file, kStoreFileShortHeap, 0, 0);
    if (records > entries)
        return FailRead(file, kStoreFileDamaged, 0, 0);
    if (entries == 0) {
        FSClose(file);
        return heapLength == 0 ? kStoreFileRead : kStoreFileDamaged;
    }

    Handle indexHandle = NewHandleCore(static_cast<int32_t>(indexLength), GMEM_MOVEABLE);
    Handle heapHandle = indexHandle ? NewHandleCore(static_cast<int32_t>(heapLength), GMEM_MOVEABLE) : 0;
    if (!heapHandle)
        return FailRead(file, kStoreFileNoMemory, indexHandle, 0);
    uint8_t* indexBytes = static_cast<uint8_t*>(HLock(indexHandle));
    uint8_t* heapBytes = static_cast<uint8_t*>(HLock(heapHandle));

    count = static_cast<int32_t>(indexLength);
    if (FSRead(file, &count, indexBytes) != 0)
        return FailRead(file, kStoreFileShortIndex, indexHandle, heapHandle);
    count = static_cast<int32_t>(heapLength);
    if (heapLength > 0 && FSRead(file, &count, heapBytes) != 0)
        return FailRead(file, kStoreFileShortHeap, indexHandle, heapHandle);
    FSClose(file);

    if (!RecordStoreIsSound(indexBytes, entries, records, heapLength)) {
        DisposeHandle(indexHandle);
        DisposeHandle(heapHandle);
        return kStoreFileDamaged;
    }
    ClearCachedHandles(indexBytes, entries);
    *index = indexHandle;
    *heap = heapHandle;
    *allocated = entries;
    *live = records;
    return kStoreFileRead;
}

int16_t WriteRecordStoreFile(LPCSTR path, Handle index, Handle heap, uint32_t allocated, uint32_t live)
{
    if (!path || !*path || !index || !heap || allocated == 0 || live == 0)
        return 0;
    int32_t indexSize = GetHandleSize(index);
    int32_t heapSize = GetHandleSize(heap);
    if (indexSize < 0 || heapSize < 0 || allocated > static_cast<uint32_t>(indexSize) / kRecordStoreEntrySize)
        return 0;
    const uint8_t* indexBytes = static_cast<const uint8_t*>(HLock(index));
    const uint8_t* heapBytes = static_cast<const uint8_t*>(HLock(heap));
    uint32_t heapLength = static_cast<uint32_t>(heapSize);
    if (!indexBytes || !heapBytes || !RecordStoreIsSound(indexBytes, allocated, live, heapLength))
        return 0;

    std::string temporary = TemporaryPathFor(path);
    int16_t file;
    if (temporary.empty() || FSCreate(temporary.c_str(), 0, 0, 0, 0) != 0)
        return 0;
    if (FSOpen(temporary.c_str(), 0, &file) != 0) {
        FSDelete(temporary.c_str());
        return 0;
    }
    int16_t written = WriteStoreBytes(file, indexBytes, allocated, live, heapBytes, heapLength);
    int16_t closed = FSClose(file);
    if (written != 0 || closed != 0) {
        FSDelete(temporary.c_str());
        return 0;
    }
    return ReplaceFile(temporary.c_str(), path) ? 1 : 0;
}

int16_t DirectoryExists(LPCSTR path)
{
    if (!path || !*path)
        return 0;
    int drive = HasDrive(path) ? DriveNumber(path) : 0;
    char saved[kPathSize];
    if (!_getdcwd(drive, saved, sizeof saved))
        return 0;
    if (_chdir(path) != 0)
        return 0;
    _chdir(saved);
    return 1;
}

int16_t FindSettingsDir(int16_t* drive, char* directory, int size)
{
    if (!drive || !directory || size <= 0)
        return 0;
    char chosen[kPathSize];
    if (!ProfileDirectory("UserDir", chosen) && !ProfileDirectory("AppDir", chosen)) {
        if (GetModuleFileName(GetModuleHandle(nullptr), chosen, sizeof chosen) <= 0)
            return 0;
        char* last = strrchr(chosen, '\\');
        char* slash = strrchr(chosen, '/');
        if (!last || (slash && slash > last))
            last = slash;
        if (!last)
            return 0;
        *last = 0;
    }
    if (static_cast<int>(strlen(chosen)) >= size)
        return 0;
    WriteProfileString(kSettingsSection, "UserDir", chosen);
    strcpy(directory, chosen);
    *drive = static_cast<int16_t>((HasDrive(chosen) ? DriveNumber(chosen) : _getdrive()) - 1);
    return 1;
}

int16_t LoadAppSettingsFile()
{
    SettingsPlace place;
    if (!EnterSettingsDirectory(&place))
        return 0;
    Handle index, heap;
    uint32_t allocated, live;
    int16_t result = ReadRecordStoreFile(place.path, &index, &heap, &allocated, &live);
    LeaveSettingsDirectory(place);

    gLoadFailedOnFile = result < 0 && result != kStoreFileCannotOpen && result != kStoreFileNoPath;
    if (result == kStoreFileShortHeader || result == kStoreFileShortIndex || result == kStoreFileShortHeap
        || result == kStoreFileDamaged)
        gDamageNotice = true;
    if (result != kStoreFileRead)
        return result;
    FreeAppStore();
    TheAppRecordStore() = {index, heap, live, allocated};
    return result;
}

int16_t SaveAppSettingsFile()
{
    int16_t result = 0;
    SettingsPlace place;
    if (EnterSettingsDirectory(&place)) {
        FlushAppRecordHandles();
        const AppRecordStore& store = TheAppRecordStore();
        if (!gLoadFailedOnFile)
            result = WriteRecordStoreFile(place.path, store.index, store.heap, store.allocated, store.live);
        LeaveSettingsDirectory(place);
    }
    FreeAppStore();
    return result;
}

BOOL TakeSettingsFileDamageNotice()
{
    bool notice = gDamageNotice;
    gDamageNotice = false;
    return notice ? TRUE : FALSE;
}
