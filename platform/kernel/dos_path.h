// DOS paths onto the host file system: drive letters, each drive's current
// directory, and names looked up without regard to case. Everything in the
// platform that takes a path from the program maps it here.
//
// A path is taken apart as DOS takes it: '\' and '/' both separate; "X:" names a
// drive, mapped to its configured folder; a path that begins with a separator is
// a host path (so the host paths the platform itself hands out, such as the
// Windows directory, work unchanged); any other path is relative to the current
// directory. "." and ".." are applied to the text, and ".." never climbs above
// the folder of the drive the path is on. Each part that does not exist exactly
// is replaced by a differently cased entry of its folder when there is one, so
// "C:\TOOLS\X.MRT" finds /tools/x.mrt; parts that do not exist keep the case
// given, which is what a file about to be created is named.
#pragma once

#include <string>

#include "win/types.h"

#define DOS_DRIVE_COUNT 26

struct DosResolvedPath {
    std::string hostPath; // absolute, '/'-separated, no trailing separator
    int drive;            // 1 = A; 0 for a host path given from its root
};

// Maps path. Answers 0, DOSERR_INVALID_DRIVE for a drive that is absent, or
// DOSERR_PATH_NOT_FOUND for an empty path or a lost current directory.
WORD DosResolvePath(const char* path, DosResolvedPath* resolved);

// The full DOS form of a resolved path ("C:\TOOLS\X.MRT"; host case kept), on
// the drive it was resolved through, or on the best drive whose folder holds
// it (the current drive first). A path on no drive keeps its host form.
std::string DosFullPath(const DosResolvedPath& resolved);

// The drive whose folder holds hostPath (preferred when it does, else the one
// holding it most closely); 0 when no drive does.
int DosDriveOfHostPath(const std::string& hostPath, int preferred);

// The host folder of a drive (1 = A); false when the drive is absent.
bool DosDriveFolder(int drive, std::string* folder);
// The current drive, 1 = A.
int DosCurrentDrive();
// Makes drive current and moves the process into its current directory.
bool DosSelectDrive(int drive);
// The host path of a drive's current directory.
bool DosDriveDirectory(int drive, std::string* directory);
// Sets a drive's current directory (the process's working directory when the
// drive is current). Answers 0 or a DOS error.
WORD DosSetDriveDirectory(int drive, const std::string& hostDirectory);

// The DOS error number for a failed host call on hostPath (ENOENT is "file not
// found" when the folder exists and "path not found" when it does not).
WORD DosErrorFromErrno(int hostErrno, const std::string& hostPath);
// The errno the C runtime of DOS set for a host errno.
int DosRuntimeErrno(int hostErrno);

// Upper-cases ASCII letters, as DOS compares names.
char DosUpper(char c);
bool DosNamesEqual(const char* a, const char* b);
