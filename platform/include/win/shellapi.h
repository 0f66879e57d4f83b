// SHELL: the registration database, dropped files, and WinHelp.
#pragma once

#include "win/types.h"

typedef DWORD HKEY;
typedef HKEY* PHKEY;
typedef HANDLE HDROP;

#define HKEY_CLASSES_ROOT 1

// Registration database results.
#define ERROR_SUCCESS 0L
#define ERROR_BADDB 1L
#define ERROR_BADKEY 2L
#define ERROR_CANTOPEN 3L
#define ERROR_CANTREAD 4L
#define ERROR_CANTWRITE 5L
#define ERROR_OUTOFMEMORY 6L
#define ERROR_INVALID_PARAMETER 7L
#define ERROR_ACCESS_DENIED 8L

#define REG_SZ 1

// Keys are paths of names separated by '\', matched without regard to case;
// a key's value is its one string. The database lives in a file in the
// Windows directory and is rewritten after every change.
LONG RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegCloseKey(HKEY key);
// Deletes the key and everything under it.
LONG RegDeleteKey(HKEY key, LPCSTR subKey);
// Sets the value of key\subKey, creating the key when needed; `type` must be
// REG_SZ and `size` is not used (the string runs to its terminating zero).
LONG RegSetValue(HKEY key, LPCSTR subKey, DWORD type, LPCSTR value, DWORD size);
// *size: the buffer's size in; the bytes written, with the zero, out. A value
// longer than the buffer is cut short. A key without a value answers "".
LONG RegQueryValue(HKEY key, LPCSTR subKey, LPSTR value, LONG* size);
// The name of the index-th key under `key`, in the order they were made.
LONG RegEnumKey(HKEY key, DWORD index, LPSTR name, DWORD size);

// Dropped files. WM_DROPFILES carries an HDROP (a global block) in wParam.
void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFF answers the number of files; a null buffer the length of the
// name (without its zero); otherwise the characters copied.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size);
// The drop point in the client coordinates of the window; TRUE when it lies in
// the client area.
BOOL DragQueryPoint(HDROP drop, LPPOINT point);
void DragFinish(HDROP drop);

// WinHelp commands.
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_SETINDEX 0x0005
#define HELP_SETCONTENTS 0x0005
#define HELP_CONTEXTPOPUP 0x0008
#define HELP_FORCEFILE 0x0009
#define HELP_KEY 0x0101
#define HELP_COMMAND 0x0102
#define HELP_PARTIALKEY 0x0105
#define HELP_MULTIKEY 0x0201
#define HELP_SETWINPOS 0x0203

// There is no help viewer: the request is recorded (win/testing/shell.h).
// `data` is a number, or for HELP_KEY and HELP_PARTIALKEY the address of
// the NUL-terminated keyword.
BOOL WinHelp(HWND hwnd, LPCSTR file, UINT command, uintptr_t data);
