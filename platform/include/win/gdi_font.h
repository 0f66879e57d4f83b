// GDI fonts and text: logical fonts, text output and measuring, font enumeration
// and the TrueType queries (outline metrics, glyph outlines, raw font tables).
//
// Records keep their Win16 layouts, byte-packed as the Win16 headers packed them:
// LOGFONT is 50 bytes, TEXTMETRIC 31, NEWTEXTMETRIC 41, OUTLINETEXTMETRIC 114
// (its four string fields are offsets from the start of the record), GLYPHMETRICS
// 12, TTPOLYGONHEADER 16, and a TTPOLYCURVE is 4 bytes plus 8 per point.
#pragma once

#include "win/types.h"

#define LF_FACESIZE 32
#define LF_FULLFACESIZE 64

#pragma pack(push, 1)

struct tagLOGFONT {
    int16_t lfHeight;        // < 0: character (em) height, > 0: cell height, 0: default
    int16_t lfWidth;         // average character width, 0: the face's own proportions
    int16_t lfEscapement;    // tenths of a degree, counter-clockwise from the x axis
    int16_t lfOrientation;
    int16_t lfWeight;        // FW_*
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
typedef tagLOGFONT LOGFONT;
typedef LOGFONT* LPLOGFONT;
static_assert(sizeof(LOGFONT) == 50, "Win16 LOGFONT is 50 bytes");

struct tagTEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
};
typedef tagTEXTMETRIC TEXTMETRIC;
typedef TEXTMETRIC* LPTEXTMETRIC;
static_assert(sizeof(TEXTMETRIC) == 31, "Win16 TEXTMETRIC is 31 bytes");

// What EnumFontFamilies hands over for a TrueType face: TEXTMETRIC's fields
// followed by four more.
struct tagNEWTEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
    DWORD ntmFlags;          // NTM_*
    UINT ntmSizeEM;          // em square, font units
    UINT ntmCellHeight;      // ascent + descent, font units
    UINT ntmAvgWidth;        // average width, font units
};
typedef tagNEWTEXTMETRIC NEWTEXTMETRIC;
typedef NEWTEXTMETRIC* LPNEWTEXTMETRIC;
static_assert(sizeof(NEWTEXTMETRIC) == 41, "Win16 NEWTEXTMETRIC is 41 bytes");

struct tagENUMLOGFONT {
    LOGFONT elfLogFont;
    char elfFullName[LF_FULLFACESIZE];
    char elfStyle[LF_FACESIZE];
};
typedef tagENUMLOGFONT ENUMLOGFONT;
static_assert(sizeof(ENUMLOGFONT) == 146, "Win16 ENUMLOGFONT is 146 bytes");

struct tagPANOSE {
    BYTE bFamilyType;
    BYTE bSerifStyle;
    BYTE bWeight;
    BYTE bProportion;
    BYTE bContrast;
    BYTE bStrokeVariation;
    BYTE bArmStyle;
    BYTE bLetterform;
    BYTE bMidline;
    BYTE bXHeight;
};
typedef tagPANOSE PANOSE;
static_assert(sizeof(PANOSE) == 10, "PANOSE is 10 bytes");

struct tagOUTLINETEXTMETRIC {
    UINT otmSize;            // bytes of the record and its strings
    TEXTMETRIC otmTextMetrics;
    BYTE otmFiller;
    PANOSE otmPanoseNumber;
    UINT otmfsSelection;
    UINT otmfsType;
    int16_t otmsCharSlopeRise;
    int16_t otmsCharSlopeRun;
    int16_t otmItalicAngle;  // tenths of a degree
    UINT otmEMSquare;        // font units per em
    int16_t otmAscent;
    int16_t otmDescent;
    UINT otmLineGap;
    UINT otmsCapEmHeight;
    UINT otmsXHeight;
    RECT otmrcFontBox;
    int16_t otmMacAscent;
    int16_t otmMacDescent;
    UINT otmMacLineGap;
    UINT otmusMinimumPPEM;
    POINT otmptSubscriptSize;
    POINT otmptSubscriptOffset;
    POINT otmptSuperscriptSize;
    POINT otmptSuperscriptOffset;
    UINT otmsStrikeoutSize;
    int16_t otmsStrikeoutPosition;
    int16_t otmsUnderscoreSize;
    int16_t otmsUnderscorePosition;
    // Offsets, from the start of this record, of NUL-terminated strings that
    // follow it (Win16 near pointers into the same buffer).
    WORD otmpFamilyName;
    WORD otmpFaceName;
    WORD otmpStyleName;
    WORD otmpFullName;
};
typedef tagOUTLINETEXTMETRIC OUTLINETEXTMETRIC;
typedef OUTLINETEXTMETRIC* LPOUTLINETEXTMETRIC;
static_assert(sizeof(OUTLINETEXTMETRIC) == 114, "Win16 OUTLINETEXTMETRIC is 114 bytes");

struct tagGLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin;   // upper left of the black box from the origin, y up
    int16_t gmCellIncX;
    int16_t gmCellIncY;
};
typedef tagGLYPHMETRICS GLYPHMETRICS;
typedef GLYPHMETRICS* LPGLYPHMETRICS;
static_assert(sizeof(GLYPHMETRICS) == 12, "Win16 GLYPHMETRICS is 12 bytes");

// A 16.16 fixed-point number.
struct tagFIXED {
    WORD fract;
    int16_t value;
};
typedef tagFIXED FIXED;
static_assert(sizeof(FIXED) == 4, "FIXED is 4 bytes");

struct tagMAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};
typedef tagMAT2 MAT2;
typedef MAT2* LPMAT2;

struct tagPOINTFX {
    FIXED x;
    FIXED y;
};
typedef tagPOINTFX POINTFX;

struct tagTTPOLYCURVE {
    UINT wType;              // TT_PRIM_LINE or TT_PRIM_QSPLINE
    UINT cpfx;               // points that follow
    POINTFX apfx[1];
};
typedef tagTTPOLYCURVE TTPOLYCURVE;
static_assert(sizeof(TTPOLYCURVE) == 12, "TTPOLYCURVE is 4 bytes and its points");

struct tagTTPOLYGONHEADER {
    DWORD cb;                // bytes of this header and its curves
    DWORD dwType;            // TT_POLYGON_TYPE
    POINTFX pfxStart;
};
typedef tagTTPOLYGONHEADER TTPOLYGONHEADER;
static_assert(sizeof(TTPOLYGONHEADER) == 16, "TTPOLYGONHEADER is 16 bytes");

#pragma pack(pop)

// Weights
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

// Character sets
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGEUL_CHARSET 129
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255

// Precisions and quality
#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7

#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define CLIP_MASK 0x0F
#define CLIP_LH_ANGLES 0x10
#define CLIP_TT_ALWAYS 0x20
#define CLIP_EMBEDDED 0x80

#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2

// Pitch and family
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// tmPitchAndFamily bits (TMPF_FIXED_PITCH set means a variable-pitch font)
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

// Font types given to enumeration callbacks
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

// NEWTEXTMETRIC ntmFlags
#define NTM_ITALIC 0x00000001L
#define NTM_BOLD 0x00000020L
#define NTM_REGULAR 0x00000040L

// Text alignment
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

// ExtTextOut options
#define ETO_GRAYED 0x0001
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// GetGlyphOutline formats and outline records
#define GGO_METRICS 0
#define GGO_BITMAP 1
#define GGO_NATIVE 2
#define TT_POLYGON_TYPE 24
#define TT_PRIM_LINE 1
#define TT_PRIM_QSPLINE 2

#define GDI_ERROR 0xFFFFFFFFUL

// ---------------------------------------------------------------------------
// Logical fonts

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outputPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR faceName);
HFONT CreateFontIndirect(const LOGFONT* logFont);

// Enumeration. EnumFonts and EnumFontFamilies with a NULL name call back once
// per typeface; with a name, once per style of that typeface. For TrueType
// faces the records are really an ENUMLOGFONT and a NEWTEXTMETRIC.
typedef int (CALLBACK* FONTENUMPROC)(const LOGFONT* logFont, const TEXTMETRIC* metrics, int fontType, LPARAM data);
int EnumFonts(HDC dc, LPCSTR faceName, FONTENUMPROC proc, LPARAM data);
int EnumFontFamilies(HDC dc, LPCSTR familyName, FONTENUMPROC proc, LPARAM data);

// ---------------------------------------------------------------------------
// Text output

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const int16_t* dx);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);
int SetTextJustification(HDC dc, int breakExtra, int breakCount);

// ---------------------------------------------------------------------------
// Measuring and font queries

// The extent of a string in logical units: cx in the low word, cy in the high.
DWORD GetTextExtent(HDC dc, LPCSTR text, int count);
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
BOOL GetCharWidth(HDC dc, UINT firstChar, UINT lastChar, int16_t* widths);
int GetTextFace(HDC dc, int count, LPSTR faceName);

// TrueType queries. GetOutlineTextMetrics answers the size needed when `metrics`
// is NULL, 0 on failure. GetGlyphOutline and GetFontData answer GDI_ERROR on
// failure.
UINT GetOutlineTextMetrics(HDC dc, UINT size, OUTLINETEXTMETRIC* metrics);
DWORD GetGlyphOutline(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size,
                      void* buffer, const MAT2* matrix);
// `table` is the four tag bytes in file order read as a little-endian DWORD
// ('cmap' is 0x70616D63); 0 means the whole font file.
DWORD GetFontData(HDC dc, DWORD table, DWORD offset, void* buffer, DWORD size);
