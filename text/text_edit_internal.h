// What the editing session's files share: the stored form of a text object's
// data as the session reads and writes it, and the session's inner steps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fixed.h"
#include "core/memory.h"
#include "win/types.h"

#pragma pack(push, 1)

// The 38-byte head of a text object's data.
struct StoredTextHead {
    int16_t font;
    uint8_t face;
    uint8_t reserved3;
    int16_t size;
    uint16_t color[3];
    int16_t reserved12;
    uint16_t layoutMark;       // kExtendedLayoutMark in the extended layout
    int16_t justification;
    uint32_t textLength;
    int16_t transformKind;     // 0 none, 1-3 flips, 35 raw PostScript text
    int16_t rotation;
    uint32_t styleRecordSize;
    uint32_t lineMetricsSize;
    uint32_t styleTableSize;
};

// The 120-byte header of the extended layout; the seven blocks follow in the
// order of blockSizes.
struct StoredExtendedHeader {
    uint16_t version;
    uint8_t tag[4];
    uint32_t layoutFlags;
    int16_t lineCount;
    uint32_t blockSizes[7];
    Fixed extraLeading;
    Fixed lineSpacing;
    Fixed largestAscent;
    int32_t tabCount;
    int16_t maxWordSpacing;
    int16_t reservedWord;
    uint32_t zero[15];
};

#pragma pack(pop)

static_assert(sizeof(StoredTextHead) == 38 && offsetof(StoredTextHead, layoutMark) == 14
                  && offsetof(StoredTextHead, textLength) == 18 && offsetof(StoredTextHead, styleRecordSize) == 26
                  && offsetof(StoredTextHead, styleTableSize) == 34,
              "the text head is 38 bytes");
static_assert(sizeof(StoredExtendedHeader) == 120 && offsetof(StoredExtendedHeader, blockSizes) == 12
                  && offsetof(StoredExtendedHeader, extraLeading) == 40 && offsetof(StoredExtendedHeader, maxWordSpacing) == 56,
              "the extended header is 120 bytes");

constexpr uint32_t kStoredHeadSize = 38;
constexpr uint16_t kExtendedLayoutMark = 0x7071;
constexpr uint8_t kExtendedLayoutTag[4] = {0x54, 0x72, 0x52, 0x32};

// The blocks behind the extended header.
constexpr int kBlockLineStarts = 0;
constexpr int kBlockLineFlags = 1;
constexpr int kBlockLineWidths = 2;
constexpr int kBlockComputedTabs = 3;
constexpr int kBlockTabRuler = 4;
constexpr int kBlockExtension = 5;
constexpr int kBlockReserved = 6;
constexpr int kExtendedBlockCount = 7;
constexpr int kWrittenPartCount = 4;

// The older layout: 4-byte runs after a 20-byte fixed part, 18-byte styles,
// and a trailer of 20 bytes behind the line heights.
constexpr uint32_t kOlderRunOffset = 20;
constexpr uint32_t kOlderStyleSize = 18;
constexpr uint32_t kOlderTrailerSize = 20;

// The typing style block: a count and one style.
constexpr int32_t kTypingStyleSize = 2 + 50;

// While set, an empty text is kept at commit (old-data conversion).
void TESetKeepEmpty(int16_t keep);
// Set around the commit that paint mode's end makes.
void TESetLeavingPaint(uint8_t leaving);

// True when the owner is refitted by its stored size ratios after the edit
// of its attached text.
bool AttachedOwnerRefits(int16_t owner);
// Exchanges the records back after the edit: during it the owner's id holds
// the text and the text's id the owner. The owner's area is united into
// *invalid.
void RestoreAttachedTextOwner(int16_t ownerId, int16_t textId, int16_t refit, RECT* invalid);
