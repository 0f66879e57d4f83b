// Making and changing the floating selection: its rectangle, new, added and
// subtracted areas of rectangles and drawing objects, and filling mask
// rectangles.
#include "paint/float_selection.h"

#include <algorithm>
#include <new>

#include "core/basalt_services.h"
#include "core/memory.h"
#include "document/object_table.h"
#include "paint/float_selection_pixels.h"
#include "paint/mask_combine.h"
#include "paint/paint_drawing.h"
#include "paint/selection_mask.h"
#include "render/document_draw.h"

namespace {

// An inverted rectangle counts as empty too: left 5 with right 3 passes the test just as a zero
// width does.
bool IsEmptyRect(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Unions treat an empty rectangle as nothing.
RECT UnionRect(const RECT& a, const RECT& b)
{
    // Without these two tests an all-zero rectangle would drag the union to the origin: {0,0,0,0}
    // with {10,10,20,20} must stay {10,10,20,20}.
    if (IsEmptyRect(a))
        return b;
    if (IsEmptyRect(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The intersection, or an empty rectangle.
RECT SectRect(const RECT& a, const RECT& b)
{
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    // Disjoint rectangles come out inverted here, such as left 30 with right 20; they are reduced
    // to zeros so that callers get one form of empty.
    if (IsEmptyRect(r))
        return {0, 0, 0, 0};
    return r;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Shared edges count as inside, so a rectangle lies inside itself.
bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

RECT PixelRectOf(COffscrnPixMap* map)
{
    POINT size = map->GetPixelCount();
    return {0, 0, size.x, size.y};
}

// A new map of the same depth and table, width x height pixels over area,
// holding the pixels of `map` moved by (dx, dy) and `background` elsewhere;
// null when memory fails (map is then untouched).
COffscrnPixMap* ExpandedMap(COffscrnPixMap* map, LongRect* area, int16_t width, int16_t height,
                            int32_t dx, int32_t dy, uint32_t background)
{
    PixelImage from;
    if (!StorageImage(map, &from))
        return nullptr;
    COffscrnPixMap* grown = NewOffscrnPixMap();
    if (grown == nullptr)
        return nullptr;
    // The loop below writes every pixel of the new map, so nothing depends on what its pixels hold
    // at first.
    uint32_t flags = static_cast<uint32_t>(ColorTableRequest(4, from.colorCount)) | kPixMapNoClearFlag;
    PixelImage to;
    if (grown->IOffPixMap(area, static_cast<int16_t>(from.depth), width, height, nullptr,
                          static_cast<int32_t>(flags))
            != 0
        || !StorageImage(grown, &to)) {
        grown->Dispose();
        return nullptr;
    }
    if (from.colorCount > 0)
        grown->SetCTableEntries(from.colors, 0, static_cast<uint16_t>(from.colorCount), 0);
    for (int32_t y = 0; y < to.height; ++y) {
        uint8_t* row = PixelRowOf(to, y);
        // (dx, dy) is where the old top-left corner lands in the new map. With dx = 6, new column
        // 6 reads old column 0 and columns 0 to 5 get the background; with dx = -6, new column 0
        // reads old column 6 and the first six old columns are cropped.
        int32_t oldY = y - dy;
        const uint8_t* oldRow = oldY >= 0 && oldY < from.height ? PixelRowOf(from, oldY) : nullptr;
        for (int32_t x = 0; x < to.width; ++x) {
            int32_t oldX = x - dx;
            bool kept = oldRow != nullptr && oldX >= 0 && oldX < from.width;
            WritePixel(row, x, to.depth, kept ? ReadPixel(oldRow, oldX, from.depth) : background);
        }
    }
    return grown;
}

// Gives map the pixels of grown (which goes) and the new bounds.
void TakeExpanded(COffscrnPixMap* map, COffscrnPixMap* grown, LongRect* area)
{
    // The object behind map stays the same and only its contents change, so this also works on the
    // selection itself. The grown pointer must not be used afterwards.
    map->StealDataAndDispose(grown);
    map->SetBound(area);
}

// Draws the object into the map through the map's own port.
void RenderIntoMask(COffscrnPixMap* mask, int16_t object)
{
    // When the map cannot be opened for drawing it stays as it was, and EndOffscreen is not
    // called.
    if (mask->BeginOffscreen() != 0)
        return;
    DrawObject(object);
    mask->EndOffscreen();
}

// mask := kept | mask, or kept & ~mask for subtract; both 1-bit maps of one
// size.
void CombineKeptMask(COffscrnPixMap* mask, COffscrnPixMap* kept, bool subtract)
{
    // If the two maps do not match in depth and size, mask is left unchanged. Example for four
    // pixels: kept 1100 and mask 0110 give 1110 when adding and 1000 when subtracting.
    PixelImage into;
    PixelImage from;
    if (!StorageImage(mask, &into) || !StorageImage(kept, &from) || into.depth != 1
        || from.depth != 1 || into.width != from.width || into.height != from.height)
        return;
    size_t bytes = static_cast<size_t>(into.rowBytes) * into.height;
    for (size_t i = 0; i < bytes; ++i)
        into.bits[i] = static_cast<uint8_t>(subtract ? from.bits[i] & ~into.bits[i]
                                                     : from.bits[i] | into.bits[i]);
}

} // namespace

void FillMaskRect(COffscrnPixMap* mask, int16_t left, int16_t top, int16_t right, int16_t bottom,
                  int16_t value)
{
    PixelImage image;
    if (!StorageImage(mask, &image) || image.depth != 1)
        return;
    if (left > image.width || top > image.height)
        return;
    int32_t x0 = std::max<int32_t>(left, 0);
    int32_t y0 = std::max<int32_t>(top, 0);
    int32_t x1 = std::min<int32_t>(right, image.width);
    int32_t y1 = std::min<int32_t>(bottom, image.height);
    if (x1 <= x0 || y1 <= y0)
        return;
    // The right edge is exclusive, hence x1 - 1. For pixels 3 to 12 (x0 = 3, x1 = 13) the bytes
    // are 0 and 1, with masks 0x1F and 0xF8.
    int32_t firstByte = x0 >> 3;
    int32_t lastByte = (x1 - 1) >> 3;
    uint8_t firstMask = static_cast<uint8_t>(0xFF >> (x0 & 7));
    uint8_t lastMask = static_cast<uint8_t>(0xFF << (7 - ((x1 - 1) & 7)));
    for (int32_t y = y0; y < y1; ++y) {
        uint8_t* row = image.bits + static_cast<size_t>(image.height - 1 - y) * image.rowBytes;
        for (int32_t k = firstByte; k <= lastByte; ++k) {
            uint8_t bits = 0xFF;
            // Both masks apply when the span lies in one byte: x0 = 2 and x1 = 5 give 0x3F & 0xF8
            // = 0x38, which is pixels 2, 3 and 4.
            if (k == firstByte)
                bits &= firstMask;
            if (k == lastByte)
                bits &= lastMask;
            row[k] = static_cast<uint8_t>(value != 0 ? row[k] | bits : row[k] & ~bits);
        }
    }
}

// Works in three stages: refuse or drop, build the replacement maps on the side, then swap them
// in. pixelBounds is written last, because the earlier steps still need the old bounds.
int16_t FloatingSelection::SetSelectionRect(RECT* rect, int16_t makeMask)
{
    if (source == nullptr || offscreenState != 0 || (mask != nullptr && mask->offscreenState != 0))
        return -1;
    if (offDC != 0)
        DeleteOffDC();
    if (mask != nullptr && mask->offDC != 0)
        mask->DeleteOffDC();

    RECT r = rect != nullptr ? *rect : UnionRect(PixelRectOf(source), pixelBounds);
    if (IsEmptyRect(r))
        return DropSelection();
    LongRect area = {};
    if (source->RectToMardelSpace(&r, &area) != 0)
        return -1;
    RECT old = pixelBounds;
    bool wasEmpty = IsEmptyRect(old);
    int16_t width = static_cast<int16_t>(r.right - r.left);
    int16_t height = static_cast<int16_t>(r.bottom - r.top);
    if (wasEmpty && mask != nullptr) {
        // An empty selection has no shape: a stale mask goes.
        mask->Dispose();
        mask = nullptr;
    }

    // Everything that needs memory is made before anything changes, so a
    // failure leaves the selection's pixels, mask and bounds as they were.
    COffscrnPixMap* grown = nullptr;
    COffscrnPixMap* grownMask = nullptr;
    // The old corner measured in the new rectangle: old left 10 and new left 4 give dx = 6.
    int32_t dx = old.left - r.left;
    int32_t dy = old.top - r.top;
    if (!wasEmpty) {
        // Newly covered pixels start as the fill value in the selection, and as 0, not selected,
        // in the mask.
        grown = ExpandedMap(this, &area, width, height, dx, dy, SourceFillValue());
        if (grown == nullptr)
            return -1;
        if (mask != nullptr) {
            grownMask = ExpandedMap(mask, &area, width, height, dx, dy, 0);
            if (grownMask == nullptr) {
                grown->Dispose();
                return -1;
            }
        }
    }
    COffscrnPixMap* made = nullptr;
    // A null mask means that all of the bounds are selected. Growing past the old bounds without
    // one would silently select the added area, so a mask is made even if the caller asked for
    // none; a rectangle that only shrinks can do without.
    if (mask == nullptr && (makeMask != 0 || (!wasEmpty && !Inside(r, old)))) {
        made = NewOffscrnPixMap();
        if (made == nullptr
            || made->IOffPixMap(&area, 1, width, height, nullptr, ColorTableRequest(1, 0)) != 0
            || made->MakeOffDC() != 0) {
            if (made != nullptr)
                made->Dispose();
            // No grownMask can be pending here: it is made only when a mask exists, and this
            // branch runs only when there is none.
            if (grown != nullptr)
                grown->Dispose();
            return -1;
        }
        // Marks the old rectangle as the selected part. Old columns 10 to 19 in a new rectangle
        // starting at 5 become mask columns 5 to 14.
        if (!wasEmpty)
            FillMaskRect(made, static_cast<int16_t>(dx), static_cast<int16_t>(dy),
                         static_cast<int16_t>(old.right - r.left),
                         static_cast<int16_t>(old.bottom - r.top), 1);
    }
    if (wasEmpty) {
        if (ResizePixMap(width, height, &area) != 0) {
            if (made != nullptr)
                made->Dispose();
            return -1;
        }
        ClearImage();
    } else {
        // Nothing from here on reports failure, so pixels, mask and bounds change together.
        TakeExpanded(this, grown, &area);
        if (grownMask != nullptr)
            TakeExpanded(mask, grownMask, &area);
    }
    if (made != nullptr)
        mask = made;
    pixelBounds = r;
    return 0;
}

// A plain new selection, or an add to an empty one, is lifted directly. Other cases put the
// floating pixels back into the map, edit the mask while the picture is whole, and then lift again
// through the new mask.
int16_t FloatingSelection::SelectPixels(RECT* rect, uint16_t option, int16_t object)
{
    if (source == nullptr)
        return -1;
    if (option == kSelectSubtract && IsEmptyRect(pixelBounds))
        return 0;
    if (!IsEmptyRect(pixelBounds)) {
        // pixelBounds is the reference; the bounds of the selection and its mask are derived from
        // it again before any work starts.
        LongRect current = {};
        if (source->RectToMardelSpace(&pixelBounds, &current) != 0)
            return -1;
        SetBound(&current);
        if (mask != nullptr)
            mask->SetBound(&current);
    }

    RECT full = PixelRectOf(source);
    RECT r = full;
    if (object != 0) {
        LongRect frame = {};
        GetObjectLongRect(&frame, object);
        // The pen's stroke reaches beyond the object's frame, so the frame is widened before it is
        // turned into pixels. An object takes precedence over rect.
        WidenByHalfPen(object, &frame);
        if (source->RectFromMardelSpace(&r, &frame) != 0)
            return -1;
    } else if (rect != nullptr) {
        r = *rect;
    }

    // The whole option word is compared, so a request with either refining bit takes the longer
    // path below.
    if (option == kSelectNew || (option == kSelectAdd && IsEmptyRect(pixelBounds))) {
        // The old pixels must be back in the map before the new lift reads it. The old selection
        // is therefore gone even when the new area misses the map.
        DropSelection();
        if (object != 0) {
            RECT clip = SectRect(r, full);
            if (IsEmptyRect(clip))
                return 0;
            if (SetSelectionRect(&clip, 1) != 0)
                return -1;
            RenderIntoMask(mask, object);
        } else {
            RECT b = SectRect(full, r);
            if (!IsEmptyRect(b)) {
                LongRect area = {};
                if (source->RectToMardelSpace(&b, &area) != 0
                    || ResizePixMap(static_cast<int16_t>(b.right - b.left),
                                    static_cast<int16_t>(b.bottom - b.top), &area)
                           != 0)
                    return -1;
                // Set only once the resize has succeeded, and before TransferPixels, which takes
                // its position from these bounds.
                pixelBounds = b;
            }
        }
        TransferPixels(kTransferLift);
        BuildOutline();
        return 0;
    }

    uint16_t how = option & 0xFF;
    bool refine = (option & (kSelectGrowToSameColor | kSelectShrinkToImage)) != 0;
    bool subtract = how == kSelectSubtract;
    if (how == kSelectNew)
        DropSelection();
    // Growing by colour may reach any part of the map, so the bounds cover all of it. Otherwise,
    // on a 200 x 100 map, r {50,50,300,80} is clipped to {50,50,200,80}, and with old bounds
    // {10,10,60,60} the union is {10,10,200,80}.
    RECT d = (option & kSelectGrowToSameColor) != 0 ? UnionRect(full, pixelBounds)
                                                    : UnionRect(SectRect(r, full), pixelBounds);
    // Must be read before SetSelectionRect replaces pixelBounds.
    bool wasEmpty = IsEmptyRect(pixelBounds);
    if (SetSelectionRect(&d, 1) != 0)
        return -1;
    if ((how != kSelectAdd && !subtract) || wasEmpty)
        ClearImage();
    // A mask was requested, so its absence after success means that d was empty and
    // SetSelectionRect dropped the selection.
    if (mask == nullptr)
        return 0;
    if (!wasEmpty) {
        // Where nothing floats yet the selection holds the fill value, so
        // that pixels the new area lifts leave it behind in the map.
        mask->Invert();
        TransferPixels(kTransferClearSelection);
        mask->Invert();
        // Floating pixels return to the map and what lay under them moves into the selection. A
        // floating red pixel over fill becomes S = fill, M = red, so the map shows the whole
        // picture while the mask is changed.
        TransferPixels(kTransferExchange);
    }

    COffscrnPixMap* kept = nullptr;
    // Refining must see the new area alone, so the old mask is set aside here and joined with the
    // result afterwards. A new selection has no old mask to keep.
    if (refine && how != kSelectNew) {
        kept = DeepCopy(mask);
        if (kept == nullptr) {
            // Nothing changed yet but the bounds: the pixels float again.
            if (!wasEmpty)
                TransferPixels(kTransferExchange);
            BuildOutline();
            return -1;
        }
    }
    if (refine)
        mask->ClearImage();

    if (object != 0) {
        // Drawing clears the mask bits it covers: between two inversions it
        // adds the object's shape, without them it takes the shape away.
        bool takeAway = subtract && kept == nullptr;
        if (!takeAway)
            mask->Invert();
        RenderIntoMask(mask, object);
        if (!takeAway)
            mask->Invert();
    } else {
        // Converts r from source pixels to mask pixels; parts outside the mask are clipped by
        // FillMaskRect.
        FillMaskRect(mask, static_cast<int16_t>(r.left - pixelBounds.left),
                     static_cast<int16_t>(r.top - pixelBounds.top),
                     static_cast<int16_t>(r.right - pixelBounds.left),
                     static_cast<int16_t>(r.bottom - pixelBounds.top),
                     subtract && kept == nullptr ? 0 : 1);
    }

    if (refine || subtract) {
        // Shrinking wins when both refining bits are set.
        if ((option & kSelectShrinkToImage) != 0)
            ShrinkMaskToImage(this);
        else if ((option & kSelectGrowToSameColor) != 0)
            GrowMaskToSameColor(this);
        if (kept != nullptr) {
            CombineKeptMask(mask, kept, subtract);
            kept->Dispose();
        }
    }
    // The second exchange, now through the new mask, lifts the selected pixels. A pixel no longer
    // selected is skipped, so it stays in the map where the first exchange put it.
    TransferPixels(kTransferExchange);

    RECT used = {};
    mask->MinPixRectangle(&used);
    // MinPixRectangle answers relative to the mask, so the bounds are added: columns 5 to 20 with
    // left 10 become 15 to 30. This has to happen before SetSelectionRect moves pixelBounds.
    used = {static_cast<int16_t>(used.left + pixelBounds.left),
            static_cast<int16_t>(used.top + pixelBounds.top),
            static_cast<int16_t>(used.right + pixelBounds.left),
            static_cast<int16_t>(used.bottom + pixelBounds.top)};
    if (!SameRect(used, pixelBounds) && SetSelectionRect(&used, 0) != 0)
        return -1;
    // Comes last, since the outline follows the final mask and bounds.
    BuildOutline();
    return 0;
}
