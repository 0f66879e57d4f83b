// The drawing driver: DrawObject and the entry points that draw layers, a
// window rectangle, the neighbourhood of a changed object, and one object in
// the ways the editor needs.
#include "render/document_draw.h"

#include <algorithm>
#include <cstring>

#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/events.h"
#include "core/services.h"
#include "document/guides_draw.h"
#include "core/tool_messages.h"
#include "core/tool_objects.h"
#include "document/layer_lists.h"
#include "document/object_attributes.h"
#include "document/object_bookkeeping.h"
#include "document/object_fields.h"
#include "document/object_helpers.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "print/page_grid.h"
#include "render/bit_cache.h"
#include "document/document_state.h"
#include "document/drawing_area.h"
#include "render/document_draw_frames.h"
#include "render/document_draw_pages.h"
#include "render/draw_hooks.h"
#include "render/drawing_session.h"
#include "render/gdi_shape_procs.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "render/mac_primitives_rect.h"
#include "render/view_mapping.h"
#include "paint/paint_mode.h"
#include "paint/paint_track.h"
#include "shapes/effects/effect_frame.h"
#include "shapes/geometry/path_records.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/pointedit/point_marks.h"
#include "shell/document/track_feedback.h"
#include "text/text_draw.h"
#include "text/text_layout.h"
#include "text/text_record.h"
#include "text/text_selection.h"
#include "win/gdi.h"

namespace {

constexpr int32_t kAppGlobalHitTesting = 1;
constexpr int32_t kAppGlobalMode = 29;
constexpr int32_t kAppGlobalDeadline = 31;
constexpr int32_t kAppGlobalPaintObject = 35;
constexpr int32_t kAppGlobalRedrawCleared = 38;
constexpr int32_t kAppGlobalLayerRange = 40;
constexpr int32_t kAppGlobalTextEdited = 46;
constexpr int32_t kAppGlobalCurrentLayerRecord = 64;
constexpr int32_t kAppGlobalPaintDrawing = 103;
constexpr int32_t kAppGlobalRedrawing = 218;
constexpr int32_t kAppGlobalToolEvents = 216;
constexpr int16_t kToolEventsWhileDrawing = 0x10;
constexpr int16_t kToolEventDrawing = 5;
constexpr int32_t kAppGlobalPageBreaksShown = 237;
constexpr int32_t kAppGlobalViewFlags = 242;
constexpr uint8_t kViewFlagServedFromStore = 0x01;
constexpr int32_t kAppGlobalToolOutputMode = 315;
constexpr int32_t kAppGlobalTextDrawing = 246;
constexpr int32_t kAppGlobalExactArea = 247;
constexpr int16_t kModePaintEditing = 30;
constexpr uint8_t kViewBypassCache = 0x01;
constexpr Fixed kOne = 0x10000;
constexpr int32_t kLayerRecordDimmed = 9;

// The document rectangle the filters compare against, and the hook-10
// procedure the driver's own filter stands in front of.
LongRect gDrawingArea;
HookAcceptObjectProc gSavedFilter = nullptr;

PortProcTable& Procs()
{
    return *LivePortProcs();
}

DrawHookTable& Hooks()
{
    return *LiveDrawHooks();
}

LayerRecord* CurrentLayerRecord()
{
    return reinterpret_cast<LayerRecord*>(AppGlobalAddress(kAppGlobalCurrentLayerRecord));
}

LongRect BoundsOf(int16_t object)
{
    LongRect b = {};
    GetObjectLongRect(&b, object);
    return b;
}

bool Meets(const LongRect& a, const LongRect& b)
{
    LongRect out;
    return SectLongRect(&a, &b, &out) != 0;
}

int16_t CallSavedFilter(int16_t object)
{
    return gSavedFilter ? gSavedFilter(object) : 1;
}

// Hook 10 while DrawDocumentLayers runs.
int16_t DriverFilter(int16_t object)
{
    SpinBusyCursor();
    // Tools that ask for a drawing event per object.
    if (GetAppGlobalShort(kAppGlobalToolEvents) & kToolEventsWhileDrawing)
        NotifyToolsOfEvent(nullptr, kToolEventDrawing);
    if (CallSavedFilter(object) == 0 || IsObjectInPointEdit(object) || UserAbortRequested())
        return 0;
    LongRect b = BoundsOf(object);
    LongRect common;
    if (SectLongRect(&b, &gDrawingArea, &common)
        && (GetAppGlobalShort(kAppGlobalExactArea) == 0 || EqualLongRect(&b, &common)))
        return 1;
    LongPt half = {};
    GetPenHalfWidth(object, &half);
    InsetLongRect(&b, -half.h, -half.v);
    return Meets(b, gDrawingArea) ? 1 : 0;
}

// Hook 10 while DrawLayersInRect runs.
int16_t RectFilter(int16_t object)
{
    SpinBusyCursor();
    if (CallSavedFilter(object) == 0)
        return 0;
    return Meets(BoundsOf(object), gDrawingArea) ? 1 : 0;
}

// Puts `filter` into hook 10 unless it is there already; true when it did.
bool InstallFilter(HookAcceptObjectProc filter)
{
    if (Hooks().acceptObject == filter)
        return false;
    gSavedFilter = Hooks().acceptObject;
    Hooks().acceptObject = filter;
    return true;
}

void RemoveFilter(bool installed)
{
    if (!installed)
        return;
    Hooks().acceptObject = gSavedFilter;
    gSavedFilter = nullptr;
}

// The objects of the current layer's list, bottom to top; the user may abort
// after every fourth entry, which ends the layer walk too.
int16_t DrawLayerStep(LayerRecord* layer, int32_t)
{
    if (!Hooks().beginLayer(layer))
        return 0;
    int16_t aborted = 0;
    uint32_t list = layer ? layer->objectList : 0;
    uint16_t entries = CurrentLayerLiveEntries();
    for (uint16_t i = 1; list && i < entries; ++i) {
        // The list may move while objects are drawn: read it afresh each time.
        const auto* slots = static_cast<const uint16_t*>(LockDocumentHandle(list));
        if (!slots || static_cast<int32_t>(GetHandleSize(list) / 2) <= i)
            break;
        int16_t id = static_cast<int16_t>(slots[i]);
        if (id > 1 && IsObjectIdInUse(id))
            DrawObject(id);
        if (i % 4 == 0 && UserAbortRequested()) {
            aborted = 1;
            break;
        }
    }
    Hooks().endLayer(layer);
    return aborted;
}

int16_t DrawTileStep(LongRect*, int16_t column, int16_t row, int32_t firstLayer)
{
    if (!PageGridOn())
        return ForEachLayerFrom(static_cast<int16_t>(firstLayer), DrawLayerStep, 0);
    LongRect saved = gDrawingArea, page;
    GetPageTileRect(&page, column, row);
    int16_t result = 0;
    if (SectLongRect(&saved, &page, &gDrawingArea))
        result = ForEachLayerFrom(static_cast<int16_t>(firstLayer), DrawLayerStep, 0);
    gDrawingArea = saved;
    return result;
}

void RestoreLayer(int16_t layer)
{
    if (CurrentLayer() == layer)
        return;
    SaveLayerObjectList(CurrentLayer());
    SelectLayer(layer);
}

// The clip becomes the window rectangle.
void ClipToWindowRect(const RECT* rect)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    Fixed w = port->penWidth, h = port->penHeight;
    Procs().setPenSize(0, 0);
    LongRect r;
    RectToLongRect(rect, &r);
    Procs().rect(kVerbClipSet, &r);
    Procs().applyClip();
    Procs().setPenSize(w, h);
}

bool ScaleBelowOne(const DrawPort* port)
{
    return port->viewScaleH < kOne || port->viewScaleV < kOne;
}

bool ScaleAboveOne(const DrawPort* port)
{
    return port->viewScaleH > kOne || port->viewScaleV > kOne;
}

// Grows a document rectangle by the record's pen plus one point.
void GrowByPen(LongRect* r, const ObjectRecord* record)
{
    Fixed dh = (record->penWidth + 1) * kOne, dv = (record->penHeight + 1) * kOne;
    InsetLongRect(r, -dh, -dv);
}

void GrowRect(RECT* r, int16_t dx, int16_t dy)
{
    r->left = static_cast<int16_t>(r->left - dx);
    r->top = static_cast<int16_t>(r->top - dy);
    r->right = static_cast<int16_t>(r->right + dx);
    r->bottom = static_cast<int16_t>(r->bottom + dy);
}

RECT UnionRect16(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Clip to the union of two window rectangles, tile by tile with the grid on.
void SetRedrawClip(const RECT& n, const RECT& p)
{
    DrawPort* port = CurrentPort();
    Fixed w = port->penWidth, h = port->penHeight;
    Procs().setPenSize(0, 0);
    LongRect rects[2];
    RectToLongRect(&n, &rects[0]);
    RectToLongRect(&p, &rects[1]);
    if (!PageGridOn()) {
        Procs().rect(kVerbClipSet, &rects[0]);
        Procs().rect(kVerbClipUnion, &rects[1]);
    } else {
        bool first = true;
        LongRect all;
        GetDocumentRect(&all);
        int16_t c0, r0, c1, r1;
        if (GetTilesInRect(&all, &c0, &r0, &c1, &r1)) {
            for (int16_t row = r0; row <= r1; ++row) {
                for (int16_t column = c0; column <= c1; ++column) {
                    LongRect page, screen;
                    GetPageTileRect(&page, column, row);
                    GetScreenTileRect(&screen, column, row);
                    for (const LongRect& r : rects) {
                        LongRect piece;
                        if (!SectLongRect(&r, &page, &piece))
                            continue;
                        OffsetLongRect(&piece, screen.left - page.left, screen.top - page.top);
                        Procs().rect(first ? kVerbClipSet : kVerbClipUnion, &piece);
                        first = false;
                    }
                }
            }
        }
        if (first) { // nothing of either rectangle lies on a page
            LongRect none = {};
            Procs().rect(kVerbClipSet, &none);
        }
    }
    Procs().applyClip();
    Procs().setPenSize(w, h);
}

// The edited paint image over the layers, and the handles of an effect on
// its floating selection.
void DrawEditedPaintOnTop(int16_t paint)
{
    ObjectRecord* record = GetObjectRecord(paint);
    record->kind = static_cast<uint8_t>(record->kind - kKindHiddenOffset);
    uint8_t drawMode = record->drawMode;
    record->drawMode = 0;
    RedrawEditedPaintMap(0);
    GetObjectRecord(paint)->drawMode = drawMode;
    int16_t effect = TheDocumentState().var333;
    if (effect > 0)
        DrawEffectHandles(effect);
}

// Whether the selection handles come back: not while variable 225 holds them
// off, nor while a floating paint selection is dragged over a map that grew.
bool HandlesRedrawn()
{
    constexpr int32_t kAppGlobalHandlesHeld = 225;
    constexpr int32_t kAppGlobalPaintMapGrew = 9;
    if (GetAppGlobalShort(kAppGlobalHandlesHeld))
        return false;
    return !(PaintDragFlag() && GetAppGlobalShort(kAppGlobalPaintMapGrew));
}

// The edited text over the layers: its lines, then its caret or highlight as
// the record says they were shown (the repaint erased them).
void DrawEditedTextOnTop()
{
    Handle record = TEGlobalRecord();
    TextEditRecord* edit = TERecordPtr(record);
    if (edit == nullptr)
        return;
    int16_t active = edit->active;
    edit->active = 0;
    if (HRGN region = static_cast<HRGN>(edit->highlightRegion & 0xFFFF))
        DeleteObject(region);
    edit->highlightRegion = 0;
    RECT view = edit->destination;
    TEUpdate(&view, record);
    edit = TERecordPtr(record);
    edit->active = active;
    if (!active)
        return;
    if (edit->selStart != edit->selEnd) {
        TEHiliteRange(record, edit->selStart, edit->selEnd, 1);
        TERecordPtr(record)->highlightShown = 1;
    } else if (edit->highlightShown) {
        RECT caret = edit->caretRect;
        if (edit->caretShape & 0xFF00)
            DrawSlantedCaret(&caret, edit->selStart, record);
        else
            XorFrameRect(&caret);
    }
}

} // namespace

LongRect DrawingArea()
{
    return gDrawingArea;
}

int16_t DrawObject(int16_t object)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return 0;
    DrawHookTable& hooks = Hooks();
    if (!hooks.acceptObject(object))
        return 0;
    const ObjectRecord* record = GetObjectRecord(object);
    if (record->nextAttached != 0 && record->kind != kKindContainer) {
        if (ObjectDrawProc chain = ObjectDrawSlot(LiveObjectDrawProcs(), kDrawSlotAttachedChain))
            chain(0, object);
        return 0;
    }
    int16_t verb = hooks.beginObject(object);
    if (verb != 0)
        DrawObjectByKind(verb, object);
    Hooks().endObject(verb, object);
    return 0;
}

void DrawObjectPlain(int16_t object)
{
    uint8_t* layer = AppGlobalAddress(kAppGlobalCurrentLayerRecord);
    uint8_t dimmed = layer ? layer[kLayerRecordDimmed] : 0;
    if (layer)
        layer[kLayerRecordDimmed] = 0;
    DrawObject(object);
    if (layer)
        layer[kLayerRecordDimmed] = dimmed;
}

void DrawDocumentLayers(RECT* area, int16_t flag)
{
    if (!area || !CurrentPort() || !LivePortProcs())
        return;
    uint8_t viewFlags = GetAppGlobalByte(kAppGlobalViewFlags);
    int16_t entryLayer = CurrentLayer();
    // The busy cursor stays still during the first part of a redraw.
    SetAppGlobalLong(kAppGlobalDeadline, static_cast<intptr_t>(GetTicks() + 20));
    SetAppGlobalShort(kAppGlobalRedrawCleared, 0);
    int16_t range = GetAppGlobalShort(kAppGlobalLayerRange);
    int16_t first = range == 1 ? static_cast<int16_t>(entryLayer + 1) : 0;
    SaveLayerObjectList(entryLayer);
    PreOperationHook();
    Hooks().beginSession();
    // On the screen the view's backing store may hold the area already.
    bool fromStore = false;
    if (LivePortProcs()->getDeviceKind() != 0) {
        DropViewBackingStore();
    } else if (!(viewFlags & kViewFlagServedFromStore) && PrepareViewBackingStore(area)) {
        fromStore = true;
        first = LayerCount();
        SetAppGlobalByte(kAppGlobalViewFlags, static_cast<uint8_t>(viewFlags | kViewFlagServedFromStore));
    }
    if (first < LayerCount()) {
        RectToLongRect(area, &gDrawingArea);
        Hooks().beginArea(area, flag, flag);
        if (range & 0x4)
            first = LayerCount();
        if (GetAppGlobalShort(kAppGlobalExactArea) == 0)
            InsetLongRect(&gDrawingArea, -kOne, -kOne);
        bool installed = InstallFilter(DriverFilter);
        LongRect tiles = gDrawingArea;
        ForEachPageTile(&tiles, DrawTileStep, first);
        RemoveFilter(installed);
        Hooks().endArea(area);
    }
    if (fromStore && ViewBackingStore()) {
        ViewBackingStore()->DrawAll(1);
        // The store holds no guides (the end-area hook draws them over the
        // window), so they go over the copy again.
        if (!GetAppGlobalShort(kAppGlobalToolOutputMode))
            DrawGuides();
    }
    Hooks().endSession();
    SetAppGlobalShort(kAppGlobalLayerRange, 0);
    SetAppGlobalByte(kAppGlobalViewFlags, viewFlags);
    RestoreLayer(entryLayer);
    PostOperationHook();
}

void DrawLayersInRect(LongRect* area, int16_t)
{
    if (!CurrentPort() || !LivePortProcs())
        return;
    int16_t entryLayer = CurrentLayer();
    SaveLayerObjectList(entryLayer);
    PreOperationHook();
    if (!area) {
        Hooks().beginArea(nullptr, 0, 0);
        ForEachLayerFrom(0, DrawLayerStep, 0);
        PostOperationHook();
        Hooks().endArea(nullptr);
        RestoreLayer(entryLayer);
        return;
    }
    RECT window;
    LongRectToRect(area, &window);
    Hooks().beginArea(&window, 0, 0);
    gDrawingArea = *area;
    bool installed = InstallFilter(RectFilter);
    ForEachLayerFrom(0, DrawLayerStep, 0);
    PostOperationHook();
    RemoveFilter(installed);
    Hooks().endArea(&window);
    RestoreLayer(entryLayer);
}

void RedrawRect(RECT* area, int16_t flag)
{
    DrawPort* port = CurrentPort();
    if (!area || !port || !LivePortProcs())
        return;
    // A redraw never starts inside another.
    if (GetAppGlobalShort(kAppGlobalRedrawing) != 0 || CheckFreeMemory() != 0)
        return;
    LongRect d;
    RectToLongRect(area, &d);
    RECT w;
    LongRectToRect(&d, &w);
    Hooks().beginSession();
    HRGN savedClip = Procs().saveClip();

    HRGN a = CreateRectRgn(0, 0, 0, 0);
    HRGN part = CreateRectRgn(area->left, area->top, area->right, area->bottom);
    if (a && part) {
        port = CurrentPort();
        if (port->clipRegion)
            CombineRgn(a, port->clipRegion, 0, RGN_COPY);
        else
            CombineRgn(a, part, 0, RGN_COPY);
        CombineRgn(a, a, part, RGN_AND);

        // The objects being edited stay out of the layer pass (kind + 100).
        int16_t paint = -1, text = GetAppGlobalShort(kAppGlobalTextEdited);
        if (GetAppGlobalShort(kAppGlobalMode) == kModePaintEditing) {
            int16_t p = GetAppGlobalShort(kAppGlobalPaintObject);
            if (p > 1 && IsObjectIdInUse(p) && GetObjectRecord(p)->kind < kKindHiddenOffset) {
                LongRect b = BoundsOf(p);
                RECT pr;
                LongRectToRect(&b, &pr);
                HRGN covered = CreateRectRgn(pr.left, pr.top, pr.right, pr.bottom);
                if (covered) {
                    CombineRgn(a, a, covered, RGN_DIFF);
                    DeleteObject(covered);
                }
                GetObjectRecord(p)->kind = static_cast<uint8_t>(GetObjectRecord(p)->kind + kKindHiddenOffset);
                paint = p;
            }
        }
        if (text > 1 && IsObjectIdInUse(text) && GetObjectRecord(text)->kind == kKindText)
            GetObjectRecord(text)->kind = kKindText + kKindHiddenOffset;
        else
            text = -1;

        RECT box;
        if (GetRgnBox(a, &box) != NULLREGION) {
            ClipToWindowRect(area);
            DrawDocumentLayers(&w, flag);
        } else if (GetAppGlobalByte(kAppGlobalPageBreaksShown) == 0) {
            ClipToWindowRect(area);
            DrawPageFrames(&d);
        }
        // The objects being edited go on top of the layers.
        if (GetSelectionState() != kSelectionNone || GetAppGlobalShort(kAppGlobalMode) == kModePaintEditing) {
            ClipToWindowRect(area);
            if (paint > 0)
                DrawEditedPaintOnTop(paint);
            if (HandlesRedrawn())
                RedrawSelectionHandles();
        }
        if (text > 0) {
            GetObjectRecord(text)->kind = kKindText;
            DrawEditedTextOnTop();
        }
        ClipToWindowRect(area);
    }
    if (a)
        DeleteObject(a);
    if (part)
        DeleteObject(part);
    Procs().setClipRgn(savedClip);
    Hooks().endSession();
}

void RedrawPendingArea()
{
    RECT area;
    GetDrawingAreaRect(&area);
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    RedrawRect(&area, 1);
}

int16_t RedrawObject(int16_t object)
{
    DrawPort* port = CurrentPort();
    if (!port || !LivePortProcs() || !CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return 0;
    InvalidateBackingStore();
    if (CheckFreeMemory() != 0)
        return -1;
    Hooks().beginSession();
    HRGN savedClip = Procs().saveClip();
    SetAppGlobalShort(kAppGlobalRedrawing, 1);

    LongRect n = BoundsOf(object);
    // The point-edit handles around the object go with it.
    LongRect handles;
    if (object == kSelectionObject ? GetSelectionHandleBounds(&handles) : GetObjectHandleBounds(object, &handles))
        UnionLongRect(&n, &handles, &n);
    ObjectRecord* previous = GetObjectRecord(kScratchObject);
    int8_t larger = std::max(previous->penWidth, previous->penHeight);
    previous->penWidth = larger;
    previous->penHeight = larger;

    bool textMargin = false;
    uint8_t previousKind = previous->kind;
    if (previousKind >= kKindHiddenOffset)
        previousKind = static_cast<uint8_t>(previousKind - kKindHiddenOffset);
    if (previousKind == kKindText || previousKind == kKindContainer) {
        LongRect p = BoundsOf(kScratchObject);
        RECT pr;
        LongRectToRect(&p, &pr);
        pr.left = static_cast<int16_t>(pr.left - 18);
        pr.right = static_cast<int16_t>(pr.right + 15);
        pr.top = static_cast<int16_t>(pr.top - 2);
        RectToLongRect(&pr, &p);
        SetObjectLongRect(&p, kScratchObject);
        textMargin = true;
    }
    const ObjectRecord* record = GetObjectRecord(object);
    if (previousKind == kKindArc)
        ArcBounds(record->param1, record->param2, &n, 0);

    // Whatever the object carries is redrawn with it: a group's members' and
    // the attached chain's areas, whose tools are told (message 32).
    RECT attachedDraw, attachedFrame;
    LongRectToRect(&n, &attachedDraw);
    attachedFrame = attachedDraw;
    UnionAttachedBounds(object, &attachedDraw, &attachedFrame);
    RECT attached = UnionRect16(attachedDraw, attachedFrame);
    LongRect extra;
    RectToLongRect(&attached, &extra);
    UnionLongRect(&n, &extra, &n);

    LongRect p = BoundsOf(kScratchObject);
    GrowByPen(&n, GetObjectRecord(object));
    GrowByPen(&p, GetObjectRecord(kScratchObject));
    RECT nw, pw;
    LongRectToRect(&n, &nw);
    LongRectToRect(&p, &pw);
    port = CurrentPort();
    for (RECT* r : {&nw, &pw}) {
        ++r->right;
        ++r->bottom;
        if (ScaleBelowOne(port))
            GrowRect(r, 1, 1);
    }
    if (textMargin && ScaleAboveOne(port))
        nw.right = static_cast<int16_t>(nw.right + 15);

    EraseAlignmentLines();
    SetRedrawClip(nw, pw);
    RECT both = UnionRect16(nw, pw);
    int16_t erase = (GetAppGlobalShort(kAppGlobalLayerRange) & 0x1) ? 0 : 1;
    DrawDocumentLayers(&both, erase);

    SetAppGlobalShort(kAppGlobalRedrawing, 0);
    Procs().setClipRgn(savedClip);
    Hooks().endSession();
    return 0;
}

namespace {

int16_t DrawObjectOnTile(LongRect*, int16_t, int16_t, int32_t object)
{
    DrawObject(static_cast<int16_t>(object));
    return 0;
}

int16_t FrameObjectOnTile(LongRect*, int16_t, int16_t, int32_t object)
{
    DrawObjectByKind(1, static_cast<int16_t>(object));
    return 0;
}

} // namespace

void DrawObjectOnPages(int16_t object)
{
    DrawPort* port = CurrentPort();
    if (!port || !LivePortProcs() || !CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return;
    uint8_t viewFlags = GetAppGlobalByte(kAppGlobalViewFlags);
    if (GetAppGlobalShort(kAppGlobalHitTesting) || GetAppGlobalShort(kAppGlobalTextDrawing)
        || port->portType == 1 || GetAppGlobalByte(kAppGlobalPaintDrawing))
        SetAppGlobalByte(kAppGlobalViewFlags, static_cast<uint8_t>(viewFlags | kViewBypassCache));
    LongRect b = BoundsOf(object);
    if (GetObjectRecord(object)->kind == kKindArc)
        InsetLongRect(&b, -4 * kOne, -4 * kOne);
    RECT w;
    LongRectToRect(&b, &w);
    ++w.right;
    ++w.bottom;
    if (port->viewScaleH < kOne) {
        GrowRect(&w, 1, 1);
        w.right = static_cast<int16_t>(w.right + 15);
    }
    Hooks().beginArea(&w, 0, 0);
    LayerRecord* layer = CurrentLayerRecord();
    Hooks().beginLayer(layer);
    LongRect area;
    RectToLongRect(&w, &area);
    ForEachPageTile(&area, DrawObjectOnTile, object);
    Hooks().endLayer(layer);
    Hooks().endArea(&w);
    SetAppGlobalByte(kAppGlobalViewFlags, viewFlags);
}

void DrawObjectInRect(RECT* r, int16_t object)
{
    DrawPort* port = CurrentPort();
    if (!r || !port || !LivePortProcs() || !CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return;
    LongRect savedBounds = BoundsOf(object);
    ObjectRecord* record = GetObjectRecord(object);
    uint8_t drawMode = record->drawMode, fill = record->fillPattern;
    LongRect fitted;
    RectToLongRect(r, &fitted);
    SetObjectLongRect(&fitted, object);
    GetObjectRecord(object)->drawMode = static_cast<uint8_t>(port->penMode);
    if (Hooks().acceptObject(object)) {
        int16_t verb = Hooks().beginObject(object) & 2;
        if (verb)
            DrawObjectByKind(verb, object);
        Hooks().endObject(verb, object);
    }
    record = GetObjectRecord(object);
    record->drawMode = drawMode;
    record->fillPattern = fill;
    SetObjectLongRect(&savedBounds, object);
}

void DrawObjectAsOutline(LongRect* r, int16_t object)
{
    DrawPort* port = CurrentPort();
    if (!r || !port || !LivePortProcs() || !CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return;
    LongRect savedBounds = BoundsOf(object);
    uint8_t drawMode = GetObjectRecord(object)->drawMode;
    LongRect fitted = *r;
    SetObjectLongRect(&fitted, object);
    int16_t penMode = port->penMode;
    GetObjectRecord(object)->drawMode = static_cast<uint8_t>(penMode);
    if (Hooks().acceptObject(object)) {
        // The port's own pen and colours: the object may not change them.
        Fixed width = port->penWidth != 0 ? port->penWidth : 1;
        Fixed height = port->penHeight != 0 ? port->penHeight : 1;
        PortProcTable& procs = Procs();
        PortShortProc penIndex = procs.setPenPatternIndex;
        PortColorProc fore = procs.setForeColor, back = procs.setBackColor;
        SetPortNoOp(procs.setPenPatternIndex);
        SetPortNoOp(procs.setForeColor);
        SetPortNoOp(procs.setBackColor);
        Hooks().beginObject(object);
        procs.setPenMode(penMode);
        procs.setDashOn(0);
        procs.setPenSize(width, height);
        ForEachPageTile(&fitted, FrameObjectOnTile, object);
        procs.setPenPatternIndex = penIndex;
        procs.setForeColor = fore;
        procs.setBackColor = back;
        Hooks().endObject(1, object);
    }
    GetObjectRecord(object)->drawMode = drawMode;
    SetObjectLongRect(&savedBounds, object);
}

void DrawObjectOutlineInRect(RECT* r, int16_t object)
{
    if (!r)
        return;
    LongRect fitted;
    RectToLongRect(r, &fitted);
    DrawObjectAsOutline(&fitted, object);
}

int16_t CopyAttributesToAttachedText(int16_t object)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return 0;
    int16_t linked = GetObjectRecord(object)->linked;
    if (linked < 2 || linked == object || !IsObjectIdInUse(linked))
        return 0;
    ObjectRecord from = *GetObjectRecord(object);
    ObjectRecord* to = GetObjectRecord(linked);
    to->drawMode = from.drawMode;
    to->penPattern = from.penPattern;
    if (to->kind != kKindText) {
        to->penWidth = from.penWidth;
        to->penHeight = from.penHeight;
        to->penWidthFrac = from.penWidthFrac;
        to->penHeightFrac = from.penHeightFrac;
        to->fillPattern = from.fillPattern;
    }
    return 0;
}

int16_t CopyColorsToAttachedText(int16_t object)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return 0;
    int16_t linked = GetObjectRecord(object)->linked;
    if (linked < 2 || linked == object || !IsObjectIdInUse(linked))
        return 0;
    ObjectRecord from = *GetObjectRecord(object);
    ObjectRecord* to = GetObjectRecord(linked);
    std::memcpy(to->foreColor, from.foreColor, sizeof to->foreColor);
    std::memcpy(to->backColor, from.backColor, sizeof to->backColor);
    to->colorPair = from.colorPair;
    return 0;
}
