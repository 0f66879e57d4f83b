// Presses in the view while paint objects are edited.
#include "paint/paint_mode_clicks.h"

#include <algorithm>

#include "basalt/offscreen_pixmap.h"
#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/events.h"
#include "document/document_state.h"
#include "document/fill_patterns.h"
#include "document/hit_test.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_record.h"
#include "paint/brush_tools.h"
#include "paint/bucket_fill.h"
#include "paint/float_selection.h"
#include "paint/paint_drawing.h"
#include "paint/paint_effects.h"
#include "paint/paint_mode.h"
#include "paint/paint_mode_depth.h"
#include "paint/paint_mode_objects.h"
#include "paint/paint_queries.h"
#include "paint/paint_tools.h"
#include "paint/paint_track.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/mac_primitives_geometry.h"
#include "render/mac_primitives_input.h"
#include "render/mac_primitives_rect.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "render/zoom.h"
#include "render/zoom_refresh.h"
#include "shapes/effects/effect_frame.h"
#include "shapes/kinds/object_styles.h"
#include "shapes/tools/polygon_tracking.h"
#include "shell/document/actual_size_view.h"
#include "shell/document/document_scrolling.h"
#include "shell/document/mouse_down.h"
#include "shell/document/track_feedback.h"
#include "shell/frame/again_command.h"
#include "shell/palettes/color_model.h"
#include "win/gdi.h"
#include "win/user_paint.h"
#include "win/user_rect.h"

namespace {

// Handles mouse presses for paint editing, from deciding whether a press starts or ends it to
// filling, selecting, dragging and zooming. SwitchPaintModeAtClick settles the mode from the place
// pressed and the tool; the tool handlers then turn the window point into a map pixel and change
// the edited map or the floating selection. Tracking draws between BeginHooks and EndHooks, which
// have to stay paired on every path. The handlers share the document state, the published map and
// selection, and a program variable through which a growing map is noticed.
constexpr int16_t kFreehandTool = 8;
constexpr int16_t kLassoTool = 11;
constexpr int16_t kMarqueeTool = 12;
constexpr int16_t kBucketTool = 15;
constexpr int16_t kPencilTool = 16;
constexpr int16_t kEraserTool = 17;
constexpr int16_t kModuleSelectTool = 57;
constexpr int32_t kMapGrewVariable = 9;
constexpr int32_t kAutoCreateVariable = 128;
constexpr int32_t kDoubleClickVariable = 197;
constexpr int32_t kAutoGrowVariable = 223;
constexpr int32_t kAlertPaintingFailed = 146;
constexpr int16_t kPatternXorMode = 10;
constexpr int16_t kDrawBitsMode = 2;
constexpr Fixed kZoomThreshold = 4 * kFixedOne;

bool Has(uint16_t modifiers, uint16_t group)
{
    return (modifiers & group) != 0;
}

// The press handlers that take modifiers test this before looking at Ctrl or Alt alone, because
// the three keys together mean zoom whatever the tool.
bool CtrlAltShift(uint16_t modifiers)
{
    return Has(modifiers, kClickCtrl) && Has(modifiers, kClickAlt) && Has(modifiers, kClickShift);
}

// Both tests are needed: EnterPaintMode sets the mode before it publishes the map, so the mode
// alone does not prove that there is one.
bool InPaintEditing()
{
    return TheDocumentState().mode == kPaintEditingMode && EditedPaintMap() != nullptr;
}

void BeginHooks()
{
    if (DrawHookTable* hooks = LiveDrawHooks())
        hooks->beginSession();
}

void EndHooks()
{
    if (DrawHookTable* hooks = LiveDrawHooks())
        hooks->endSession();
}

void SetPortToCurrentColors()
{
    ColorStruct fore, back;
    GetCurrentColorSpec(1, &fore);
    GetCurrentColorSpec(0, &back);
    if (PortProcTable* procs = LivePortProcs())
        procs->setColors(&fore, &back);
}

// The click lies in the text that is being edited in paint editing.
bool InEditedText(const LongPt& point)
{
    int16_t text = TheDocumentState().editedTextObject;
    // A missing or stale text id counts as no text, so the press is then judged by the paint
    // object's area alone.
    if (text < 2 || !IsObjectIdInUse(text))
        return false;
    LongRect area;
    GetObjectLongRect(&area, text);
    return LongPtInLongRect(&point, &area) != 0;
}

// The union of two pixel rectangles, two pixels wider, inside the map.
RECT ChangedArea(const RECT& a, const RECT& b, COffscrnPixMap* map)
{
    RECT area;
    // For {10,10,20,20} and {15,12,25,22} the union is {10,10,25,22} and the widened area
    // {8,8,27,24}; a map 26 pixels wide cuts the right side to 26. An empty rectangle adds
    // nothing, which suits a first selection.
    UnionRect(&area, &a, &b);
    InflateRect(&area, 2, 2);
    POINT size = map->GetPixelCount();
    RECT whole = {0, 0, static_cast<int16_t>(size.x), static_cast<int16_t>(size.y)};
    IntersectRect(&area, &area, &whole);
    return area;
}

// A copy of the floating pixels put down where they are, through the paint
// tool table, whose slot tool modules may replace.
void StampSelectionCopy()
{
    PaintToolProcTable* table = ThePaintToolProcTable();
    if (table != nullptr && table->composite != nullptr)
        table->composite();
}

void ShowArea(FloatingSelection* selection, COffscrnPixMap* map, RECT area, bool stamp)
{
    if (IsRectEmpty(&area))
        return;
    UseEditedObjectColors();
    // Stamped pixels stay in the map, so repeated calls leave a trail.
    if (stamp) {
        StampSelectionCopy();
        map->DrawPartial(&area, 1);
        return;
    }
    // The first exchange puts the floating pixels into the map for drawing and the second takes
    // them out again. Dropping either one would leave the map and the selection holding each
    // other's pixels.
    selection->TransferPixels(kTransferExchange);
    map->DrawPartial(&area, 0);
    selection->TransferPixels(kTransferExchange);
}

POINT PointerInMapPixels()
{
    POINT mouse = {};
    GetMouse(&mouse);
    return POINT{static_cast<int16_t>(WindowToPixelH(static_cast<int16_t>(mouse.x))),
                 static_cast<int16_t>(WindowToPixelV(static_cast<int16_t>(mouse.y)))};
}

// Grows the map so that the selection's moved bounds fit; false when the
// growth was refused. The selection and `last` follow a map that grew to
// the left or top.
bool GrowForMovedBounds(FloatingSelection* selection, COffscrnPixMap* map, POINT* last)
{
    // This is a reference to the live bounds, which move when the map grows, so everything needed
    // from it is read before GrowPaintMap changes them.
    const RECT& b = selection->pixelBounds;
    POINT size = map->GetPixelCount();
    if (b.left >= 0 && b.top >= 0 && b.right <= size.x && b.bottom <= size.y)
        return true;
    PaintToolRecord record = {};
    // The bounds are passed as a centre and half sizes: left -6 and right 14 give x 4 and a half
    // width of 10, reaching from -6 to 14.
    record.x = static_cast<int16_t>((b.left + b.right) / 2);
    record.y = static_cast<int16_t>((b.top + b.bottom) / 2);
    record.map = map;
    int16_t beforeX = record.x, beforeY = record.y;
    if (GrowPaintMap(&record, static_cast<int16_t>((b.right - b.left) / 2), static_cast<int16_t>((b.bottom - b.top) / 2),
                     map, nullptr, nullptr) != 0)
        return false;
    // The centre comes back in the grown map's pixels, so the difference is the shift of its
    // origin: 4 returned as 10 means six new pixels at the left.
    int16_t dx = static_cast<int16_t>(record.x - beforeX);
    int16_t dy = static_cast<int16_t>(record.y - beforeY);
    // GrowPaintMap moved the selection with the map's pixels; the drag's
    // last point follows.
    last->x += dx;
    last->y += dy;
    return true;
}

// After a drag that grew the map: the map is framed to what the drag
// needed, the selection keeps its place on the page.
void ReframeAfterGrowth(FloatingSelection* selection, COffscrnPixMap* map, const LongRect& startDoc)
{
    LongRect now;
    if (map->RectToMardelSpace(&selection->pixelBounds, &now) != 0)
        return;
    LongRect wanted;
    // The frame covers both the place where the selection started and the place where it was
    // dropped.
    UnionLongRect(&now, &startDoc, &wanted);
    LongRect before;
    map->GetBound(&before);
    if (EqualLongRect(&wanted, &before) == 0 && map->ExpandBound(&wanted) == 0) {
        // The cached scale belongs to the old frame and is renewed before more pixel work.
        CachePaintScale(map);
        if (!IsRectEmpty(&selection->pixelBounds)) {
            // Both old and new bounds are converted through the reframed map, so their difference
            // is how far its origin moved. If the old left edge falls on pixel 12 and the new one
            // on 0, the selection moves 12 pixels right and keeps its place on the page.
            RECT oldPlace, newPlace;
            map->RectFromMardelSpace(&oldPlace, &before);
            map->RectFromMardelSpace(&newPlace, &wanted);
            selection->OffsetSelection(static_cast<int16_t>(oldPlace.left - newPlace.left),
                                       static_cast<int16_t>(oldPlace.top - newPlace.top));
        }
    }
    RefreshSelectionHandles();
}

void DragFloatingSelection(FloatingSelection* selection, COffscrnPixMap* map, POINT start, uint16_t modifiers)
{
    // Ctrl leaves one copy at the start; Ctrl with Alt leaves a copy at every step.
    bool ctrl = Has(modifiers, kClickCtrl);
    bool trail = ctrl && Has(modifiers, kClickAlt);
    SetPaintDragFlag(1);
    if (ctrl)
        StampSelectionCopy(); // a copy stays at the starting place
    BeginHooks();
    ResetTrackFeedback();
    // The drag grows the map only when the selection's place on the page is
    // known, to frame the map to it afterwards.
    LongRect startDoc;
    // When the conversion fails, startDoc is never used: without mayGrow no growth is recorded,
    // and reframing is skipped.
    bool mayGrow = map->RectToMardelSpace(&selection->pixelBounds, &startDoc) == 0
                   && GetAppGlobalShort(kAutoGrowVariable) != 0;
    bool grew = false;
    POINT last = start;
    while (PumpMessagesUntilClick() == 1 && Button() != 0) {
        // Scrolling comes before the pointer is read, so that the pixel is worked out in the
        // scrolled view.
        AutoScrollAtCursor();
        POINT now = PointerInMapPixels();
        if (now.x == last.x && now.y == last.y)
            continue;
        // The old bounds are kept so that the redraw also covers the place the selection has just
        // left.
        RECT before = selection->pixelBounds;
        selection->OffsetSelection(static_cast<int16_t>(now.x - last.x), static_cast<int16_t>(now.y - last.y));
        if (mayGrow) {
            // Cleared at every step, so a nonzero value afterwards belongs to this step's growth.
            SetAppGlobalShort(kMapGrewVariable, 0);
            POINT shifted = now;
            if (!GrowForMovedBounds(selection, map, &shifted)) {
                // Refused: the selection stays and growth is not tried again.
                MessageBeep(1);
                // The step is taken back exactly and last is kept, so the next step is measured
                // from the same point. Later moves may pass the map's edge, where ChangedArea
                // clips the redraw.
                selection->OffsetSelection(static_cast<int16_t>(last.x - now.x), static_cast<int16_t>(last.y - now.y));
                mayGrow = false;
                continue;
            }
            if (GetAppGlobalShort(kMapGrewVariable) != 0) {
                grew = true;
                // The old bounds were in the pixels of the smaller map; when six columns were
                // added at the left, they and the pointer both move six to the right.
                OffsetRect(&before, shifted.x - now.x, shifted.y - now.y);
                now = shifted;
            }
        }
        ShowArea(selection, map, ChangedArea(before, selection->pixelBounds, map), trail);
        last = now;
    }
    if (grew)
        ReframeAfterGrowth(selection, map, startDoc);
    EndTrackFeedback();
    EndHooks();
    SetPaintDragFlag(0);
}

uint16_t SelectionOption(int16_t tool, uint16_t modifiers)
{
    const DocumentState& doc = TheDocumentState();
    // The remainder keeps the variant within 0 to 2, so 4 counts as 1. The lasso shrinks to the
    // image by default and the marquee does not.
    uint16_t option = tool == kLassoTool ? static_cast<uint16_t>((doc.lassoVariant % 3) | kSelectShrinkToImage)
                                         : static_cast<uint16_t>(doc.marqueeVariant % 3);
    // A double click or Ctrl clears the top bit and asks for growth to the same color, and it wins
    // over Alt. Alt alone flips the shrinking: off for the lasso, on for the marquee.
    if (GetAppGlobalShort(kDoubleClickVariable) != 0 || Has(modifiers, kClickCtrl))
        option = static_cast<uint16_t>((option & 0x7FFF) | kSelectGrowToSameColor);
    else if (Has(modifiers, kClickAlt))
        option = static_cast<uint16_t>(option ^ kSelectShrinkToImage);
    return option;
}

// The lasso's path, captured by the freehand tool's tracking into a
// temporary polygon from the window click; the polygon's id, or 0 when no
// path was captured (the polygon is gone then).
int16_t CaptureLassoPath(POINT click)
{
    // The polygon belongs to the caller once its id is returned, and the caller must dispose it.
    int16_t object = NewObjectId();
    if (object < 2)
        return 0;
    if (InitObjectRecord(kKindPolygon, object) != 0) {
        DisposeObject(object);
        return 0;
    }
    ObjectRecord* r = GetObjectRecord(object);
    r->drawMode = 8;
    r->penWidth = 1;
    r->penHeight = 1;
    r->penWidthFrac = 0;
    r->penHeightFrac = 0;
    r->penPattern = 1;
    const uint8_t hollow[8] = {};
    int16_t fill = FindOrAddPattern(hollow);
    // The field is one byte, so a failed lookup is stored as 0; a -1 would otherwise become 255.
    GetObjectRecord(object)->fillPattern = static_cast<uint8_t>(fill > 0 ? fill : 0);
    DocumentState& doc = TheDocumentState();
    int16_t tool = doc.toolNumber;
    int16_t mode = doc.mode;
    // The tracking runs with the freehand tool in drawing mode. Both borrowed values are put back
    // before the result is looked at, so a failed capture cannot leave them changed.
    doc.toolNumber = kFreehandTool;
    doc.mode = kDrawingMode;
    BeginHooks();
    int16_t captured = TrackPolygonPoints(static_cast<int16_t>(click.x), static_cast<int16_t>(click.y), object, 1);
    EndHooks();
    doc.mode = mode;
    doc.toolNumber = tool;
    if (captured == 0) {
        DisposeObject(object);
        return 0;
    }
    ColorStruct color;
    const RGBColor black = {0, 0, 0};
    const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
    ColorSpecFromRGB(&black, &color);
    SetObjectForeColor(object, &color);
    ColorSpecFromRGB(&white, &color);
    SetObjectBackColor(object, &color);
    return object;
}

void MakeNewSelection(FloatingSelection* selection, COffscrnPixMap* map, int16_t tool, POINT click, POINT pixel,
                      uint16_t option)
{
    // Taken before selecting, so that the redraw covers the old selection as well as the new one.
    RECT before = selection->pixelBounds;
    if (GetAppGlobalShort(kDoubleClickVariable) != 0) {
        // Right and bottom are exclusive: pixel (7, 3) becomes {7, 3, 8, 4}, a single pixel from
        // which the selection grows.
        RECT one = {pixel.x, pixel.y, static_cast<int16_t>(pixel.x + 1), static_cast<int16_t>(pixel.y + 1)};
        selection->SelectPixels(&one, option, 0);
    } else if (tool == kMarqueeTool) {
        RECT dragged;
        TrackPaintMarquee(pixel, &dragged);
        selection->SelectPixels(&dragged, option, 0);
    } else {
        int16_t path = CaptureLassoPath(click);
        // Without a path nothing is selected anew, and the present selection stays as it was.
        if (path == 0)
            return;
        selection->SelectPixels(nullptr, option, path);
        DisposeObject(path);
    }
    BeginHooks();
    ShowArea(selection, map, ChangedArea(before, selection->pixelBounds, map), false);
    EndHooks();
}

// The eight rubber-band patterns: each the previous one a row further down.
void RubberBandPattern(int16_t phase, uint8_t out[8])
{
    static const uint8_t kFirst[8] = {0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1, 0xF0};
    // Phase runs from 1 to 8. Phase 1 gives the table itself; in phase 2 row 0 takes entry 7 and
    // row 1 takes entry 0. Adding 8 keeps the index from going negative.
    for (int row = 0; row < 8; ++row)
        out[row] = kFirst[(row - (phase - 1) + 8) % 8];
}

} // namespace

void PaintZoomTarget(Fixed sh, Fixed sv, Fixed baseH, Fixed baseV, Fixed stepH, Fixed stepV, Fixed* outH, Fixed* outV)
{
    Fixed h = baseH;
    Fixed v = baseV;
    // A step of zero means no map scale is known, and skipping the division also avoids dividing
    // by zero.
    if (stepH > 0)
        h = FixDiv(h, stepH);
    if (stepV > 0)
        v = FixDiv(v, stepV);
    // Repeated presses switch between two scales. With a base of 1 and a step of 2 the plain scale
    // is 0.5; a view below 4 on either axis goes to 8 times that, 4, and a view already at 4 on
    // both axes returns to 0.5.
    if (sh < kZoomThreshold || sv < kZoomThreshold) {
        h = FixMul(h, 8 * kFixedOne);
        v = FixMul(v, 8 * kFixedOne);
    }
    if (outH != nullptr)
        *outH = h;
    if (outV != nullptr)
        *outV = v;
}

void ZoomPaintAtClick(int16_t x, int16_t y)
{
    DrawPort* port = CurrentPort();
    PortProcTable* procs = LivePortProcs();
    if (port == nullptr || procs == nullptr)
        return;
    Fixed sh = kFixedOne, sv = kFixedOne;
    procs->getScale(&sh, &sv);
    // Outside paint editing the steps stay zero, and PaintZoomTarget then uses the base factors
    // undivided.
    Fixed stepH = 0, stepV = 0;
    if (InPaintEditing()) {
        CachePaintScale(EditedPaintMap());
        stepH = CachedPaintScale().stepH;
        stepV = CachedPaintScale().stepV;
    }
    // The point is converted before the scale changes; afterwards the same window position would
    // mean another place in the document.
    LongPt click;
    PointToLongPt(x, y, &click);
    Fixed targetH, targetV;
    PaintZoomTarget(sh, sv, port->baseFactorH, port->baseFactorV, stepH, stepV, &targetH, &targetV);
    SetViewScale(targetH);
    CenterViewOnPoint(&click);
    RefreshAfterZoom();
    ShowActualSizeView(0);
}

int16_t SwitchPaintModeAtClick(int16_t x, int16_t y)
{
    DocumentState& doc = TheDocumentState();
    bool left = false;
    if (doc.mode == kPaintEditingMode) {
        LongPt point;
        PointToLongPt(x, y, &point);
        LongRect area = {};
        if (IsObjectIdInUse(doc.paintObject))
            GetObjectLongRect(&area, doc.paintObject);
        // Text edited in the paint object may reach beyond its area, so a press inside that text
        // does not end the editing.
        if (LongPtInLongRect(&point, &area) == 0 && !InEditedText(point)) {
            LeavePaintMode();
            DeselectAll();
            left = true;
        }
    }
    // The mode is read again because editing may just have ended: a paint tool pressed outside one
    // paint object can start on another with the same press. A shape tool goes on only when this
    // press ended the editing.
    bool paintTool = IsPaintToolCurrent() != 0 && doc.mode != kPaintEditingMode;
    bool shapeTool = IsShapeToolCurrent() != 0 && left;
    if (!paintTool && !shapeTool)
        return IsShapeToolCurrent();
    int16_t object = GetObjectAtPoint(x, y);
    // The answers differ: -1 for no object under the point, 0 for one of another kind, 1 for a
    // paint object that was selected.
    if (object < 2)
        return -1;
    if (GetObjectRecord(object)->kind != kKindPaint)
        return 0;
    DeselectAll();
    AddObjectToContainer(kSelectionObject, object);
    SetSelectionState(kSelectionObjects);
    RedrawSelectionHandles();
    // Undo begins before the editing check, since that check may dispose a linked object and clear
    // the rotation. The target is set first, ahead of BeginUndo.
    doc.undoTargetObject = object;
    BeginUndo(kUndoReplace);
    if (CanEditPaintObjectPixels(object) != 0)
        EnterPaintEditing();
    return 1;
}

int16_t PaintEffectMouseDown(POINT point)
{
    DocumentState& doc = TheDocumentState();
    if (doc.mode != kPaintEditingMode)
        return 0;
    // A positive var333 is the running effect's object; zero or less means no effect runs.
    int16_t effect = doc.var333;
    if (effect <= 0) {
        BeginUndo(kUndoPaint);
        return -1;
    }
    int16_t hit = HitTestEffectHandle(effect, point, 1);
    if (hit >= 0)
        return hit;
    // A press beside the handles ends the effect, with undo begun before its object is disposed.
    BeginUndo(kUndoPaint);
    DisposeSelectionEffect();
    return -1;
}

int16_t PaintToolMouseDown(int16_t x, int16_t y, uint16_t modifiers)
{
    DocumentState& doc = TheDocumentState();
    int16_t tool = doc.toolNumber;
    if ((tool == kPencilTool && Has(modifiers, kClickAlt)) || CtrlAltShift(modifiers)) {
        ZoomPaintAtClick(x, y);
        return 0;
    }
    // Cleared so that the test after tracking reports only growth from this press.
    SetAppGlobalShort(kMapGrewVariable, 0);
    if (doc.mode == kPaintEditingMode) {
        // A negative answer from undo cancels the press before a pixel is touched.
        if (SetUndoStateById(kUndoPaint, tool) < 0)
            return 0;
    } else if (GetAppGlobalShort(kAutoCreateVariable) != 0 && tool != kEraserTool) {
        DeselectAll();
        ClearUndo();
        BeginUndo(kUndoCreate);
        CreatePaintObjectAtPoint(x, y);
    }
    // Tested after the creation above, which need not have led to paint editing.
    if (!InPaintEditing())
        return 0;
    SetPaintDragFlag(1);
    BeginHooks();
    if (PortProcTable* procs = LivePortProcs())
        procs->resetState();
    int16_t error = TrackPaintTool(tool, x, y);
    if (GetAppGlobalShort(kMapGrewVariable) != 0)
        RefreshSelectionHandles();
    EndHooks();
    SetPaintDragFlag(0);
    // By now the hooks are ended and the drag flag is cleared. Editing is left before the alert,
    // so the message appears with the maps already taken down.
    if (error != 0) {
        LeavePaintMode();
        AlertByNumber(kAlertPaintingFailed, error, 0);
    }
    return error;
}

void BucketToolMouseDown(POINT point, uint16_t modifiers)
{
    if (CtrlAltShift(modifiers)) {
        ZoomPaintAtClick(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y));
        return;
    }
    if (!InPaintEditing())
        return;
    ClearUndo();
    if (SetUndoStateById(kUndoPaint, kBucketTool) < 0)
        return;
    // The depth is matched before the map and its depth are read, because the choice of fill below
    // depends on the result.
    MatchPaintDepthToColors();
    COffscrnPixMap* map = EditedPaintMap();
    int16_t depth = map->GetPixelDepth();
    SetCachedPaintDepth(depth);
    LongPt spot;
    // The point goes through document coordinates: converted in the view's port here, then to a
    // pixel once the map's own port is current.
    PointToLongPt(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y), &spot);
    if (map->BeginOffscreen() != 0)
        return;
    uint32_t packed = LongPtToPoint(&spot); // in the map's own port: the pixel
    // The low half is x and the high half y: 0x0003000A is pixel (10, 3). The signed casts keep a
    // point left of or above the map negative.
    POINT pixel = {static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16)};
    RGBColor clicked = {};
    // The clicked color has to be read before filling, which overwrites it.
    map->GetPixelColor(pixel, &clicked);
    PreparePaintColors();
    SetPortToCurrentColors();
    SetFillPatternBrush(TheDocumentState().fillIndex, 1);
    // Ctrl replaces the clicked color instead of flooding from the point. Otherwise 24-bit maps
    // use their own fill, and other depths use the GDI flood, which spreads while pixels have the
    // clicked color; its channels are cut to bytes, 0xFFFF to 255.
    if (Has(modifiers, kClickCtrl))
        ReplaceColorFill(map, static_cast<int32_t>(packed), &clicked);
    else if (depth == 24)
        BucketFill24(map, static_cast<int16_t>(pixel.x), static_cast<int16_t>(pixel.y));
    else
        ExtFloodFill(map->offDC, pixel.x, pixel.y, RGB(clicked.red >> 8, clicked.green >> 8, clicked.blue >> 8),
                     FLOODFILLSURFACE);
    DeletePaintBrush();
    map->EndOffscreen();
    BeginHooks();
    // The colors were set for the map's port, so they are set again for drawing into the view.
    SetPortToCurrentColors();
    LongRect bounds;
    // The whole map is drawn, since a fill may reach any part of it.
    map->GetBound(&bounds);
    if (PortProcTable* procs = LivePortProcs())
        procs->drawPixMap(kDrawBitsMode, &bounds, static_cast<const PaintObjectData*>(map->DereferenceStorage()));
    EndHooks();
    UpdateActualSizeView(&pixel);
}

void PaintSelectToolMouseDown(POINT point, uint16_t modifiers)
{
    if (CtrlAltShift(modifiers)) {
        ZoomPaintAtClick(static_cast<int16_t>(point.x), static_cast<int16_t>(point.y));
        return;
    }
    DocumentState& doc = TheDocumentState();
    if (doc.var333 > 0) {
        int16_t effect = doc.var333;
        int16_t hit = HitTestEffectHandle(effect, point, 1);
        if (hit >= 0) {
            TrackPaintSelectionEffect(hit);
            RefreshPaintView();
            // var333 is read afresh because a failed drag abandons the effect; the id saved above
            // would then name a disposed object.
            if (doc.var333 <= 0)
                return;
            if (doc.paintSelectionFlag != kSelectionShapeNone) {
                DrawEffectHandles(doc.var333);
                return;
            }
        }
        // A press beside the handles, or a drag that left no selection shape, ends the effect and
        // goes on as an ordinary selection press.
        DisposeSelectionEffect();
    }
    SetAppGlobalShort(kMapGrewVariable, 0);
    COffscrnPixMap* map = EditedPaintMap();
    FloatingSelection* selection = FloatingPaintSelection();
    int16_t tool = doc.toolNumber;
    if (!InPaintEditing() || selection == nullptr || tool == kModuleSelectTool)
        return;
    if (tool != kLassoTool && tool != kMarqueeTool)
        return;
    Point at = {static_cast<int16_t>(point.x), static_cast<int16_t>(point.y)};
    if (map->PointFromPortSpace(&at) != 0)
        return;
    POINT pixel = {at.x, at.y};
    uint16_t option = SelectionOption(tool, modifiers);
    bool doubleClick = GetAppGlobalShort(kDoubleClickVariable) != 0;
    // A press on the selection drags it only for a single click with a low option byte up to
    // kSelectAdd; other presses make a selection from the press, even on top of the old one.
    if (!doubleClick && (option & 0xFF) <= kSelectAdd && selection->HitTestSelection(pixel) != 0)
        DragFloatingSelection(selection, map, pixel, modifiers);
    else
        MakeNewSelection(selection, map, tool, point, pixel, option);
}

void TrackPaintMarquee(POINT start, RECT* out)
{
    if (out == nullptr)
        return;
    *out = RECT{0, 0, 0, 0};
    COffscrnPixMap* map = EditedPaintMap();
    PortProcTable* procs = LivePortProcs();
    if (map == nullptr || procs == nullptr)
        return;
    BeginHooks();
    procs->resetState();
    procs->pushState();
    // Drawing the same frame twice in this mode restores the screen, so each frame can be removed
    // without saving what lay under it.
    procs->setPenMode(kPatternXorMode);
    Point anchor = {static_cast<int16_t>(start.x), static_cast<int16_t>(start.y)};
    map->PointToPortSpace(&anchor);
    RECT frame = {anchor.x, anchor.y, anchor.x, anchor.y};
    bool shown = false;
    int16_t phase = 0;
    // Waiting on the message queue, not on the clock, lets the mouse's
    // moves and release arrive.
    while (PumpMessagesUntilClick() == 1 && Button() != 0) {
        POINT mouse = {};
        GetMouse(&mouse);
        Point snapped = {static_cast<int16_t>(mouse.x), static_cast<int16_t>(mouse.y)};
        // Converting to a map pixel and back snaps the pointer to the pixel grid, so the frame
        // shows whole map pixels even when zoomed in.
        map->PointFromPortSpace(&snapped);
        map->PointToPortSpace(&snapped);
        // The old frame is removed before its rectangle or pattern changes, since only an
        // identical frame cancels it. It is also gone before scrolling, which would otherwise
        // carry it along.
        if (shown)
            FrameRect2Px(&frame);
        Pt2Rect(anchor.x, anchor.y, static_cast<uint32_t>(static_cast<uint16_t>(snapped.x)) |
                                        static_cast<uint32_t>(static_cast<uint16_t>(snapped.y)) << 16,
                &frame);
        AutoScrollAtCursor();
        // Runs through 1 to 8 and starts again: 0 gives 1, 7 gives 8, and 8 gives 1.
        phase = static_cast<int16_t>((phase & 7) + 1);
        uint8_t pattern[8];
        RubberBandPattern(phase, pattern);
        procs->setPenPatternBits(pattern);
        procs->setFillPatternBits(pattern);
        FrameRect2Px(&frame);
        shown = true;
    }
    // The last frame is still on the screen when the button is released.
    if (shown)
        FrameRect2Px(&frame);
    procs->popState();
    EndHooks();
    Point a = {static_cast<int16_t>(frame.left), static_cast<int16_t>(frame.top)};
    Point b = {static_cast<int16_t>(frame.right), static_cast<int16_t>(frame.bottom)};
    // Both corners return to map pixels. If the button was already up, they are the same point and
    // the result is empty.
    map->PointFromPortSpace(&a);
    map->PointFromPortSpace(&b);
    *out = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}
