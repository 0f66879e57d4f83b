/*
 * Renders document objects into clipboard pictures: a metafile, a packed DIB, a bitmap or a small
 * thumbnail DIB. Each exporter borrows the application's live drawing tables and scale, lets the
 * ordinary drawing services paint into a metafile DC or an offscreen map, and then puts the
 * borrowed settings back. The bitmap exporters replace the text entry with myTextObjBitmap, and
 * the metafile one replaces the bitmap entry with MetafileDrawBitmap. Request flag, extents and
 * pen maxima lie in one shared state, and the layer walk gathers its bounds through a global
 * pointer, so exports must not overlap.
 */
#include "mrsole/presentation.h"

#include <cstring>

#include "basalt/offscreen_pixmap.h"
#include "document/document_state.h"
#include "document/layer_lists.h"
#include "document/object_table.h"
#include "mrsole/ole_core.h"
#include "mrsole/ole_status.h"
#include "mrsole/owner_display.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "text/text_object_data.h"
#include "win/gdi.h"
#include "win/gdi_metafile.h"
#include "win/gdi_transfer.h"
#include "win/global_memory.h"
#include "win/user_rect.h"

namespace mrsole {

namespace {

constexpr int32_t kVarTextDrawingMode = 227;
constexpr int32_t kVarActiveWindow = 258;
constexpr int32_t kVarCurrentPort = 259;
constexpr int32_t kVarLivePortProcs = 260;
constexpr int32_t kVarDrawHooks = 261;
constexpr int32_t kVarOutputScale = 279;
constexpr int32_t kVarObjectDrawProcs = 287;
constexpr int32_t kVarPresentationDC = 315;
constexpr int32_t kVarAreaLeft = 318;
constexpr int32_t kVarAreaTop = 319;
constexpr int32_t kVarScaleH = 320;
constexpr int32_t kVarScaleV = 321;

constexpr int16_t kSelection = 1;
constexpr int16_t kBitmapTextMode = 2;
constexpr int16_t kScreenDevice = 2;
constexpr int16_t kPixMapPort = 1;
constexpr int16_t kPenModeCopy = 8;
constexpr int16_t kBitmapModeCopy = 8;
// Tied to the divisor in _GetMF: 4 times 72 units per inch makes the 288 used there.
constexpr int16_t kPresentationScale = 4;
constexpr int16_t kAnisotropic = 8;
constexpr int16_t kThumbnailMargin = 10;
constexpr int16_t kThumbnailSide = 110;

// The table's address is kept in an application global, so the result is the table live at this
// moment; _GetMF asks again after redirecting the drawing.
PortProcTable* LiveProcs(const ServiceCaller& services)
{
    return reinterpret_cast<PortProcTable*>(services.GetAppGlobalLong(kVarLivePortProcs));
}

DrawPort* CurrentPort(const ServiceCaller& services)
{
    return reinterpret_cast<DrawPort*>(services.GetAppGlobalLong(kVarCurrentPort));
}

ObjectDrawTable* LiveDrawTable(const ServiceCaller& services)
{
    return reinterpret_cast<ObjectDrawTable*>(services.GetAppGlobalLong(kVarObjectDrawProcs));
}

int16_t ScreenDepth()
{
    // Planar displays report few bits per pixel and several planes: 1 bit in 4 planes gives a
    // depth of 4.
    return static_cast<int16_t>(DesktopDeviceCaps(BITSPIXEL) * DesktopDeviceCaps(PLANES));
}

// The port scale the output-scale variable asks for; other values keep it.
void ApplyOutputScale(const ServiceCaller& services, PortProcTable* procs)
{
    int16_t factor = services.GetAppGlobalShort(kVarOutputScale);
    // 0 counts as 1, and 4 sets both scales to 4.0. A value such as 3 returns without touching the
    // scale.
    if (factor == 0)
        factor = 1;
    else if (factor != 2 && factor != 4 && factor != 8)
        return;
    procs->setScale(factor * kFixedOne, factor * kFixedOne);
}

bool IsEmbeddedWindow(const ServiceCaller& services)
{
    // Going through uint16_t keeps a handle above 0x7FFF from being sign-extended: 0x8001 would
    // otherwise become 0xFFFF8001.
    HWND window = static_cast<HWND>(static_cast<uint16_t>(services.GetAppGlobalShort(kVarActiveWindow)));
    return services.IsEmbeddedDocWindow(window) != 0;
}

void UniteDrawBounds(const ServiceCaller& services, int16_t object, RECT* all)
{
    RECT bounds{};
    services.GetObjectDrawBounds(object, &bounds);
    // UnionRect ignores an empty rectangle, so a union started from a zero rectangle does not get
    // stretched to the origin.
    UnionRect(all, all, &bounds);
}

// The union AllObjectsDrawBounds is gathering (the layer walk passes only a
// 32-bit word to its callback).
RECT* gGatheredBounds = nullptr;

int16_t UniteLayerDrawBounds(LayerRecord* layer, int32_t)
{
    ServiceCaller services = OleServices();
    RECT* all = gGatheredBounds;
    // Slot 0 is not read as an object id, so a layer with fewer than 2 entries has nothing to add.
    if (all == nullptr || layer == nullptr || layer->objectList == 0 || layer->entries < 2)
        return 0;
    int32_t size = services.GetHandleSize(layer->objectList);
    const auto* ids = static_cast<const uint16_t*>(services.HLock(layer->objectList));
    if (ids == nullptr)
        return 0;
    int32_t entries = layer->entries;
    // The count is held to what the block can contain: 10 entries in a block of 12 bytes are read
    // as 6, since an id takes 2 bytes.
    if (entries * 2 > size)
        entries = size / 2;
    for (int32_t slot = 1; slot < entries; ++slot)
        UniteDrawBounds(services, static_cast<int16_t>(ids[slot]), all);
    return 0;
}

Fixed PenWidthOf(const ObjectRecord& record)
{
    // The fraction is in 256ths, and the shift by 8 turns it into 65536ths: width 1 with fraction
    // 128 gives 1.5.
    return static_cast<Fixed>(record.penWidth) * kFixedOne + (record.penWidthFrac << 8);
}

Fixed PenHeightOf(const ObjectRecord& record)
{
    return static_cast<Fixed>(record.penHeight) * kFixedOne + (record.penHeightFrac << 8);
}

// The text object's rotation for drawing its box: negated for the one-axis
// flips, which turn the other way.
int16_t BoxRotation(const ServiceCaller& services, int16_t object)
{
    // Data too short for the attributes is not read; the box is then drawn unrotated.
    if (services.GetObjectDataSize(object) < sizeof(TextAttributes))
        return 0;
    const auto* data = static_cast<const TextAttributes*>(services.GetObjectDataPtr(object));
    if (data == nullptr)
        return 0;
    int16_t angle = data->rotation;
    if (data->transformKind == 1 || data->transformKind == 2)
        angle = static_cast<int16_t>(-angle);
    return angle;
}

// The text box with the fill verbs, turned with the text when it is rotated.
void DrawTextBox(const ServiceCaller& services, PortProcTable* procs, int16_t verb, const LongRect& box,
                 int16_t angle)
{
    if (angle == 0) {
        procs->rect(verb, &box);
        return;
    }
    // The services take a pointer they could write through, so they work on a copy and the
    // caller's box stays as it was.
    LongRect around = box;
    Handle points = services.RectToPointBlock(&around);
    if (points == 0)
        return;
    Fract cosine = 0;
    Fract sine = 0;
    services.DegreesToFracCosSin(&cosine, &sine, angle);
    // The sine is negated, which turns the points the opposite way to the angle the cosine and
    // sine were computed for.
    services.RotatePointsAboutRectCenter(&around, points, cosine, -sine);
    const auto* block = static_cast<const PointBlock*>(services.HLock(points));
    if (block != nullptr)
        procs->polygon(verb, block);
    // Reached also when the lock failed, so the point block is released on both paths.
    services.DisposeHandle(points);
}

// Window units at `perInch` in hundredths of a millimetre, rounded.
int16_t Himetric(int32_t units, int32_t perInch)
{
    int64_t scaled = static_cast<int64_t>(units) * 2540;
    // Division cuts towards zero, so the half must carry the sign of the value. 100 units at 72
    // per inch give (254000 + 36) / 72 = 3528, and -100 gives -3528.
    int64_t half = scaled >= 0 ? perInch / 2 : -(perInch / 2);
    return static_cast<int16_t>((scaled + half) / perInch);
}

// What a picture export changes and puts back.
struct SavedDrawing {
    ObjectDrawTable* drawTable = nullptr;
    ObjectDrawProc textEntry = nullptr;
    int16_t textMode = 0;
    Fixed scaleH = kFixedOne;
    Fixed scaleV = kFixedOne;
};

// Pairs with PutTextEntryBack, which needs the same SavedDrawing. Without a draw table only the
// text mode is changed, and the null kept here makes the way back skip the entry too.
void ReplaceTextEntry(const ServiceCaller& services, SavedDrawing* saved)
{
    saved->drawTable = LiveDrawTable(services);
    if (saved->drawTable != nullptr) {
        saved->textEntry = ObjectDrawSlot(saved->drawTable, kDrawSlotText);
        ObjectDrawSlot(saved->drawTable, kDrawSlotText) = myTextObjBitmap;
    }
    saved->textMode = services.GetAppGlobalShort(kVarTextDrawingMode);
    services.SetAppGlobalShort(kVarTextDrawingMode, kBitmapTextMode);
}

void PutTextEntryBack(const ServiceCaller& services, const SavedDrawing& saved)
{
    if (saved.drawTable != nullptr)
        ObjectDrawSlot(saved.drawTable, kDrawSlotText) = saved.textEntry;
    services.SetAppGlobalShort(kVarTextDrawingMode, saved.textMode);
}

// The object's document rectangle grown by half the largest pen among its
// descendants, so that strokes on the edge are covered.
LongRect BitmapBoundsOf(const ServiceCaller& services, int16_t object)
{
    LongRect bounds{};
    services.GetObjectLongRect(&bounds, object);
    // An object without children keeps its bare rectangle; the pen margin is added for containers.
    if (services.GetChildObject(object, -1) <= 0)
        return bounds;
    PresentationState& state = Presentation();
    // MaxPenSizeOfTree only raises these maxima, so values left by an earlier export would widen
    // this one.
    state.largestPenWidth = 0;
    state.largestPenHeight = 0;
    MaxPenSizeOfTree(object);
    Fixed halfWidth = state.largestPenWidth / 2;
    Fixed halfHeight = state.largestPenHeight / 2;
    bounds.top -= halfHeight;
    // The bottom and right sides get one unit more than the top and left. With a largest pen 3
    // wide, sides at 10 and 50 move to 8.5 and 52.5.
    bounds.bottom += halfHeight + kFixedOne;
    bounds.left -= halfWidth;
    bounds.right += halfWidth + kFixedOne;
    return bounds;
}

// Steps shared by the bitmap exports: the object (or every layer) drawn into
// a new device map. Null, with everything put back, on failure.
COffscrnPixMap* DrawIntoDeviceMap(const ServiceCaller& services, int16_t object, int16_t bits, uint32_t flags,
                                  SavedDrawing* saved)
{
    PortProcTable* procs = LiveProcs(services);
    if (procs == nullptr)
        return nullptr;
    // Read before the output scale is applied, since this is the scale to return to.
    procs->getScale(&saved->scaleH, &saved->scaleV);
    ApplyOutputScale(services, procs);
    ReplaceTextEntry(services, saved);
    LongRect bounds{};
    if (object != 0) {
        bounds = BitmapBoundsOf(services, object);
    } else {
        RECT all{};
        AllObjectsDrawBounds(&all);
        services.RectToLongRect(&all, &bounds);
    }
    if (bits == 0)
        bits = ScreenDepth();
    COffscrnPixMap* map = MakeOffscrnPixMap();
    // Both map calls answer 0 for success, and the chain stops at the first failure, so drawing
    // starts only on a map that is ready.
    bool begun = map != nullptr && map->IOffPixMap(&bounds, bits, 0, 0, nullptr, static_cast<int32_t>(flags)) == 0 &&
                 map->BeginOffscreen() == 0;
    if (begun) {
        if (object != 0)
            services.DrawObject(object);
        else
            services.DrawLayersInRect(nullptr, 0);
        map->EndOffscreen();
    }
    // The scale is back after success and failure alike, but the text entry is put back here only
    // after a failure. A caller that gets a map must call PutTextEntryBack and dispose of the map
    // itself.
    procs->setScale(saved->scaleH, saved->scaleV);
    if (!begun) {
        if (map != nullptr)
            map->Dispose();
        PutTextEntryBack(services, *saved);
        return nullptr;
    }
    return map;
}

uint32_t DeviceMapFlags(int16_t bits)
{
    uint32_t kind = bits == 1 ? 1 : 3;
    return kPixMapDeviceFlag | static_cast<uint32_t>(ColorTableRequest(static_cast<int>(kind), 0));
}

int32_t PixelsPerMetre()
{
    const auto* state = reinterpret_cast<const DocumentState*>(OleState().documentState);
    double dpi = state != nullptr ? state->resolution / 65536.0 : 72.0;
    // At 72 dots per inch this is 72 * 39.37 = 2834.64, cut to 2834. The stored resolution is
    // fixed-point with 16 fraction bits; without a document 72 is used.
    return static_cast<int32_t>(dpi * 39.37);
}

// The map's bitmap as a packed DIB in a new moveable block, at `bits` per
// pixel (0: the bitmap's own); 0 when memory is short or the bitmap cannot
// be read.
HGLOBAL PackedDIBOf(const ServiceCaller& services, COffscrnPixMap* map, int32_t bits)
{
    BITMAP bm{};
    if (map->bitmap == 0 || GetObject(map->bitmap, sizeof bm, &bm) == 0)
        return 0;
    if (bits == 0)
        bits = bm.bmPlanes * bm.bmBitsPixel;
    // Up to 8 bits per pixel a colour table of 4-byte entries follows the header: 16 entries for 4
    // bits, 256 for 8. Deeper pictures have none, and their rows start right after the header.
    int32_t colors = bits <= 8 ? (1 << bits) : 0;
    // DIB rows are padded to 4 bytes: 10 pixels at 4 bits are 40 bits, (40 + 31) >> 5 = 2, so 8
    // bytes.
    int32_t rowBytes = ((bm.bmWidth * bits + 31) >> 5) * 4;
    int32_t headerBytes = static_cast<int32_t>(sizeof(BITMAPINFOHEADER)) + colors * 4;
    int32_t size = headerBytes + rowBytes * bm.bmHeight;
    // A picture of a few hundred pixels is already over 64 KB.
    Handle block = services.NewHandleCore(size, GMEM_MOVEABLE | GMEM_ZEROINIT);
    auto* bytes = block != 0 ? static_cast<uint8_t*>(services.HLock(block)) : nullptr;
    if (bytes == nullptr) {
        if (block != 0)
            services.DisposeHandle(block);
        return 0;
    }
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes);
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = bm.bmWidth;
    header->biHeight = bm.bmHeight;
    header->biPlanes = 1;
    // This is the depth GetDIBits converts to, so it may differ from the bitmap's own, as the
    // thumbnail needs.
    header->biBitCount = static_cast<uint16_t>(bits);
    header->biCompression = BI_RGB;
    header->biXPelsPerMeter = PixelsPerMetre();
    header->biYPelsPerMeter = PixelsPerMetre();
    // The first call fills only the colour table.
    GetDIBits(map->offDC, map->bitmap, 0, static_cast<UINT>(bm.bmHeight), nullptr,
              reinterpret_cast<BITMAPINFO*>(bytes), DIB_RGB_COLORS);
    int rows = GetDIBits(map->offDC, map->bitmap, 0, static_cast<UINT>(bm.bmHeight), bytes + headerBytes,
                         reinterpret_cast<BITMAPINFO*>(bytes), DIB_RGB_COLORS);
    // A partly read picture is treated as a failure, and the block is freed.
    if (rows != bm.bmHeight) {
        services.DisposeHandle(block);
        return 0;
    }
    // GetDIBits may have filled these in. 0 is valid for an uncompressed DIB, and a zero biClrUsed
    // means the full table for the depth, which agrees with the size computed above.
    header->biSizeImage = 0;
    header->biClrUsed = 0;
    header->biClrImportant = 0;
    // The low word of the service's handle is the global handle. The block is handed over
    // unlocked, and the receiver owns it.
    HGLOBAL dib = static_cast<HGLOBAL>(block & 0xFFFF);
    GlobalUnlock(dib);
    return dib;
}

// The area _GetMF draws, in window coordinates.
RECT RenderedArea(const ServiceCaller& services, const RECT& r, int16_t object)
{
    RECT area{};
    if (object != 0) {
        // DrawRenderedArea makes the same container test; the two must agree, or the measured area
        // would not fit what is drawn.
        if (services.GetObjectKind(object) == kKindContainer)
            ChildrenDrawBounds(&area, object);
        else
            services.GetObjectDrawBounds(object, &area);
        return area;
    }
    bool embedded = IsEmbeddedWindow(services);
    // A nonzero top marks a rectangle given by the caller. With top 0, or in an embedded window,
    // the area is computed: the selection if there is one and the window is not embedded,
    // otherwise all objects.
    if (r.top != 0 && !embedded)
        return r;
    if (services.CountSelected() > 0 && !embedded)
        ChildrenDrawBounds(&area, kSelection);
    else
        AllObjectsDrawBounds(&area);
    return area;
}

void DrawRenderedArea(const ServiceCaller& services, PortProcTable* procs, const RECT& area, int16_t object)
{
    if (object != 0) {
        if (services.GetObjectKind(object) == kKindContainer)
            DrawClipboardGroup(services, procs, object);
        else
            services.DrawObject(object);
        return;
    }
    bool embedded = IsEmbeddedWindow(services);
    if (area.top != 0 && area.bottom != 0 && !embedded)
        services.DrawLayersInRect(nullptr, 0);
    else if (services.CountSelected() > 0 && !embedded)
        services.DrawSelectedObjects(0);
    else
        services.DrawLayersInRect(nullptr, 0);
}

} // namespace

PresentationState& Presentation()
{
    static PresentationState state;
    return state;
}

void ChildrenDrawBounds(RECT* out, int16_t container)
{
    if (out == nullptr)
        return;
    *out = RECT{};
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr)
        return;
    // Index -1 asks for the number of children; 0 and up give the children themselves. A container
    // without children leaves the zero rectangle.
    int16_t count = services.GetChildObject(container, -1);
    for (int16_t i = 0; i < count; ++i)
        UniteDrawBounds(services, services.GetChildObject(container, i), out);
}

void AllObjectsDrawBounds(RECT* out)
{
    if (out == nullptr)
        return;
    *out = RECT{};
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr)
        return;
    gGatheredBounds = out;
    services.ForEachLayerFrom(0, UniteLayerDrawBounds, 0);
    // Cleared after the walk, because the pointer leads to the caller's rectangle; the callback
    // does nothing while it is null.
    gGatheredBounds = nullptr;
}

void MaxPenSizeOfTree(int16_t container)
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr)
        return;
    PresentationState& state = Presentation();
    int16_t count = services.GetChildObject(container, -1);
    for (int16_t i = 0; i < count; ++i) {
        int16_t child = services.GetChildObject(container, i);
        const ObjectRecord* record = services.GetObjectRecord(child);
        if (record == nullptr)
            continue;
        // A container's own pen is passed over and its children are searched instead. Width and
        // height are kept apart, so the two maxima may come from different objects.
        if (record->kind == kKindContainer) {
            MaxPenSizeOfTree(child);
            continue;
        }
        if (PenWidthOf(*record) > state.largestPenWidth)
            state.largestPenWidth = PenWidthOf(*record);
        if (PenHeightOf(*record) > state.largestPenHeight)
            state.largestPenHeight = PenHeightOf(*record);
    }
}

HGLOBAL _GetMF(RECT r, int16_t object, const char* fileName)
{
    ServiceCaller services = OleServices();
    PresentationState& state = Presentation();
    PortProcTable* procs = services.Entry() != nullptr ? LiveProcs(services) : nullptr;
    // A disk metafile has no caller; only memory metafiles are made.
    if (procs == nullptr || fileName != nullptr) {
        // The request is for one call: each way out clears it, so that a failed export does not
        // leave the next one at presentation scale.
        state.presentationRequest = 0;
        return 0;
    }
    bool presentation = state.presentationRequest != 0;
    int16_t savedOutputScale = 0;
    if (presentation) {
        savedOutputScale = services.GetAppGlobalShort(kVarOutputScale);
        services.SetAppGlobalShort(kVarOutputScale, kPresentationScale);
        // The caller's rectangle is in unscaled window units and has to follow the larger output
        // scale: 100 becomes 400.
        r.left = static_cast<int16_t>(r.left * kPresentationScale);
        r.top = static_cast<int16_t>(r.top * kPresentationScale);
        r.right = static_cast<int16_t>(r.right * kPresentationScale);
        r.bottom = static_cast<int16_t>(r.bottom * kPresentationScale);
    }
    Fixed scaleH = kFixedOne;
    Fixed scaleV = kFixedOne;
    // Scale and origin are read before the drawing is redirected, because both are changed for the
    // metafile.
    procs->getScale(&scaleH, &scaleV);
    LongPt origin{};
    procs->getOrigin(&origin);

    // GMEM_DDESHARE is the flag for memory handed to other programs through the clipboard.
    Handle block = services.NewHandle(sizeof(METAFILEPICT), GMEM_DDESHARE | GMEM_ZEROINIT);
    auto* picture = block != 0 ? static_cast<METAFILEPICT*>(services.HLock(block)) : nullptr;
    HDC dc = picture != nullptr ? CreateMetaFile(nullptr) : 0;
    // Covers a failed block, lock or metafile. Up to here only the output scale and the request
    // flag need undoing, since no drawing table has been touched.
    if (dc == 0) {
        if (block != 0)
            services.DisposeHandle(block);
        if (presentation)
            services.SetAppGlobalShort(kVarOutputScale, savedOutputScale);
        state.presentationRequest = 0;
        return 0;
    }
    services.SetAppGlobalShort(kVarPresentationDC, static_cast<int16_t>(dc));
    ObjectDrawTable* drawTable = services.SaveObjectDrawProcs();
    // Text draws through the ordinary text entry into the metafile: the
    // layout-map text entries (the text laid out offscreen and only its box
    // recorded) join here with the text layout map.
    PortProcTable* portTable = services.SavePortProcs();
    if (portTable != nullptr)
        portTable->drawBitmap = MetafileDrawBitmap;

    services.SetDrawingDC(dc, 1, 1);
    // Fetched again after the redirection, so that the scale and origin below go to the table that
    // is live now.
    procs = LiveProcs(services);
    ApplyOutputScale(services, procs);
    Fixed usedH = kFixedOne;
    Fixed usedV = kFixedOne;
    procs->getScale(&usedH, &usedV);
    services.SetAppGlobalLong(kVarScaleH, usedH);
    services.SetAppGlobalLong(kVarScaleV, usedV);

    // Measured after the scale is set, so that the area is in the same enlarged units as the
    // drawing.
    RECT area = RenderedArea(services, r, object);
    int16_t width = static_cast<int16_t>(area.right - area.left);
    int16_t height = static_cast<int16_t>(area.bottom - area.top);
    services.SetAppGlobalShort(kVarAreaLeft, static_cast<int16_t>(area.left));
    services.SetAppGlobalShort(kVarAreaTop, static_cast<int16_t>(area.top));
    // The window origin stays at 0, 0 because the port origin is moved to the area's corner
    // instead; drawing thus starts at the metafile's top left.
    SetWindowOrg(dc, 0, 0);
    SetWindowExt(dc, width, height);
    LongPt corner{};
    services.PointToLongPt(static_cast<int16_t>(area.left), static_cast<int16_t>(area.top), &corner);
    procs->setOrigin(&corner);
    procs->setDeviceKind(kScreenDevice);

    // Set only around the drawing, with the extents filled in before the first object is drawn.
    state.metafileRendering = 1;
    state.extents[0] = static_cast<int16_t>(area.left);
    state.extents[1] = static_cast<int16_t>(area.top);
    state.extents[2] = width;
    state.extents[3] = height;
    DrawRenderedArea(services, procs, area, object);
    state.metafileRendering = 0;

    // The old scale and origin go back before FinishDrawing ends the redirected drawing.
    procs->setScale(scaleH, scaleV);
    procs->setOrigin(&origin);
    services.FinishDrawing(1);

    // The enlargement is divided out again: 400 units at 288 per inch and 100 units at 72 both
    // come to 3528 hundredths of a millimetre.
    int32_t divisor = presentation ? 288 : 72;
    picture->mm = kAnisotropic;
    picture->xExt = Himetric(width, divisor);
    picture->yExt = Himetric(height, divisor);
    // CloseMetaFile ends the DC and gives the metafile handle, so nothing can be drawn after this.
    // The global holding the DC is set to 0 below.
    picture->hMF = CloseMetaFile(dc);
    HGLOBAL result = static_cast<HGLOBAL>(block & 0xFFFF);
    GlobalUnlock(result);

    services.SetAppGlobalShort(kVarPresentationDC, 0);
    if (portTable != nullptr)
        services.RestorePortProcs();
    if (drawTable != nullptr)
        services.RestoreObjectDrawProcs();
    if (presentation)
        services.SetAppGlobalShort(kVarOutputScale, savedOutputScale);
    state.presentationRequest = 0;
    if (picture->hMF == 0) {
        services.DisposeHandle(block);
        return 0;
    }
    return result;
}

HGLOBAL _GetDIB(int16_t object, int16_t bits)
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr)
        return 0;
    SavedDrawing saved;
    int16_t depth = bits != 0 ? bits : ScreenDepth();
    COffscrnPixMap* map = DrawIntoDeviceMap(services, object, depth, DeviceMapFlags(depth), &saved);
    if (map == nullptr)
        return 0;
    // 0 keeps the depth of the map's bitmap. The DIB is read through the map's DC, so it has to be
    // made before the map is disposed of.
    HGLOBAL dib = PackedDIBOf(services, map, 0);
    map->Dispose();
    PutTextEntryBack(services, saved);
    return dib;
}

HBITMAP _GetBitmap(int16_t object, int16_t bits)
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr || object == 0)
        return 0;
    SavedDrawing saved;
    // The flags are asked for with 3 and not with the depth, so even a 1-bit bitmap gets the
    // colour table request of the deeper ones.
    COffscrnPixMap* map = DrawIntoDeviceMap(services, object, bits, DeviceMapFlags(3), &saved);
    if (map == nullptr)
        return 0;
    // The DC lets go of the bitmap first, so the map forgets a free bitmap.
    map->DeleteOffDC();
    HBITMAP bitmap = map->bitmap;
    // Dispose must not find the bitmap, which now belongs to the caller.
    map->bitmap = 0;
    map->Dispose();
    PutTextEntryBack(services, saved);
    return bitmap;
}

int32_t myTextObjBitmap(int16_t verbFlags, int16_t object)
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr)
        return 0;
    DrawPort* port = CurrentPort(services);
    PortProcTable* procs = LiveProcs(services);
    if (port == nullptr || procs == nullptr)
        return 0;
    LongRect box{};
    services.GetObjectLongRect(&box, object);
    RECT window{};
    services.LongRectToRect(&box, &window);
    // This part is drawn with the port's own factors, before the scale is changed below.
    if ((verbFlags & 1) != 0)
        procs->rect(1, &box);

    // Text is laid out at one uniform scale: a base factor other than 1.0 is
    // folded into the scale for the call.
    Fixed factor = port->baseFactorV;
    // A factor of 0 would make the division below impossible, and pixel map ports keep their
    // factors.
    bool rescaled = factor != kFixedOne && factor != 0 && port->portType != kPixMapPort;
    Fixed keptH = kFixedOne;
    Fixed keptV = kFixedOne;
    Fixed keptFactorH = port->baseFactorH;
    if (rescaled) {
        procs->getScale(&keptH, &keptV);
        port->baseFactorH = kFixedOne;
        port->baseFactorV = kFixedOne;
        // Both directions are divided by the vertical factor, which makes the scale uniform: scale
        // 1.0 with factor 0.5 becomes 2.0 with factor 1.0.
        procs->setScale(services.FixDiv(keptH, factor), services.FixDiv(keptV, factor));
    }
    if ((verbFlags & 2) != 0) {
        int16_t verb = 0;
        // The outline needs a pen with some size and a pattern other than index 0; the fill needs
        // just the pattern. With neither, the box is skipped and the text is still drawn.
        if ((port->penWidth != 0 || port->penHeight != 0) && port->penPattern.index != 0)
            verb |= 1;
        if (port->fillPattern.index != 0)
            verb |= 2;
        if (verb != 0) {
            int16_t mode = port->penMode;
            // The box is painted in copy mode whatever the object's mode is, and the mode is back
            // before the text is drawn over it.
            procs->setPenMode(kPenModeCopy);
            DrawTextBox(services, procs, verb, box, BoxRotation(services, object));
            procs->setPenMode(mode);
        }
        services.DrawTextObject(&window, object);
    }
    if (rescaled) {
        // The factors and the scale belong together; putting back just one of them would resize
        // everything drawn later.
        port->baseFactorH = keptFactorH;
        port->baseFactorV = factor;
        procs->setScale(keptH, keptV);
    }
    return 0;
}

int16_t myCanDrawObject(int16_t object)
{
    ServiceCaller services = OleServices();
    if (services.Entry() == nullptr)
        return 1;
    LongRect bounds{};
    services.GetObjectLongRect(&bounds, object);
    RECT window{};
    services.LongRectToRect(&bounds, &window);
    return window.right - window.left < 3 || window.bottom - window.top < 3 ? 0 : 1;
}

HGLOBAL _GetThumbnail()
{
    ServiceCaller services = OleServices();
    PortProcTable* procs = services.Entry() != nullptr ? LiveProcs(services) : nullptr;
    auto* hooks = procs != nullptr ? reinterpret_cast<DrawHookTable*>(services.GetAppGlobalLong(kVarDrawHooks)) : nullptr;
    if (hooks == nullptr)
        return 0;
    // Drawn straight at its final size: the scale stays 1.0 and the map is
    // made at the thumbnail's pixel size.
    SavedDrawing saved;
    procs->getScale(&saved.scaleH, &saved.scaleV);
    procs->setScale(kFixedOne, kFixedOne);
    ReplaceTextEntry(services, &saved);
    services.SpinBusyCursor();

    RECT area{};
    AllObjectsDrawBounds(&area);
    // The margin also makes both sides at least 20, so an empty document does not cause a division
    // by 0 below.
    InflateRect(&area, kThumbnailMargin, kThumbnailMargin);
    LongRect bounds{};
    services.RectToLongRect(&area, &bounds);
    int32_t areaWidth = area.right - area.left;
    int32_t areaHeight = area.bottom - area.top;
    // The longer side becomes 110 and the other follows in proportion: 440 by 220 gives k = 0.25
    // and a map of 110 by 55.
    double k = static_cast<double>(kThumbnailSide) / (areaWidth > areaHeight ? areaWidth : areaHeight);
    auto width = static_cast<int16_t>(areaWidth * k);
    auto height = static_cast<int16_t>(areaHeight * k);
    int16_t bits = ScreenDepth();
    // Displays deeper than 8 bits get a 16-colour thumbnail, which keeps the block small.
    if (bits > 8)
        bits = 4;
    services.SpinBusyCursor();

    COffscrnPixMap* map = MakeOffscrnPixMap();
    bool begun = map != nullptr &&
                 map->IOffPixMap(&bounds, bits, width, height, nullptr, static_cast<int32_t>(kPixMapDeviceFlag)) == 0 &&
                 map->BeginOffscreen() == 0;
    if (begun) {
        HookAcceptObjectProc savedFilter = hooks->acceptObject;
        // The filter is swapped for this one drawing; left in place, it would hide small objects
        // on later draws that use the hook.
        hooks->acceptObject = myCanDrawObject;
        services.DrawLayersInRect(nullptr, 1);
        hooks->acceptObject = savedFilter;
        map->EndOffscreen();
        services.SpinBusyCursor();
    }
    procs->setScale(saved.scaleH, saved.scaleV);
    // The depth is passed on, so the DIB has this many bits even if the map's bitmap has another
    // depth.
    HGLOBAL dib = begun ? PackedDIBOf(services, map, bits) : 0;
    if (map != nullptr)
        map->Dispose();
    PutTextEntryBack(services, saved);
    return dib;
}

void MetafileDrawBitmap(const PaintObjectData* image, const RECT* source, const RECT* dest, int16_t)
{
    ServiceCaller services = OleServices();
    PortProcTable* live = services.Entry() != nullptr ? LiveProcs(services) : nullptr;
    if (live == nullptr || live->link == nullptr || live->link->drawBitmap == nullptr)
        return;
    // Goes to the entry of the linked table, because the live entry is this function and would
    // call itself. The mode passed in is ignored and copy mode is used.
    live->link->drawBitmap(image, source, dest, kBitmapModeCopy);
}

} // namespace mrsole
