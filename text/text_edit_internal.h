// What the editing session's files share: the order of the blocks of the
// extended layout, the older layout's sizes, and the session's inner steps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fixed.h"
#include "core/memory.h"
#include "win/types.h"

// The blocks behind the extended header.
constexpr int kBlockLineStarts = 0;
constexpr int kBlockLineFlags = 1;
constexpr int kBlockLineWidths = 2;
constexpr int kBlockComputedTabs = 3;
constexpr int kBlockTabRuler = 4;
constexpr int kBlockExtension = 5;
constexpr int kBlockReserved = 6;
constexpr int kExtendedBlockCount = 7;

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
