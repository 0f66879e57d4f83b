// GDI: device contexts, drawing objects, drawing, regions and clipping.
//
// Records keep their Win16 layouts (LOGPEN 10 bytes, LOGBRUSH 8, BITMAP 14,
// BITMAPINFOHEADER 40). Handles are 16-bit values from the GDI object table.
// Transfers (BitBlt, DIBs) are declared in win/gdi_transfer.h and palettes in
// win/gdi_palette.h, fonts and text in win/gdi_font.h; all are included at the
// end.
#pragma once

#include "win/types.h"

// ---------------------------------------------------------------------------
// Records

#pragma pack(push, 1)

struct tagLOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;     // only x is used
    COLORREF lopnColor;
};
typedef tagLOGPEN LOGPEN;
typedef LOGPEN* LPLOGPEN;
static_assert(sizeof(LOGPEN) == 10, "Win16 LOGPEN is 10 bytes");

struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    int16_t lbHatch;     // hatch style, or a handle/global handle for pattern brushes
};
typedef tagLOGBRUSH LOGBRUSH;
typedef LOGBRUSH* LPLOGBRUSH;
static_assert(sizeof(LOGBRUSH) == 8, "Win16 LOGBRUSH is 8 bytes");

struct tagBITMAP {
    int16_t bmType;
    int16_t bmWidth;
    int16_t bmHeight;
    int16_t bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    uint32_t bmBits;     // a 16:16 far pointer on Win16; 0 here, bits are reached through calls
};
typedef tagBITMAP BITMAP;
typedef BITMAP* LPBITMAP;
static_assert(sizeof(BITMAP) == 14, "Win16 BITMAP is 14 bytes");

struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
typedef tagRGBQUAD RGBQUAD;
static_assert(sizeof(RGBQUAD) == 4, "RGBQUAD is 4 bytes");

struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
typedef tagBITMAPINFOHEADER BITMAPINFOHEADER;
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");

struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
typedef tagBITMAPINFO BITMAPINFO;
typedef BITMAPINFO* LPBITMAPINFO;

struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
typedef tagPALETTEENTRY PALETTEENTRY;
typedef PALETTEENTRY* LPPALETTEENTRY;
static_assert(sizeof(PALETTEENTRY) == 4, "PALETTEENTRY is 4 bytes");

struct tagLOGPALETTE {
    WORD palVersion;     // 0x300
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};
typedef tagLOGPALETTE LOGPALETTE;
typedef LOGPALETTE* LPLOGPALETTE;

#pragma pack(pop)

#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L

// ---------------------------------------------------------------------------
// Constants

// Stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16

// GetObject kinds (for IsGDIObject)
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10

// Pen styles
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

// Brush styles and hatches
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5

#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Binary raster operations
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Background modes
#define TRANSPARENT 1
#define OPAQUE 2

// Polygon fill modes
#define ALTERNATE 1
#define WINDING 2

// Stretch modes
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR

// Mapping modes
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// Region kinds and combination modes
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Flood fill
#define FLOODFILLBORDER 0
#define FLOODFILLSURFACE 1

// Device capability indexes
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108

#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_METAFILE 5

#define CC_CIRCLES 0x0001
#define CC_PIE 0x0002
#define CC_CHORD 0x0004
#define CC_ELLIPSES 0x0008
#define CC_WIDE 0x0010
#define CC_STYLED 0x0020
#define CC_WIDESTYLED 0x0040
#define CC_INTERIORS 0x0080
#define CC_ROUNDRECT 0x0100

#define LC_POLYLINE 0x0002
#define LC_WIDE 0x0010
#define LC_STYLED 0x0020
#define LC_WIDESTYLED 0x0040
#define LC_INTERIORS 0x0080

#define PC_POLYGON 0x0001
#define PC_RECTANGLE 0x0002
#define PC_WINDPOLYGON 0x0004
#define PC_SCANLINE 0x0008
#define PC_WIDE 0x0010
#define PC_STYLED 0x0020
#define PC_WIDESTYLED 0x0040
#define PC_INTERIORS 0x0080

#define CP_RECTANGLE 0x0001
#define CP_REGION 0x0002

#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000

#define CLR_INVALID 0xFFFFFFFFUL

// ---------------------------------------------------------------------------
// Objects

HGDIOBJ GetStockObject(int object);
BOOL DeleteObject(HGDIOBJ object);
int GetObject(HGDIOBJ object, int count, void* buffer);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL UnrealizeObject(HGDIOBJ object);
// Answers the OBJ_* kind of a live GDI handle, or 0.
UINT IsGDIObject(HGDIOBJ object);

HPEN CreatePen(int style, int width, COLORREF colour);
HPEN CreatePenIndirect(const LOGPEN* pen);

HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateHatchBrush(int hatch, COLORREF colour);
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HBITMAP CreateDiscardableBitmap(HDC dc, int width, int height);
LONG GetBitmapBits(HBITMAP bitmap, LONG count, void* bits);
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits);
DWORD GetBitmapDimension(HBITMAP bitmap);
DWORD SetBitmapDimension(HBITMAP bitmap, int width, int height);

// ---------------------------------------------------------------------------
// Device contexts

HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int savedDC);
int GetDeviceCaps(HDC dc, int index);

int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
DWORD SetBrushOrg(HDC dc, int x, int y);
DWORD GetBrushOrg(HDC dc);

// Mapping. The Win16 forms answer the old value packed in a DWORD (x low).
int SetMapMode(HDC dc, int mode);
int GetMapMode(HDC dc);
DWORD SetWindowOrg(HDC dc, int x, int y);
DWORD GetWindowOrg(HDC dc);
DWORD SetWindowExt(HDC dc, int x, int y);
DWORD GetWindowExt(HDC dc);
DWORD SetViewportOrg(HDC dc, int x, int y);
DWORD GetViewportOrg(HDC dc);
DWORD SetViewportExt(HDC dc, int x, int y);
DWORD GetViewportExt(HDC dc);
DWORD OffsetWindowOrg(HDC dc, int x, int y);
DWORD OffsetViewportOrg(HDC dc, int x, int y);
DWORD ScaleWindowExt(HDC dc, int xNum, int xDenom, int yNum, int yDenom);
DWORD ScaleViewportExt(HDC dc, int xNum, int xDenom, int yNum, int yDenom);
BOOL DPtoLP(HDC dc, LPPOINT points, int count);
BOOL LPtoDP(HDC dc, LPPOINT points, int count);
DWORD GetDCOrg(HDC dc);

// ---------------------------------------------------------------------------
// Drawing

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);
DWORD MoveTo(HDC dc, int x, int y);
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
DWORD GetCurrentPosition(HDC dc);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL PolyPolygon(HDC dc, const POINT* points, const int16_t* counts, int polygons);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL Arc(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Pie(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
BOOL Chord(HDC dc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
void InvertRect(HDC dc, const RECT* rect);
// The focus frame: the rectangle's one-pixel edges inverted through a
// checkerboard, so that a second call takes it away again.
void DrawFocusRect(HDC dc, const RECT* rect);
BOOL FloodFill(HDC dc, int x, int y, COLORREF colour);
BOOL ExtFloodFill(HDC dc, int x, int y, COLORREF colour, UINT fillType);

typedef void (CALLBACK* LINEDDAPROC)(int x, int y, LPARAM data);
void LineDDA(int xStart, int yStart, int xEnd, int yEnd, LINEDDAPROC proc, LPARAM data);

// ---------------------------------------------------------------------------
// Regions and clipping

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgnIndirect(const RECT* rect);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
HRGN CreatePolyPolygonRgn(const POINT* points, const int16_t* counts, int polygons, int fillMode);
void SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
int OffsetRgn(HRGN region, int x, int y);
BOOL EqualRgn(HRGN region1, HRGN region2);
BOOL PtInRegion(HRGN region, int x, int y);
BOOL RectInRegion(HRGN region, const RECT* rect);
int GetRgnBox(HRGN region, LPRECT rect);
BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush);
BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height);
BOOL InvertRgn(HDC dc, HRGN region);
BOOL PaintRgn(HDC dc, HRGN region);

int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int OffsetClipRgn(HDC dc, int x, int y);
int GetClipBox(HDC dc, LPRECT rect);
BOOL PtVisible(HDC dc, int x, int y);
BOOL RectVisible(HDC dc, const RECT* rect);

#include "win/gdi_palette.h"
#include "win/gdi_transfer.h"

// Fonts and text.
#include "win/gdi_font.h"

// Metafiles.
#include "win/gdi_metafile.h"

// Printers and print jobs.
#include "win/gdi_print.h"
