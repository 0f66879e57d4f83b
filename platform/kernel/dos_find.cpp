// _dos_findfirst and _dos_findnext.
//
// A search reads its whole folder when it begins and keeps the matching entries,
// sorted by name, in one of a few search slots; the caller's find_t holds the
// slot and a serial number in its reserved bytes, as DOS keeps its own state
// there. DOS programs never close a search, so slots are reused oldest first; a
// find_t whose slot has been reused answers "no more files".
//
// Host names that do not fit 8.3 (long names, several dots, characters DOS does
// not allow, names beginning with a dot) cannot be reported in find_t.name and
// are skipped. Host files carry no hidden, system or archive attribute; a file
// without write permission is read-only.
#include <algorithm>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include "platform/kernel/dos_path.h"
#include "platform/kernel/dos_time.h"
#include "platform/kernel/dos_wildcard.h"
#include "win/dos.h"
#include "win/file.h"

namespace {

constexpr int kSearchSlots = 16;
constexpr char kSearchTag[4] = {'M', 'F', 'N', 'D'};

struct FoundEntry {
    std::string name; // upper case 8.3
    BYTE attributes;
    DosDateTime written;
    DWORD size;
};

struct Search {
    DWORD serial; // 0: free
    std::vector<FoundEntry> entries;
    size_t next;
};

Search searches[kSearchSlots];
DWORD lastSerial = 0;
int nextSlot = 0;

// find_t.reserved holds the tag, the slot (one byte) and the serial (four).
void WriteMark(find_t* found, int slot, DWORD serial)
{
    memset(found->reserved, 0, sizeof found->reserved);
    memcpy(found->reserved, kSearchTag, 4);
    found->reserved[4] = char(slot);
    memcpy(found->reserved + 5, &serial, sizeof serial);
}

Search* SearchOf(const find_t* found)
{
    if (memcmp(found->reserved, kSearchTag, 4) != 0)
        return nullptr;
    int slot = BYTE(found->reserved[4]);
    DWORD serial;
    memcpy(&serial, found->reserved + 5, sizeof serial);
    if (slot >= kSearchSlots || serial == 0 || searches[slot].serial != serial)
        return nullptr;
    return &searches[slot];
}

void Report(const FoundEntry& entry, find_t* found)
{
    found->attrib = char(entry.attributes);
    found->wr_time = entry.written.time;
    found->wr_date = entry.written.date;
    found->size = entry.size;
    memset(found->name, 0, sizeof found->name);
    memcpy(found->name, entry.name.c_str(), std::min(entry.name.size(), sizeof found->name - 1));
}

// The entry of folder named name, when it is a file or folder the search asked
// for.
bool DescribeEntry(const std::string& folder, const char* name, unsigned wanted,
                   const char field[DOS_NAME_FIELD], FoundEntry* entry)
{
    std::string path = folder == "/" ? std::string("/") + name : folder + "/" + name;
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    BYTE attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes = _A_SUBDIR;
    else if (!S_ISREG(info.st_mode))
        return false;
    if (S_ISREG(info.st_mode) && !(info.st_mode & S_IWUSR))
        attributes |= _A_RDONLY;
    // Hidden, system and folder entries appear only when asked for.
    if (attributes & (_A_HIDDEN | _A_SYSTEM | _A_SUBDIR) & ~wanted)
        return false;
    entry->name = DosNameFromField(field);
    entry->attributes = attributes;
    entry->written = DosDateTimeFromHost(info.st_mtime);
    entry->size = S_ISREG(info.st_mode) ? DWORD(std::min<off_t>(info.st_size, 0xFFFFFFFF)) : 0;
    return true;
}

// A drive's root folder has no "." and ".." entries on DOS.
bool IsDriveRoot(const DosResolvedPath& folder)
{
    std::string root;
    if (folder.hostPath == "/")
        return true;
    return folder.drive && DosDriveFolder(folder.drive, &root) && root == folder.hostPath;
}

std::vector<FoundEntry> ReadFolder(const DosResolvedPath& where, const char* namePattern,
                                   unsigned wanted)
{
    const std::string& folder = where.hostPath;
    bool root = IsDriveRoot(where);
    std::vector<FoundEntry> entries;
    // A search for the volume label alone finds nothing: host folders have none.
    if (wanted == _A_VOLID)
        return entries;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return entries;
    char patternField[DOS_NAME_FIELD];
    DosPatternToField(namePattern, patternField);
    while (dirent* item = readdir(dir)) {
        bool dots = strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0;
        if (dots && root)
            continue;
        char field[DOS_NAME_FIELD];
        if (!DosNameToField(item->d_name, field) || !DosFieldMatches(patternField, field))
            continue;
        FoundEntry entry;
        if (DescribeEntry(folder, item->d_name, wanted, field, &entry))
            entries.push_back(entry);
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
    return entries;
}

} // namespace

unsigned _dos_findfirst(const char* pattern, unsigned attributes, find_t* found)
{
    if (!found)
        return DOSERR_INVALID_FUNCTION;
    memset(found->reserved, 0, sizeof found->reserved);
    if (!pattern)
        return DOSERR_PATH_NOT_FOUND;

    // The folder part ends at the last separator, or after "X:".
    std::string text = pattern;
    size_t cut = text.find_last_of("\\/");
    if (cut == std::string::npos && text.size() >= 2 && text[1] == ':')
        cut = 1;
    std::string folderPart = cut == std::string::npos ? "." : text.substr(0, cut + 1);
    std::string namePart = cut == std::string::npos ? text : text.substr(cut + 1);
    if (namePart.empty())
        return DOSERR_PATH_NOT_FOUND;

    DosResolvedPath resolved;
    WORD error = DosResolvePath(folderPart.c_str(), &resolved);
    if (error)
        return error == DOSERR_INVALID_DRIVE ? DOSERR_PATH_NOT_FOUND : error;
    struct stat info;
    if (stat(resolved.hostPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return DOSERR_PATH_NOT_FOUND;

    std::vector<FoundEntry> entries = ReadFolder(resolved, namePart.c_str(), attributes);
    if (entries.empty())
        return DOSERR_NO_MORE_FILES;
    int slot = nextSlot;
    nextSlot = (nextSlot + 1) % kSearchSlots;
    Search& search = searches[slot];
    if (++lastSerial == 0)
        lastSerial = 1;
    search.serial = lastSerial;
    search.entries = std::move(entries);
    search.next = 1;
    WriteMark(found, slot, search.serial);
    Report(search.entries[0], found);
    return 0;
}

unsigned _dos_findnext(find_t* found)
{
    if (!found)
        return DOSERR_INVALID_FUNCTION;
    Search* search = SearchOf(found);
    if (!search)
        return DOSERR_NO_MORE_FILES;
    if (search->next >= search->entries.size()) {
        search->serial = 0;
        search->entries.clear();
        return DOSERR_NO_MORE_FILES;
    }
    Report(search->entries[search->next++], found);
    return 0;
}
