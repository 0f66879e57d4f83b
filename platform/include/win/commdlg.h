// COMMDLG: the common Open and Save As dialogs and the extended error code.
// Field widths are Win16's; pointers are native (win/types.h), so a record's
// size is sizeof(OPENFILENAME), which lStructSize must hold.
#pragma once

#include "win/types.h"

typedef UINT (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct tagOFN {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;        // the template's module, or its memory (..TEMPLATEHANDLE)
    LPCSTR lpstrFilter;         // pairs "name\0pattern\0", ending with an empty name
    LPSTR lpstrCustomFilter;    // "name\0pattern\0": offered first; takes the pattern in use on OK
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;         // 1 = the first pair, 0 = the custom filter; answered with the one in use
    LPSTR lpstrFile;            // in: the initial name; out: the full path (OFN_ALLOWMULTISELECT:
                                // the folder, then each name chosen after a space)
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;       // out: the name and extension alone (may be null)
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;          // null: "Open" or "Save As"
    DWORD Flags;
    UINT nFileOffset;           // out: where the name starts in lpstrFile
    UINT nFileExtension;        // out: where the extension starts (the end when none)
    LPCSTR lpstrDefExt;         // added to a name typed without extension
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;     // OFN_ENABLEHOOK: sees every message first
    LPCSTR lpTemplateName;      // OFN_ENABLETEMPLATE
};
typedef tagOFN OPENFILENAME;
typedef OPENFILENAME* LPOPENFILENAME;

#define OFN_READONLY 0x00000001L
#define OFN_OVERWRITEPROMPT 0x00000002L
#define OFN_HIDEREADONLY 0x00000004L
#define OFN_NOCHANGEDIR 0x00000008L
#define OFN_SHOWHELP 0x00000010L
#define OFN_ENABLEHOOK 0x00000020L
#define OFN_ENABLETEMPLATE 0x00000040L
#define OFN_ENABLETEMPLATEHANDLE 0x00000080L
#define OFN_NOVALIDATE 0x00000100L
#define OFN_ALLOWMULTISELECT 0x00000200L
#define OFN_EXTENSIONDIFFERENT 0x00000400L
#define OFN_PATHMUSTEXIST 0x00000800L
#define OFN_FILEMUSTEXIST 0x00001000L
#define OFN_CREATEPROMPT 0x00002000L
#define OFN_SHAREAWARE 0x00004000L
#define OFN_NOREADONLYRETURN 0x00008000L
#define OFN_NOTESTFILECREATE 0x00010000L

// Answers TRUE when the user chose a file (OK), FALSE on Cancel or an error;
// CommDlgExtendedError tells them apart. A path longer than nMaxFile fails
// with FNERR_BUFFERTOOSMALL and the size needed in the first two bytes of
// lpstrFile.
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);

// The error of the last common dialog call, 0 when it succeeded or was cancelled.
DWORD CommDlgExtendedError();

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_GENERALCODES 0x0000
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_NOTEMPLATE 0x0003
#define CDERR_NOHINSTANCE 0x0004
#define CDERR_LOADSTRFAILURE 0x0005
#define CDERR_FINDRESFAILURE 0x0006
#define CDERR_LOADRESFAILURE 0x0007
#define CDERR_LOCKRESFAILURE 0x0008
#define CDERR_MEMALLOCFAILURE 0x0009
#define CDERR_MEMLOCKFAILURE 0x000A
#define CDERR_NOHOOK 0x000B
#define CDERR_REGISTERMSGFAIL 0x000C
#define FNERR_FILENAMECODES 0x3000
#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

// Messages registered by name (RegisterWindowMessage). The hook gets
// FILEOKSTRING with lParam the record before the dialog accepts a name and
// keeps the dialog open by answering nonzero; the owner gets HELPMSGSTRING
// when Help is pressed.
#define FILEOKSTRING "commdlg_FileNameOK"
#define HELPMSGSTRING "commdlg_help"

// The ids of the file dialogs' controls, which templates of their own keep.
#define chx1 0x0410  // Read Only
#define psh14 0x040D
#define pshHelp 0x040E
#define stc1 0x0440  // the current directory
#define stc2 0x0441  // "List Files of Type:"
#define stc3 0x0442  // "File Name:"
#define stc4 0x0443  // "Drives:"
#define lst1 0x0460  // the files
#define lst2 0x0461  // the directories
#define cmb1 0x0470  // the file types
#define cmb2 0x0471  // the drives
#define edt1 0x0480  // the file name

// ---------------------------------------------------------------------------
// The Print and Print Setup dialogs.

typedef UINT (*LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT (*LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct tagPD {
    DWORD lStructSize;          // sizeof(PRINTDLG)
    HWND hwndOwner;
    HGLOBAL hDevMode;           // in: the DEVMODE to start from, or 0; out: the one chosen
    HGLOBAL hDevNames;          // in: the printer to start from, or 0 (the default); out: the one chosen
    HDC hDC;                    // out: with PD_RETURNDC or PD_RETURNIC
    DWORD Flags;
    UINT nFromPage;
    UINT nToPage;
    UINT nMinPage;
    UINT nMaxPage;
    UINT nCopies;
    HINSTANCE hInstance;        // the templates' module (..TEMPLATE flags)
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPSETUPHOOKPROC lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;     // ..TEMPLATEHANDLE: the template itself
    HGLOBAL hSetupTemplate;
};
typedef tagPD PRINTDLG;
typedef PRINTDLG* LPPRINTDLG;

// A DEVNAMES block: three offsets from the block's start to the driver
// (without extension), device and port texts, then the flags.
struct tagDEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};
typedef tagDEVNAMES DEVNAMES;
typedef DEVNAMES* LPDEVNAMES;
static_assert(sizeof(DEVNAMES) == 8, "DEVNAMES is four words");
#define DN_DEFAULTPRN 0x0001

#define PD_ALLPAGES 0x00000000L
#define PD_SELECTION 0x00000001L
#define PD_PAGENUMS 0x00000002L
#define PD_NOSELECTION 0x00000004L
#define PD_NOPAGENUMS 0x00000008L
#define PD_COLLATE 0x00000010L
#define PD_PRINTTOFILE 0x00000020L
#define PD_PRINTSETUP 0x00000040L
#define PD_NOWARNING 0x00000080L
#define PD_RETURNDC 0x00000100L
#define PD_RETURNIC 0x00000200L
#define PD_RETURNDEFAULT 0x00000400L
#define PD_SHOWHELP 0x00000800L
#define PD_ENABLEPRINTHOOK 0x00001000L
#define PD_ENABLESETUPHOOK 0x00002000L
#define PD_ENABLEPRINTTEMPLATE 0x00004000L
#define PD_ENABLESETUPTEMPLATE 0x00008000L
#define PD_ENABLEPRINTTEMPLATEHANDLE 0x00010000L
#define PD_ENABLESETUPTEMPLATEHANDLE 0x00020000L
#define PD_USEDEVMODECOPIES 0x00040000L
#define PD_DISABLEPRINTTOFILE 0x00080000L
#define PD_HIDEPRINTTOFILE 0x00100000L

// Answers TRUE on OK (or with PD_RETURNDEFAULT when there is a default
// printer), FALSE on Cancel or an error; CommDlgExtendedError tells them apart.
BOOL PrintDlg(PRINTDLG* pd);

#define PDERR_PRINTERCODES 0x1000
#define PDERR_SETUPFAILURE 0x1001
#define PDERR_PARSEFAILURE 0x1002
#define PDERR_RETDEFFAILURE 0x1003
#define PDERR_LOADDRVFAILURE 0x1004
#define PDERR_GETDEVMODEFAIL 0x1005
#define PDERR_INITFAILURE 0x1006
#define PDERR_NODEVICES 0x1007
#define PDERR_NODEFAULTPRN 0x1008
#define PDERR_DNDMMISMATCH 0x1009
#define PDERR_CREATEICFAILURE 0x100A
#define PDERR_PRINTERNOTFOUND 0x100B

// The Print and Print Setup dialogs' control ids, which templates of their
// own keep (chx1, cmb1, edt1, pshHelp and stc1 above serve here too).
#define chx2 0x0411  // Collate Copies
#define psh1 0x0400  // Setup... in Print, Options... in Print Setup
#define rad1 0x0420  // All / Portrait
#define rad2 0x0421  // Selection / Landscape
#define rad3 0x0422  // Pages / Default Printer
#define rad4 0x0423  // Specific Printer
#define edt2 0x0481  // To
#define edt3 0x0482  // Copies
#define cmb3 0x0472  // paper source
#define stc5 0x0444  // "From:"
#define stc6 0x0445  // "To:"
