/*
 * Moves pixels and objects between the clipboard and the floating selection over the edited paint
 * map. PasteIntoPaintObject sends a lasso block to PasteLassoData, which copies its pixels, and
 * any other format to PasteObjectIntoPaint, which makes a temporary object and draws it. Both grow
 * the map around its centre, drop the earlier selection, place the new one and add its colours to
 * the map. CopyPaintSelection writes the block that ReadLassoBlock checks: two lengths, the image,
 * then the mask. PasteLassoData needs the clipboard kept open by its caller when the data comes
 * from there, while PasteObjectIntoPaint needs it closed.
 */
#include "mrsole/paint_paste.h"

#include <cstring>

#include "basalt/offscreen_pixmap.h"
#include "basalt/paint_object_data.h"
#include "core/active_document.h"
#include "document/object_table.h"
#include "mrsole/clipboard_paste.h"
#include "mrsole/clipboard_state.h"
#include "mrsole/ole_core.h"
#include "mrsole/paint_colors.h"
#include "mrsole/paste_importers.h"
#include "mrsole/presentation.h"
#include "paint/float_selection.h"
#include "paint/paint_track.h"
#include "render/port_procs.h"
#include "win/global_memory.h"
#include "win/user.h"
#include "win/user_clipboard.h"

namespace mrsole {

namespace {

// Cleared before the map is grown and read at the end of a paste, to tell whether the selection
// handles need a refresh.
constexpr int32_t kVarMapGrew = 9;
constexpr int32_t kVarMode = 29;
constexpr int16_t kPaintEditing = 30;
constexpr int16_t kUndoPaint = 1;
constexpr int16_t kSelectionTool = 11;
constexpr UINT kPasteIntoPaintFailed = 9000;
constexpr int32_t kOutOfMemory = -108;
constexpr uint32_t kLassoHeaderBytes = 8;
// A pasted image is placed by 16-bit pixel coordinates around the map's
// centre: a larger one cannot be placed.
constexpr int32_t kLargestPastedSide = 16000;
constexpr uint8_t kKindFreedContainer = 4;

ActiveDocumentBlock* ActiveBlock()
{
    return reinterpret_cast<ActiveDocumentBlock*>(OleState().documentState);
}

COffscrnPixMap* EditedMap()
{
    ActiveDocumentBlock* block = ActiveBlock();
    return block != nullptr ? static_cast<COffscrnPixMap*>(block->editedPaintMap) : nullptr;
}

FloatingSelection* Selection()
{
    ActiveDocumentBlock* block = ActiveBlock();
    return block != nullptr ? static_cast<FloatingSelection*>(block->floatingSelection) : nullptr;
}

// The paste and copy methods test this first and then use the map and the selection without null
// checks of their own.
bool InPaintEditing(const ServiceCaller& services)
{
    return services.Entry() != nullptr && services.GetAppGlobalShort(kVarMode) == kPaintEditing
        && EditedMap() != nullptr && Selection() != nullptr;
}

// A rectangle turned inside out counts as empty too.
bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Clipboard handles are 16 bits wide here, so the upper half of the program's handle is dropped.
HANDLE ClipboardHandle(Handle handle)
{
    return static_cast<HANDLE>(handle & 0xFFFF);
}

// A "CF_LASSO" block read and checked: its two images lie inside the block
// and agree with their headers, the mask is 1-bit and of the image's size.
struct LassoBlock {
    const uint8_t* image = nullptr;
    uint32_t imageSize = 0;
    const uint8_t* mask = nullptr;
    uint32_t maskSize = 0;
    PixelImage pixels = {};
};

// Low byte first: 10 02 00 00 reads as 0x210, or 528. Reading by bytes works at any alignment.
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
         | static_cast<uint32_t>(p[3]) << 24;
}

// Fills out for a block that passes every test; callers must ignore it after false. The pointers
// lead into the caller's block, which has to stay locked while they are used.
bool ReadLassoBlock(uint8_t* bytes, uint32_t size, LassoBlock* out)
{
    if (bytes == nullptr || size < kLassoHeaderBytes)
        return false;
    // Kept in 64 bits so that the sum below cannot wrap. In 32 bits an image size of 0xFFFFFFF8
    // plus the 8 header bytes would come to 0 and pass.
    uint64_t imageSize = ReadU32(bytes);
    uint64_t maskSize = ReadU32(bytes + 4);
    // A block of 1000 bytes can hold an image of 900 and a mask of 92, but not of 93. Spare bytes
    // at the end are allowed, since a global block may be larger than was asked for.
    if (imageSize == 0 || kLassoHeaderBytes + imageSize + maskSize > size)
        return false;
    PixelImage image{};
    if (!PixelImageOf(bytes + kLassoHeaderBytes, static_cast<int32_t>(imageSize), &image))
        return false;
    if (image.width <= 0 || image.height <= 0 || image.width > kLargestPastedSide || image.height > kLargestPastedSide)
        return false;
    // A mask size of 0 is valid and leaves the mask null: the whole rectangle is then pasted.
    if (maskSize != 0) {
        PixelImage mask{};
        uint8_t* at = bytes + kLassoHeaderBytes + imageSize;
        if (!PixelImageOf(at, static_cast<int32_t>(maskSize), &mask) || mask.depth != 1 || mask.width != image.width
            || mask.height != image.height)
            return false;
        out->mask = at;
    }
    out->image = bytes + kLassoHeaderBytes;
    out->imageSize = static_cast<uint32_t>(imageSize);
    out->maskSize = static_cast<uint32_t>(maskSize);
    out->pixels = image;
    return true;
}

// The map's centre, with the map grown (whatever the auto-grow setting) so
// that a box of the half-sizes fits around it; the point moves with the map.
POINT CentreAndGrow(const ServiceCaller& services, COffscrnPixMap* map, int32_t width, int32_t height)
{
    POINT count = map->GetPixelCount();
    RECT whole{0, 0, count.x, count.y};
    POINT centre{};
    services.CenterOfRect(&centre, &whole);
    PaintToolRecord record{};
    record.x = centre.x;
    record.y = centre.y;
    record.map = map;
    // Cleared first, so that a nonzero value afterwards speaks of this growth and not of an
    // earlier one.
    services.SetAppGlobalShort(kVarMapGrew, 0);
    // Half the size plus one covers odd sizes: 101 pixels ask for 51, enough for 50 on the left of
    // the centre and 51 on the right.
    services.GrowPaintMap(&record, static_cast<int16_t>(width / 2 + 1), static_cast<int16_t>(height / 2 + 1), map,
                          nullptr, nullptr);
    // Taken from the record, not from centre, because growing the map can shift the point.
    return POINT{record.x, record.y};
}

// Run before the selection's storage is resized, changed in depth or read directly. The mask has a
// DC of its own.
void DropReleasedDCs(FloatingSelection* selection)
{
    if (selection->offDC != 0)
        selection->DeleteOffDC();
    if (selection->mask != nullptr && selection->mask->offDC != 0)
        selection->mask->DeleteOffDC();
}

// The selection takes the map's depth and colour table; false (the selected
// pixels dropped) when its depth cannot change.
bool TakeMapColors(const ServiceCaller& services, FloatingSelection* selection, COffscrnPixMap* map, bool match)
{
    int16_t depth = map->GetPixelDepth();
    // The depth comes first, since the colour table copied below has to fit it.
    if (selection->GetPixelDepth() != depth && selection->SetPixelDepth(depth) != 0) {
        services.DeleteSelectedPixels();
        return false;
    }
    // Has to run before the map's table is copied in: it finds each pixel's colour through the
    // table the selection still has.
    if (match)
        MatchSelectionToMapColors();
    // A map without a colour table has nothing to hand over.
    int16_t count = map->GetCTableSize();
    if (count > 0) {
        RGBQUAD table[256];
        map->GetCTableEntries(table, 0, static_cast<uint16_t>(count), 0);
        selection->SetCTableEntries(table, 0, static_cast<uint16_t>(count), 0);
    }
    return true;
}

void FinishPaste(const ServiceCaller& services)
{
    services.RefreshPaintView();
    // The flag is cleared as it is used, so one growth causes one refresh of the handles.
    if (services.GetAppGlobalShort(kVarMapGrew) != 0) {
        services.SetAppGlobalShort(kVarMapGrew, 0);
        services.RefreshSelectionHandles();
    }
}

// The clipboard's first usable format as a temporary object (not in any
// layer); 0 when there is none. `opaque` is set for a picture.
int16_t MakePastedObject(const ServiceCaller& services, bool* opaque)
{
    *opaque = false;
    // The library's own format is tried first as it keeps the objects; bitmap, metafile and text
    // follow in that order.
    if (IsClipboardFormatAvailable(ClipboardFormat(kFormatMardel))) {
        int16_t container = services.NewObjectId();
        if (container < 2)
            return 0;
        if (services.InitObjectRecord(kKindContainer, container) != 0 || _PasteMRSNative(container) == 0) {
            services.DisposeObject(container);
            return 0;
        }
        // A group of one is unwrapped and its child returned by itself; with any other number the
        // container is the object.
        if (services.GetChildObject(container, -1) != 1)
            return container;
        int16_t child = services.GetChildObject(container, 0);
        // The child is taken out before the container is disposed of, so that it does not go with
        // it.
        services.RemoveFromContainer(child, container);
        // A kind-4 record goes without its (now empty) list of children.
        services.SetObjectKind(container, kKindFreedContainer);
        services.DisposeObject(container);
        return child;
    }
    if (IsClipboardFormatAvailable(CF_BITMAP)) {
        *opaque = true;
        return PasteBitmap(0);
    }
    if (IsClipboardFormatAvailable(CF_METAFILEPICT)) {
        *opaque = true;
        return PasteMetafileObject(0);
    }
    if (IsClipboardFormatAvailable(CF_TEXT))
        return PasteTextObject(0);
    return 0;
}

Fixed PenWidthOf(const ObjectRecord& record)
{
    // The whole part is scaled to 16.16 and the fraction counts 256ths: width 2 with fraction 0x80
    // gives 0x28000, or 2.5.
    return static_cast<Fixed>(record.penWidth) * kFixedOne + (record.penWidthFrac << 8);
}

Fixed PenHeightOf(const ObjectRecord& record)
{
    return static_cast<Fixed>(record.penHeight) * kFixedOne + (record.penHeightFrac << 8);
}

} // namespace

// Builds a table that turns each possible pixel byte into its new value, then runs every byte of
// the image through it. The selection's own colour table is left alone; TakeMapColors replaces it
// afterwards.
void MatchSelectionToMapColors()
{
    FloatingSelection* selection = Selection();
    COffscrnPixMap* map = EditedMap();
    if (selection == nullptr || map == nullptr)
        return;
    PixelImage image{};
    void* block = selection->DereferenceStorage();
    if (block == nullptr || !PixelImageOf(block, selection->GetStorageSize(), &image))
        return;
    // Other depths are left as they are; only these two are translated by index here.
    if (image.depth != 4 && image.depth != 8)
        return;
    uint8_t nearest[256];
    // Starting from identity leaves pixel values beyond the image's colour count unchanged.
    for (int32_t i = 0; i < 256; ++i)
        nearest[i] = static_cast<uint8_t>(i);
    auto nearestOf = [&](int32_t index) -> uint8_t {
        // Unused and free entries hold no colour to match, so they keep their index.
        if (index >= image.colorCount || QuadsEqual(image.colors[index], kFreeEntryMark))
            return static_cast<uint8_t>(index);
        RGBColor colour = ColorOf(image.colors[index]);
        return static_cast<uint8_t>(map->GetNearestColor(&colour));
    };
    if (image.depth == 8) {
        for (int32_t i = 0; i < image.colorCount && i < 256; ++i)
            nearest[i] = nearestOf(i);
    } else {
        // A byte holds two pixels at this depth. If 1 maps to 5 and 2 to 9, the byte 0x12 becomes
        // 0x59, so the byte table is put together from pairs.
        uint8_t nibble[16];
        for (int32_t i = 0; i < 16; ++i)
            nibble[i] = static_cast<uint8_t>(nearestOf(i) & 0x0F);
        for (int32_t i = 0; i < 256; ++i)
            nearest[i] = static_cast<uint8_t>(nibble[i >> 4] << 4 | nibble[i & 15]);
    }
    // Whole rows are translated, the padding at their ends included, which shows no pixels.
    int32_t total = image.height * image.rowBytes;
    for (int32_t i = 0; i < total; ++i)
        image.bits[i] = nearest[image.bits[i]];
}

// Answers -1 when the block is refused, with nothing changed yet. From BeginUndo on the answer is
// 0, also when the selection's storage could not be had and the selected pixels were deleted.
int16_t PasteLassoData(HGLOBAL data)
{
    ServiceCaller services = OleServices();
    if (!InPaintEditing(services) || data == 0)
        return -1;
    COffscrnPixMap* map = EditedMap();
    FloatingSelection* selection = Selection();
    auto* bytes = static_cast<uint8_t*>(GlobalLock(data));
    LassoBlock lasso;
    if (!ReadLassoBlock(bytes, GlobalSize(data), &lasso)) {
        // A failed lock has nothing to unlock.
        if (bytes != nullptr)
            GlobalUnlock(data);
        return -1;
    }
    const int32_t w = lasso.pixels.width;
    const int32_t h = lasso.pixels.height;
    services.BeginUndo(kUndoPaint);
    POINT centre = CentreAndGrow(services, map, w, h);
    // The earlier selection has to be dropped before its storage is reused for the new pixels.
    if (!IsEmpty(selection->pixelBounds))
        services.DropFloatSelection();
    // With the centre at 200 and a width of 101 this runs from 150 to 251.
    RECT place{static_cast<int16_t>(centre.x - w / 2), static_cast<int16_t>(centre.y - h / 2), 0, 0};
    place.right = static_cast<int16_t>(place.left + w);
    place.bottom = static_cast<int16_t>(place.top + h);

    DropReleasedDCs(selection);
    if (selection->ResizeStorage(static_cast<int32_t>(lasso.imageSize)) != 0) {
        services.DeleteSelectedPixels();
        GlobalUnlock(data);
        // The map may have grown already, so the view is refreshed on this way out as well.
        FinishPaste(services);
        return 0;
    }
    // The place is kept twice, in map pixels here and in the document's units through SetBound;
    // both come from the same rectangle.
    selection->pixelBounds = place;
    LongRect area{};
    map->RectToMardelSpace(&place, &area);
    selection->SetBound(&area);

    uint32_t maskSize = lasso.maskSize;
    // The mask is optional. Whether a new one is made or an old one resized, a failure sets
    // maskSize to 0 and the paste goes on with the full rectangle.
    if (maskSize > 0 && selection->mask == nullptr) {
        COffscrnPixMap* mask = MakeOffscrnPixMap();
        if (mask != nullptr
            && mask->IOffPixMap(&selection->bounds, 1, static_cast<int16_t>(w), static_cast<int16_t>(h), nullptr, 1)
                   == 0
            && mask->ResizeStorage(static_cast<int32_t>(maskSize)) == 0) {
            // The selection takes over the mask only when it is fully set up; until then a failure
            // disposes of it here.
            selection->mask = mask;
        } else {
            if (mask != nullptr)
                mask->Dispose();
            maskSize = 0;
        }
    } else if (maskSize > 0) {
        if (selection->mask->ResizeStorage(static_cast<int32_t>(maskSize)) == 0)
            selection->mask->SetBound(&selection->bounds);
        else
            maskSize = 0;
    }

    // The colours join the map's table once the selection has its memory,
    // so that a selection that cannot be made leaves the map as it was.
    for (int32_t i = 0; i < lasso.pixels.colorCount; ++i) {
        // A free entry is a mark and not a colour, so it must not take a place in the map's table.
        if (QuadsEqual(lasso.pixels.colors[i], kFreeEntryMark))
            continue;
        RGBColor colour = ColorOf(lasso.pixels.colors[i]);
        map->AddColorToPix(&colour, 1);
    }
    // The storage is looked up only now, as the calls above may have moved it. It was resized to
    // exactly this many bytes.
    std::memcpy(selection->DereferenceStorage(), lasso.image, lasso.imageSize);
    if (maskSize > 0) {
        std::memcpy(selection->mask->DereferenceStorage(), lasso.mask, maskSize);
    } else if (selection->mask != nullptr) {
        // A mask left from the earlier selection would cut the new pixels to the wrong shape.
        selection->mask->Dispose();
        selection->mask = nullptr;
    }
    // The image, mask and colour pointers all lead into this block, so it stays locked until they
    // have been used.
    GlobalUnlock(data);
    // The pixels still index the block's own table, hence the matching.
    if (TakeMapColors(services, selection, map, true))
        services.RebuildFloatSelectionOutline();
    FinishPaste(services);
    return 0;
}

// Answers 1 when an object was pasted, 0 when there was nothing to paste and -1 when its size
// cannot be placed; the caller shows an alert for -1 alone.
int16_t PasteObjectIntoPaint()
{
    ServiceCaller services = OleServices();
    if (!InPaintEditing(services))
        return 0;
    services.BeginUndo(kUndoPaint);
    bool opaque = false;
    int16_t object = MakePastedObject(services, &opaque);
    const ObjectRecord* record = object > 1 ? services.GetObjectRecord(object) : nullptr;
    if (record == nullptr)
        return 0;
    COffscrnPixMap* map = EditedMap();
    FloatingSelection* selection = Selection();

    LongRect bounds{};
    services.GetObjectLongRect(&bounds, object);
    Fixed penWidth = 0;
    Fixed penHeight = 0;
    if (record->kind == kKindContainer) {
        // MaxPenSizeOfTree leaves its result in the shared presentation state, so the fields are
        // zeroed first; otherwise an earlier, larger pen would remain.
        Presentation().largestPenWidth = 0;
        Presentation().largestPenHeight = 0;
        MaxPenSizeOfTree(object);
        penWidth = Presentation().largestPenWidth;
        penHeight = Presentation().largestPenHeight;
    } else {
        penWidth = PenWidthOf(*record);
        penHeight = PenHeightOf(*record);
    }
    // Half of the pen lies outside the outline: an edge pair of 10 and 50 with a pen of 4 becomes
    // 8 and 52.
    bounds.left -= penWidth / 2;
    bounds.right += penWidth / 2;
    bounds.top -= penHeight / 2;
    bounds.bottom += penHeight / 2;
    RECT whole{};
    services.TruncLongRectToRect(&bounds, &whole);
    int32_t w = whole.right - whole.left;
    int32_t h = whole.bottom - whole.top;
    if (w <= 0 || h <= 0 || w > kLargestPastedSide || h > kLargestPastedSide) {
        // The temporary object is in no layer, so it has to be disposed of here or it would be
        // left behind.
        services.DisposeObject(object);
        return -1;
    }

    POINT centre = CentreAndGrow(services, map, w, h);
    if (!IsEmpty(selection->pixelBounds))
        services.DropFloatSelection();
    RECT place{static_cast<int16_t>(centre.x - w / 2), static_cast<int16_t>(centre.y - h / 2), 0, 0};
    // One pixel more than the drawn size in each direction; the frame below takes it off again.
    place.right = static_cast<int16_t>(place.left + w + 1);
    place.bottom = static_cast<int16_t>(place.top + h + 1);
    // Nonzero means the selection cannot hold the picture, and the object is drawn straight into
    // the map instead.
    bool direct = selection->SetSelectionRect(&place, 1) != 0;

    // The object is drawn one point to a map pixel, inside the pen margin.
    LongRect frame{};
    map->RectToMardelSpace(&place, &frame);
    frame.top += penHeight / 2;
    frame.left += penWidth / 2;
    // Undoes the pen margin and the extra pixel. An object 40 wide with a pen of 4 gives w 44 and
    // a place of 45, and 45 - 2 - 3 leaves a frame of 40.
    frame.bottom -= penHeight / 2 + kFixedOne;
    frame.right -= penWidth / 2 + kFixedOne;
    services.ScaleObjectToRect(object, &frame, 1);
    services.RecalcGroupBounds(object);
    RECT none{};
    services.UnionAttachedBounds(object, &none, &none);

    // Overwrites the shared list, which the loop below reads before anything else can collect.
    CollectObjectColors(object);
    DropReleasedDCs(selection);
    const CollectedColors& colours = Collected();
    // The count reaches 256 for that many different colours or for a 24-bit image, and no table is
    // then filled.
    if (colours.count > 255) {
        map->SetPixelDepth(24);
    } else {
        for (int16_t i = 0; i < colours.count; ++i) {
            uint32_t c = colours.colors[i];
            if (c == kNoCollectedColor)
                continue;
            // Multiplying by 257 repeats the byte in both halves: 0x80 becomes 0x8080 and 0xFF
            // becomes 0xFFFF.
            RGBColor colour{static_cast<uint16_t>((c >> 16 & 0xFF) * 257), static_cast<uint16_t>((c >> 8 & 0xFF) * 257),
                            static_cast<uint16_t>((c & 0xFF) * 257)};
            map->AddColorToPix(&colour, 1);
        }
    }
    if (!direct) {
        // No matching, since the selection holds no pixels worth keeping. If it cannot take the
        // map's depth, the drawing falls back to the map itself.
        direct = !TakeMapColors(services, selection, map, false);
        if (!direct)
            selection->ClearImage();
    }

    if (direct) {
        // There is no floating selection on this path, so neither mask nor outline is made.
        services.BeginPaintDrawing();
        services.DrawObject(object);
        services.EndPaintDrawing();
    } else {
        if (selection->BeginOffscreen() == 0) {
            services.DrawObject(object);
            selection->EndOffscreen();
        }
        // A picture covers its whole rectangle and needs no mask; other objects get one in their
        // own shape.
        if (opaque) {
            if (selection->mask != nullptr) {
                selection->mask->Dispose();
                selection->mask = nullptr;
            }
        } else {
            DrawObjectSilhouette(object);
        }
        // Comes after the mask is settled, because the outline depends on it.
        services.RebuildFloatSelectionOutline();
    }
    services.RefreshPaintView();
    // The pixels are drawn by now, so the temporary object has done its work.
    services.DisposeObject(object);
    services.CommitToolButton(kSelectionTool, nullptr);
    if (services.GetAppGlobalShort(kVarMapGrew) != 0) {
        services.SetAppGlobalShort(kVarMapGrew, 0);
        services.RefreshSelectionHandles();
    }
    return 1;
}

int16_t PasteIntoPaintObject()
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr)
        return 0;
    // Starts as true so that a clipboard that cannot be opened also ends in the alert.
    bool failed = true;
    int16_t pasted = 0;
    if (OpenClipboard(OleState().mainWindow)) {
        UINT lasso = ClipboardFormat(kFormatLasso);
        if (!IsClipboardFormatAvailable(lasso)) {
            // The importers open the clipboard themselves.
            CloseClipboard();
            pasted = PasteObjectIntoPaint();
            // 0 means nothing to paste and stays silent; -1 leads to the alert.
            failed = pasted < 0;
            pasted = pasted > 0 ? 1 : 0;
        } else {
            // The handle still belongs to the clipboard: it is used before CloseClipboard and not
            // freed here.
            HANDLE data = GetClipboardData(lasso);
            failed = data == 0 || PasteLassoData(data) != 0;
            pasted = failed ? 0 : 1;
            CloseClipboard();
        }
    }
    if (failed) {
        char text[64];
        LibraryString(kPasteIntoPaintFailed, text, sizeof text);
        services.AlertWithText(text, kOutOfMemory, 0);
    }
    return pasted;
}

// Shows no alert of its own; a missing or refused block just answers 0.
int16_t PasteSpecialLasso()
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr || !OpenClipboard(OleState().mainWindow))
        return 0;
    if (!InPaintEditing(services)) {
        // The importer opens the clipboard itself.
        CloseClipboard();
        PasteDIB(1);
        return 1;
    }
    HANDLE data = GetClipboardData(ClipboardFormat(kFormatLasso));
    int16_t pasted = data != 0 && PasteLassoData(data) == 0 ? 1 : 0;
    CloseClipboard();
    return pasted;
}

int16_t CopyPaintSelection(int16_t cut)
{
    ServiceCaller services = OleServices();
    if (!InPaintEditing(services))
        return 0;
    FloatingSelection* selection = Selection();
    if (IsEmpty(selection->pixelBounds))
        return 0;
    // Done before the storage is read, so that no DC of the selection is still open on it.
    DropReleasedDCs(selection);
    const void* image = selection->DereferenceStorage();
    const int32_t imageSize = image != nullptr ? selection->GetStorageSize() : 0;
    const void* mask = selection->mask != nullptr ? selection->mask->DereferenceStorage() : nullptr;
    // 0 without a mask, which the reader takes as a full rectangle.
    const int32_t maskSize = mask != nullptr ? selection->mask->GetStorageSize() : 0;
    if (imageSize <= 0)
        return 0;
    Handle block = services.NewHandleMoveable(imageSize + maskSize + static_cast<int32_t>(kLassoHeaderBytes));
    auto* into = block != 0 ? static_cast<uint8_t*>(services.HLock(block)) : nullptr;
    if (into == nullptr) {
        if (block != 0)
            services.DisposeHandle(block);
        return 0;
    }
    // Low byte first, as ReadU32 expects: a size of 528 is written 10 02 00 00.
    for (int i = 0; i < 4; ++i) {
        into[i] = static_cast<uint8_t>(static_cast<uint32_t>(imageSize) >> (8 * i));
        into[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(maskSize) >> (8 * i));
    }
    std::memcpy(into + kLassoHeaderBytes, image, static_cast<size_t>(imageSize));
    if (maskSize > 0)
        std::memcpy(into + kLassoHeaderBytes + imageSize, mask, static_cast<size_t>(maskSize));
    // Unlocked before it is handed over, as the clipboard requires.
    GlobalUnlock(ClipboardHandle(block));

    // Until SetClipboardData succeeds the block belongs to this method, so each failure disposes
    // of it; after that it is the clipboard's and must not be freed here.
    if (!OpenClipboard(OleState().mainWindow)) {
        services.DisposeHandle(block);
        return 0;
    }
    // Drops the earlier contents and makes the main window the clipboard's owner, which has to
    // happen before data is set.
    EmptyClipboard();
    if (SetClipboardData(ClipboardFormat(kFormatLasso), ClipboardHandle(block)) == 0) {
        services.DisposeHandle(block);
        CloseClipboard();
        return 0;
    }

    // The bitmap for other programs, drawn one map pixel to a point.
    auto* procs = reinterpret_cast<PortProcTable*>(services.GetAppGlobalLong(260));
    Fixed scaleH = kFixedOne;
    Fixed scaleV = kFixedOne;
    if (procs != nullptr) {
        procs->getScale(&scaleH, &scaleV);
        procs->setScale(kFixedOne, kFixedOne);
    }
    COffscrnPixMap* picture = MakeOffscrnPixMap();
    uint32_t flags = kPixMapDeviceFlag | static_cast<uint32_t>(ColorTableRequest(3, 0));
    // A picture that cannot be made does not fail the copy: the lasso block is already on the
    // clipboard and the answer stays 1.
    if (picture != nullptr
        && picture->IOffPixMap(&selection->bounds, selection->GetPixelDepth(), 0, 0, nullptr,
                               static_cast<int32_t>(flags))
               == 0
        && picture->BeginOffscreen() == 0) {
        selection->DrawAll(0);
        picture->EndOffscreen();
        // The DC lets go of the bitmap first, so the map forgets a free bitmap.
        picture->DeleteOffDC();
        HBITMAP bitmap = picture->bitmap;
        // The bitmap leaves the map before Dispose, which could otherwise delete what the
        // clipboard now owns. If the clipboard refuses it, it is deleted here.
        picture->bitmap = 0;
        if (bitmap != 0 && SetClipboardData(CF_BITMAP, bitmap) == 0)
            DeleteObject(bitmap);
    }
    if (picture != nullptr)
        picture->Dispose();
    if (procs != nullptr)
        procs->setScale(scaleH, scaleV);
    CloseClipboard();
    // Reached only with the lasso block on the clipboard, so a failed copy does not clear the
    // selection.
    if (cut != 0)
        services.ClearCommand();
    return 1;
}

} // namespace mrsole
