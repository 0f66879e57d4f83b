/*
 * Keeps the active document's fonts as a cluster of entries whose 1-based position is the number
 * text stores, and translates those numbers when objects arrive from elsewhere.
 * WriteFontTableToHandle appends the entries to a handle; at the other end ReadFontTableAndRemap
 * loads them into a temporary cluster, MapFontTableToLocal finds each name through GetFontNumber
 * and notes the local number in the entry, and RemapObjectFonts rewrites the tree from those
 * notes. LoadDocumentFonts instead gives the table new contents and checks each name against the
 * system. CreateDocFontTable must have run first; without a table the lookups give fixed answers.
 */
#include "document/font_table.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "basalt/dcluster.h"
#include "core/active_document.h"
#include "core/basalt_services.h"
#include "core/byte_order.h"
#include "document/object_data.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/system_font_list.h"
#include "render/draw_port.h"
#include "render/port_text_state.h"
#include "text/font_relayout.h"
#include "win/gdi.h"
#include "win/system.h"
#include "win/user_paint.h"

namespace {

constexpr int32_t kMaxFontNameLength = kFontNameBytes - 1;
constexpr int16_t kFontNameResultLength = 31;
constexpr uint16_t kExtendedTextMark = 0x7071;
constexpr int32_t kTextHeadBytes = 38;
constexpr int32_t kStyleFontOffset = 6;
// Deeper object trees than this are damaged (a cycle of attached objects).
constexpr int kRemapDepthLimit = 256;

// Only a to z are folded; bytes above 127 pass unchanged, so accented letters must match exactly.
uint8_t FoldLetter(uint8_t c)
{
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

// Length bytes equal, then the characters without regard to ASCII case, a
// NUL in both ending the comparison.
bool SameFontName(const uint8_t* a, const uint8_t* b)
{
    if (a[0] != b[0])
        return false;
    for (int i = 1; i <= a[0]; ++i) {
        if (FoldLetter(a[i]) != FoldLetter(b[i]))
            return false;
        if (a[i] == 0)
            break;
    }
    return true;
}

// The pointer leads into the cluster's own storage: MapFontTableToLocal writes through it and
// MapFontNumber later reads the result. Callers test for null, which stands for an absent entry or
// table.
DocFontEntry* FontEntry(DCluster* table, int32_t number)
{
    if (table == nullptr)
        return nullptr;
    return reinterpret_cast<DocFontEntry*>(table->GetClusterObjPtr(number));
}

// Cuts the name at limit characters, so the target needs limit + 1 bytes. A 40-character name with
// limit 31 gets the length byte 31; bytes of the target after the copied characters keep their old
// contents.
void CopyCountedName(uint8_t* to, const uint8_t* from, int32_t limit)
{
    const int32_t length = from[0] < limit ? from[0] : limit;
    to[0] = static_cast<uint8_t>(length);
    std::memcpy(to + 1, from + 1, static_cast<size_t>(length));
}

// Turns a C literal into a counted name, "Arial" becoming the byte 5 and five letters with no NUL.
// The buffer needs one byte more than the text has characters.
const uint8_t* CountedLiteral(const char* text, uint8_t* buffer)
{
    buffer[0] = static_cast<uint8_t>(std::strlen(text));
    std::memcpy(buffer + 1, text, buffer[0]);
    return buffer;
}

} // namespace

void GetDefaultFontName(unsigned char* out)
{
    uint8_t name[16];
    for (const char* candidate : {"Arial", "Helv"}) {
        if (IsFontInstalled(CountedLiteral(candidate, name)) != 0) {
            CopyCountedName(out, name, kFontNameResultLength);
            return;
        }
    }
    // Roman is taken without asking the system, so out receives a usable counted name even when
    // neither candidate is installed.
    CopyCountedName(out, CountedLiteral("Roman", name), kFontNameResultLength);
}

namespace {

// Gives MapFontNumber the shape of a TextFontMap; the mapped list travels through
// MapTextStyleFonts as its data pointer.
int16_t MapThroughList(int16_t number, void* list)
{
    return MapFontNumber(number, static_cast<DCluster*>(list));
}

void RemapTextFonts(int16_t object, DCluster* list)
{
    MapTextStyleFonts(object, MapThroughList, list, false);
}

void RemapLineFont(int16_t object, DCluster* list)
{
    uint8_t* data = static_cast<uint8_t*>(GetObjectDataPtr(object));
    // The font number is the word at bytes 38 and 39, so data shorter than 40 bytes is left alone.
    if (data == nullptr || GetObjectDataSize(object) < 40)
        return;
    WriteLE16(data + 38, static_cast<uint16_t>(MapFontNumber(static_cast<int16_t>(ReadLE16(data + 38)), list)));
}

// Visits an object, then its children, then what is attached to it. A step to a child and a step
// along an attached link both use up one level of depth.
void RemapTree(int16_t object, DCluster* list, int depth)
{
    if (depth > kRemapDepthLimit || !IsObjectIdInUse(object) || object == kScratchObject)
        return;
    switch (GetObjectRecord(object)->kind) {
    case kKindText:
        RemapTextFonts(object, list);
        break;
    case kKindLine:
        RemapLineFont(object, list);
        break;
    case kKindContainer: {
        // Index -1 asks GetChildObject for the number of children instead of a child.
        const int16_t count = GetChildObject(object, -1);
        for (int16_t i = 0; i < count; ++i)
            RemapTree(GetChildObject(object, i), list, depth + 1);
        break;
    }
    default:
        break;
    }
    const ObjectRecord* record = GetObjectRecord(object);
    // The four ids are copied out before the recursion, so the loop does not depend on the record
    // pointer while other objects are visited.
    const int16_t attached[] = {record->nextAttached, record->linked, record->effectData, record->companion};
    for (int16_t next : attached) {
        if (next > 0)
            RemapTree(next, list, depth + 1);
    }
}

} // namespace

// The data is a 38-byte head, the text, a style record and a style table, found by adding up
// lengths from the head. With plain text of 10 bytes and a style record of 24, the record starts
// at 48 and the table at 72; the first font number is then at 78 and the next, 18 bytes on, at 96.
void MapTextStyleFonts(int16_t object, TextFontMap map, void* data, bool extendedOnly)
{
    uint8_t* bytes = static_cast<uint8_t*>(GetObjectDataPtr(object));
    const uint32_t size = GetObjectDataSize(object);
    // The size test comes before the reads from the head, the last of which takes the four bytes
    // at 34 and so ends exactly at 38.
    if (map == nullptr || bytes == nullptr || size < kTextHeadBytes || GetObjectRecord(object)->kind != kKindText)
        return;
    const bool extended = ReadLE16(bytes + 14) == kExtendedTextMark;
    if (extendedOnly && !extended)
        return;
    // The sums are kept in 64 bits because the lengths come from the data; in 32 bits a huge
    // length could wrap round and pass the bounds check below.
    uint64_t textLength = ReadLE32(bytes + 18);
    // Extended text is padded to an even length: 11 characters take up 12 bytes before the style
    // record.
    if (extended)
        textLength += textLength & 1;
    const uint64_t styleRecordAt = kTextHeadBytes + textLength;
    const uint64_t styleTableAt = styleRecordAt + ReadLE32(bytes + 26);
    const uint64_t styleTableSize = ReadLE32(bytes + 34);
    // Both the style count word, at +2 in the record, and the whole table must lie inside the data
    // before anything is written.
    if (styleRecordAt + 4 > size || styleTableAt + styleTableSize > size)
        return;
    const uint64_t entryBytes = extended ? 50 : 18;
    uint64_t styles = ReadLE16(bytes + styleRecordAt + 2);
    // A count larger than the table can hold is cut down: 5 styles claimed in a table of 54 bytes
    // with 18-byte entries become 3.
    if (styles > styleTableSize / entryBytes)
        styles = styleTableSize / entryBytes;
    for (uint64_t i = 0; i < styles; ++i) {
        uint8_t* font = bytes + styleTableAt + i * entryBytes + kStyleFontOffset;
        WriteLE16(font, static_cast<uint16_t>(map(static_cast<int16_t>(ReadLE16(font)), data)));
    }
}

DCluster* DocFontTable()
{
    return static_cast<DCluster*>(ActiveDocument().fontTable);
}

// The new pointer simply replaces the stored one, so an earlier table has to be disposed of before
// this is called.
int16_t CreateDocFontTable()
{
    DCluster* table = NewCluster(sizeof(DocFontEntry), 1);
    if (table == nullptr)
        return 1;
    ActiveDocument().fontTable = table;
    return 0;
}

void DisposeDocFontTable()
{
    if (DocFontTable() != nullptr)
        ClusterDispose(DocFontTable());
    // Cleared so that later calls to DocFontTable see no table instead of a disposed one.
    ActiveDocument().fontTable = nullptr;
}

void ClearDocFontTable()
{
    if (DocFontTable() != nullptr)
        DocFontTable()->ClearCluster();
}

// Searches from entry 1 upwards and takes the first match without regard to case, so of two equal
// names the lower number wins. An unknown name is appended, and its number is the new entry count.
int16_t GetFontNumber(char* countedName, int16_t* number)
{
    // Set before the early returns, so a failure leaves 0 here as well as in the answer.
    if (number != nullptr)
        *number = 0;
    DCluster* table = DocFontTable();
    if (table == nullptr || countedName == nullptr)
        return 0;
    // Zeroed because the whole entry goes into the table: the bytes after a short name and the
    // number word are then 0.
    DocFontEntry entry = {};
    CopyCountedName(entry.name, reinterpret_cast<const uint8_t*>(countedName), kMaxFontNameLength);
    const int32_t count = table->GetNumItems();
    for (int32_t i = 1; i <= count; ++i) {
        const DocFontEntry* existing = FontEntry(table, i);
        if (existing != nullptr && SameFontName(existing->name, entry.name)) {
            if (number != nullptr)
                *number = static_cast<int16_t>(i);
            return static_cast<int16_t>(i);
        }
    }
    // Numbers are int16_t, so 32767 is the last one that can be given out.
    if (count >= INT16_MAX)
        return 0;
    entry.flags = static_cast<uint8_t>(GetFontCharSetByName(entry.name));
    if (IsFontInstalled(entry.name) == 0)
        entry.flags |= kFontNotInstalled;
    table->Add(reinterpret_cast<signed char*>(&entry));
    // Success of Add is judged by the count, which must have grown by exactly one.
    if (table->GetNumItems() != count + 1)
        return 0;
    if (number != nullptr)
        *number = static_cast<int16_t>(count + 1);
    return static_cast<int16_t>(count + 1);
}

int16_t GetFontName(int16_t number, unsigned char* out)
{
    if (out == nullptr)
        return 1;
    // Emptied first, so a caller who ignores the answer still finds a valid counted string when
    // the table has no entries.
    out[0] = 0;
    DCluster* table = DocFontTable();
    const DocFontEntry* entry = FontEntry(table, number);
    if (entry == nullptr)
        entry = FontEntry(table, 1);
    if (entry == nullptr)
        return 1;
    // The number stays that of the missing font; only the name handed out is substituted, so the
    // document keeps the original name.
    if ((entry->flags & kFontNotInstalled) != 0)
        GetDefaultFontName(out);
    else
        CopyCountedName(out, entry->name, kFontNameResultLength);
    return 1;
}

int16_t GetDocFontNumberField(int16_t number)
{
    const DocFontEntry* entry = FontEntry(DocFontTable(), number);
    return entry != nullptr ? entry->number : 1;
}

// Tests the top bit of the character set byte: set 128 answers 1, set 0 answers 0. The
// not-installed mark lies in the high byte and does not disturb this.
int16_t IsDocFontDbcs(int16_t number)
{
    const DocFontEntry* entry = FontEntry(DocFontTable(), number);
    return entry != nullptr && (entry->flags & 0x80) != 0 ? 1 : 0;
}

Handle GetDocFontTableStorage(int16_t* count)
{
    DCluster* table = DocFontTable();
    if (count != nullptr)
        *count = table != nullptr ? static_cast<int16_t>(table->GetNumItems()) : 0;
    return table != nullptr ? static_cast<Handle>(table->GetData()) : 0;
}

int16_t WriteFontTableToHandle(void* variable)
{
    DCluster* table = DocFontTable();
    Handle* handle = static_cast<Handle*>(variable);
    if (table == nullptr || handle == nullptr)
        return -1;
    const int32_t count = table->GetNumItems();
    const int32_t length = count * static_cast<int32_t>(sizeof(DocFontEntry));
    // Measured before the handle grows, since the list goes behind whatever the handle already
    // holds. Three entries add 8 + 396 bytes.
    const int32_t start = GetHandleSize(*handle);
    // SetHandleSize gets the address of the handle, and *handle is read again afterwards for the
    // lock.
    if (SetHandleSize(handle, start + kFontListHeaderBytes + length) != 0)
        return -1;
    uint8_t* bytes = static_cast<uint8_t*>(HLock(*handle));
    if (bytes == nullptr)
        return -1;
    uint8_t* at = bytes + start;
    WriteLE32(at, static_cast<uint32_t>(count));
    WriteLE32(at + 4, static_cast<uint32_t>(length));
    at += kFontListHeaderBytes;
    // Entries are written back to back whatever the cluster's layout.
    for (int32_t i = 1; i <= count; ++i, at += sizeof(DocFontEntry))
        std::memcpy(at, FontEntry(table, i), sizeof(DocFontEntry));
    return 0;
}

// The list must have its 8 header bytes and the stated length readable behind the pointer, as only
// the agreement of count and length can be checked here. If the sender's font 2 is number 5 in the
// active table, entry 2 is marked 5 and text in root's tree that said 2 says 5 afterwards.
int16_t ReadFontTableAndRemap(int16_t root, void* list)
{
    if (list == nullptr)
        return -1;
    const uint8_t* bytes = static_cast<const uint8_t*>(list);
    const uint32_t count = ReadLE32(bytes);
    const uint32_t length = ReadLE32(bytes + 4);
    // The length must hold exactly the stated entries, and numbers are 16-bit.
    if (count > static_cast<uint32_t>(INT16_MAX) || length != count * sizeof(DocFontEntry))
        return -1;
    if (count == 0)
        return 0;
    Handle copy = NewHandleMoveable(static_cast<int32_t>(length));
    uint8_t* data = static_cast<uint8_t*>(HLock(copy));
    if (data == nullptr) {
        DisposeHandle(copy);
        return -1;
    }
    // The entries are copied because the mapping writes local numbers into them and the cluster
    // needs a handle of its own, while the caller's list stays as it is.
    std::memcpy(data, bytes + kFontListHeaderBytes, length);
    DCluster* mapped = NewCluster(sizeof(DocFontEntry), 1);
    if (mapped == nullptr) {
        DisposeHandle(copy);
        return -1;
    }
    // SetCluster takes the handle over whatever it answers; 1 is success.
    if (ClusterSetCluster(mapped, static_cast<int32_t>(count), static_cast<int32_t>(copy)) != 1
        || mapped->GetNumItems() != static_cast<int32_t>(count)) {
        ClusterDispose(mapped);
        return -1;
    }
    int16_t result = 0;
    // When each font already has the same number here, the tree needs no rewriting and is not
    // walked.
    if (MapFontTableToLocal(mapped) != 0)
        result = RemapObjectFonts(root, mapped);
    ClusterDispose(mapped);
    return result;
}

// Looks each name up in the active table, which adds the fonts it lacks. The list itself must not
// be the active table, where the number word stays 0.
int16_t MapFontTableToLocal(DCluster* list)
{
    if (list == nullptr)
        return 0;
    int16_t changed = 0;
    const int32_t count = list->GetNumItems();
    for (int32_t i = 1; i <= count; ++i) {
        DocFontEntry* entry = FontEntry(list, i);
        if (entry == nullptr)
            continue;
        // Keeps the counted name inside its 128 bytes when the length byte is too large.
        if (entry->name[0] > kMaxFontNameLength)
            entry->name[0] = kMaxFontNameLength;
        char name[kFontNameBytes];
        std::memcpy(name, entry->name, sizeof name);
        int16_t number = 0;
        GetFontNumber(name, &number);
        entry->number = number;
        if (number != i)
            changed = -1;
    }
    return changed;
}

int16_t MapFontNumber(int16_t oldNumber, DCluster* list)
{
    const DocFontEntry* entry = FontEntry(list, oldNumber);
    return entry != nullptr ? entry->number : 1;
}

int16_t RemapObjectFonts(int16_t object, DCluster* list)
{
    if (list != nullptr)
        RemapTree(object, list, 0);
    return 0;
}

int16_t SelectDocFont(int16_t number)
{
    const DocFontEntry* entry = FontEntry(DocFontTable(), number);
    DrawPort* port = CurrentPort();
    if (entry == nullptr)
        return 0;
    // The not-installed mark is the sign bit of the int16_t, so a missing font answers a negative
    // value. An installed font with character set 0 answers 0, the same as no entry.
    const int16_t flags = static_cast<int16_t>(entry->flags);
    // Size and face are read from the port and handed back unchanged, so only the font differs.
    // Without a port the flags are still answered.
    if (port != nullptr)
        SetTextStyle(LoadPortField<int16_t>(&port->textSize), number, LoadPortField<int16_t>(&port->textFace));
    return flags;
}

int16_t SelectFontByName(char* countedName)
{
    int16_t number = 0;
    if (GetFontNumber(countedName, &number) == 0)
        return 0;
    return SelectDocFont(number);
}

namespace {

struct FontNameMapping {
    const char* prefix;
    const char* windowsName;
};

// Macintosh names and the Windows fonts that stand for them, tested in order.
constexpr FontNameMapping kMacFontMappings[] = {
    {"Geneva", "Arial"},   {"New York", "Times New Roman"}, {"Courier", "Courier New"},
    {"Times", "Times New Roman"}, {"Zaf Dingbats", "Wingdings"},
};

// Case counts here, unlike in SameFontName, and longer names match too: "Courier New" has the
// prefix "Courier".
bool HasPrefix(const uint8_t* countedName, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return countedName[0] >= length && std::memcmp(countedName + 1, prefix, length) == 0;
}

// GetVersion holds the major number in the lowest byte and the minor in the next, so 3.10 has the
// low word 0x0A03 and gives 3 and 10.
bool WindowsAtLeast310()
{
    const DWORD version = GetVersion();
    const int major = version & 0xFF;
    const int minor = (version >> 8) & 0xFF;
    return major > 3 || (major == 3 && minor >= 10);
}

// Answers 0 when no screen context is to be had; LoadDocumentFonts then sees a difference from any
// document resolution other than 0.
int16_t DisplayResolution()
{
    HDC screen = GetDC(0);
    const int dpi = screen != 0 ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen != 0)
        ReleaseDC(0, screen);
    return static_cast<int16_t>(dpi);
}

// The name without spaces, when that is an installed font.
bool TryWithoutSpaces(DocFontEntry* entry)
{
    // Starts as zeros because the full array replaces the entry's name, leaving no remains of the
    // longer form.
    uint8_t name[kFontNameBytes] = {0};
    int32_t length = 0;
    for (int32_t i = 1; i <= entry->name[0] && i < kFontNameBytes; ++i) {
        if (entry->name[i] != ' ')
            name[++length] = entry->name[i];
    }
    name[0] = static_cast<uint8_t>(length);
    // An unchanged length means there was no space to drop, and the caller already knows that name
    // is not installed. "Times New Roman" shrinks from 15 to 13 characters and is then tested. On
    // false the entry is untouched.
    if (length == entry->name[0] || IsFontInstalled(name) == 0)
        return false;
    std::memcpy(entry->name, name, sizeof name);
    return true;
}

void MapMissingFont(DocFontEntry* entry)
{
    // Before 3.10 no replacement is tried, and the character set already in the entry is kept.
    if (!WindowsAtLeast310()) {
        entry->flags |= kFontNotInstalled;
        return;
    }
    for (const FontNameMapping& mapping : kMacFontMappings) {
        if (!HasPrefix(entry->name, mapping.prefix))
            continue;
        uint8_t name[kFontNameBytes];
        CountedLiteral(mapping.windowsName, name);
        if (IsFontInstalled(name) != 0) {
            // Clears the old name first, since the copy writes only as many bytes as the new one
            // has.
            std::memset(entry->name, 0, sizeof entry->name);
            CopyCountedName(entry->name, name, kMaxFontNameLength);
            // Assigning instead of adding bits also drops the not-installed mark.
            entry->flags = static_cast<uint8_t>(GetFontCharSetByName(entry->name));
            return;
        }
        // The first matching prefix decides; when its Windows font is missing, later pairs are not
        // tried.
        break;
    }
    // The inner cast confines the character set to the low byte before the mark is added: set 128
    // gives 0x8080.
    entry->flags = static_cast<uint16_t>(static_cast<uint8_t>(GetFontCharSetByName(entry->name)) | kFontNotInstalled);
}

void NoteChangedFont(std::vector<int16_t>* list, int32_t number, int32_t* changed)
{
    ++*changed;
    list->push_back(static_cast<int16_t>(number));
}

} // namespace

int32_t LoadDocumentFonts(Handle entries, int16_t macintosh)
{
    DCluster* table = DocFontTable();
    if (table == nullptr) {
        // The handle belongs to this function from the call on, so it is released even when no
        // table can adopt it.
        if (entries != 0)
            DisposeHandle(entries);
        return 0;
    }
    const int16_t documentDpi = TheDocumentState().displayResolution;
    const bool allChanged = macintosh != 0 || DisplayResolution() != documentDpi;
    table->SetCluster(-1, static_cast<int32_t>(entries), 0);
    int32_t changed = 0;
    // The numbers of the fonts whose text is to be laid out again.
    std::vector<int16_t> relayout;
    const int32_t count = table->GetNumItems();
    for (int32_t i = 1; i <= count; ++i) {
        DocFontEntry* entry = FontEntry(table, i);
        if (entry == nullptr)
            continue;
        if (entry->name[0] > kMaxFontNameLength)
            entry->name[0] = kMaxFontNameLength;
        // Read before the flags are rewritten below, as it tells how the font stood when the
        // document was saved.
        const bool wasInstalled = (entry->flags & kFontNotInstalled) == 0;
        if (IsFontInstalled(entry->name) == 0)
            TryWithoutSpaces(entry);
        // Asked again because TryWithoutSpaces may just have given the entry a name that is
        // installed.
        if (IsFontInstalled(entry->name) != 0) {
            if (!wasInstalled || allChanged)
                NoteChangedFont(&relayout, i, &changed);
            entry->flags = static_cast<uint8_t>(GetFontCharSetByName(entry->name));
        } else {
            if (wasInstalled || allChanged)
                NoteChangedFont(&relayout, i, &changed);
            MapMissingFont(entry);
        }
        entry->number = 0;
    }
    // Laid out in one call after the loop, when names and flags of the whole table are settled.
    if (!relayout.empty())
        TERelayoutTextsOfFonts(relayout.data(), static_cast<int32_t>(relayout.size()));
    return changed;
}
