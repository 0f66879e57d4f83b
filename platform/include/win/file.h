// File calls of KERNEL: the _l family and OpenFile.
//
// Paths are host paths or DOS paths: '\' and '/' both separate, a drive letter
// maps to a configured folder (see win/dos.h), and a name that does not exist
// exactly is looked up without regard to case. Handles are 16-bit values from
// the platform's own table; a wrong handle answers HFILE_ERROR.
#pragma once

#include "win/types.h"

#define HFILE_ERROR ((HFILE)-1)

// _lopen access modes.
#define READ 0
#define WRITE 1
#define READ_WRITE 2

// OpenFile styles (the access and share values also serve _lopen).
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

#define OFS_MAXPATHNAME 128

// What OpenFile learnt about a file; nErrCode is a DOS error number. Every
// field falls on its natural boundary, so no packing is needed.
struct tagOFSTRUCT {
    BYTE cBytes;      // sizeof(OFSTRUCT)
    BYTE fFixedDisk;  // nonzero: the file is on a fixed disk
    UINT nErrCode;    // DOS error when OpenFile failed, else 0
    BYTE reserved[4];
    char szPathName[OFS_MAXPATHNAME]; // the full path of the file
};
typedef tagOFSTRUCT OFSTRUCT;
typedef OFSTRUCT* LPOFSTRUCT;
static_assert(sizeof(OFSTRUCT) == 136, "OFSTRUCT keeps its Win16 layout");
static_assert(offsetof(OFSTRUCT, nErrCode) == 2 && offsetof(OFSTRUCT, szPathName) == 8,
              "OFSTRUCT keeps its Win16 layout");

// DOS error numbers reported in OFSTRUCT.nErrCode and by the C runtime's _dos_
// calls.
#define DOSERR_INVALID_FUNCTION 0x01
#define DOSERR_FILE_NOT_FOUND 0x02
#define DOSERR_PATH_NOT_FOUND 0x03
#define DOSERR_TOO_MANY_OPEN_FILES 0x04
#define DOSERR_ACCESS_DENIED 0x05
#define DOSERR_INVALID_HANDLE 0x06
#define DOSERR_INVALID_ACCESS 0x0C
#define DOSERR_INVALID_DRIVE 0x0F
#define DOSERR_NOT_SAME_DEVICE 0x11
#define DOSERR_NO_MORE_FILES 0x12
#define DOSERR_WRITE_PROTECT 0x13
#define DOSERR_GENERAL_FAILURE 0x1F
#define DOSERR_FILE_EXISTS 0x50

// Opens an existing file; mode is READ, WRITE or READ_WRITE with an OF_SHARE_
// value (sharing is accepted; Linux does not enforce it).
HFILE _lopen(LPCSTR path, int mode);
// Creates a file or truncates an existing one, opened for reading and writing.
// attribute: 0 normal, 1 read-only (later opens for writing fail), 2 hidden and
// 4 system (accepted; the host has no such attributes).
HFILE _lcreat(LPCSTR path, int attribute);
// Answers the bytes read (short at the end of the file) or HFILE_ERROR.
UINT _lread(HFILE file, void* buffer, UINT count);
// Answers the bytes written or HFILE_ERROR. A count of 0 truncates the file at
// the current position, as DOS does.
UINT _lwrite(HFILE file, const void* buffer, UINT count);
// origin 0: from the start, 1: from the current position, 2: from the end.
// Answers the new position, or -1 (HFILE_ERROR as a LONG: an HFILE is unsigned
// here, so compare the LONG with -1, not with HFILE_ERROR).
LONG _llseek(HFILE file, LONG offset, int origin);
// Answers 0, or HFILE_ERROR for a handle that is not open.
HFILE _lclose(HFILE file);

// Opens, creates, tests, deletes or parses a file name. OF_PARSE answers 0,
// OF_EXIST and OF_DELETE answer 1 on success; opening answers the new handle.
// Failure answers HFILE_ERROR with the DOS error in nErrCode. A bare file name
// that is not in the current directory is looked for in the Windows directory,
// then in the system directory.
HFILE OpenFile(LPCSTR path, OFSTRUCT* info, UINT style);

// MoveFileEx flags.
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_WRITE_THROUGH 0x00000008

// Renames a file (or a folder) within one drive. Without
// MOVEFILE_REPLACE_EXISTING an existing newName is refused, as _rename does;
// with it a file of that name is replaced in one step, so that the name never
// stands for neither file, but a folder or a read-only file is not replaced.
// MOVEFILE_WRITE_THROUGH returns only when the new name is on the disk. Other
// flags are refused. Answers TRUE when the file was moved.
BOOL MoveFileEx(LPCSTR existingName, LPCSTR newName, DWORD flags);

// GetDriveType (drive 0 = A): DRIVE_REMOVABLE, DRIVE_FIXED, DRIVE_REMOTE, or 0
// when the drive is absent. A drive whose host folder lies on a network file
// system (NFS, SMB/CIFS, AFS, Coda, NCP, 9P) is
// remote; every other present drive is fixed.
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
UINT GetDriveType(int drive);
