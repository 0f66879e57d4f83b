#include "shell/palettes/color_sets.h"

#include <cstring>
#include <vector>

#include "core/active_document.h"
#include "core/four_char_code.h"
#include "core/record_store.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/resource.h"

const ColorSpec kWhiteColorSpec = {kColorFromRGB, {0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0, 0}};
const ColorSpec kBlackColorSpec = {kColorFromRGB, {0, 0, 0}, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}};

namespace {

// Places in the active document's state.
constexpr int32_t kDocColorTableHandle = 2158; // 256 native RGBColor entries
constexpr int32_t kDocCurrentColorSet = 8186;

constexpr int32_t kColorTableEntries = 256;
constexpr int32_t kColorTableSize = kColorTableEntries * static_cast<int32_t>(sizeof(RGBColor));
constexpr int32_t kMaxColorSetCount = kHandleSizeCeiling / kColorSpecSize;

constexpr UINT kNewSetString = 290;
constexpr UINT kDefaultSetString = 291;

constexpr FourCharCode kColorSetCreator = FourCharCodeOf("clrM");
constexpr FourCharCode kColorSetType = FourCharCodeOf("CSet");
constexpr FourCharCode kColorValuesType = FourCharCodeOf("CVal");
constexpr FourCharCode kColorNamesType = FourCharCodeOf("CNam");
constexpr int16_t kColorSetRecordId = 100;

// The handle's bytes while it is locked, unlocked again when this goes.
class LockedBytes {
public:
    explicit LockedBytes(Handle handle)
        : handle_(handle), data_(handle != 0 ? static_cast<uint8_t*>(HLock(handle)) : nullptr),
          size_(data_ != nullptr ? GetHandleSize(handle) : 0)
    {
    }
    ~LockedBytes()
    {
        if (data_ != nullptr)
            GlobalUnlock(static_cast<HGLOBAL>(handle_));
    }
    LockedBytes(const LockedBytes&) = delete;
    LockedBytes& operator=(const LockedBytes&) = delete;

    uint8_t* data() const { return data_; }
    int32_t size() const { return size_; }

private:
    Handle handle_;
    uint8_t* data_;
    int32_t size_;
};

uint8_t* HandleAddress(Handle handle)
{
    LockedBytes bytes(handle);
    return bytes.data();
}

Handle ReadHandleField(int32_t offset)
{
    Handle handle;
    std::memcpy(&handle, ActiveDocumentState() + offset, sizeof handle);
    return handle;
}

// The byte offset of name `index` in a list of `size` bytes; -1 when the list
// ends first.
int32_t NameOffset(const uint8_t* names, int32_t size, int32_t index)
{
    int32_t offset = 0;
    for (int32_t i = 0; i < index; ++i) {
        if (names == nullptr || offset >= size)
            return -1;
        offset += 1 + names[offset];
    }
    return offset <= size ? offset : -1;
}

// Counted name lists hold exactly `count` strings filling `size` bytes.
bool NameListHolds(const uint8_t* names, int32_t size, int32_t count)
{
    return NameOffset(names, size, count) == size;
}

void SetCountedName(uint8_t* field, int maxLength, const char* text)
{
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(maxLength))
        length = static_cast<size_t>(maxLength);
    field[0] = static_cast<uint8_t>(length);
    std::memcpy(field + 1, text, length);
    field[1 + length] = 0;
}

void NameColorSet(ColorSet* set, UINT stringId)
{
    char text[kColorSetNameMaxLength + 1] = {};
    if (LoadString(GetModuleHandle(nullptr), stringId, text, sizeof text) <= 0)
        text[0] = 0;
    SetCountedName(set->name, kColorSetNameMaxLength, text);
}

void FreeHandles(ColorSet* set)
{
    if (set->colors != 0)
        DisposeHandle(set->colors);
    if (set->names != 0)
        DisposeHandle(set->names);
    set->colors = 0;
    set->names = 0;
}

bool EnsureHandles(ColorSet* set)
{
    if (set->colors == 0)
        set->colors = NewHandle(0, GMEM_MOVEABLE);
    if (set->names == 0)
        set->names = NewHandle(0, GMEM_MOVEABLE);
    return set->colors != 0 && set->names != 0;
}

// Replaces [destinationStart, destinationEnd) of the bytes held in *variable
// by `length` bytes of source (none when source is null: the gap is left
// unfilled). The source is copied first, so it may lie in the same handle.
int16_t ReplaceBytes(const uint8_t* source, int32_t length, Handle* variable, int32_t destinationStart,
                     int32_t destinationEnd)
{
    int32_t size = GetHandleSize(*variable);
    if (destinationStart < 0 || destinationStart > destinationEnd || destinationEnd > size || length < 0)
        return 0;
    std::vector<uint8_t> copy;
    if (source != nullptr)
        copy.assign(source, source + length);
    int32_t growth = length - (destinationEnd - destinationStart);
    if (growth > 0 && InsertHandleBytes(variable, destinationEnd, growth) != 0)
        return 0;
    if (growth < 0) {
        if (DeleteHandleBytes(variable, destinationStart + length, -growth) != 0)
            return 0;
        if (GetHandleSize(*variable) != size + growth)
            return 0;
    }
    if (!copy.empty()) {
        LockedBytes bytes(*variable);
        if (bytes.data() == nullptr)
            return 0;
        std::memcpy(bytes.data() + destinationStart, copy.data(), copy.size());
    }
    return 1;
}

// ReplaceColorNameRange on a source list of known size.
int16_t ReplaceNames(const uint8_t* source, int32_t sourceSize, int32_t sourceStart, int32_t sourceEnd,
                     Handle* variable, int32_t destinationStart, int32_t destinationEnd)
{
    if (variable == nullptr || *variable == 0 || destinationStart < 0 || destinationStart > destinationEnd)
        return 0;
    const uint8_t* from = nullptr;
    int32_t length = 0;
    if (source != nullptr) {
        if (sourceStart < 0 || sourceStart > sourceEnd)
            return 0;
        int32_t first = NameOffset(source, sourceSize, sourceStart);
        int32_t last = first < 0 ? -1 : NameOffset(source, sourceSize, sourceEnd);
        if (last < 0)
            return 0;
        from = source + first;
        length = last - first;
    }
    int32_t start;
    int32_t end;
    {
        LockedBytes names(*variable);
        start = NameOffset(names.data(), names.size(), destinationStart);
        end = start < 0 ? -1 : NameOffset(names.data(), names.size(), destinationEnd);
    }
    if (end < 0)
        return 0;
    return ReplaceBytes(from, length, variable, start, end);
}

// The handle fields of a set inside the document state are not 4-byte
// aligned, so calls that take a handle variable get an aligned copy (a handle
// keeps its value when resized; the copy is written back all the same).
int16_t ReplaceSetColors(ColorSet* set, const ColorSpec* source, int32_t count, int32_t start, int32_t end)
{
    Handle colors = set->colors;
    int16_t result = ReplaceColorSpecRange(source, 0, count, &colors, start, end);
    set->colors = colors;
    return result;
}

int16_t ReplaceSetNames(ColorSet* set, const uint8_t* source, int32_t size, int32_t count, int32_t start,
                        int32_t end)
{
    Handle names = set->names;
    int16_t result = ReplaceNames(source, size, 0, count, &names, start, end);
    set->names = names;
    return result;
}

// The whole contents of the set's colours or names become `size` bytes of source.
int16_t ReplaceSetContents(ColorSet* set, bool names, const uint8_t* source, int32_t size)
{
    Handle handle = names ? set->names : set->colors;
    int16_t result = ReplaceBytes(source, size, &handle, 0, GetHandleSize(handle));
    if (names)
        set->names = handle;
    else
        set->colors = handle;
    return result;
}

int16_t SizeSetHandles(ColorSet* set, int32_t colorBytes, int32_t nameBytes)
{
    Handle colors = set->colors;
    Handle names = set->names;
    bool sized = SetHandleSize(&colors, colorBytes) == 0 && SetHandleSize(&names, nameBytes) == 0;
    set->colors = colors;
    set->names = names;
    return sized ? 1 : 0;
}

// A single counted name (at most the colour record's 29 characters) as list bytes.
std::vector<uint8_t> NameBytes(const ColorStruct* color)
{
    uint8_t length = color->name[0];
    if (length > kColorNameSize - 1)
        length = kColorNameSize - 1;
    return std::vector<uint8_t>(color->name, color->name + 1 + length);
}

ColorSpec SpecOf(const ColorStruct* color)
{
    ColorSpec spec;
    std::memcpy(&spec, color, sizeof spec);
    return spec;
}

// Clamps a set's inclusive selection to a half-open range inside its entries.
void SelectionRange(const ColorSet* set, int32_t* start, int32_t* end)
{
    int32_t count = set->count < 0 ? 0 : set->count;
    int32_t first = set->selectionStart < 0 ? 0 : (set->selectionStart > count ? count : set->selectionStart);
    int64_t after = static_cast<int64_t>(set->selectionEnd) + 1;
    int32_t last = after < first ? first : (after > count ? count : static_cast<int32_t>(after));
    *start = first;
    *end = last;
}

// 'CSet', 'CVal' and 'CNam' make a set only when each is as long as the
// header says: a sound count and name, count 16-byte colours, count names.
bool ColorSetRecordsAgree(const LockedBytes& header, const LockedBytes& colors, const LockedBytes& names)
{
    if (header.data() == nullptr || colors.data() == nullptr || names.data() == nullptr)
        return false;
    if (header.size() != kColorSetSize)
        return false;
    ColorSet stored;
    std::memcpy(&stored, header.data(), sizeof stored);
    if (stored.count < 0 || stored.count > kMaxColorSetCount || stored.name[0] > kColorSetNameMaxLength)
        return false;
    if (colors.size() != stored.count * kColorSpecSize)
        return false;
    return NameListHolds(names.data(), names.size(), stored.count);
}

void ReleaseRecord(Handle record)
{
    if (record != 0)
        ReleaseDocRecord(record);
}

void RemoveRecord(FourCharCode type)
{
    Handle record = GetDocRecord(kColorSetCreator, type, kColorSetRecordId, nullptr);
    if (record == 0)
        return;
    RemoveDocRecord(record);
    DisposeHandle(record);
}

} // namespace

ColorSpec* ColorSetColors(const ColorSet* set)
{
    return set != nullptr ? reinterpret_cast<ColorSpec*>(HandleAddress(set->colors)) : nullptr;
}

uint8_t* ColorSetNames(const ColorSet* set)
{
    return set != nullptr ? HandleAddress(set->names) : nullptr;
}

int16_t InitEmptyColorSet(ColorSet* set)
{
    if (set == nullptr)
        return 0;
    std::memset(set, 0, sizeof *set);
    NameColorSet(set, kNewSetString);
    if (!EnsureHandles(set)) {
        DisposeColorSet(set);
        return 0;
    }
    return 1;
}

void DisposeColorSet(ColorSet* set)
{
    if (set == nullptr)
        return;
    FreeHandles(set);
    std::memset(set, 0, 32);
}

int16_t CopyColorSet(const ColorSet* source, ColorSet* destination)
{
    if (source == nullptr || destination == nullptr)
        return 0;
    if (source == destination)
        return 1;
    if (!EnsureHandles(destination)) {
        DisposeColorSet(destination);
        return 0;
    }
    LockedBytes colors(source->colors);
    LockedBytes names(source->names);
    if (ReplaceSetContents(destination, false, colors.data(), colors.size()) == 0 ||
        ReplaceSetContents(destination, true, names.data(), names.size()) == 0) {
        DisposeColorSet(destination);
        return 0;
    }
    destination->count = source->count;
    destination->selectionStart = source->selectionStart;
    destination->selectionEnd = source->selectionEnd;
    destination->colorsPointer = 0;
    destination->namesPointer = 0;
    destination->flags = source->flags;
    std::memcpy(destination->name, source->name, sizeof destination->name);
    return 1;
}

int16_t CopyColorSetSelection(const ColorSet* source, ColorSet* destination)
{
    if (source == nullptr || destination == nullptr)
        return 0;
    int32_t start;
    int32_t end;
    SelectionRange(source, &start, &end);
    if (ReplaceColorSetRange(source, start, end, destination, 0, destination->count) == 0)
        return 0;
    destination->selectionStart = 0;
    destination->selectionEnd = end - start - 1;
    return 1;
}

int16_t ReplaceColorSetSelection(const ColorSet* source, ColorSet* destination, int32_t* newSelectionEnd)
{
    if (source == nullptr || destination == nullptr)
        return 0;
    int32_t start;
    int32_t end;
    SelectionRange(destination, &start, &end);
    int32_t added = source->count;
    if (ReplaceColorSetRange(source, 0, added, destination, start, end) == 0)
        return 0;
    destination->selectionStart = start;
    destination->selectionEnd = start + added - 1;
    if (newSelectionEnd != nullptr)
        *newSelectionEnd = destination->selectionEnd;
    return 1;
}

int16_t ReplaceColorSetRange(const ColorSet* source, int32_t sourceStart, int32_t sourceEnd, ColorSet* destination,
                             int32_t destinationStart, int32_t destinationEnd)
{
    if (destination == nullptr || destinationStart < 0 || destinationStart > destinationEnd ||
        destinationEnd > destination->count || sourceStart < 0 || sourceStart > sourceEnd)
        return 0;
    // Without a source only a removal keeps colours and names in step.
    if (source == nullptr ? sourceStart != sourceEnd : sourceEnd > source->count)
        return 0;
    if (!EnsureHandles(destination))
        return 0;
    int32_t added = sourceEnd - sourceStart;
    int32_t removed = destinationEnd - destinationStart;
    if (destination->count + static_cast<int64_t>(added) - removed > kMaxColorSetCount)
        return 0;

    // Everything is copied out first: the source may be the destination, and
    // a locked block could not move while it grows.
    std::vector<ColorSpec> incoming(static_cast<size_t>(added));
    std::vector<uint8_t> incomingNames;
    if (source != nullptr) {
        LockedBytes colors(source->colors);
        LockedBytes names(source->names);
        int32_t first = NameOffset(names.data(), names.size(), sourceStart);
        int32_t last = first < 0 ? -1 : NameOffset(names.data(), names.size(), sourceEnd);
        if (colors.data() == nullptr || colors.size() < sourceEnd * kColorSpecSize || last < 0)
            return 0;
        if (added > 0)
            std::memcpy(incoming.data(), colors.data() + sourceStart * kColorSpecSize,
                        static_cast<size_t>(added) * kColorSpecSize);
        incomingNames.assign(names.data() + first, names.data() + last);
    }
    // The colours replaced, kept so that a failure on the names can put them back.
    std::vector<ColorSpec> replaced(static_cast<size_t>(removed));
    {
        LockedBytes colors(destination->colors);
        if (colors.data() == nullptr || colors.size() < destinationEnd * kColorSpecSize)
            return 0;
        if (removed > 0)
            std::memcpy(replaced.data(), colors.data() + destinationStart * kColorSpecSize,
                        static_cast<size_t>(removed) * kColorSpecSize);
    }
    if (ReplaceSetColors(destination, incoming.data(), added, destinationStart, destinationEnd) == 0)
        return 0;
    if (ReplaceSetNames(destination, incomingNames.data(), static_cast<int32_t>(incomingNames.size()), added,
                        destinationStart, destinationEnd) == 0) {
        ReplaceSetColors(destination, replaced.data(), removed, destinationStart, destinationStart + added);
        return 0;
    }
    destination->count += added - removed;
    destination->colorsPointer = 0;
    destination->namesPointer = 0;
    return GetHandleSize(destination->colors) == destination->count * kColorSpecSize ? 1 : 0;
}

int16_t ReplaceColorSpecRange(const ColorSpec* source, int32_t sourceStart, int32_t sourceEnd, Handle* variable,
                              int32_t destinationStart, int32_t destinationEnd)
{
    if (variable == nullptr || *variable == 0 || sourceStart < 0 || sourceStart > sourceEnd ||
        destinationStart < 0 || destinationStart > destinationEnd)
        return 0;
    int32_t entries = GetHandleSize(*variable) / kColorSpecSize;
    int64_t added = static_cast<int64_t>(sourceEnd) - sourceStart;
    if (destinationEnd > entries || (entries + added) * kColorSpecSize > kHandleSizeCeiling)
        return 0;
    const uint8_t* from = source != nullptr ? reinterpret_cast<const uint8_t*>(source + sourceStart) : nullptr;
    return ReplaceBytes(from, static_cast<int32_t>(added) * kColorSpecSize, variable,
                        destinationStart * kColorSpecSize, destinationEnd * kColorSpecSize);
}

int16_t ReplaceColorNameRange(const uint8_t* source, int32_t sourceStart, int32_t sourceEnd, Handle* variable,
                              int32_t destinationStart, int32_t destinationEnd)
{
    // A bare list carries no size: the caller vouches for its strings.
    return ReplaceNames(source, INT32_MAX, sourceStart, sourceEnd, variable, destinationStart, destinationEnd);
}

uint8_t* SkipCountedStrings(uint8_t* names, int32_t n)
{
    if (names == nullptr)
        return nullptr;
    for (int32_t i = 0; i < n; ++i)
        names += 1 + names[0];
    return names;
}

int16_t InitNewColorSet(ColorSet* set)
{
    if (set == nullptr)
        return 0;
    FreeHandles(set);
    if (InitEmptyColorSet(set) == 0)
        return 0;
    static const uint8_t kTwoEmptyNames[2] = {0, 0};
    const ColorSpec colors[2] = {kWhiteColorSpec, kBlackColorSpec};
    if (ReplaceSetColors(set, colors, 2, 0, 0) == 0 ||
        ReplaceSetNames(set, kTwoEmptyNames, sizeof kTwoEmptyNames, 2, 0, 0) == 0) {
        DisposeColorSet(set);
        return 0;
    }
    set->count = 2;
    return 1;
}

int16_t InitDefaultColorSet(ColorSet* set)
{
    if (set == nullptr)
        return 0;
    FreeHandles(set);
    if (InitEmptyColorSet(set) == 0)
        return 0;
    // The table is read as it lies: native RGBColor entries, left untouched.
    LockedBytes table(ReadHandleField(kDocColorTableHandle));
    if (table.data() == nullptr || table.size() < kColorTableSize ||
        SizeSetHandles(set, kColorTableEntries * kColorSpecSize, kColorTableEntries) == 0) {
        DisposeColorSet(set);
        return 0;
    }
    NameColorSet(set, kDefaultSetString);
    set->count = kColorTableEntries;
    LockedBytes colors(set->colors);
    LockedBytes names(set->names);
    for (int32_t i = 0; i < kColorTableEntries; ++i) {
        ColorStruct color;
        RGBColor rgb;
        std::memcpy(&rgb, table.data() + i * sizeof(RGBColor), sizeof rgb);
        ColorSpecFromRGB(&rgb, &color);
        std::memcpy(colors.data() + i * kColorSpecSize, &color, kColorSpecSize);
        names.data()[i] = 0;
    }
    return 1;
}

int16_t StoreColorSetInColorTable(const ColorSet* set)
{
    if (set == nullptr)
        return 0;
    LockedBytes table(ReadHandleField(kDocColorTableHandle));
    LockedBytes colors(set->colors);
    if (table.data() == nullptr || colors.data() == nullptr)
        return 0;
    int32_t count = set->count;
    if (count > table.size() / static_cast<int32_t>(sizeof(RGBColor)))
        count = table.size() / static_cast<int32_t>(sizeof(RGBColor));
    if (count > colors.size() / kColorSpecSize)
        count = colors.size() / kColorSpecSize;
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(table.data() + i * sizeof(RGBColor), colors.data() + i * kColorSpecSize + offsetof(ColorSpec, rgb),
                    sizeof(RGBColor));
    return 1;
}

int16_t GetColorSetEntry(const ColorSet* set, int32_t index, ColorStruct* color, int16_t withName)
{
    if (set == nullptr || color == nullptr || index < 0 || index >= set->count)
        return 0;
    LockedBytes colors(set->colors);
    if (colors.data() == nullptr || colors.size() < (index + 1) * kColorSpecSize)
        return 0;
    std::memcpy(color, colors.data() + index * kColorSpecSize, kColorSpecSize);
    color->name[0] = 0;
    color->name[1] = 0;
    if (!withName)
        return 1;
    LockedBytes names(set->names);
    int32_t offset = NameOffset(names.data(), names.size(), index);
    if (offset < 0 || offset >= names.size())
        return 1;
    int32_t length = names.data()[offset];
    if (length > kColorNameMaxLength)
        length = kColorNameMaxLength;
    if (length > names.size() - offset - 1)
        length = names.size() - offset - 1;
    color->name[0] = static_cast<uint8_t>(length);
    std::memcpy(color->name + 1, names.data() + offset + 1, static_cast<size_t>(length));
    color->name[1 + length] = 0;
    return 1;
}

int16_t SetColorSetEntry(const ColorStruct* color, ColorSet* set, int32_t index, int16_t withName)
{
    if (color == nullptr || set == nullptr || !EnsureHandles(set))
        return 0;
    bool append = index < 0 || index >= set->count;
    int32_t start = append ? set->count : index;
    int32_t end = append ? set->count : index + 1;
    ColorSpec spec = SpecOf(color);
    if (ReplaceSetColors(set, &spec, 1, start, end) == 0)
        return 0;
    if (withName || append) {
        std::vector<uint8_t> name = withName ? NameBytes(color) : std::vector<uint8_t>(1, 0);
        if (ReplaceSetNames(set, name.data(), static_cast<int32_t>(name.size()), 1, start, end) == 0) {
            if (append)
                ReplaceSetColors(set, nullptr, 0, start, start + 1);
            return 0;
        }
    }
    if (append)
        set->count += 1;
    return 1;
}

int32_t FindColorSetEntry(const ColorStruct* color, const ColorSet* set, int16_t matchName)
{
    if (color == nullptr || set == nullptr)
        return -1;
    LockedBytes colors(set->colors);
    LockedBytes names(set->names);
    int32_t count = set->count;
    if (colors.data() == nullptr || count > colors.size() / kColorSpecSize)
        return -1;
    std::vector<uint8_t> wanted = NameBytes(color);
    int32_t nameOffset = 0;
    for (int32_t i = 0; i < count; ++i) {
        bool equal = std::memcmp(colors.data() + i * kColorSpecSize, color, kColorSpecSize) == 0;
        if (equal && matchName) {
            equal = nameOffset >= 0 && nameOffset + static_cast<int32_t>(wanted.size()) <= names.size() &&
                    std::memcmp(names.data() + nameOffset, wanted.data(), wanted.size()) == 0;
        }
        if (equal)
            return i;
        if (nameOffset >= 0)
            nameOffset = nameOffset < names.size() ? nameOffset + 1 + names.data()[nameOffset] : -1;
    }
    return -1;
}

ColorSet* GetCurrentColorSet()
{
    return reinterpret_cast<ColorSet*>(ActiveDocumentState() + kDocCurrentColorSet);
}

void LoadDocumentColorSet()
{
    ColorSet* current = GetCurrentColorSet();
    Handle header = GetDocRecord(kColorSetCreator, kColorSetType, kColorSetRecordId, nullptr);
    Handle colors = GetDocRecord(kColorSetCreator, kColorValuesType, kColorSetRecordId, nullptr);
    Handle names = GetDocRecord(kColorSetCreator, kColorNamesType, kColorSetRecordId, nullptr);
    bool sound;
    ColorSet stored = {};
    {
        LockedBytes headerBytes(header);
        LockedBytes colorBytes(colors);
        LockedBytes nameBytes(names);
        sound = ColorSetRecordsAgree(headerBytes, colorBytes, nameBytes);
        if (sound)
            std::memcpy(&stored, headerBytes.data(), sizeof stored);
    }
    ReleaseRecord(header);
    if (sound) {
        // The set keeps the records' handles; the store forgets them.
        DetachDocRecord(colors);
        DetachDocRecord(names);
        DisposeColorSet(current);
        stored.colorsPointer = 0;
        stored.namesPointer = 0;
        stored.colors = colors;
        stored.names = names;
        stored.name[1 + stored.name[0]] = 0;
        if (stored.selectionStart < 0 || stored.selectionEnd < stored.selectionStart ||
            stored.selectionEnd >= stored.count)
            stored.selectionStart = stored.selectionEnd = 0;
        *current = stored;
        return;
    }
    ReleaseRecord(colors);
    ReleaseRecord(names);
    ColorSet fallback = {};
    if (InitDefaultColorSet(&fallback) == 0)
        return;
    DisposeColorSet(current);
    *current = fallback;
}

void SaveDocumentColorSet()
{
    // Records an earlier save could not take out again go first, so that a
    // stale set never stands in front of this one.
    RemoveDocumentColorSet();
    ColorSet* current = GetCurrentColorSet();
    if (current->colors == 0 || current->names == 0)
        return;
    Handle header = NewHandle(kColorSetSize, GMEM_MOVEABLE);
    if (header == 0)
        return;
    {
        // Addresses and handles mean nothing outside this run.
        ColorSet stored = *current;
        stored.colorsPointer = stored.namesPointer = 0;
        stored.colors = stored.names = 0;
        LockedBytes bytes(header);
        std::memcpy(bytes.data(), &stored, sizeof stored);
    }
    if (AddDocRecord(kColorSetCreator, kColorSetType, header, kColorSetRecordId, nullptr) == 0) {
        DisposeHandle(header);
        return;
    }
    // Adding makes each handle the record's cached handle; the set's own two
    // are taken back once all three records are in.
    if (AddDocRecord(kColorSetCreator, kColorValuesType, current->colors, kColorSetRecordId, nullptr) == 0) {
        RemoveDocRecord(header);
        DisposeHandle(header);
        return;
    }
    if (AddDocRecord(kColorSetCreator, kColorNamesType, current->names, kColorSetRecordId, nullptr) == 0) {
        RemoveDocRecord(current->colors);
        RemoveDocRecord(header);
        DisposeHandle(header);
        return;
    }
    DetachDocRecord(current->colors);
    DetachDocRecord(current->names);
}

bool DocumentColorSetStored()
{
    const ColorSet* current = GetCurrentColorSet();
    if (current->colors == 0 || current->names == 0)
        return true;
    return CountDocRecords(kColorSetCreator, kColorSetType) == 1 && CountDocRecords(kColorSetCreator, kColorValuesType) == 1
           && CountDocRecords(kColorSetCreator, kColorNamesType) == 1;
}

void RemoveDocumentColorSet()
{
    RemoveRecord(kColorSetType);
    RemoveRecord(kColorValuesType);
    RemoveRecord(kColorNamesType);
}
