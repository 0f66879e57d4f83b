// The DocumentState: everything one open drawing owns, reached through one
// fixed-size 8,716-byte record. Exactly one copy is active (the active block,
// core/active_document.h); every document window keeps a second copy in a
// handle, and switching documents swaps the two.
//
// Byte order is little-endian and there is no padding between fields. Bytes
// +6 to +2153 are the settings block saved in every native document, so their
// offsets are a file format; the static_asserts below pin them. The run-time
// part (+2154 on) keeps the same offsets so that numbered program variables
// and tool modules find their fields where they expect them. Handles are the
// 32-bit memory handles of core/memory.h and fit their 4-byte slots; the
// document's DCluster registries are native pointers and live in the active
// block beside this record (their 4-byte slots here stay 0).
//
// Fields that only later subsystems use are kept as reserved bytes at their
// offsets; they are copied and saved with the rest.
//
// The record is packed (alignment 1) and lies at an 8-byte boundary in the
// active block, so a 4-byte field at an offset of 2 mod 4 is not aligned:
// code that needs a Handle* or a struct pointer to such a field works on an
// aligned copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fixed.h"
#include "core/long_geometry.h"
#include "core/memory.h"
#include "win/types.h"

constexpr int32_t kDocumentStateBytes = 8716;

// Settings block: saved with every native document; a reader restores its
// first 2,100 bytes.
constexpr int32_t kSettingsBlockOffset = 6;
constexpr int32_t kSettingsBlockSize = 2148;
constexpr int32_t kSettingsRestoredSize = 2100;

constexpr int32_t kLayerRecordBytes = 42;
constexpr int32_t kTextAttributesBytes = 38;
constexpr int32_t kMeasurementUnitBytes = 44;
constexpr int32_t kDrawPortBytes = 403;
constexpr int32_t kColorSetBytes = 160;
constexpr int32_t kBrushShapeSlots = 40;
constexpr int32_t kSprayShapeSlots = 20;
constexpr int32_t kGuideSlots = 32;
constexpr int32_t kUndoBufferSlots = 3;
// The file dialogs return paths of up to 259 characters; the 64 bytes older
// layouts gave the path would cut them, so the field takes 260 bytes of the
// run-time part (none of it is saved).
constexpr int32_t kDocumentPathBytes = 260;
constexpr int32_t kSavedBlockBytes = 350;

// 80-bit extended real as stored (little-endian, see core/extended.h).
struct StoredExtended {
    uint8_t bytes[10];
};

struct StoredRGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

struct StoredRect { // a Win16 RECT
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

#pragma pack(push, 1)

// What a text undo step keeps of the edit record besides its text and styles.
struct UndoTextFields {
    int32_t extraLeading;
    int32_t lineSpacing;
    int16_t justification;
    int16_t noWrap;  // given to the text when an undo has to make it again
};

struct DocumentState {
    // Run-time header (not saved).
    uint32_t portValue;             // +0 the window's port value
    uint8_t reserved4[2];           // +4

    // Settings block.
    int32_t objectDataBlockCount;   // +6 entries of the object data block table
    Fixed resolution;               // +10 dots per inch (var 149)
    StoredExtended layoutSpacing;   // +14 (var 143)
    int16_t gridOriginH;            // +24 whole points (var 151 with the next)
    int16_t gridOriginV;            // +26
    uint8_t gridShown;              // +28 (var 148)
    uint8_t redrawFlag;             // +29 (var 237)
    uint8_t rulersShown;            // +30 (var 104)
    uint8_t displayFlag238;         // +31 (var 238)
    uint8_t reserved32;             // +32
    uint8_t pageLayoutFlags;        // +33 bit 7: page tiles with gaps (var 242)
    uint8_t bitmapDisplayFlag;      // +34 (var 293)
    uint8_t var233;                 // +35
    uint16_t viewOptions;           // +36
    int16_t var120Values[10];       // +38 (var 120)
    int16_t duplicateState;         // +58
    LongRect duplicateSource;       // +60 source rectangle of the last duplicate
    int16_t freeObjectHead;         // +76 head of the free object list (var 80)
    int16_t pointEditWord;          // +78
    int16_t dashScaling;            // +80 (var 57)
    int16_t rulerWord82;            // +82 (var 177)
    int16_t rulerWord84;            // +84 (var 235)
    int16_t rulerWord86;            // +86
    int16_t rulerUnit;              // +88 ruler unit number (var 150)
    int16_t rulerWord90;            // +90 (var 236)
    StoredExtended gridFraction;    // +92 (var 146)
    int16_t var199;                 // +102
    int16_t pageColumns;            // +104 printer pages across (var 33)
    int16_t pageRows;               // +106 printer pages down (var 34)
    uint8_t reserved108[4];         // +108
    int16_t arrowheadIndex;         // +112 (var 95)
    int16_t zoomWord;               // +114 (var 234)
    int16_t var124;                 // +116
    int16_t fillPatternCount;       // +118 patterns in the fill-pattern list (var 45)
    int16_t var136;                 // +120
    int16_t dashIndex;              // +122 (var 106)
    StoredExtended gridSpacing;     // +124 0 = no grid (var 140)
    uint8_t flag134;                // +134
    uint8_t searchAllLayers;        // +135 (var 230)
    StoredRGBColor foreColor;       // +136 (var 42)
    StoredRGBColor backColor;       // +142 (var 41)
    uint8_t reserved148[2];         // +148
    int16_t hiddenContainer;        // +150 object number, -1 none (var 97)
    int16_t var65;                  // +152
    int16_t var66;                  // +154
    int16_t undoSavedState;         // +156 kind-dependent saved word (var 154)
    int16_t undoCopyObject;         // +158 (var 75)
    int16_t textEditState;          // +160
    int16_t fillIndex;              // +162 (var 153)
    int16_t penWidth;               // +164 integer part (var 37)
    int16_t penHeight;              // +166 integer part (var 36)
    int16_t penHeightFraction;      // +168 (var 122)
    int16_t penWidthFraction;       // +170 (var 121)
    int16_t penPatternIndex;        // +172 (var 4)
    int16_t penMode;                // +174 the pen mode, kept at 8 or more (var 3)
    int16_t objectCapacity;         // +176 object table capacity in records (var 55)
    int16_t objectCount;            // +178 records in use, the next number (var 7)
    int16_t layerListEntries;       // +180 current layer's id list, count + 1 (var 61)
    int16_t freeObjectCount;        // +182 (var 78)
    int16_t toolNumber;             // +184 (var 6)
    int16_t mode;                   // +186 29 drawing, 30 paint editing (var 29)
    int16_t toolCursor;             // +188 (var 329)
    int16_t selectionState;         // +190 -1 none, 1 objects, 97 effect handles (var 43)
    int16_t paintObject;            // +192 paint object being edited (var 35)
    int16_t brushShapeIndex;        // +194 (var 0)
    int16_t documentListWord;       // +196
    int16_t colorPairIndex;         // +198 (var 160)
    int16_t paintSelection;         // +200 (var 223)
    uint8_t reserved202[2];         // +202
    int16_t var138;                 // +204
    int16_t effectWord190;          // +206 special-effect state (var 190)
    int16_t effectWord168;          // +208 (var 168)
    int16_t effectWord170;          // +210 (var 170)
    int16_t currentLayer;           // +212 (var 5)
    int16_t layerCount;             // +214 (var 26)
    int16_t redrawFromLayer;        // +216 (var 40)
    int16_t viewCount;              // +218 named views
    int16_t rulerOriginH;           // +220
    int16_t rulerOriginV;           // +222
    uint8_t reserved224[704];       // +224
    int16_t word928;                // +928
    uint8_t reserved930[52];        // +930
    uint8_t currentLayerRecord[kLayerRecordBytes];  // +982 (var 64)
    uint8_t textAttributes[kTextAttributesBytes];   // +1024 (var 8)
    uint8_t reserved1062[54];       // +1062
    uint8_t textRect[8];            // +1116 (var 198)
    uint8_t reserved1124[8];        // +1124
    uint8_t measurementUnit[kMeasurementUnitBytes]; // +1132 (var 76)
    int16_t pageWords[4];           // +1176 page size and count (vars 109-112)
    uint8_t reserved1184[180];      // +1184
    int16_t gridSnapAxes;           // +1364 bit 0 horizontal, bit 1 vertical (var 141)
    int16_t rulerUnitWord;          // +1366 (var 107)
    uint8_t rulerUnitRecords[264];  // +1368 (var 275)
    uint8_t gridFractionText[20];   // +1632 counted string (var 147)
    uint8_t unitLabels[40];         // +1652 (var 105)
    uint32_t sprayShapes[kSprayShapeSlots]; // +1692 handles; byte sizes while writing (var 54)
    Fixed verticalGuides[kGuideSlots];      // +1772 0 = empty slot (var 283)
    Fixed horizontalGuides[kGuideSlots];    // +1900 (var 284)
    int16_t guidesOn;               // +2028
    int16_t var126;                 // +2030
    int16_t var127;                 // +2032
    int16_t var128;                 // +2034
    Fixed duplicateOffsetH;         // +2036 (var 130)
    Fixed duplicateOffsetV;         // +2040 (var 131)
    int16_t measurementPrecision;   // +2044 (var 129)
    int16_t var132;                 // +2046
    int16_t var125;                 // +2048
    int16_t layerFlagsCopy;         // +2050 byte +8 of the current layer's record
    uint8_t reserved2052[2];        // +2052
    LongRect pageRect;              // +2054
    uint8_t reserved2070[12];       // +2070
    int32_t recordStoreLong;        // +2082
    int32_t fileCommandLong;        // +2086
    int16_t displayResolution;      // +2090 display dots per inch at start-up
    int16_t words2092[2];           // +2092
    int16_t var133;                 // +2096
    int16_t var134;                 // +2098
    int16_t measurementFormat;      // +2100 (var 108)
    int16_t hitTestOption;          // +2102 (var 94)
    int16_t var135;                 // +2104
    int16_t changeCount;            // +2106 0 = unchanged (var 58)
    int16_t sprayShapeIndex;        // +2108 (var 200)
    int16_t var201Words[20];        // +2110 (var 201)
    int16_t textState;              // +2150 (var 13)
    int16_t word2152;               // +2152

    // Run-time part.
    uint8_t reserved2154[4];        // +2154
    uint32_t colorTable;            // +2158 256 x three 16-bit channels
    uint32_t documentBlock;         // +2162 96 bytes
    int32_t fileTypeIndex;          // +2166 index in the save-type list, -1 none
    char filePath[kDocumentPathBytes]; // +2170 NUL-terminated (var 77)
    uint8_t pageGeometry[24];       // +2430 print/page_grid.h
    uint8_t reserved2454[60];       // +2454
    uint32_t textEditRecord;        // +2514
    uint8_t reserved2518[20];       // +2518
    uint32_t viewPortValue;         // +2538
    uint16_t horizontalScrollBar;   // +2542 the document window's scroll bars
    uint16_t verticalScrollBar;     // +2544
    uint8_t reserved2546[8];        // +2546
    uint32_t textPasteScratch;      // +2554
    uint32_t objectDataScratch;     // +2558
    uint8_t reserved2562[4];        // +2562
    uint32_t effectState;           // +2566 (var 336)
    uint8_t reserved2570[4];        // +2570
    uint32_t handle2574;            // +2574 82 bytes at first
    uint32_t objectTable;           // +2578
    uint32_t layerTable;            // +2582
    uint32_t viewTable;             // +2586 52-byte view records
    uint32_t brushShapes[kBrushShapeSlots]; // +2590
    uint32_t objectDataBlockTable;  // +2750
    uint32_t fillPatternList;       // +2754
    uint32_t undoBuffers[kUndoBufferSlots]; // +2758 (vars 345-347)
    uint8_t reserved2770[4];        // +2770
    uint32_t flattenedObjectData;   // +2774 (var 274 is its low word)
    uint8_t reserved2778[66];       // +2778
    int16_t wireFrame;              // +2844 (var 51)
    uint8_t reserved2846[2];        // +2846
    int16_t displayFlag53;          // +2848 (var 53)
    uint8_t reserved2850[20];       // +2850
    StoredExtended rotation314;     // +2870 (var 314)
    StoredExtended rotation313;     // +2880 (var 313)
    uint8_t reserved2890[14];       // +2890
    int16_t var333;                 // +2904
    uint8_t reserved2906[4072];     // +2906
    // The toolbox's state of this document: the item each group button
    // shows, the lasso and marquee variants (less 1), what the freehand tool
    // makes, the line tool's continuation word, the tool the eraser replaced,
    // and the depth (high nibble) and resolution (low nibble) of new paint
    // objects.
    int16_t paintGroupItem;         // +6978
    int16_t objectGroupItem;        // +6980
    int16_t effectGroupItem;        // +6982
    uint8_t lassoVariant;           // +6984
    uint8_t marqueeVariant;         // +6985
    int16_t freehandResult;         // +6986
    int16_t lineContinuation;       // +6988
    int16_t toolBeforeEraser;       // +6990
    uint8_t paintObjectFormat;      // +6992
    uint8_t reserved6993[9];        // +6993
    int16_t textEditWords[5];       // +7002
    int16_t paintTextObject;        // +7012 text typed over the edited paint object, 0 none
    uint8_t reserved7014[10];       // +7014
    int16_t paintSelectionFlag;     // +7024 (var 19)
    uint8_t reserved7026[4];        // +7026
    uint8_t floatingSelection[8];   // +7030
    uint8_t reserved7038[188];      // +7038
    int16_t editedTextObject;       // +7226 -1 none (var 46)
    int16_t word7228;               // +7228
    int16_t word7230;               // +7230
    int16_t undoRefusedKind;        // +7232 kind whose save failed, 0 none (var 69)
    int16_t undoLayerPairs[4];      // +7234 (entry count, layer index) of source and target
    int16_t undoSavedCount;         // +7242 kind-dependent saved count
    uint8_t reserved7244[2];        // +7244
    int16_t undoObjects[2];         // +7246
    StoredRect undoRect;            // +7250 a text step's bounds, or the guide or paint undo record
    uint8_t reserved7258[2];        // +7258
    int16_t undoKind;               // +7260 (var 74)
    int16_t undoTargetObject;       // +7262 the one object of kinds 2, 3, 9, 11, 17, 18 (var 243)
    uint32_t creationTime;          // +7264 milliseconds (var 59)
    UndoTextFields undoTextFields;  // +7268 of a text step
    uint8_t reserved7280[118];      // +7280
    uint8_t var70;                  // +7398
    uint8_t var103;                 // +7399
    uint8_t snapFlag;               // +7400
    uint8_t reserved7401[8];        // +7401
    uint32_t toolModuleCode;        // +7409 four-character code (var 252)
    uint8_t reserved7413[302];      // +7413
    uint32_t dashRegistrySlot;      // +7715 the pointer is ActiveDocumentBlock::dashRegistry
    uint32_t namedColorSlot;        // +7719 ... ::namedColorRegistry (var 251)
    uint32_t pointEditSlot;         // +7723 ... ::pointEditList
    int32_t var175;                 // +7727
    uint8_t var174;                 // +7731
    uint8_t undoAllLayersFlag;      // +7732 var 174 at the save (var 185)
    uint8_t reserved7733[2];        // +7733
    uint32_t arrowheadTable;        // +7735 34-byte entries
    int16_t arrowheadCount;         // +7739
    uint8_t reserved7741[14];       // +7741
    uint32_t colorPairSlot;         // +7755 ... ::colorPairRegistry (var 250)
    uint32_t fontTableSlot;         // +7759 ... ::fontTable (var 302)
    uint8_t reserved7763[4];        // +7763
    uint32_t viewBackingStore;      // +7767
    int16_t var244;                 // +7771
    uint8_t reserved7773[10];       // +7773
    uint8_t drawPort[kDrawPortBytes];   // +7783
    uint8_t colorSet[kColorSetBytes];   // +8186
    int16_t undoNewGroup;           // +8346 container of the last Group (var 166)
    int16_t undoDissolvedGroup;     // +8348 group an undo took apart (var 165)
    uint32_t placeSlot;             // +8350 the pointer is ActiveDocumentBlock::placePointer
    uint32_t hiddenContainerTable;  // +8354 20 bytes per child beyond the 32nd
    int16_t savedBlockWord;         // +8358 (var 123)
    uint8_t dashTable[kSavedBlockBytes - 2]; // +8360 six 58-byte dash records (var 172)
    uint32_t recordStore[2];        // +8708 the document record store's handles
};

#pragma pack(pop)

static_assert(sizeof(DocumentState) == kDocumentStateBytes, "DocumentState is 8,716 bytes");

// The settings block is file format.
static_assert(offsetof(DocumentState, objectDataBlockCount) == 6);
static_assert(offsetof(DocumentState, resolution) == 10);
static_assert(offsetof(DocumentState, layoutSpacing) == 14);
static_assert(offsetof(DocumentState, gridOriginH) == 24);
static_assert(offsetof(DocumentState, gridShown) == 28);
static_assert(offsetof(DocumentState, pageLayoutFlags) == 33);
static_assert(offsetof(DocumentState, var120Values) == 38);
static_assert(offsetof(DocumentState, duplicateSource) == 60);
static_assert(offsetof(DocumentState, freeObjectHead) == 76);
static_assert(offsetof(DocumentState, rulerUnit) == 88);
static_assert(offsetof(DocumentState, gridFraction) == 92);
static_assert(offsetof(DocumentState, pageColumns) == 104);
static_assert(offsetof(DocumentState, arrowheadIndex) == 112);
static_assert(offsetof(DocumentState, fillPatternCount) == 118);
static_assert(offsetof(DocumentState, gridSpacing) == 124);
static_assert(offsetof(DocumentState, foreColor) == 136);
static_assert(offsetof(DocumentState, backColor) == 142);
static_assert(offsetof(DocumentState, hiddenContainer) == 150);
static_assert(offsetof(DocumentState, fillIndex) == 162);
static_assert(offsetof(DocumentState, penMode) == 174);
static_assert(offsetof(DocumentState, objectCapacity) == 176);
static_assert(offsetof(DocumentState, freeObjectCount) == 182);
static_assert(offsetof(DocumentState, selectionState) == 190);
static_assert(offsetof(DocumentState, var138) == 204);
static_assert(offsetof(DocumentState, currentLayer) == 212);
static_assert(offsetof(DocumentState, rulerOriginV) == 222);
static_assert(offsetof(DocumentState, word928) == 928);
static_assert(offsetof(DocumentState, currentLayerRecord) == 982);
static_assert(offsetof(DocumentState, textAttributes) == 1024);
static_assert(offsetof(DocumentState, textRect) == 1116);
static_assert(offsetof(DocumentState, measurementUnit) == 1132);
static_assert(offsetof(DocumentState, pageWords) == 1176);
static_assert(offsetof(DocumentState, gridSnapAxes) == 1364);
static_assert(offsetof(DocumentState, rulerUnitRecords) == 1368);
static_assert(offsetof(DocumentState, gridFractionText) == 1632);
static_assert(offsetof(DocumentState, unitLabels) == 1652);
static_assert(offsetof(DocumentState, sprayShapes) == 1692);
static_assert(offsetof(DocumentState, verticalGuides) == 1772);
static_assert(offsetof(DocumentState, horizontalGuides) == 1900);
static_assert(offsetof(DocumentState, guidesOn) == 2028);
static_assert(offsetof(DocumentState, duplicateOffsetH) == 2036);
static_assert(offsetof(DocumentState, measurementPrecision) == 2044);
static_assert(offsetof(DocumentState, layerFlagsCopy) == 2050);
static_assert(offsetof(DocumentState, pageRect) == 2054);
static_assert(offsetof(DocumentState, recordStoreLong) == 2082);
static_assert(offsetof(DocumentState, displayResolution) == 2090);
static_assert(offsetof(DocumentState, measurementFormat) == 2100);
static_assert(offsetof(DocumentState, changeCount) == 2106);
static_assert(offsetof(DocumentState, var201Words) == 2110);
static_assert(offsetof(DocumentState, word2152) == 2152);
static_assert(offsetof(DocumentState, reserved2154) == kSettingsBlockOffset + kSettingsBlockSize);

// The run-time part keeps the offsets tool modules and program variables use.
static_assert(offsetof(DocumentState, colorTable) == 2158);
static_assert(offsetof(DocumentState, filePath) == 2170);
static_assert(offsetof(DocumentState, pageGeometry) == 2430);
static_assert(offsetof(DocumentState, textEditRecord) == 2514);
static_assert(offsetof(DocumentState, viewPortValue) == 2538);
static_assert(offsetof(DocumentState, horizontalScrollBar) == 2542);
static_assert(offsetof(DocumentState, verticalScrollBar) == 2544);
static_assert(offsetof(DocumentState, textPasteScratch) == 2554);
static_assert(offsetof(DocumentState, effectState) == 2566);
static_assert(offsetof(DocumentState, handle2574) == 2574);
static_assert(offsetof(DocumentState, objectTable) == 2578);
static_assert(offsetof(DocumentState, viewTable) == 2586);
static_assert(offsetof(DocumentState, brushShapes) == 2590);
static_assert(offsetof(DocumentState, objectDataBlockTable) == 2750);
static_assert(offsetof(DocumentState, fillPatternList) == 2754);
static_assert(offsetof(DocumentState, undoBuffers) == 2758);
static_assert(offsetof(DocumentState, flattenedObjectData) == 2774);
static_assert(offsetof(DocumentState, wireFrame) == 2844);
static_assert(offsetof(DocumentState, displayFlag53) == 2848);
static_assert(offsetof(DocumentState, rotation314) == 2870);
static_assert(offsetof(DocumentState, var333) == 2904);
static_assert(offsetof(DocumentState, paintGroupItem) == 6978);
static_assert(offsetof(DocumentState, paintObjectFormat) == 6992);
static_assert(offsetof(DocumentState, textEditWords) == 7002);
static_assert(offsetof(DocumentState, paintSelectionFlag) == 7024);
static_assert(offsetof(DocumentState, floatingSelection) == 7030);
static_assert(offsetof(DocumentState, editedTextObject) == 7226);
static_assert(offsetof(DocumentState, undoRefusedKind) == 7232);
static_assert(offsetof(DocumentState, undoLayerPairs) == 7234);
static_assert(offsetof(DocumentState, undoSavedCount) == 7242);
static_assert(offsetof(DocumentState, undoObjects) == 7246);
static_assert(offsetof(DocumentState, undoRect) == 7250);
static_assert(offsetof(DocumentState, undoKind) == 7260);
static_assert(offsetof(DocumentState, creationTime) == 7264);
static_assert(offsetof(DocumentState, undoTextFields) == 7268);
static_assert(offsetof(DocumentState, var70) == 7398);
static_assert(offsetof(DocumentState, toolModuleCode) == 7409);
static_assert(offsetof(DocumentState, dashRegistrySlot) == 7715);
static_assert(offsetof(DocumentState, var175) == 7727);
static_assert(offsetof(DocumentState, arrowheadTable) == 7735);
static_assert(offsetof(DocumentState, colorPairSlot) == 7755);
static_assert(offsetof(DocumentState, viewBackingStore) == 7767);
static_assert(offsetof(DocumentState, var244) == 7771);
static_assert(offsetof(DocumentState, drawPort) == 7783);
static_assert(offsetof(DocumentState, colorSet) == 8186);
static_assert(offsetof(DocumentState, undoNewGroup) == 8346);
static_assert(offsetof(DocumentState, placeSlot) == 8350);
static_assert(offsetof(DocumentState, hiddenContainerTable) == 8354);
static_assert(offsetof(DocumentState, savedBlockWord) == 8358);
static_assert(offsetof(DocumentState, dashTable) == 8360);
static_assert(offsetof(DocumentState, recordStore) == 8708);

// The active document's record (the first member of the active block).
DocumentState& TheDocumentState();

// The handle in the slot at `offset` of the active record, read and written
// by value (slots are not 4-byte aligned); DisposeStateHandle frees it, when
// there is one, and empties the slot.
Handle LoadStateHandle(size_t offset);
void StoreStateHandle(size_t offset, Handle value);
void DisposeStateHandle(size_t offset);

// SetHandleSizeByRef on the handle slot at `offset` of the active record
// (slots are not 4-byte aligned, so no Handle* to them may be formed).
int16_t ResizeStateHandle(size_t offset, int32_t newSize);

// Creation and disposal of the active document. Results are 0 ok, 1 out of
// memory, as the file commands expect.

constexpr int16_t kMakeNewStorage = 0;
constexpr int16_t kResetStorage = 1;

// Sets the active record to a new document's defaults and makes (mode 0) or
// resets (mode 1) its storage, first layer, objects 0 and 1, the hidden
// container and the registries. On 1 the state is half made: the caller
// disposes it with DisposeDocumentData(0).
int16_t InitDocumentDefaults(int16_t mode);

// Every handle of a new document at its initial size; the first failure
// answers 1 and leaves the handles made so far in their slots.
int16_t NewDocumentStorage();
// The existing handles resized back to their initial sizes; 1 when a resize
// failed.
int16_t ResetDocumentStorage();

// Sets every handle and pointer slot of the active document to 0 without
// freeing anything.
void ClearDocumentGlobals();

// The document record store (set B) lives in the record store's globals while
// its document is active; these move its handles and counts between those
// globals and the record (+8708 and +2082: live entries low word, allocated
// high word), as a document switch or a save needs.
void SaveDocRecordStoreToState();
void LoadDocRecordStoreFromState();

// Frees everything the active document owns (only the slots that are not 0),
// then, for a window, its state copy; ends with ClearDocumentGlobals.
void DisposeDocumentData(HWND window);
