#include "paint/paint_effect_resample.h"

#include <cstring>

#include "basalt/offscreen_pixmap.h"
#include "basalt/paint_object_data.h"
#include "basalt/pixmap_record.h"
#include "core/fixed.h"
#include "core/memory.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "shapes/effects/effect_mapping.h"
#include "shapes/effects/effect_state.h"
#include "shapes/effects/pixmap_effect_mapping.h"
#include "shapes/geometry/area_length.h"
#include "shapes/geometry/point_block.h"

namespace {

// The bounds of the rectangle's corners mapped through the effect; false
// without memory.
bool MappedBounds(const LongRect& r, LongRect* out)
{
    Handle block = RectToPointBlock(&r);
    auto* points = block != 0 ? static_cast<PointBlock*>(HLock(block)) : nullptr;
    if (points == nullptr) {
        if (block != 0)
            DisposeHandle(block);
        return false;
    }
    MapPointsThroughEffect(points, CurrentEffectKind());
    const LongPt* p = BlockPoints(points);
    LongRect b{p[1].v, p[1].h, p[1].v, p[1].h};
    for (int32_t i = 2; i <= BlockCount(points); ++i) {
        b.top = p[i].v < b.top ? p[i].v : b.top;
        b.bottom = p[i].v > b.bottom ? p[i].v : b.bottom;
        b.left = p[i].h < b.left ? p[i].h : b.left;
        b.right = p[i].h > b.right ? p[i].h : b.right;
    }
    DisposeHandle(block);
    *out = b;
    return true;
}

// The record of a map's pixels over the document rectangle r at the given
// pixels per point.
bool Describe(COffscrnPixMap* map, const LongRect& r, Fixed perPointH, Fixed perPointV, PixMapRecord* out)
{
    PixelImage image;
    void* block = map->DereferenceStorage();
    if (block == nullptr || !PixelImageOf(block, map->GetStorageSize(), &image))
        return false;
    *out = PixMapRecord{};
    out->rows = image.bits;
    out->rowBytes = static_cast<uint16_t>(image.rowBytes);
    int32_t left = FixRound(FixMul(r.left, perPointH));
    int32_t top = FixRound(FixMul(r.top, perPointV));
    out->bounds = RECT{static_cast<int16_t>(left), static_cast<int16_t>(top),
                       static_cast<int16_t>(left + image.width), static_cast<int16_t>(top + image.height)};
    out->pixelsPerPointH = perPointH;
    out->pixelsPerPointV = perPointV;
    out->bitsPerPixel = static_cast<int16_t>(image.depth);
    return true;
}

// The object's data becomes the bytes of `pixels`, which is freed: the
// object's block is exchanged with it when the object has the block alone,
// else the data is resized and copied. 0, or -108 with the data as it was.
int16_t ReplaceObjectPixels(int16_t object, Handle pixels, int32_t size)
{
    uint32_t swapped = pixels;
    if (SwapObjectDataHandle(object, &swapped, size) != 0) {
        DisposeHandle(swapped);
        return 0;
    }
    int16_t result = -108;
    const void* bytes = HLock(pixels);
    if (bytes != nullptr && ResizeObjectData(object, size) == 1) {
        std::memcpy(GetObjectDataPtr(object), bytes, static_cast<size_t>(size));
        result = 0;
    }
    DisposeHandle(pixels);
    return result;
}

} // namespace

int16_t ApplyEffectToPaintObject(int16_t object)
{
    LongRect old;
    GetObjectLongRect(&old, object);
    LongRect mapped;
    if (!MappedBounds(old, &mapped))
        return -108;
    const Fixed oldWidth = old.right - old.left;
    const Fixed oldHeight = old.bottom - old.top;
    if (oldWidth <= 0 || oldHeight <= 0 || mapped.right <= mapped.left || mapped.bottom <= mapped.top)
        return -1;

    COffscrnPixMap* map = MakeOffscrnPixMap();
    if (map == nullptr)
        return -108;
    if (map->IFromMardelObj(object) != 0) {
        map->Dispose();
        return -1;
    }
    map->BeginBitModify();
    const POINT count = map->GetPixelCount();
    const Fixed perPointH = FixDiv(Long2Fix(count.x), oldWidth);
    const Fixed perPointV = FixDiv(Long2Fix(count.y), oldHeight);
    const int32_t width = FixRound(FixMul(Long2Fix(count.x), FixDiv(mapped.right - mapped.left, oldWidth)));
    const int32_t height = FixRound(FixMul(Long2Fix(count.y), FixDiv(mapped.bottom - mapped.top, oldHeight)));

    int16_t result = -108;
    COffscrnPixMap* made = width > 0 && height > 0 && width < 32768 && height < 32768 ? MakeOffscrnPixMap() : nullptr;
    RGBColor fill{};
    map->GetFillColor(&fill);
    const int16_t colours = map->GetCTableSize();
    const uint32_t flags = kPixMapNoClearFlag | static_cast<uint32_t>(ColorTableRequest(4, colours));
    if (made != nullptr
        && made->IOffPixMap(&mapped, map->GetPixelDepth(), static_cast<int16_t>(width),
                            static_cast<int16_t>(height), &fill, static_cast<int32_t>(flags))
               == 0) {
        if (colours > 0) {
            RGBQUAD table[256];
            map->GetCTableEntries(table, 0, static_cast<uint16_t>(colours), 0);
            made->SetCTableEntries(table, 0, static_cast<uint16_t>(colours), 0);
        }
        made->ClearImage();
        PixMapRecord from;
        PixMapRecord to;
        // The new map's pixels per point are those of the old one, so both
        // describe one pixel grid over the document.
        if (!Describe(map, old, perPointH, perPointV, &from) || !Describe(made, mapped, perPointH, perPointV, &to)
            || MapPixMapThroughEffect(&from, &to, CurrentEffectKind(), EffectEdgeCode()) != 0) {
            result = -1;
        } else {
            int32_t size = made->GetStorageSize();
            Handle pixels = static_cast<Handle>(made->RemoveStorage());
            made->Dispose();
            made = nullptr;
            map->EndBitModify();
            map->Dispose();
            map = nullptr;
            result = ReplaceObjectPixels(object, pixels, size);
            if (result == 0)
                SetObjectLongRect(&mapped, object);
        }
    }
    if (made != nullptr)
        made->Dispose();
    if (map != nullptr) {
        map->EndBitModify();
        map->Dispose();
    }
    return result;
}
