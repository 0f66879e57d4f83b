// The C runtime's DOS calls that Windows 3.1 programs used: directory search,
// drives, directories, file date and time, rename and delete.
//
// Drives: each letter maps to a host folder, $WINPLAT_DRIVE_<letter> (for
// example WINPLAT_DRIVE_C=/srv/mardel); an unset variable maps the letter to the
// file system root, an empty one leaves the drive absent. Each drive keeps its
// own current directory; the current drive's is the process's working
// directory. Paths given to these calls follow the rules of win/file.h.
//
// Drive numbers are 1 = A, as the C runtime's functions define them. Calls that
// answer an unsigned value answer 0 or a DOS error number (win/file.h); calls
// that answer int answer 0 or -1 with errno set, as the C runtime does.
#pragma once

#include "win/types.h"

// File attributes.
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_VOLID 0x08
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

// One directory entry found by _dos_findfirst/_dos_findnext, in the layout of the
// DOS disk transfer area. reserved holds the state of the search. The record is
// packed, so wr_time, wr_date and size may be unaligned: read them by value,
// never through a pointer or reference to the field.
#pragma pack(push, 1)
struct find_t {
    char reserved[21];
    char attrib;
    UINT wr_time;  // DOS packed time: hours << 11 | minutes << 5 | seconds / 2
    UINT wr_date;  // DOS packed date: (year - 1980) << 9 | month << 5 | day
    DWORD size;
    char name[13]; // 8.3 name, upper case
};
#pragma pack(pop)
static_assert(sizeof(find_t) == 43, "find_t keeps the layout of the DOS transfer area");
static_assert(offsetof(find_t, attrib) == 21 && offsetof(find_t, wr_time) == 22 &&
                  offsetof(find_t, size) == 26 && offsetof(find_t, name) == 30,
              "find_t keeps the layout of the DOS transfer area");

// Finds the first entry matching pattern (a path whose last part may hold the
// wildcards '*' and '?', matched as DOS matches 8.3 names, without regard to
// case). Files with the hidden or system attribute, and directories, are found
// only when attributes asks for them ("." and ".." too, except in the root of a
// drive). Entries come sorted by name. Names that do not fit 8.3 are skipped.
// Answers 0, or DOSERR_NO_MORE_FILES when nothing matches, DOSERR_PATH_NOT_FOUND
// when the folder does not exist.
unsigned _dos_findfirst(const char* pattern, unsigned attributes, find_t* found);
// The next entry of the search begun in found; DOSERR_NO_MORE_FILES at the end.
unsigned _dos_findnext(find_t* found);

// Current drive.
void _dos_getdrive(unsigned* drive);
// Selects a drive and answers the number of drive letters (26); an absent drive
// leaves the current one.
void _dos_setdrive(unsigned drive, unsigned* drives);
int _getdrive();
// Answers 0, or -1 when the drive is absent.
int _chdrive(int drive);

// Current directory, as a full DOS path ("C:\TOOLS"); a host folder that lies on
// no drive is given as its host path. A null buffer is allocated with malloc (at
// least length bytes); a buffer too small answers NULL with errno ERANGE.
char* _getcwd(char* buffer, int length);
// The current directory of a drive (0 = the current drive).
char* _getdcwd(int drive, char* buffer, int length);
// Changes the current directory of the drive the path names, without selecting
// that drive.
int _chdir(const char* path);
int _mkdir(const char* path);
int _rmdir(const char* path);

// The C runtime's rename and unlink. rename itself belongs to the host's C
// library, hence the underscore. Renaming never replaces an existing file, and
// a read-only file is not deleted (errno EACCES), as on DOS.
int _rename(const char* oldPath, const char* newPath);
int _unlink(const char* path);

// Creates a file that does not exist yet (DOS's "create new file"), opened for
// reading and writing, into *handle (an HFILE). attributes as _lcreat's.
// Answers 0, or DOSERR_FILE_EXISTS when the name is taken (errno EEXIST), or
// another DOS error.
unsigned _dos_creatnew(const char* path, unsigned attributes, int* handle);

// Writes what the system holds of an open handle's file to the disk (DOS's
// "commit file"). Answers 0, or -1 with errno EBADF for a handle that is not
// open or EIO when the disk refused.
int _commit(int handle);

// File size and the date and time of the last write, of an open handle (HFILE).
LONG _filelength(int handle);
unsigned _dos_getftime(int handle, UINT* date, UINT* time);
unsigned _dos_setftime(int handle, UINT date, UINT time);
