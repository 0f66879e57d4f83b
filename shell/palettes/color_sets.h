// Colour sets: ordered, named lists of colours with a name per colour and a
// selected range. Each document owns one (the current colour set), saved with
// it as the 'clrM' records 'CSet', 'CVal' and 'CNam' (id 100).
//
// The colours live in a handle of count 16-byte ColorSpec entries and the names
// in a handle of count counted strings back to back (an unnamed colour is one 0
// byte); entry i of one always goes with name i of the other.
//
// The 160-byte header is also the stored 'CSet' record, little-endian. Its two
// pointer fields cannot hold an address on this machine: they are kept 0, and
// the data are reached through the handles (ColorSetColors, ColorSetNames).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/memory.h"
#include "shell/palettes/color_model.h"

constexpr int kColorSetSize = 160;
constexpr int kColorSetNameMaxLength = 128;
constexpr uint16_t kColorSetShowNames = 4;
constexpr int32_t kColorSpecSize = 16;

#pragma pack(push, 2)
struct ColorSet {
    int32_t count;
    int32_t selectionStart;
    int32_t selectionEnd; // inclusive
    uint32_t colorsPointer; // unused here: always 0
    uint32_t namesPointer;  // unused here: always 0
    Handle colors;
    Handle names;
    uint16_t flags;
    uint8_t name[1 + kColorSetNameMaxLength + 1]; // counted, then a NUL
};
#pragma pack(pop)
static_assert(sizeof(ColorSet) == kColorSetSize && offsetof(ColorSet, colors) == 20 &&
              offsetof(ColorSet, names) == 24 && offsetof(ColorSet, flags) == 28 &&
              offsetof(ColorSet, name) == 30);

// The built-in colours of a new set.
extern const ColorSpec kWhiteColorSpec;
extern const ColorSpec kBlackColorSpec;

// The data of the set's handles, or null; valid until the handle is next resized.
ColorSpec* ColorSetColors(const ColorSet* set);
uint8_t* ColorSetNames(const ColorSet* set);

// Results are 1 for success and 0 for failure unless said. A set's handles are
// always its own or 0, so a record starts zeroed (ColorSet set = {}).
//
// InitEmptyColorSet takes the record as blank (it frees nothing); the whole-set
// builders InitNewColorSet and InitDefaultColorSet free the old handles first.
// CopyColorSet, InitNewColorSet and InitDefaultColorSet leave the set disposed
// when they fail.
int16_t InitEmptyColorSet(ColorSet* set);
void DisposeColorSet(ColorSet* set);
int16_t CopyColorSet(const ColorSet* source, ColorSet* destination);
int16_t CopyColorSetSelection(const ColorSet* source, ColorSet* destination);
// newSelectionEnd (may be null) receives the destination's new selection end.
int16_t ReplaceColorSetSelection(const ColorSet* source, ColorSet* destination, int32_t* newSelectionEnd);
// Replaces destination entries [destinationStart, destinationEnd) by source
// entries [sourceStart, sourceEnd); a null source with an empty range removes.
int16_t ReplaceColorSetRange(const ColorSet* source, int32_t sourceStart, int32_t sourceEnd,
                             ColorSet* destination, int32_t destinationStart, int32_t destinationEnd);
// The same on a bare colour array or name list in the handle *variable. Without
// a source the colour array still opens room for sourceEnd - sourceStart
// entries (for the caller to fill); the name list counts it as empty.
int16_t ReplaceColorSpecRange(const ColorSpec* source, int32_t sourceStart, int32_t sourceEnd, Handle* variable,
                              int32_t destinationStart, int32_t destinationEnd);
int16_t ReplaceColorNameRange(const uint8_t* source, int32_t sourceStart, int32_t sourceEnd, Handle* variable,
                              int32_t destinationStart, int32_t destinationEnd);
// The pointer advanced over n counted strings.
uint8_t* SkipCountedStrings(uint8_t* names, int32_t n);

int16_t InitNewColorSet(ColorSet* set);
// The "Default" set of the 256 colours of the active document's colour table.
int16_t InitDefaultColorSet(ColorSet* set);
// Writes the RGB of the first min(count, 256) colours into the colour table.
int16_t StoreColorSetInColorTable(const ColorSet* set);

int16_t GetColorSetEntry(const ColorSet* set, int32_t index, ColorStruct* color, int16_t withName);
// Replaces entry index, or appends when index is outside 0 to count - 1.
int16_t SetColorSetEntry(const ColorStruct* color, ColorSet* set, int32_t index, int16_t withName);
// The first entry equal to the colour's 16 bytes (and name, with matchName); -1 none.
int32_t FindColorSetEntry(const ColorStruct* color, const ColorSet* set, int16_t matchName);

// The active document's current colour set.
ColorSet* GetCurrentColorSet();

// The current set and the active document's records.
void LoadDocumentColorSet();
void SaveDocumentColorSet();
void RemoveDocumentColorSet();
// Whether the records hold the current set (or the set has nothing to store):
// false after a SaveDocumentColorSet that ran out of memory.
bool DocumentColorSetStored();
