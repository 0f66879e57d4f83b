#include "paint/median_cut.h"

#include <utility>

#include "basalt/paint_object_data.h"
#include "core/active_document.h"
#include "core/cursors.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "win/global_memory.h"

namespace {

constexpr int32_t kBins24 = 32768;
constexpr int32_t kBins8 = 256;

// One non-empty histogram bin: a 15-bit key (red bits 10-14, green 5-9, blue
// 0-4) or a colour-table entry (blue, green, red, 0) as a little-endian u32.
struct ColorEntry {
    uint32_t key;
    uint32_t count;
};
static_assert(sizeof(ColorEntry) == 8);

struct Box {
    int32_t first, last;
    uint32_t total;
    uint8_t low[3], high[3]; // red, green, blue
    uint8_t splitChannel;    // 0 red, 1 green, 2 blue
    uint8_t color[3];
};

struct Keys {
    bool fifteenBit;
    uint8_t Channel(uint32_t key, int channel) const
    {
        if (fifteenBit)
            return static_cast<uint8_t>((key >> (10 - 5 * channel)) & 0x1F);
        return static_cast<uint8_t>(key >> (16 - 8 * channel));
    }
};

// A locked zeroed block of `size` bytes in a memory handle; 0 when refused.
Handle NewZeroedHandle(int32_t size, void** address)
{
    Handle h = NewHandleCore(size, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (h == 0)
        return 0;
    *address = HLock(h);
    if (*address == nullptr) {
        DisposeHandle(h);
        return 0;
    }
    return h;
}

void CountPixels(PaintObjectData* data, uint32_t* bins)
{
    int32_t width = data->info.biWidth, height = data->info.biHeight;
    const uint8_t* row = PaintBits(data);
    for (int32_t y = 0; y < height; ++y, row += data->rowBytes) {
        if (data->info.biBitCount == 24) {
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* p = row + 3 * x;
                ++bins[((p[2] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[0] >> 3)];
            }
        } else {
            for (int32_t x = 0; x < width; ++x)
                ++bins[row[x]];
        }
    }
}

uint32_t KeyOfBin(PaintObjectData* data, int32_t bin)
{
    if (data->info.biBitCount == 24)
        return static_cast<uint32_t>(bin);
    if (bin >= data->colorCount)
        return 0; // a value past the table shows black
    const uint8_t* entry = PaintColorTable(data) + 4 * bin;
    return entry[0] | (entry[1] << 8) | (static_cast<uint32_t>(entry[2]) << 16);
}

void BoxStatistics(Box* box, const ColorEntry* entries, Keys keys)
{
    uint8_t start = keys.fifteenBit ? 31 : 255;
    box->total = 0;
    for (int c = 0; c < 3; ++c) {
        box->low[c] = start;
        box->high[c] = 0;
    }
    for (int32_t i = box->first; i <= box->last; ++i) {
        box->total += entries[i].count;
        for (int c = 0; c < 3; ++c) {
            uint8_t v = keys.Channel(entries[i].key, c);
            if (v < box->low[c])
                box->low[c] = v;
            if (v > box->high[c])
                box->high[c] = v;
        }
    }
    int r = box->high[0] - box->low[0], g = box->high[1] - box->low[1], b = box->high[2] - box->low[2];
    if (r < g)
        box->splitChannel = g >= b ? 1 : 2;
    else
        box->splitChannel = r < b ? 2 : 0;
}

// Quicksort with the last entry as pivot. The larger part is looped on, the
// smaller recursed into, so the depth stays logarithmic.
void SortEntries(ColorEntry* entries, int32_t first, int32_t last, int channel, Keys keys)
{
    while (last > first) {
        uint8_t pivot = keys.Channel(entries[last].key, channel);
        int32_t i = first - 1, j = last;
        for (;;) {
            ++i;
            while (i < last && keys.Channel(entries[i].key, channel) < pivot)
                ++i;
            --j;
            while (j > first && pivot < keys.Channel(entries[j].key, channel))
                --j;
            if (i >= j)
                break;
            std::swap(entries[i], entries[j]);
        }
        std::swap(entries[i], entries[last]);
        if (i - first < last - i) {
            SortEntries(entries, first, i - 1, channel, keys);
            first = i + 1;
        } else {
            SortEntries(entries, i + 1, last, channel, keys);
            last = i - 1;
        }
    }
}

// The split point of a box of more than one entry: the first index of the
// upper half, after the counts so far reach half the total.
int32_t MedianIndex(const Box& box, const ColorEntry* entries)
{
    uint32_t half = box.total / 2, sum = 0;
    int32_t i = box.first;
    while (sum < half && i < box.last)
        sum += entries[i++].count;
    return i;
}

// The box to split next: the largest total among boxes of more than one
// entry, the lowest index on ties; -1 when there is none.
int32_t NextBoxToSplit(const Box* boxes, int32_t count)
{
    int32_t best = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (boxes[i].last <= boxes[i].first || boxes[i].total == 0)
            continue;
        if (best < 0 || boxes[i].total > boxes[best].total)
            best = i;
    }
    return best;
}

void BoxColor(Box* box, const ColorEntry* entries, Keys keys)
{
    for (int c = 0; c < 3; ++c) {
        uint64_t sum = 0;
        for (int32_t i = box->first; i <= box->last; ++i)
            sum += static_cast<uint64_t>(keys.Channel(entries[i].key, c)) * entries[i].count;
        uint32_t mean = box->total == 0 ? 0 : static_cast<uint32_t>(sum / box->total);
        box->color[c] = static_cast<uint8_t>(keys.fifteenBit ? mean * 8 : mean);
    }
}

int32_t CutBoxes(Box* boxes, int32_t wanted, ColorEntry* entries, int32_t entryCount, Keys keys)
{
    boxes[0].first = 0;
    boxes[0].last = entryCount - 1;
    BoxStatistics(&boxes[0], entries, keys);
    int32_t count = 1, split = 0;
    while (count < wanted) {
        SpinBusyCursor();
        Box& box = boxes[split];
        if (box.last > box.first) {
            SortEntries(entries, box.first, box.last, box.splitChannel, keys);
            int32_t median = MedianIndex(box, entries);
            Box& upper = boxes[count++];
            upper.first = median;
            upper.last = box.last;
            box.last = median - 1;
            BoxStatistics(&box, entries, keys);
            BoxStatistics(&upper, entries, keys);
        }
        split = NextBoxToSplit(boxes, count);
        if (split < 0)
            break;
    }
    return count;
}

// The colour list of the non-empty bins, in bin order, in a handle shrunk to
// fit; 0 when refused or empty.
Handle MakeColorList(PaintObjectData* data, const uint32_t* bins, int32_t binCount, int32_t* entryCount)
{
    int32_t used = 0;
    for (int32_t b = 0; b < binCount; ++b)
        used += bins[b] != 0;
    if (used == 0)
        return 0;
    void* address = nullptr;
    Handle list = NewZeroedHandle(used * static_cast<int32_t>(sizeof(ColorEntry)), &address);
    if (list == 0)
        return 0;
    ColorEntry* entries = static_cast<ColorEntry*>(address);
    int32_t n = 0;
    for (int32_t b = 0; b < binCount; ++b)
        if (bins[b] != 0)
            entries[n++] = {KeyOfBin(data, b), bins[b]};
    *entryCount = n;
    return list;
}

bool Refused(PaintObjectData* data, int16_t wanted)
{
    int depth = data->info.biBitCount;
    if (depth == 24)
        return wanted < 1 || wanted > kMedianCutMost24;
    if (depth == 8)
        return wanted < 1 || wanted > kMedianCutMost8;
    return true;
}

} // namespace

int16_t MedianCutColors(PaintObjectData* data, int16_t wanted, uint8_t* palette)
{
    if (data == nullptr || palette == nullptr || Refused(data, wanted))
        return -1;
    if (data->info.biWidth <= 0 || data->info.biHeight <= 0
        || data->rowBytes < PaintRowBytes(data->info.biWidth, data->info.biBitCount))
        return 0;
    Keys keys = {data->info.biBitCount == 24};
    int32_t binCount = keys.fifteenBit ? kBins24 : kBins8;
    void* address = nullptr;
    Handle histogram = NewZeroedHandle(binCount * 4, &address);
    if (histogram == 0)
        return 0;
    uint32_t* bins = static_cast<uint32_t*>(address);
    CountPixels(data, bins);
    int32_t entryCount = 0;
    Handle list = MakeColorList(data, bins, binCount, &entryCount);
    DisposeHandle(histogram);
    if (list == 0)
        return 0;
    Handle boxArray = NewZeroedHandle(wanted * static_cast<int32_t>(sizeof(Box)), &address);
    if (boxArray == 0) {
        DisposeHandle(list);
        return -1;
    }
    Box* boxes = static_cast<Box*>(address);
    ColorEntry* entries = static_cast<ColorEntry*>(HLock(list));
    int32_t count = CutBoxes(boxes, wanted, entries, entryCount, keys);
    for (int32_t i = 0; i < count; ++i) {
        BoxColor(&boxes[i], entries, keys);
        palette[4 * i] = boxes[i].color[0];
        palette[4 * i + 1] = boxes[i].color[1];
        palette[4 * i + 2] = boxes[i].color[2];
        palette[4 * i + 3] = 0;
    }
    DisposeHandle(boxArray);
    DisposeHandle(list);
    return static_cast<int16_t>(count);
}

void SetColorTableFromQuads(const uint8_t* palette, int16_t depth)
{
    constexpr int32_t kTableEntries = 256;
    if (palette == nullptr || depth < 1 || depth > 8)
        return;
    const DocumentState* state = reinterpret_cast<const DocumentState*>(ActiveDocumentState());
    if (state == nullptr || state->colorTable == 0 || GetHandleSize(state->colorTable) < 6 * kTableEntries)
        return;
    uint16_t* table = static_cast<uint16_t*>(HLock(state->colorTable));
    if (table == nullptr)
        return;
    int32_t count = int32_t{1} << depth;
    for (int32_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            table[3 * i + c] = static_cast<uint16_t>(palette[4 * i + c] * 257);
    if (depth == 4)
        for (int32_t i = count; i < kTableEntries; ++i)
            table[3 * i] = table[3 * i + 1] = table[3 * i + 2] = 0;
}

int16_t ReducePaintObjectColors(int16_t object, int16_t wanted, uint8_t* palette)
{
    const ObjectRecord* record = palette ? GetObjectRecord(object) : nullptr;
    if (record == nullptr || record->kind != kKindPaint || record->dataSize == 0)
        return -1;
    // The image came from a document: its header must agree with its bytes
    // before the cut walks its rows.
    const int32_t size = static_cast<int32_t>(record->dataSize);
    PixelImage image;
    if (!PixelImageOf(GetObjectDataPtr(object), size, &image))
        return -1;
    return MedianCutColors(image.data, wanted, palette);
}
