// Profiles (WIN.INI and private .INI files) and the Windows and system
// directories.
//
// The Windows directory is $WINPLAT_WINDIR, else $XDG_CONFIG_HOME/mardel, else
// ~/.config/mardel, created on first use; the system directory is its "system"
// folder. WIN.INI lies in the Windows directory, and so does a private profile
// named without a path.
#pragma once

#include "win/types.h"

// Both answer the length of the path copied (without its NUL), the size of
// buffer needed (with the NUL) when size is too small, or 0 on failure.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);

// Sections and keys are compared without regard to case; values lose their
// surrounding blanks; lines beginning with ';' are comments.
//
// GetProfileString copies the value of key, or def when the key is absent,
// truncated to size - 1 characters; it answers the count copied. A null key
// copies the section's keys, each ended by NUL and the list by a second NUL;
// when they do not fit the last is cut and the answer is size - 2. A null
// section, or a null key in a section that does not exist, copies def.
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size);
// The value's leading decimal digits; def when the key is absent; 0 when the
// value begins with anything else (a sign included).
UINT GetProfileInt(LPCSTR section, LPCSTR key, int def);
// Sets key to value; a null value deletes the key, a null key the whole section.
// The file keeps its other lines, comments and order.
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buffer, int size,
                            LPCSTR file);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
