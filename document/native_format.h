// The native document file (".mrs", and ".mrp" for the preferences document):
// a 56-byte header, in Intel order a thumbnail and a table of brush sizes, the
// settings block of the DocumentState, then every table and block the document
// owns in a fixed order, most of them optionally packed as compressed blocks.
//
// Intel order (little-endian) is the only one written; Macintosh-order files
// (big-endian, an older layout) are read and converted.
//
// Sections in file order, after the header:
//   thumbnail length L (u32) and L bytes (version 106 on, Intel only)
//   brush sizes 8-39 (32 x u32, Intel only)         settings block (2,148)
//   object table        block table      each block's used bytes
//   layer table         each layer's id list       view table
//   fill patterns       colour table (1,536)       document block (96)
//   brushes 0-7         brushes 8-39               spray shapes 0-19
//   reserved (486)      dash table (350, v101 on)  optional sizes (40, v103 on)
//   optional blocks 0-5 record-store index and heap (each u32 length, Intel)
// The settings block, the sizes and the thumbnail are never packed; the rest
// is packed section by section when the header's compression flag is set.
#pragma once

#include <cstdint>

#include "paint/screen_palette.h"  // kColorTableBytes, the colour table section

constexpr int32_t kNativeHeaderBytes = 56;
constexpr uint8_t kNativeVersion = 107;
constexpr uint8_t kLowestNativeVersion = 100;
constexpr uint8_t kHighestNativeVersion = 200;
constexpr uint8_t kIntelByteOrder = 1;
constexpr uint8_t kMacintoshByteOrder = 0;

// Version thresholds.
constexpr uint8_t kThumbnailVersion = 106;    // Intel files from here on carry a thumbnail
constexpr uint8_t kPageGridVersion = 105;     // below: the page grid is recomputed
constexpr uint8_t kDashTableVersion = 101;    // from here on: the dash table
constexpr uint8_t kOptionalBlockVersion = 103; // from here on: the optional blocks
constexpr uint8_t kOldPortVersion = 104;      // up to here: the port is rebuilt after a read

constexpr int32_t kHeaderBrushSlots = 8;
constexpr int32_t kTableBrushSlots = 32;      // brushes 8 to 39, sized by the block-size table
constexpr int32_t kBrushSizeTableBytes = kTableBrushSlots * 4;
constexpr int32_t kObjectTableSectionLimit = 2817962; // 32,767 records of 86 bytes
constexpr int32_t kBlockTableEntryBytes = 16;
constexpr int32_t kViewRecordBytes = 52;
constexpr int32_t kOldViewRecordBytes = 26;
constexpr int32_t kEmptyViewTableBytes = 10;
constexpr int32_t kDocumentBlockBytes = 96;
constexpr int32_t kReservedBlockBytes = 486;
constexpr int32_t kDashTableBytes = 350;
constexpr int32_t kOptionalBlockSlots = 10;
constexpr int32_t kOptionalBlocksUsed = 6;
constexpr int32_t kOptionalSizeTableBytes = kOptionalBlockSlots * 4;
constexpr int32_t kArrowheadEntryBytes = 34;
constexpr int32_t kHiddenContainerEntryBytes = 20;
constexpr int32_t kSettingsInFile = 2148;

// Optional blocks.
constexpr int32_t kOptionalDashes = 0;
constexpr int32_t kOptionalNamedColors = 1;
constexpr int32_t kOptionalArrowheads = 2;
constexpr int32_t kOptionalColorPairs = 3;
constexpr int32_t kOptionalFonts = 4;
constexpr int32_t kOptionalHiddenContainer = 5;

// Where the object table starts.
constexpr int32_t kIntelTableOffset = 2336;    // plus L, version 106 on
constexpr int32_t kOldIntelTableOffset = 2332; // below version 106
constexpr int32_t kMacintoshTableOffset = 2204;

struct NativeHeader {
    uint32_t objectTableBytes;
    uint32_t blockTableBytes;   // Macintosh order: the length of the one data block
    uint32_t layerTableBytes;
    uint32_t viewTableBytes;
    uint32_t brushBytes[kHeaderBrushSlots];
    uint32_t ninthBrushBytes;   // Macintosh order only; 0 when written
    uint8_t byteOrder;
    uint8_t version;
    uint16_t compressed;
};

// The header's 56 bytes in Intel order.
void EncodeNativeHeader(const NativeHeader& header, uint8_t* bytes);
// Reads 56 bytes already in Intel order.
void DecodeNativeHeader(const uint8_t* bytes, NativeHeader* header);
