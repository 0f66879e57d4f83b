// Windows metafiles in PostScript output: the metafile of a metafile object
// (or the one rendered for an OLE object) is played record by record, each
// record turned into a call of the port procedures, which write PostScript.
// Records without a PostScript equivalent leave a comment naming them. The
// metafile is placed into the object's rectangle by a scale and translation
// written before its first drawing record.
#pragma once

#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "core/memory.h"
#include "render/metafile_player.h"
#include "shell/palettes/color_model.h"
#include "win/types.h"

constexpr int32_t kMetaHeaderSize = 18;

// Object types of the table.
enum MetafileObjectType : int16_t {
    kMetaObjectFree = 0,
    kMetaObjectBrush = 1,
    kMetaObjectFont = 2,
    kMetaObjectPen = 3,
    kMetaObjectPatternBrush = 5,
    kMetaObjectPalette = 6,
};

struct MetafileObject {
    int16_t type;
    Handle data; // the object's record data, 0 when the entry is free
    HFONT font;  // fonts only
};

// A record as handed to the record procedure: its words (size, function,
// parameters) and how many bytes of it may be read.
struct MetafileRecord {
    const uint8_t* bytes;
    int32_t length;
};

// Answers nonzero to stop the play.
typedef uint8_t (*PSMetafileRecordProc)(const MetafileRecord* record, MetafileObject* table, int16_t* inUse,
                                      int16_t count);

// The state of the one metafile being played.
struct MetafilePlayState {
    LongPt windowOrigin;     // h x, v y
    Fixed sv;                // the object's height / the window's y extent
    Fixed sh;                // its width / the x extent
    Fixed width;             // the object's size in window coordinates
    Fixed height;
    uint8_t transformPending;
    uint8_t ignore;          // POSTSCRIPT_IGNORE: shapes and images left out
    uint8_t updateCurrentPosition;
    int16_t yDirection;      // -1 after a negative y scale
    int16_t backgroundMode;
    ColorStruct textColor;
    ColorStruct backColor;
};
MetafilePlayState* MetafilePlaying();

// Plays size bytes of metafile data (a placeable header first is allowed)
// into rect (window coordinates) through proc. 1 when proc stopped the play.
// A metafile of another type, without objects or with records that do not
// fit plays nothing more; "matrix currentmatrix" and "setmatrix" still pair.
uint8_t PlayMetafileAsPostScript(const uint8_t* data, int32_t size, const LongRect* rect, PSMetafileRecordProc proc);
// The record procedure of PostScript output; always 0.
uint8_t PSMetafileRecord(const MetafileRecord* record, MetafileObject* table, int16_t* inUse, int16_t count);

// Object-draw slots 12 and 13.
int32_t PSDrawMetafileObject(int16_t verb, int16_t object);
int32_t PSDrawExternalObject(int16_t verb, int16_t object);
