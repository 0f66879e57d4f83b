// USER: the clipboard, its formats, its owner and the viewer chain.
#pragma once

#include "win/types.h"
#include "win/gdi_metafile.h"

// Standard formats.
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_PENDATA 10
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_DSPBITMAP 0x0082
#define CF_DSPMETAFILEPICT 0x0083
// Data of these formats belongs to the owner: the clipboard never frees it.
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
// Data of these formats is a GDI object: the clipboard deletes it.
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

// Clipboard messages.
#define WM_RENDERFORMAT 0x0305
#define WM_RENDERALLFORMATS 0x0306
#define WM_DESTROYCLIPBOARD 0x0307
#define WM_DRAWCLIPBOARD 0x0308
#define WM_PAINTCLIPBOARD 0x0309
#define WM_VSCROLLCLIPBOARD 0x030A
#define WM_SIZECLIPBOARD 0x030B
#define WM_ASKCBFORMATNAME 0x030C
#define WM_CHANGECBCHAIN 0x030D
#define WM_HSCROLLCLIPBOARD 0x030E

// CF_METAFILEPICT data is a global block holding a METAFILEPICT (win/gdi_metafile.h).

BOOL OpenClipboard(HWND hwnd);
BOOL CloseClipboard();
// Frees every format's data and makes the window that opened the clipboard its
// owner; the previous owner gets WM_DESTROYCLIPBOARD first.
BOOL EmptyClipboard();
// Stores `data` for `format` (0 asks for delayed rendering: the owner gets
// WM_RENDERFORMAT when the data is wanted). Answers the data handle, 0 on failure.
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
BOOL IsClipboardFormatAvailable(UINT format);
// The first format of `list` on the clipboard; 0 when the clipboard is empty,
// -1 when none of them is.
int GetPriorityClipboardFormat(UINT* list, int count);
// Registered formats are numbered from 0xC000; names match without regard to case.
UINT RegisterClipboardFormat(LPCSTR name);
int GetClipboardFormatName(UINT format, LPSTR buffer, int size);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();

// The viewer chain.
HWND SetClipboardViewer(HWND hwnd);
HWND GetClipboardViewer();
BOOL ChangeClipboardChain(HWND remove, HWND next);
