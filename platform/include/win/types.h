// Win16 types, handles and value packing.
//
// Types keep their Win16 widths wherever data is stored or exchanged: a BOOL, a
// UINT and an `int` field are 16 bits, a RECT is four 16-bit values. Handles are
// 16-bit values handed out by the platform's tables; 0 is none. Pointers are
// native, and LPARAM and LRESULT are pointer-sized so that messages can carry
// pointers while values packed as two 16-bit halves keep their packing.
#pragma once

#include <cstddef>
#include <cstdint>

// Calling-convention and segment keywords have no meaning on a flat machine.
#define FAR
#define NEAR
#define PASCAL
#define WINAPI
#define CALLBACK
#define _export
#define EXPORT

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int16_t BOOL;
typedef uint16_t UINT;
typedef int32_t LONG;
typedef int16_t SHORT;
typedef char CHAR;

typedef BYTE* LPBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;
typedef int16_t* LPINT;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* HPSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;

typedef WORD WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif

// Handles: 16-bit values from the platform's tables.
typedef WORD HANDLE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HINSTANCE;
typedef HANDLE HMODULE;
typedef HANDLE HTASK;
typedef HANDLE HRSRC;
typedef HANDLE HFILE;
typedef HANDLE HWND;
typedef HANDLE HMENU;
typedef HANDLE HACCEL;
typedef HANDLE HCURSOR;
typedef HANDLE HICON;
typedef HANDLE HDC;
typedef HANDLE HGDIOBJ;
typedef HANDLE HPEN;
typedef HANDLE HBRUSH;
typedef HANDLE HBITMAP;
typedef HANDLE HFONT;
typedef HANDLE HRGN;
typedef HANDLE HPALETTE;
typedef HANDLE HMETAFILE;
typedef HANDLE HDRVR;
typedef DWORD HHOOK;

typedef HANDLE* LPHANDLE;

// A procedure address of unknown type, as GetProcAddress returns it.
typedef LRESULT (*FARPROC)();

typedef DWORD COLORREF;

// Packing of two 16-bit halves and of bytes.
#define MAKELONG(low, high) ((LONG)(((WORD)(low)) | (((DWORD)(WORD)(high)) << 16)))
#define MAKELPARAM(low, high) ((LPARAM)(DWORD)MAKELONG(low, high))
#define MAKELRESULT(low, high) ((LRESULT)(DWORD)MAKELONG(low, high))
#define LOWORD(l) ((WORD)((DWORD)(l) & 0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)((w) & 0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
#define MAKEWORD(low, high) ((WORD)(((BYTE)(low)) | (((WORD)(BYTE)(high)) << 8)))

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define PALETTERGB(r, g, b) (0x02000000UL | RGB(r, g, b))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000UL | (DWORD)(WORD)(i)))
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))

// Geometry records: 16-bit fields, as they appear inside stored records.
struct tagRECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};
typedef tagRECT RECT;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
static_assert(sizeof(RECT) == 8, "RECT is four 16-bit values");

struct tagPOINT {
    int16_t x;
    int16_t y;
};
typedef tagPOINT POINT;
typedef POINT* LPPOINT;
static_assert(sizeof(POINT) == 4, "POINT is two 16-bit values");

struct tagSIZE {
    int16_t cx;
    int16_t cy;
};
typedef tagSIZE SIZE;
typedef SIZE* LPSIZE;
static_assert(sizeof(SIZE) == 4, "SIZE is two 16-bit values");

// A POINT packed into a DWORD, x in the low half (GetMessagePos, MAKEPOINT).
#define MAKEPOINT(l) (POINT{(int16_t)LOWORD(l), (int16_t)HIWORD(l)})
