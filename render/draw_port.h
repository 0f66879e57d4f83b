// The drawing port: the 403-byte record every drawing procedure reads and
// updates (pen, patterns, colours, dashes, arrows, rotation, text style, the
// view's origin and scale, the device context and its clip region).
//
// basalt, mrsole and tool modules read the fields at these offsets directly, so
// the record is one packed structure and every offset is checked below. A port
// may sit at any address (the document's port is at an odd offset of its
// DocumentState), so multi-byte fields are read and written through the
// record, by value, never through a pointer to the field.
//
// Two 4-byte places cannot hold a pointer on this machine: `savedStates` holds
// the memory Handle of the last pushed copy, and `ownerPixMap` is a 32-bit
// reference that the pixel-map code gives out and resolves itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "core/memory.h"
#include "shapes/kinds/arrowheads.h"
#include "shapes/kinds/style_records.h"
#include "shell/palettes/color_model.h"
#include "win/types.h"

constexpr int32_t kDrawPortSize = 403;
constexpr int16_t kDocResolution = 72; // document units per inch

// Pattern kinds.
constexpr int16_t kPatternBits = 0;      // an 8x8 bit pattern
constexpr int16_t kPatternSolidFore = 1; // all 64 bits set
constexpr int16_t kPatternSolidBack = 2; // no bit set
constexpr int16_t kPatternTint = 4;      // fore and back mixed (indexes 155..253)

constexpr int16_t kPatternGivenBits = -1; // index of a pattern given by its bits

#pragma pack(push, 1)

// Pen or fill pattern state. gdiObject is the HPEN or HBRUSH made for it, 0
// when stale; a value of 1 or less is never deleted.
struct PortPattern {
    int16_t index; // 0 none, 1.. the document pattern list, 154.. tints, -1 given bits
    int16_t kind;
    uint8_t bits[8];
    uint16_t gdiObject;
};

// The port rotation, nine 16.16 values in rows. m02 holds the angle in tenths
// of a degree for the font escapement; m12 and m22 stay 0.
struct TransformMatrix {
    Fixed m00, m01, m02;
    Fixed m10, m11, m12;
    Fixed m20, m21, m22;
};

// Slot 14's argument: an arrow record followed by its ends word.
struct ArcArrowSetting {
    ArrowRecord arrows;
    int16_t ends;
};

struct DrawPort {
    int16_t penMode;         // +0   transfer mode, 0..15
    Fixed penWidth;          // +2   document units
    Fixed penWidthPixels;    // +6   window pixels in the high word
    Fixed penHeight;         // +10
    Fixed penHeightPixels;   // +14
    int32_t auxLong;         // +18  stored by slot 78, never read
    PortPattern penPattern;  // +22  its object is the HPEN
    PortPattern fillPattern; // +36  its object is the HBRUSH
    int16_t brushOriginX;    // +50  0..7
    int16_t brushOriginY;    // +52  0..7
    ColorStruct foreColor;   // +54
    ColorStruct backColor;   // +100
    uint8_t dashOn;          // +146
    int32_t dashPhase;       // +147
    DashRecord dash;         // +151 first word > 0: a real dash
    uint8_t arrowsOn;        // +209
    ArrowRecord arrows;      // +210
    int16_t arrowEnds;       // +240 1 end, 2 start, 4 label, 8 path walker
    uint8_t rotationOn;      // +242
    TransformMatrix rotation;  // +243
    int16_t textFont;        // +279
    int16_t textSize;        // +281 points
    int16_t textFace;        // +283 1 bold, 2 italic, 4 underline, 8 outline, 0x10 shadow, 0x80 strike
    int16_t textAlign;       // +285 code last given to slot 20
    LongPt penLocation;      // +287
    LongPt origin;           // +295 document point shown at window (0, 0)
    int16_t deviceKind;      // +303 0 window, 1 printer, 2 metafile, 3 output stream
    int16_t portType;        // +305 0 window, 1 pixel map, 2 pixel map of depth 1, 3 printer, 5 PostScript
    Fixed viewScaleH;        // +307 window pixels per document point
    Fixed viewScaleV;        // +311
    Fixed scaleH;            // +315 scale last given to slot 27
    Fixed scaleV;            // +319
    Fixed baseFactorH;       // +323 given scale / view scale
    Fixed baseFactorV;       // +327
    HDC dc;                  // +331 0: none
    int16_t dcBorrowed;      // +333 1: the DC belongs to the caller
    int16_t sessionDepth;    // +335 nested drawing sessions
    HRGN clipRegion;         // +337 0: none
    Handle savedStates;      // +339 last copy pushed by slot 52, 0 when none
    Handle fontCache;        // +343
    HWND window;             // +347 whose DC the session obtained
    int32_t fontEscapement;  // +349 tenths of a degree, 0..3599
    HFONT unrotatedFont;     // +353 the selected font without escapement
    Fixed spaceWidth;        // +355
    Fixed extraSpacing[3];   // +359 bit 0x100 of the first: text through a pixel map
    int16_t textScaleNumer[2]; // +371 horizontal, vertical
    int16_t textScaleDenom[2]; // +375
    uint16_t textFlags;      // +379 1 raster font, 2 double-byte, 4 nominal size
    uint8_t reserved381[4];  // +381
    int16_t lineCap;         // +385 1 round ends on program-stroked lines
    int16_t lineJoin;        // +387
    uint8_t reserved389[8];  // +389
    int16_t fillRule;        // +397 0 alternate, 1 winding
    uint32_t ownerPixMap;    // +399 the pixel map whose port this is, 0 when none
};

#pragma pack(pop)

static_assert(sizeof(PortPattern) == 14 && offsetof(PortPattern, kind) == 2
                  && offsetof(PortPattern, bits) == 4 && offsetof(PortPattern, gdiObject) == 12,
              "PortPattern is 14 bytes");
static_assert(sizeof(TransformMatrix) == 36 && offsetof(TransformMatrix, m10) == 12
                  && offsetof(TransformMatrix, m20) == 24 && offsetof(TransformMatrix, m22) == 32,
              "TransformMatrix is nine longs in rows");
static_assert(sizeof(ArcArrowSetting) == 32 && offsetof(ArcArrowSetting, ends) == 30,
              "arc arrow setting is a record and an ends word");
static_assert(sizeof(ColorStruct) == 46 && sizeof(DashRecord) == 58 && sizeof(ArrowRecord) == 30,
              "sub-records of the port");

static_assert(sizeof(DrawPort) == kDrawPortSize, "DrawPort is 403 bytes");
static_assert(offsetof(DrawPort, penWidth) == 2 && offsetof(DrawPort, penWidthPixels) == 6
              && offsetof(DrawPort, penHeight) == 10 && offsetof(DrawPort, penHeightPixels) == 14
              && offsetof(DrawPort, auxLong) == 18 && offsetof(DrawPort, penPattern) == 22
              && offsetof(DrawPort, fillPattern) == 36 && offsetof(DrawPort, brushOriginX) == 50
              && offsetof(DrawPort, brushOriginY) == 52 && offsetof(DrawPort, foreColor) == 54
              && offsetof(DrawPort, backColor) == 100 && offsetof(DrawPort, dashOn) == 146
              && offsetof(DrawPort, dashPhase) == 147 && offsetof(DrawPort, dash) == 151
              && offsetof(DrawPort, arrowsOn) == 209 && offsetof(DrawPort, arrows) == 210
              && offsetof(DrawPort, arrowEnds) == 240 && offsetof(DrawPort, rotationOn) == 242
              && offsetof(DrawPort, rotation) == 243,
              "DrawPort pen, pattern, colour, dash, arrow and rotation fields");
static_assert(offsetof(DrawPort, textFont) == 279 && offsetof(DrawPort, textSize) == 281
              && offsetof(DrawPort, textFace) == 283 && offsetof(DrawPort, textAlign) == 285
              && offsetof(DrawPort, penLocation) == 287 && offsetof(DrawPort, origin) == 295
              && offsetof(DrawPort, deviceKind) == 303 && offsetof(DrawPort, portType) == 305
              && offsetof(DrawPort, viewScaleH) == 307 && offsetof(DrawPort, viewScaleV) == 311
              && offsetof(DrawPort, scaleH) == 315 && offsetof(DrawPort, scaleV) == 319
              && offsetof(DrawPort, baseFactorH) == 323 && offsetof(DrawPort, baseFactorV) == 327
              && offsetof(DrawPort, dc) == 331 && offsetof(DrawPort, dcBorrowed) == 333
              && offsetof(DrawPort, sessionDepth) == 335 && offsetof(DrawPort, clipRegion) == 337
              && offsetof(DrawPort, savedStates) == 339 && offsetof(DrawPort, fontCache) == 343
              && offsetof(DrawPort, window) == 347,
              "DrawPort text, view and device fields");
static_assert(offsetof(DrawPort, fontEscapement) == 349 && offsetof(DrawPort, unrotatedFont) == 353
              && offsetof(DrawPort, spaceWidth) == 355 && offsetof(DrawPort, extraSpacing) == 359
              && offsetof(DrawPort, textScaleNumer) == 371
              && offsetof(DrawPort, textScaleDenom) == 375 && offsetof(DrawPort, textFlags) == 379
              && offsetof(DrawPort, reserved381) == 381 && offsetof(DrawPort, lineCap) == 385
              && offsetof(DrawPort, lineJoin) == 387 && offsetof(DrawPort, reserved389) == 389
              && offsetof(DrawPort, fillRule) == 397 && offsetof(DrawPort, ownerPixMap) == 399,
              "DrawPort font and stroke fields");

// Sub-records with an alignment of their own (colours, points, the dash) are
// read and written by copy: `LoadPortField<ColorStruct>(&port->foreColor)`.
template <typename T>
T LoadPortField(const void* field)
{
    T value;
    std::memcpy(&value, field, sizeof value);
    return value;
}
template <typename T>
void StorePortField(void* field, const T& value)
{
    std::memcpy(field, &value, sizeof value);
}

// The current port (program variable 259): every drawing procedure works on
// it. Null until InitPortGlobals has run.
DrawPort* CurrentPort();
void SetCurrentPort(DrawPort* port);

// The default pattern states and colours OpenDrawPort copies; built by
// InitPortGlobals.
const PortPattern& DefaultPenPattern();
const PortPattern& DefaultFillPattern();
const ColorStruct& DefaultForeColor();
const ColorStruct& DefaultBackColor();
// The identity rotation (m00 = m11 = 1.0, the rest 0).
TransformMatrix DefaultTransformMatrix();

// Builds the default pattern states and colours and makes the active
// document's port (inside its DocumentState) current. Called once by
// InitPortProcs.
void InitPortGlobals();

// Initialises any 403-byte block as a port drawing into dc (0: none), without
// making it current. Selects the stock black pen and white brush into dc.
void OpenDrawPort(DrawPort* port, HDC dc);
// Pops every pushed state and deletes the pen, brush and clip region the port
// owns. A port with pushed states must be current.
void CloseDrawPort(DrawPort* port);

// 72, the document units per inch.
int16_t GetDocResolution();

// Slots 52 and 53 on the current port. A push that finds no memory counts an
// overflow that the matching pop undoes, so pushes and pops stay paired.
void PortPushState();
void PortPopState();
// Outstanding overflows of pushes; for tests.
int32_t PortPushOverflowCount();

// The colours a port over a 1-bit pixel map compares its fore and back colours
// with: the map's back and fill colours as 0x00RRGGBB, 1 when known. The pixel
// map code resolves its own `ownerPixMap` references and registers this.
typedef int16_t (*PixMapColorsProc)(uint32_t ownerPixMap, uint32_t* back, uint32_t* fill);
void SetPixMapColorsProc(PixMapColorsProc proc);
