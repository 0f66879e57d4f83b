// The records behind the style registries of a document: the 58-byte dash
// record, its 60-byte registry element, the 8-byte colour pair, the default
// dash table, and the content keys the registries are searched by.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fixed.h"

constexpr int16_t kMaxDashLengths = 14;

#pragma pack(push, 2)
struct DashRecord {
    uint16_t count;                  // lengths, dash and gap alternating; at most 14
    Fixed lengths[kMaxDashLengths];
};
#pragma pack(pop)
static_assert(sizeof(DashRecord) == 58 && offsetof(DashRecord, lengths) == 2, "DashRecord is 58 bytes");

// A dash registry element: the record and two zero bytes.
struct DashRegistryEntry {
    DashRecord dash;
    uint8_t zero[2];
};
static_assert(sizeof(DashRegistryEntry) == 60, "dash registry elements are 60 bytes");

// Named-colour indexes of an object's foreground and background; 0 = none.
struct ColorPair {
    int32_t fore;
    int32_t back;
};
static_assert(sizeof(ColorPair) == 8 && offsetof(ColorPair, back) == 4, "ColorPair is two longs");

// The solid line: one length of 2047.0.
constexpr Fixed kSolidDashLength = 2047 * kFixedOne;
DashRecord SolidDashRecord();

// The six default dash patterns copied over a document's dash table at start-up.
constexpr int kDefaultDashCount = 6;
extern const DashRecord kDefaultDashTable[kDefaultDashCount];

// 1 when the counts are equal and so are the first `count` lengths. A count
// above 14 (from outside data) compares only as far as a record reaches.
int16_t DashRecordsEqual(const DashRecord* a, const DashRecord* b);

// The stored form of a dash: a 16-bit count and count 4-byte lengths,
// little-endian, at most 14. 1 when `size` bytes hold a valid record (copied
// into out, the rest zeroed), else 0.
int16_t ReadDashRecord(const uint8_t* bytes, int32_t size, DashRecord* out);

// The named-colour key: the first 17 + name length bytes of a 46-byte colour
// record (flags, RGB, CMYK, the name's length byte and characters; the length
// taken as at most 29). 1 when they agree.
constexpr int kColorStructSize = 46;
int16_t NamedColorKeysEqual(const uint8_t a[kColorStructSize], const uint8_t b[kColorStructSize]);
