/*
 * Turns a pattern value into eight rows of bits and those into GDI brushes. A value is looked up
 * in the active document's pattern list first and falls back to a dithered grey made here; fill
 * brushes take greys as solid colours and send the rest through the bits. Pattern brushes are made
 * by overwriting one shared bitmap, so CreateGrayPatternBitmap has to succeed before
 * MakePatternBrush can give anything but 0. LoadPatternTable fills the list and its count in the
 * document's state, which the lookups read again on each call.
 */
#include "shell/palettes/pattern_brushes.h"

#include <cstring>

#include "core/active_document.h"
#include "core/memory.h"
#include "win/gdi.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/resource.h"

namespace {

// Places in the active document's state.
constexpr int32_t kDocPatternCount = 118; // s16
constexpr int32_t kDocPatternList = 2754; // handle: u16 word, then pattern k at 8k - 6

// The 8 x 8 ordered-dither (Bayer) matrix.
constexpr uint8_t kDitherMatrix[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},   {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21},
};

// Monochrome bitmap rows are padded to a word.
constexpr int kBitmapRowBytes = 2;

// The shared bitmap, 0 while there is none; a second create keeps it, and deleting resets it to 0
// so that it can be created again.
HBITMAP gGrayPatternBitmap = 0;

bool IsGreyPattern(int16_t value)
{
    return value >= kFirstGreyPattern && value <= kLastGreyPattern;
}

int16_t DocumentPatternCount()
{
    int16_t count;
    std::memcpy(&count, ActiveDocumentState() + kDocPatternCount, sizeof count);
    return count;
}

Handle DocumentPatternList()
{
    Handle list;
    std::memcpy(&list, ActiveDocumentState() + kDocPatternList, sizeof list);
    return list;
}

void SetDocumentPatternList(Handle list, int16_t count)
{
    std::memcpy(ActiveDocumentState() + kDocPatternList, &list, sizeof list);
    std::memcpy(ActiveDocumentState() + kDocPatternCount, &count, sizeof count);
}

// Entry value - 1 of the list, when the value names one that the handle holds.
bool CopyListPattern(uint8_t* out, int16_t value)
{
    if (value < 1 || value > DocumentPatternCount())
        return false;
    Handle list = DocumentPatternList();
    // Value 1 starts at byte 2, behind the leading word; value 3 starts at 8 * 3 - 6 = 18.
    int32_t offset = 8 * value - 6;
    // The count and the handle are stored separately, so the handle's real size is checked before
    // all eight bytes are read.
    if (list == 0 || GetHandleSize(list) < offset + kPatternSize)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(HLock(list));
    if (bytes == nullptr)
        return false;
    std::memcpy(out, bytes + offset, kPatternSize);
    GlobalUnlock(static_cast<HGLOBAL>(list));
    return true;
}

} // namespace

int16_t MakeGreyPatternBits(uint8_t* out, int16_t value, int16_t invert)
{
    if (out == nullptr || !IsGreyPattern(value))
        return 1;
    int percent = value - kFirstGreyPattern;
    // The threshold falls as the grey darkens: 154 gives 64 and sets all the bits, 204 gives 32
    // and sets half of them, 254 gives 0 and sets none. The raw bits therefore mark the white
    // part, which is why invert is needed for set bits to mean black.
    int threshold = (100 - percent) * 64 / 100;
    for (int row = 0; row < kPatternSize; ++row) {
        uint8_t bits = 0;
        for (int column = 0; column < 8; ++column)
            if (kDitherMatrix[row][column] < threshold)
                bits = static_cast<uint8_t>(bits | (0x80 >> column));
        out[row] = invert ? static_cast<uint8_t>(~bits) : bits;
    }
    return 0;
}

int16_t CopyPatternBits(uint8_t* out, int16_t value)
{
    if (out == nullptr)
        return 1;
    // The list goes first: in a document with 154 patterns or more, values from 154 up to its
    // count name list entries here, not greys.
    if (CopyListPattern(out, value))
        return 0;
    return MakeGreyPatternBits(out, value, 1);
}

BOOL CreateGrayPatternBitmap()
{
    if (gGrayPatternBitmap != 0)
        return TRUE;
    // Each row takes two bytes, the pattern in the first and zero padding in the second.
    uint8_t rows[kPatternSize * kBitmapRowBytes] = {};
    for (int row = 0; row < kPatternSize; ++row)
        rows[row * kBitmapRowBytes] = 0xAA;
    gGrayPatternBitmap = CreateBitmap(8, 8, 1, 1, rows);
    return gGrayPatternBitmap != 0;
}

void DeleteGrayPatternBitmap()
{
    if (gGrayPatternBitmap != 0)
        DeleteObject(gGrayPatternBitmap);
    gGrayPatternBitmap = 0;
}

// Windows paints the clear bits of a monochrome pattern in the text colour and
// the set ones in the background colour, so the rows go in complemented.
HBRUSH MakePatternBrush(const uint8_t* bits)
{
    if (bits == nullptr || gGrayPatternBitmap == 0)
        return 0;
    uint8_t rows[kPatternSize * kBitmapRowBytes] = {};
    for (int row = 0; row < kPatternSize; ++row)
        rows[row * kBitmapRowBytes] = static_cast<uint8_t>(~bits[row]);
    if (SetBitmapBits(gGrayPatternBitmap, sizeof rows, rows) == 0)
        return 0;
    return CreatePatternBrush(gGrayPatternBitmap);
}

HBRUSH CreateFillPatternBrush(int16_t value)
{
    if (IsGreyPattern(value)) {
        int percent = value - kFirstGreyPattern;
        // White is set apart because 100 * 256 / 100 is 256, which a BYTE would wrap to 0, black.
        // 204 gives 50 * 256 / 100 = 128.
        BYTE grey = percent == 0 ? 255 : static_cast<BYTE>((100 - percent) * 256 / 100);
        return CreateSolidBrush(RGB(grey, grey, grey));
    }
    // A value without a pattern paints as the cleared rows: background colour.
    uint8_t bits[kPatternSize] = {};
    CopyPatternBits(bits, value);
    return MakePatternBrush(bits);
}

void LoadPatternTable()
{
    HINSTANCE module = GetModuleHandle(nullptr);
    HRSRC found = FindResource(module, MAKEINTRESOURCE(kPatternTableResource), RT_RCDATA);
    if (found == 0)
        return;
    DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const uint8_t* table = loaded != 0 ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    // Below two bytes there is no count word, and size - 2 further down would wrap round, being
    // unsigned.
    if (table == nullptr || size < 2) {
        if (loaded != 0)
            FreeResource(loaded);
        return;
    }
    // A count the resource's bytes do not cover shrinks to the patterns present.
    int32_t count = table[0] | table[1] << 8;
    // A resource of 82 bytes has room for (82 - 2) / 8 = 10 patterns, so a stated count of 38
    // becomes 10.
    if (count > static_cast<int32_t>((size - 2) / kPatternSize))
        count = static_cast<int32_t>((size - 2) / kPatternSize);
    int32_t bytes = 2 + count * kPatternSize;
    Handle list = DocumentPatternList();
    // A list the document already has is resized through its address, since the handle may change;
    // only a document without one gets a new block.
    bool sized = list != 0 ? SetHandleSize(&list, bytes) == 0 : (list = NewHandle(bytes, GMEM_MOVEABLE)) != 0;
    uint8_t* data = sized ? static_cast<uint8_t*>(HLock(list)) : nullptr;
    if (data == nullptr) {
        // With a count of 0 no value finds a list entry, whatever the handle now holds; greys
        // still work.
        SetDocumentPatternList(list, 0);
    } else {
        std::memcpy(data, table, static_cast<size_t>(bytes));
        GlobalUnlock(static_cast<HGLOBAL>(list));
        SetDocumentPatternList(list, static_cast<int16_t>(count));
    }
    UnlockResource(loaded);
    FreeResource(loaded);
}
