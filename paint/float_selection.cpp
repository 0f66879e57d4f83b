// FloatingSelection: making, copying and disposing it, dropping it, hit
// testing, moving, its outline and its mask.
#include "paint/float_selection.h"

#include <initializer_list>
#include <new>

#include "basalt/dcluster.h"
#include "core/active_document.h"
#include "core/basalt_services.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "document/object_disposal.h"
#include "paint/float_selection_pixels.h"
#include "paint/mask_combine.h"
#include "paint/selection_outline.h"
#include "shapes/effects/effect_frame.h"

namespace {

constexpr int16_t kPaintEditingMode = 30;
constexpr uint16_t kOutlineBlockSize = 16;
constexpr int16_t kMaskLimitMode = 5; // clear every pixel the mask leaves out

// Inverted rectangles count as empty too.
bool IsEmptyRect(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

void SetSelectionShape(int16_t shape)
{
    TheDocumentState().paintSelectionFlag = shape;
}

// Keeps the low 16 bits, the outline's element size; Add is given the address of the word.
void AddOutlineWord(DCluster* outline, int32_t word)
{
    uint16_t value = static_cast<uint16_t>(word);
    outline->Add(reinterpret_cast<signed char*>(&value));
}

} // namespace

// The constructor runs inside an already cleared block from NewPtrClear, so the memory does not
// come from operator new. Null when the block cannot be had.
FloatingSelection* NewFloatingSelection()
{
    void* block = NewPtrClear(sizeof(FloatingSelection));
    if (block == nullptr)
        return nullptr;
    return new (block) FloatingSelection();
}

FloatingSelection* FloatingPaintSelection()
{
    return static_cast<FloatingSelection*>(ActiveDocument().floatingSelection);
}

void SetFloatingPaintSelection(FloatingSelection* selection)
{
    ActiveDocument().floatingSelection = selection;
}

// Does nothing and returns 0 outside paint editing mode, even when a selection exists.
int16_t RebuildFloatSelectionOutline()
{
    FloatingSelection* selection = FloatingPaintSelection();
    if (selection == nullptr || TheDocumentState().mode != kPaintEditingMode)
        return 0;
    return selection->BuildOutline();
}

int16_t DropFloatSelection()
{
    FloatingSelection* selection = FloatingPaintSelection();
    if (selection == nullptr || TheDocumentState().mode != kPaintEditingMode)
        return 0;
    return selection->DropSelection();
}

void FloatingSelection::Dispose()
{
    // The pixels must be put down while the mask and the selection's own storage still exist, so
    // this comes before anything is freed. Without a source there is no map to put them into.
    if (source != nullptr)
        DropSelection();
    if (outline != nullptr) {
        outline->Dispose();
        outline = nullptr;
    }
    if (mask != nullptr) {
        mask->Dispose();
        mask = nullptr;
    }
    COffscrnPixMap::Dispose();
}

int16_t FloatingSelection::Copy(void* sourceAddress)
{
    FloatingSelection* other = static_cast<FloatingSelection*>(sourceAddress);
    // Until they are duplicated the mask and outline are the other's. A copy
    // floats over no map: disposing it must not put pixels into the map the
    // original floats over.
    mask = nullptr;
    outline = nullptr;
    source = nullptr;
    // Here 0 means failure, the opposite of InitFromSource.
    int16_t result = COffscrnPixMap::Copy(other);
    if (result == 0)
        return 0;
    if (other->mask != nullptr) {
        mask = DeepCopy(other->mask);
        // source is still null at this point, so Dispose frees the partial copy without putting
        // pixels down.
        if (mask == nullptr) {
            Dispose();
            return 0;
        }
    }
    if (other->outline != nullptr) {
        outline = DeepCopy(other->outline);
        if (outline == nullptr) {
            Dispose();
            return 0;
        }
    }
    return result;
}

// Gives the selection its own pixels with the area, depth and colours of the map it will float
// over. The members are reset first and source is set last, so disposing after a failure drops
// nothing into the map.
int16_t FloatingSelection::InitFromSource(COffscrnPixMap* from)
{
    mask = nullptr;
    outline = nullptr;
    source = nullptr;
    pixelBounds = {};
    antsPhase = 0;
    PixelImage image;
    if (from == nullptr || from->bitmap != 0 || !StorageImage(from, &image))
        return -1;
    LongRect area = from->bounds;
    if (IOffPixMap(&area, static_cast<int16_t>(image.depth), 1, 1, nullptr,
                   ColorTableRequest(4, image.colorCount))
        != 0)
        return -1;
    if (image.colorCount > 0)
        SetCTableEntries(image.colors, 0, static_cast<uint16_t>(image.colorCount), 0);
    foreQuad = from->foreQuad;
    backQuad = from->backQuad;
    // Cleared and grown areas of the selection then hold the map's fill value.
    fillColor = from->fillColor;
    outline = NewCluster(2, 1);
    if (outline == nullptr)
        return -1;
    outline->SetBlockSize(kOutlineBlockSize);
    source = from;
    return 0;
}

// The map's fill colour as a pixel value for its depth. At 24 bits the high bytes are packed with
// blue lowest: red 0x1200, green 0x3400, blue 0x5600 give 0x123456. Other depths than 4, 8 and 24
// give 0.
uint32_t FloatingSelection::SourceFillValue()
{
    if (source == nullptr)
        return 0;
    int16_t depth = source->GetPixelDepth();
    RGBColor fill = {};
    source->GetFillColor(&fill);
    if (depth == 24)
        return static_cast<uint32_t>(fill.blue >> 8) | (fill.green & 0xFF00u)
             | (static_cast<uint32_t>(fill.red >> 8) << 16);
    if (depth == 4 || depth == 8)
        return static_cast<uint32_t>(source->GetNearestColor(&fill));
    return 0;
}

int16_t FloatingSelection::DropSelection()
{
    DocumentState& doc = TheDocumentState();
    // Done before the test for an empty selection, so the effect object goes away even when there
    // are no pixels to put down.
    if (doc.var333 > 0) {
        int16_t effect = doc.var333;
        DrawEffectHandles(effect);
        DisposeObject(effect);
        doc.var333 = 0;
    }
    if (IsEmptyRect(pixelBounds))
        return 0;
    // The paint tool table's slot 30 (CompositeFloatingSelection) is called
    // here once that table exists; by default it is this put-down.
    TransferPixels(kTransferPutDown);
    // Freed only after the transfer above, and cleared so that the next selection starts without a
    // mask.
    if (mask != nullptr) {
        mask->Dispose();
        mask = nullptr;
    }
    SetSelectionShape(kSelectionShapeNone);
    if (outline != nullptr)
        outline->ClearCluster();
    // Empty bounds mark the selection as dropped, so a second call, such as the one from Dispose,
    // does not put the pixels down again.
    pixelBounds = {};
    return 0;
}

int16_t FloatingSelection::HitTestSelection(POINT pixel)
{
    // Right and bottom lie just outside the selection.
    if (IsEmptyRect(pixelBounds) || pixel.x < pixelBounds.left || pixel.x >= pixelBounds.right
        || pixel.y < pixelBounds.top || pixel.y >= pixelBounds.bottom)
        return 0;
    if (mask == nullptr)
        return 1;
    // The mask starts at the selection's corner: with left at 10, pixel 12 is mask column 2.
    return mask->GetPixelValue(pixel.x - pixelBounds.left, pixel.y - pixelBounds.top) == 1 ? 1 : 0;
}

int16_t FloatingSelection::OffsetSelection(int16_t dx, int16_t dy)
{
    if (IsEmptyRect(pixelBounds) || (dx == 0 && dy == 0))
        return 0;
    pixelBounds.left = static_cast<int16_t>(pixelBounds.left + dx);
    pixelBounds.right = static_cast<int16_t>(pixelBounds.right + dx);
    pixelBounds.top = static_cast<int16_t>(pixelBounds.top + dy);
    pixelBounds.bottom = static_cast<int16_t>(pixelBounds.bottom + dy);
    int32_t count = outline != nullptr ? outline->GetNumItems() : 0;
    if (count <= 0)
        return 0;
    // Element size 2 leaves no slack: the words lie back to back.
    uint16_t* words = reinterpret_cast<uint16_t*>(outline->GetClusterObjPtr(1));
    if (words == nullptr)
        return 0;
    // Words alternate x and y, and separators do not disturb the turn. With dx = 5 and dy = -3,
    // the words 10, 20, 30, 20 become 15, 17, 35, 17.
    bool horizontal = true;
    for (int32_t i = 0; i < count; ++i) {
        if (words[i] == kOutlineSeparator)
            continue;
        words[i] = static_cast<uint16_t>(words[i] + (horizontal ? dx : dy));
        horizontal = !horizontal;
    }
    return 0;
}

int16_t FloatingSelection::BuildOutline()
{
    if (outline == nullptr)
        return 0;
    outline->ClearCluster();
    if (IsEmptyRect(pixelBounds)) {
        SetSelectionShape(kSelectionShapeNone);
        return 0;
    }
    PixelImage image;
    if (mask != nullptr && StorageImage(mask, &image) && image.depth == 1) {
        SetSelectionShape(kSelectionShapeMasked);
        // Zero means the trace succeeded. Otherwise the partial outline is cleared below and the
        // bounding rectangle stands in, while the shape stays marked as masked.
        if (TraceMaskOutline(outline, image.bits, image.width, image.height, image.rowBytes) == 0) {
            // Traced in mask coordinates: moved to the map by offsetting
            // from a selection placed at 0, 0.
            RECT placed = pixelBounds;
            int16_t left = pixelBounds.left;
            int16_t top = pixelBounds.top;
            // OffsetSelection moves the bounds along with the outline, so they start at 0, 0 here
            // and are put back afterwards.
            pixelBounds = {0, 0, static_cast<int16_t>(placed.right - left),
                           static_cast<int16_t>(placed.bottom - top)};
            OffsetSelection(left, top);
            pixelBounds = placed;
            return 0;
        }
        outline->ClearCluster();
    } else {
        SetSelectionShape(kSelectionShapeRectangle);
    }
    const RECT& r = pixelBounds;
    // Corners are written as x, y pairs, returning to the first, so OffsetSelection can shift
    // them: bounds 10, 20, 50, 60 give 10, 20, 50, 60, 10, 20.
    for (int32_t word : {r.left, r.top, r.right, r.bottom, r.left, r.top})
        AddOutlineWord(outline, word);
    return 0;
}

// Clears the selection's own pixels outside the mask. The mask is kept, so hit testing still
// follows its shape.
int16_t FloatingSelection::ApplyMask()
{
    if (IsEmptyRect(pixelBounds) || mask == nullptr)
        return 0;
    CopyMaskExtra(this, mask, nullptr, kMaskLimitMode);
    return 0;
}
