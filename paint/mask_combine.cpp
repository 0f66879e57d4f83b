#include "paint/mask_combine.h"

#include "basalt/offscreen_pixmap.h"
#include "paint/pixel_cursor.h"

namespace {

RECT RectOf(const LongRect& r)
{
    return {static_cast<int16_t>(r.left >> 16), static_cast<int16_t>(r.top >> 16),
            static_cast<int16_t>(r.right >> 16), static_cast<int16_t>(r.bottom >> 16)};
}

bool Inside(const RECT& r, const PixelImage& image)
{
    return r.left >= 0 && r.top >= 0 && r.right <= image.width && r.bottom <= image.height
        && r.left <= r.right && r.top <= r.bottom;
}

// The bottom row of r (rows are stored bottom-up) and its sub-byte position.
uint8_t* StartByte(const PixelImage& image, const RECT& r)
{
    uint8_t* row = image.bits + static_cast<size_t>(image.height - r.bottom) * image.rowBytes;
    return row + (static_cast<int32_t>(r.left) * image.depth) / 8;
}

uint16_t SubByte(int depth, int left)
{
    if (depth == 1)
        return static_cast<uint16_t>(0x80 >> (left % 8));
    if (depth == 4)
        return left % 2 == 0;
    return 0;
}

template <int Depth>
void Combine(const PixelImage& source, const PixelImage& mask, const PixelImage& destination,
             const RECT& sourceRect, const RECT& maskRect, const RECT& destinationRect, bool exclusive)
{
    int32_t width = destinationRect.right - destinationRect.left;
    int32_t height = destinationRect.bottom - destinationRect.top;
    uint8_t* sourceRow = StartByte(source, sourceRect);
    uint8_t* maskRow = StartByte(mask, maskRect);
    uint8_t* destinationRow = StartByte(destination, destinationRect);
    uint16_t sourceSub = SubByte(Depth, sourceRect.left);
    uint16_t maskSub = SubByte(1, maskRect.left);
    uint16_t destinationSub = SubByte(Depth, destinationRect.left);
    for (int32_t y = 0; y < height; ++y) {
        PixelCursor<Depth> from(sourceRow, sourceSub);
        PixelCursor<1> through(maskRow, maskSub);
        PixelCursor<Depth> to(destinationRow, destinationSub);
        for (int32_t x = 0; x < width; ++x) {
            if (through.Get()) {
                uint32_t value = from.Get();
                if (exclusive)
                    value = Depth == 24 ? ~(to.Get() ^ value) & kPackedWhite : to.Get() ^ value;
                to.Put(value);
            }
            from.Advance();
            through.Advance();
            to.Advance();
        }
        sourceRow += source.rowBytes;
        maskRow += mask.rowBytes;
        destinationRow += destination.rowBytes;
    }
}

} // namespace

int16_t CombineMaskedPixels(const PixelImage& source, const PixelImage& mask,
                            const PixelImage& destination, const RECT& sourceRect,
                            const RECT& maskRect, const RECT& destinationRect, int16_t mode)
{
    int32_t width = destinationRect.right - destinationRect.left;
    int32_t height = destinationRect.bottom - destinationRect.top;
    if (sourceRect.right - sourceRect.left != width || maskRect.right - maskRect.left != width)
        return -1;
    if (sourceRect.bottom - sourceRect.top != height || maskRect.bottom - maskRect.top != height)
        return -1;
    if (source.depth != destination.depth || mask.depth != 1)
        return -1;
    if (!Inside(sourceRect, source) || !Inside(maskRect, mask) || !Inside(destinationRect, destination))
        return -1;
    int depth = destination.depth;
    if (SubByte(depth, sourceRect.left) != SubByte(depth, destinationRect.left))
        return -1;
    bool exclusive = mode == kCombineXorMode || mode == kCombineNotXorMode;
    switch (depth) {
    case 1: Combine<1>(source, mask, destination, sourceRect, maskRect, destinationRect, exclusive); break;
    case 4: Combine<4>(source, mask, destination, sourceRect, maskRect, destinationRect, exclusive); break;
    case 8: Combine<8>(source, mask, destination, sourceRect, maskRect, destinationRect, exclusive); break;
    case 24: Combine<24>(source, mask, destination, sourceRect, maskRect, destinationRect, exclusive); break;
    default: return -1;
    }
    return 0;
}

bool StorageImage(COffscrnPixMap* map, PixelImage* image)
{
    if (map == nullptr || map->bitmap != 0 || map->storage == 0)
        return false;
    return PixelImageOf(map->DereferenceStorage(), map->GetStorageSize(), image);
}

int16_t CombineThroughMask(COffscrnPixMap* source, COffscrnPixMap* mask,
                           COffscrnPixMap* destination, LongRect* sourceRect, LongRect* maskRect,
                           LongRect* destinationRect, int16_t mode)
{
    if (sourceRect == nullptr || maskRect == nullptr || destinationRect == nullptr)
        return -1;
    PixelImage from, through, to;
    if (!StorageImage(source, &from) || !StorageImage(mask, &through) || !StorageImage(destination, &to))
        return -1;
    return CombineMaskedPixels(from, through, to, RectOf(*sourceRect), RectOf(*maskRect),
                               RectOf(*destinationRect), mode);
}
