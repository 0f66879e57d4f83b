// GDI metafiles: recording GDI calls on a metafile DC into the Win16 metafile
// format, and playing the records back.
//
// A metafile is an 18-byte METAHEADER followed by records, each a 32-bit size in
// words, a 16-bit function and its parameters (in the reverse order of the call's
// arguments), ending with a META_EOF record of 3 words. Objects a metafile
// creates live in its object table: each creation takes the lowest free slot,
// and selection and deletion name the slot. Included by win/gdi.h.
#pragma once

#include "win/gdi.h"

#pragma pack(push, 1)

struct tagMETAHEADER {
    WORD mtType;        // MEMORYMETAFILE or DISKMETAFILE
    WORD mtHeaderSize;  // in words: 9
    WORD mtVersion;     // 0x0300 (0x0100 for metafiles without DIB records)
    DWORD mtSize;       // the whole metafile in words, header included
    WORD mtNoObjects;   // slots of the object table the records need
    DWORD mtMaxRecord;  // the largest record in words
    WORD mtNoParameters;
};
typedef tagMETAHEADER METAHEADER;
static_assert(sizeof(METAHEADER) == 18, "METAHEADER is 18 bytes");

struct tagMETARECORD {
    DWORD rdSize;       // in words, the size and function included
    WORD rdFunction;
    WORD rdParm[1];
};
typedef tagMETARECORD METARECORD;
typedef METARECORD* LPMETARECORD;

struct tagHANDLETABLE {
    HGDIOBJ objectHandle[1];
};
typedef tagHANDLETABLE HANDLETABLE;
typedef HANDLETABLE* LPHANDLETABLE;

// The clipboard's CF_METAFILEPICT block.
struct tagMETAFILEPICT {
    int16_t mm;
    int16_t xExt;
    int16_t yExt;
    HMETAFILE hMF;
};
typedef tagMETAFILEPICT METAFILEPICT;
typedef METAFILEPICT* LPMETAFILEPICT;
static_assert(sizeof(METAFILEPICT) == 8, "Win16 METAFILEPICT is 8 bytes");

#pragma pack(pop)

#define MEMORYMETAFILE 1
#define DISKMETAFILE 2

// Record functions. The high byte of the fixed-size ones is their parameter count.
#define META_EOF 0x0000
#define META_SAVEDC 0x001E
#define META_REALIZEPALETTE 0x0035
#define META_SETPALENTRIES 0x0037
#define META_CREATEPALETTE 0x00F7
#define META_SETBKMODE 0x0102
#define META_SETMAPMODE 0x0103
#define META_SETROP2 0x0104
#define META_SETRELABS 0x0105
#define META_SETPOLYFILLMODE 0x0106
#define META_SETSTRETCHBLTMODE 0x0107
#define META_SETTEXTCHAREXTRA 0x0108
#define META_RESTOREDC 0x0127
#define META_INVERTREGION 0x012A
#define META_PAINTREGION 0x012B
#define META_SELECTCLIPREGION 0x012C
#define META_SELECTOBJECT 0x012D
#define META_SETTEXTALIGN 0x012E
#define META_RESIZEPALETTE 0x0139
#define META_DIBCREATEPATTERNBRUSH 0x0142
#define META_DELETEOBJECT 0x01F0
#define META_CREATEPATTERNBRUSH 0x01F9
#define META_SETBKCOLOR 0x0201
#define META_SETTEXTCOLOR 0x0209
#define META_SETTEXTJUSTIFICATION 0x020A
#define META_SETWINDOWORG 0x020B
#define META_SETWINDOWEXT 0x020C
#define META_SETVIEWPORTORG 0x020D
#define META_SETVIEWPORTEXT 0x020E
#define META_OFFSETWINDOWORG 0x020F
#define META_OFFSETVIEWPORTORG 0x0211
#define META_LINETO 0x0213
#define META_MOVETO 0x0214
#define META_OFFSETCLIPRGN 0x0220
#define META_FILLREGION 0x0228
#define META_SETMAPPERFLAGS 0x0231
#define META_SELECTPALETTE 0x0234
#define META_CREATEPENINDIRECT 0x02FA
#define META_CREATEFONTINDIRECT 0x02FB
#define META_CREATEBRUSHINDIRECT 0x02FC
#define META_POLYGON 0x0324
#define META_POLYLINE 0x0325
#define META_SCALEWINDOWEXT 0x0410
#define META_SCALEVIEWPORTEXT 0x0412
#define META_EXCLUDECLIPRECT 0x0415
#define META_INTERSECTCLIPRECT 0x0416
#define META_ELLIPSE 0x0418
#define META_FLOODFILL 0x0419
#define META_RECTANGLE 0x041B
#define META_SETPIXEL 0x041F
#define META_FRAMEREGION 0x0429
#define META_ANIMATEPALETTE 0x0436
#define META_TEXTOUT 0x0521
#define META_POLYPOLYGON 0x0538
#define META_EXTFLOODFILL 0x0548
#define META_ROUNDRECT 0x061C
#define META_PATBLT 0x061D
#define META_ESCAPE 0x0626
#define META_CREATEREGION 0x06FF
#define META_ARC 0x0817
#define META_PIE 0x081A
#define META_CHORD 0x0830
#define META_BITBLT 0x0922
#define META_DIBBITBLT 0x0940
#define META_EXTTEXTOUT 0x0A32
#define META_STRETCHBLT 0x0B23
#define META_DIBSTRETCHBLT 0x0B41
#define META_SETDIBTODEV 0x0D33
#define META_STRETCHDIB 0x0F43

// Answers nonzero to go on enumerating.
typedef int (CALLBACK* MFENUMPROC)(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM data);

// A metafile DC recording into memory (name NULL) or into a file (a DOS path).
HDC CreateMetaFile(LPCSTR fileName);
// Ends the recording: the DC is gone and the metafile's handle is answered (0 on failure).
HMETAFILE CloseMetaFile(HDC dc);
BOOL DeleteMetaFile(HMETAFILE metafile);
// Reads a metafile file; 0 when it cannot be read or its header is not a metafile's.
HMETAFILE GetMetaFile(LPCSTR fileName);
// A copy in memory (name NULL) or in a file.
HMETAFILE CopyMetaFile(HMETAFILE metafile, LPCSTR fileName);
// The metafile's bytes in a new global block; the metafile handle is no longer valid.
HGLOBAL GetMetaFileBits(HMETAFILE metafile);
// A metafile made of a global block's bytes; the block belongs to the metafile
// from then on (it is freed here). 0 when the header is not a metafile's.
HMETAFILE SetMetaFileBits(HGLOBAL bits);

// Plays every record; FALSE when a record was damaged, unknown or failed.
BOOL PlayMetaFile(HDC dc, HMETAFILE metafile);
// Plays one record whose rdSize the caller vouches for; objects it creates go into
// the lowest free slot of `table` (of `objects` slots). FALSE when it failed.
BOOL PlayMetaFileRecord(HDC dc, HANDLETABLE* table, const METARECORD* record, UINT objects);
// Calls `proc` for each record with a zeroed object table; objects left in the
// table are deleted at the end. FALSE when the callback stopped or a record was damaged.
BOOL EnumMetaFile(HDC dc, HMETAFILE metafile, MFENUMPROC proc, LPARAM data);
