// The region object of META_CREATEREGION: a 22-byte header (next in chain,
// object type 6, object count, size in bytes, scan count, largest scan, the
// bounding box) and one scan a band: the count of x values, top, bottom, the
// (left, right) pairs, and the count again.
#include <algorithm>

#include "platform/gdi/metafile_dc.h"
#include "platform/gdi/region.h"

namespace {

constexpr size_t kRegionHeaderBytes = 22;
constexpr WORD kRegionObjectType = 6;

void Put(std::vector<uint8_t>& out, int value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(static_cast<unsigned>(value) >> 8));
}

bool Fits16(int32_t v)
{
    return v >= -32768 && v <= 32767;
}

int16_t Get(const uint8_t* data, size_t at)
{
    return static_cast<int16_t>(data[at] | data[at + 1] << 8);
}

} // namespace

std::vector<uint8_t> MetaEncodeRegion(HRGN handle)
{
    const RegionObject* object = GdiFind<RegionObject>(handle);
    if (!object)
        return {};
    const Region& region = object->region;
    const IntRect& b = region.bounds;
    if (!Fits16(b.left) || !Fits16(b.top) || !Fits16(b.right) || !Fits16(b.bottom))
        return {};
    std::vector<uint8_t> scans;
    int scanCount = 0, maxScan = 0;
    for (size_t i = 0; i < region.rects.size();) {
        size_t end = i;
        while (end < region.rects.size() && region.rects[end].top == region.rects[i].top)
            ++end;
        int count = static_cast<int>(2 * (end - i));
        if (count > 0x7FFF)
            return {};
        Put(scans, count);
        Put(scans, region.rects[i].top);
        Put(scans, region.rects[i].bottom);
        for (size_t r = i; r < end; ++r) {
            Put(scans, region.rects[r].left);
            Put(scans, region.rects[r].right);
        }
        Put(scans, count);
        maxScan = std::max(maxScan, count);
        ++scanCount;
        i = end;
    }
    size_t total = kRegionHeaderBytes + scans.size();
    if (total > 0xFFFF)
        return {};
    std::vector<uint8_t> out;
    Put(out, 0);
    Put(out, kRegionObjectType);
    Put(out, 0);
    Put(out, 0);
    Put(out, static_cast<int>(total));
    Put(out, scanCount);
    Put(out, maxScan);
    Put(out, b.left);
    Put(out, b.top);
    Put(out, b.right);
    Put(out, b.bottom);
    out.insert(out.end(), scans.begin(), scans.end());
    return out;
}

HRGN MetaDecodeRegion(const uint8_t* data, size_t size)
{
    if (!data || size < kRegionHeaderBytes || static_cast<WORD>(Get(data, 2)) != kRegionObjectType)
        return 0;
    int scanCount = static_cast<WORD>(Get(data, 10));
    // Outside bytes: rectangles are united one by one, so that a tall scan costs
    // no more than a short one.
    Region region;
    size_t at = kRegionHeaderBytes;
    for (int scan = 0; scan < scanCount; ++scan) {
        if (size - at < 6)
            return 0;
        int count = static_cast<WORD>(Get(data, at));
        int32_t top = Get(data, at + 2), bottom = Get(data, at + 4);
        if ((count & 1) || size - at - 6 < static_cast<size_t>(count) * 2 + 2)
            return 0;
        at += 6;
        for (int i = 0; i < count; i += 2, at += 4)
        {
            IntRect rect{Get(data, at), top, Get(data, at + 2), bottom};
            if (!rect.IsEmpty())
                region = CombineRegions(region, Region::FromRect(rect), RGN_OR);
        }
        if (static_cast<WORD>(Get(data, at)) != count)
            return 0;
        at += 2;
    }
    HRGN made = CreateRectRgn(0, 0, 0, 0);
    RegionObject* object = GdiFind<RegionObject>(made);
    if (!object)
        return 0;
    object->region = std::move(region);
    return made;
}
