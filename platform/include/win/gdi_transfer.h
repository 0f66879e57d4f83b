// GDI transfers: BitBlt, StretchBlt, PatBlt and the DIB functions.
// Included by win/gdi.h, after the records and constants it uses.
#pragma once

#include "win/gdi.h"

// Ternary raster operations: the truth table in bits 16-23 (pattern, source,
// destination), the operation's encoding in the low word.
#define SRCCOPY 0x00CC0020UL
#define SRCPAINT 0x00EE0086UL
#define SRCAND 0x008800C6UL
#define SRCINVERT 0x00660046UL
#define SRCERASE 0x00440328UL
#define NOTSRCCOPY 0x00330008UL
#define NOTSRCERASE 0x001100A6UL
#define MERGECOPY 0x00C000CAUL
#define MERGEPAINT 0x00BB0226UL
#define PATCOPY 0x00F00021UL
#define PATPAINT 0x00FB0A09UL
#define PATINVERT 0x005A0049UL
#define DSTINVERT 0x00550009UL
#define BLACKNESS 0x00000042UL
#define WHITENESS 0x00FF0062UL

// DIB colour tables
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// CreateDIBitmap
#define CBM_INIT 0x04L

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanCount, const void* bits, const BITMAPINFO* info,
              UINT usage);
int GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT scanCount, void* bits, BITMAPINFO* info, UINT usage);
int SetDIBitsToDevice(HDC dc, int x, int y, int width, int height, int srcX, int srcY, UINT startScan,
                      UINT scanCount, const void* bits, const BITMAPINFO* info, UINT usage);
int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
HBRUSH CreateDIBPatternBrush(HGLOBAL packedDib, UINT usage);
