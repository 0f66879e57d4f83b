// The document font table: text names its fonts by number, the 1-based index
// of an entry here. Entries are only ever added while a document is open, so
// a number keeps its meaning; the table travels with copied objects as a
// transferred font list so their numbers can be rewritten in the receiver.
#pragma once

#include <cstdint>

#include "core/memory.h"

class DCluster;

constexpr uint16_t kFontNotInstalled = 0x8000;
constexpr int16_t kFontNameBytes = 128;

#pragma pack(push, 1)
struct DocFontEntry {
    int16_t number;                // 0 in the table; in a transferred list, the receiver's number
    uint16_t flags;                // low byte the character set, kFontNotInstalled
    uint8_t name[kFontNameBytes];  // counted font name
};
#pragma pack(pop)
static_assert(sizeof(DocFontEntry) == 132, "DocFontEntry is 132 bytes");

// A transferred font list: u32 count, u32 byte length, then the entries.
constexpr int32_t kFontListHeaderBytes = 8;

// The active document's table (null when it has none).
DCluster* DocFontTable();

// Makes the empty table; 0, or 1 when memory fails.
int16_t CreateDocFontTable();
void DisposeDocFontTable();
void ClearDocFontTable();

// The number of the counted name, added when absent (with its character set
// and whether it is installed); 0 when there is no table or it cannot grow.
int16_t GetFontNumber(char* countedName, int16_t* number);

// The name of font `number` as a counted string of at most 31 characters in
// out (32 bytes): the first entry's name for an unknown number, a substitute
// for a font that is not installed. Answers 1.
int16_t GetFontName(int16_t number, unsigned char* out);

// The first of Arial, Helv and Roman that is installed (Roman when none is):
// the font of a new document and the stand-in for a missing font.
void GetDefaultFontName(unsigned char* out);

// Makes font `number` the current port's text font at the port's size and
// face; answers the entry's flags, 0 when there is no such entry.
int16_t SelectDocFont(int16_t number);
// GetFontNumber, then SelectDocFont.
int16_t SelectFontByName(char* countedName);
// The table adopts font entries read from a document (the handle is taken
// over) and checks each against the system: a name found only without its
// spaces takes that form, an installed font loses the not-installed mark
// and takes its character set, and on Windows 3.10 and later a missing
// Macintosh name (Geneva, New York, Courier, Times, Zaf Dingbats) is replaced
// by its Windows font when that is installed. Answers how many entries
// changed their installed state, or all of them when the display resolution
// differs from the document's or the file is in Macintosh order.
int32_t LoadDocumentFonts(Handle entries, int16_t macintosh);
// Word +0 of the entry, 1 when absent.
int16_t GetDocFontNumberField(int16_t number);
// 1 for a double-byte character set (128 and above).
int16_t IsDocFontDbcs(int16_t number);

// The handle of the table's element data and the entry count; 0 when there
// is no table.
Handle GetDocFontTableStorage(int16_t* count);

// Appends the transferred font list to the handle in *variable: 0, or -1 when
// there is no table or the handle could not grow.
int16_t WriteFontTableToHandle(void* variable);

// Maps a transferred font list into the active table and rewrites the font
// numbers of root's tree: 0, or -1 when memory fails or the list is damaged
// (then no object changes). The caller skips 8 + length bytes itself.
int16_t ReadFontTableAndRemap(int16_t root, void* list);

// Sets each entry's word +0 to its number in the active table: -1 when any
// number differs from the entry's position, else 0.
int16_t MapFontTableToLocal(DCluster* list);

// Word +0 of entry oldNumber of the mapped list, 1 when absent.
int16_t MapFontNumber(int16_t oldNumber, DCluster* list);

// Rewrites the font number of every style of a text object through map (only
// text with the extended header when extendedOnly); other objects are left.
typedef int16_t (*TextFontMap)(int16_t number, void* data);
void MapTextStyleFonts(int16_t object, TextFontMap map, void* data, bool extendedOnly);
// Rewrites the font numbers of object's tree through the mapped list: text
// styles, line labels, children and attached objects. Answers 0.
int16_t RemapObjectFonts(int16_t object, DCluster* list);
