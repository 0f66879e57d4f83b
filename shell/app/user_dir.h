// The user directory: where the settings file lives when the program runs
// from a network drive, and the check that makes it the current directory.
#pragma once

#include "win/types.h"

constexpr char kSettingsFileName[] = "MARDEL.INI";

// TRUE when the drive of the program's module path is a remote drive.
BOOL IsRunFromNetworkDrive();

// Points WIN.INI [Mardel] UserDir at the Windows directory and copies the
// program directory's MARDEL.INI there, unless the Windows directory already
// holds one. Failures are silent.
void CopyIniToWindowsDir();

// Makes the user directory (WIN.INI [Mardel] UserDir) the current drive and
// directory and tries to create a file in it: 0 writable, 1 a file cannot be
// created, 2 the directory cannot be entered, 3 the drive cannot be selected
// (also when no UserDir is set: then nothing changes). A folder named without a
// drive letter is taken on the current drive.
int TestUserDirWritable();

// Cuts a NUL-terminated path in place just after its last backslash.
void StripFileName(char* path);
