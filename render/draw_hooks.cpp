// The drawing-hook table's storage and save/restore, and the default hooks
// that bracket areas, layers, objects and pages. The session hooks are in
// drawing_session.cpp.
#include "render/draw_hooks.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/fixed.h"
#include "document/guides_draw.h"
#include "document/object_table.h"
#include "paint/paint_object_kind.h"
#include "paint/screen_palette.h"
#include "render/bit_cache.h"
#include "render/document_draw.h"
#include "render/document_draw_frames.h"
#include "print/page_grid.h"
#include "render/document_draw_pages.h"
#include "render/outline_view.h"
#include "render/port_procs.h"
#include "render/state_procs.h"
#include "render/view_mapping.h"
#include "shapes/kinds/composite_paths.h"
#include "shapes/kinds/object_arrows.h"
#include "shapes/kinds/object_styles.h"
#include "shapes/pointedit/point_edit_drawing.h"
#include "shapes/kinds/style_registry.h"
#include "document/object_attributes.h"
#include "document/object_tree.h"

namespace {

// Implements the default stages of a redraw on top of the live port procedures. Beginning an area
// opens the drawing session and may erase; each page tile then moves the origin and narrows the
// clip, a layer may swap port procedures, and beginning an object loads its pen, fill and text
// style into the port. An object's begin hook answers with a verb, bit 1 for stroke and bit 2 for
// fill, and 0 means there is nothing to draw. Begin and end hooks must be paired, because the page
// state, the saved layer procedures and the session are all undone by the matching end hook.
constexpr int32_t kAppGlobalHookTable = 261;
constexpr int32_t kAppGlobalToolOutput = 315;
constexpr int32_t kAppGlobalDragFeedback = 156;  // objects drawn as drag feedback
constexpr int32_t kAppGlobalPostScriptDisplay = 53;
constexpr uint16_t kWhiteChannel = 65535;
constexpr Fixed kOne = 0x10000;
constexpr int16_t kPortTypePostScript = 5;

// All slots are null until InitDrawHooks runs, so it must come before the first drawing.
DrawHookTable gLiveHooks;

// Initialised by position: the entries must stay in the slot order of DrawHookTable, or a hook
// lands in another hook's slot.
const DrawHookTable kDefaultHooks = {
    nullptr,
    HookBeginDrawRect,
    HookEndDrawRect,
    HookBeginLayer,
    HookEndLayer,
    HookBeginObject,
    HookEndObject,
    HookBeginPage,
    HookEndPage,
    HookNoOpWrite,
    HookAcceptObject,
    HookBeginSession,
    HookEndSession,
    HookNoOp,
    HookApplyObjectPen,
    HookEmpty,
    HookBeginPaint,
    HookEndPaint,
};

// Dereferences without a test, so callers need a live port table. The layer hooks and
// HookEndObjectDimmed check LivePortProcs() themselves first.
PortProcTable& Procs()
{
    return *LivePortProcs();
}

} // namespace

DrawHookTable* LiveDrawHooks()
{
    return &gLiveHooks;
}

DrawHookTable DefaultDrawHooks()
{
    return kDefaultHooks;
}

void CopyDefaultDrawingHooks(DrawHookTable* table)
{
    if (table)
        *table = kDefaultHooks;
}

void InitDrawHooks()
{
    gLiveHooks = kDefaultHooks;
    SetAppGlobalLong(kAppGlobalHookTable, reinterpret_cast<intptr_t>(&gLiveHooks));
}

DrawHookTable* SaveDrawHooks()
{
    return static_cast<DrawHookTable*>(SaveProcTable(&gLiveHooks, sizeof gLiveHooks));
}

void RestoreDrawHooks()
{
    RestoreProcTable(&gLiveHooks, sizeof gLiveHooks);
}

// Area.

void HookBeginDrawRect(RECT* area, int16_t pageFrames, int16_t erase)
{
    // Called through the live table so that a replaced session hook is honoured. It runs ahead of
    // the early return below because HookEndDrawRect ends the session unconditionally, which keeps
    // the two balanced even when there is no port.
    gLiveHooks.beginSession();
    if (area)
        BeginBackingStoreDrawing(area);
    DrawPort* port = CurrentPort();
    if (!port)
        return;
    if (GetAppGlobalShort(kAppGlobalToolOutput) == 0 && port->dc)
        RealizeAppPalette(port->dc);
    if (area) {
        LongRect r;
        RectToLongRect(area, &r);
        if (erase) {
            // The state is reset first so that a pattern or mode left by earlier drawing does not
            // affect the erase.
            Procs().resetState();
            Procs().rect(4, &r);
        }
        if (pageFrames && GetAppGlobalShort(kAppGlobalToolOutput) == 0)
            DrawPageFrames(&r);
    }
    // Outline view starts only after the erase and the page frames have been drawn.
    // HookEndDrawRect reads the same flag again, so it must not change while an area is being
    // drawn.
    if (GetAppGlobalShort(kAppGlobalWireFrame))
        BeginOutlineView();
}

void HookEndDrawRect(RECT* area)
{
    // The area must be null here exactly when it was null in HookBeginDrawRect, or the
    // backing-store calls do not pair up.
    if (area)
        EndBackingStoreDrawing();
    if (GetAppGlobalShort(kAppGlobalWireFrame))
        EndOutlineView();
    // Unless objects are drawn as drag feedback, the objects in point edit
    // are outlined over what was drawn.
    if (!GetAppGlobalShort(kAppGlobalDragFeedback))
        DrawPointEditObjects();
    if (!GetAppGlobalShort(kAppGlobalToolOutput))
        DrawGuides();
    // The session closes last because the point-edit outlines and the guides above still draw into
    // it.
    gLiveHooks.endSession();
}

// Objects.

namespace {

struct ObjectPen {
    ColorStruct fore;
    ColorStruct back;
    Fixed width;
    Fixed height;
};

// Reads colours and pen size in one go. The record is dereferenced unchecked, so the caller must
// already know that the object id is in use.
ObjectPen ObjectPenOf(int16_t object)
{
    ObjectPen pen;
    GetObjectForeColor(object, &pen.fore);
    GetObjectBackColor(object, &pen.back);
    const ObjectRecord* r = GetObjectRecord(object);
    // The size is a whole part plus 256ths, joined into 16.16: penWidth 1 with penWidthFrac 128
    // gives 0x10000 + 0x8000, which is 1.5.
    pen.width = static_cast<Fixed>(r->penWidth) * kOne + (static_cast<Fixed>(r->penWidthFrac) << 8);
    pen.height = static_cast<Fixed>(r->penHeight) * kOne + (static_cast<Fixed>(r->penHeightFrac) << 8);
    return pen;
}

ColorStruct White()
{
    RGBColor rgb = {kWhiteChannel, kWhiteChannel, kWhiteChannel};
    ColorStruct c;
    ColorSpecFromRGB(&rgb, &c);
    return c;
}

const uint8_t* CurrentTextAttributes()
{
    return AppGlobalAddress(kAppGlobalTextAttributes);
}

// Reads a 16-bit field at a byte offset by copying, so the offset need not be aligned. Without
// current text attributes the result is 0.
int16_t TextWord(int offset)
{
    int16_t v = 0;
    if (const uint8_t* t = CurrentTextAttributes())
        std::memcpy(&v, t + offset, 2);
    return v;
}

// Caps, join, dash and arrows of an object's pen (both pen dimensions nonzero).
void ApplyStrokeStyle(int16_t object, uint8_t kind, uint16_t flags)
{
    if (kind == kKindLine || kind == kKindArc || kind == kKindPolygon || kind == kKindBezier)
        Procs().setLineCap(1);
    if (flags & kObjectRoundJoin)
        Procs().setLineJoin(1);
    // Dash and arrows are only switched on here, never off. Both callers run resetState
    // beforehand, so a failed lookup simply leaves the reset state.
    if (IsObjectDashed(object)) {
        DashRecord dash;
        if (GetObjectDash(object, &dash))
            Procs().setDashRecord(&dash);
    }
    if (HasArrowheads(object)) {
        ArcArrowSetting arrows;
        if (GetObjectArrows(object, &arrows))
            Procs().setArcArrows(&arrows);
    }
}

// A composite path takes its style from two children: child 0 supplies the draw mode, the fill and
// both colours, child 1 the pen pattern, pen size and stroke style. With a fill on child 0 and a
// patterned 1 by 1 pen on child 1 the verb is 3; without a usable child 1 it is 2. Ids below 2
// count as no child.
int16_t BeginCompositePath(int16_t object)
{
    Procs().resetState();
    Procs().setPenSize(0, 0);
    int16_t joined = GetChildObject(object, 0);
    int16_t member = GetChildObject(object, 1);
    if (!IsObjectIdInUse(joined) || joined < 2)
        return 0;
    ObjectPen pen = ObjectPenOf(joined);
    const ObjectRecord* j = GetObjectRecord(joined);
    uint8_t fill = j->fillPattern;
    Procs().setPenMode(j->drawMode);
    Procs().setColors(&pen.fore, &pen.back);
    int16_t verb = 0;
    if (fill != 0) {
        verb |= 2;
        Procs().setFillPatternIndexAndColors(fill, &pen.fore, &pen.back);
    }
    if (!IsObjectIdInUse(member) || member < 2)
        return verb;
    ObjectPen memberPen = ObjectPenOf(member);
    const ObjectRecord* m = GetObjectRecord(member);
    uint8_t kind = m->kind;
    uint16_t flags = m->flags;
    if (m->penPattern != 0) {
        // The stroke uses child 0's colours; only the width and height of memberPen are used.
        Procs().setPenPatternIndexAndColors(m->penPattern, &pen.fore, &pen.back);
        // If either dimension is 0 the stroke bit stays clear and the pen keeps the zero size set
        // at the start.
        if (memberPen.width != 0 && memberPen.height != 0) {
            verb |= 1;
            Procs().setPenSize(memberPen.width, memberPen.height);
            ApplyStrokeStyle(member, kind, flags);
        }
    }
    return verb;
}

} // namespace

// Works out the verb from the object's kind and patterns, then loads the port to match. Text and
// picture-like kinds are always fill only, and a container answers 3 without touching the port,
// since it has no style of its own to load here.
int16_t HookBeginObject(int16_t object)
{
    if (!CurrentPort() || !IsObjectIdInUse(object))
        return 0;
    if (IsCompositePath(object))
        return BeginCompositePath(object);
    const ObjectRecord* r = GetObjectRecord(object);
    if (r->kind == kKindContainer)
        return 3;
    ObjectPen pen = ObjectPenOf(object);
    uint8_t kind = r->kind;
    uint8_t penIndex = r->penPattern;
    uint8_t fillIndex = r->fillPattern;
    uint16_t flags = r->flags;
    int16_t mode = r->drawMode;

    int16_t verb = 0;
    if (kind == kKindText) {
        Procs().setTextAlign(0);
        verb = 2;
    } else if (kind == kKindPicture || kind == kKindMetafile || kind == kKindPaint) {
        verb = 2;
    } else {
        if (fillIndex != 0)
            verb |= 2;
        // One nonzero dimension is enough for a stroke. A pen 1.0 wide and 0 high still sets bit
        // 1, but ApplyStrokeStyle is skipped below because that needs both.
        if (penIndex != 0 && (pen.width != 0 || pen.height != 0))
            verb |= 1;
        Procs().setTextAlign(TextWord(16));
    }

    // On a PostScript display modes 10 and 11 are both replaced by 9. For mode 11 the colours
    // shift too: black on red becomes red on white. The fore colour must be taken from the back
    // colour before the latter is overwritten.
    if (GetAppGlobalShort(kAppGlobalPostScriptDisplay) != 0) {
        if (mode == 10) {
            mode = 9;
        } else if (mode == 11) {
            mode = 9;
            pen.fore = pen.back;
            pen.back = White();
        }
    }

    // The reset has to precede the mode, text style, patterns and pen size set below, or it would
    // discard them.
    Procs().resetState();
    Procs().setPenMode(mode);
    const uint8_t* text = CurrentTextAttributes();
    if (text) {
        Procs().setTextFace(text[2]);
        Procs().setTextSize(TextWord(4));
        Procs().setTextFont(TextWord(0));
    }
    if (verb & 2) {
        if ((kind == kKindPolygon || kind == kKindBezier) && (flags & kObjectWindingFill))
            Procs().setFillRule(1);
        Procs().setFillPatternIndexAndColors(fillIndex, &pen.fore, &pen.back);
    }
    if (verb & 1) {
        Procs().setPenPatternIndexAndColors(penIndex, &pen.fore, &pen.back);
        if (pen.width != 0 && pen.height != 0)
            ApplyStrokeStyle(object, kind, flags);
        Procs().setPenSize(pen.width, pen.height);
    } else {
        // A fill-only object gets a zero pen, so no earlier pen size carries over to it.
        Procs().setPenSize(0, 0);
    }
    return verb;
}

void HookEndObject(int16_t, int16_t)
{
}

int16_t HookAcceptObject(int16_t)
{
    return 1;
}

void HookNoOpWrite(const void*, int32_t)
{
}

void HookNoOp()
{
}

void HookEmpty(int16_t, int16_t)
{
}

// Takes the verb the caller wants and returns the part the object can supply: asking for 3 on an
// object with no fill pattern and a patterned 1 by 1 pen returns 1. Unlike HookBeginObject it does
// not reset the port state, so dash and arrows are switched off explicitly when the object has
// none, and a stroke needs both pen dimensions nonzero.
int16_t HookApplyObjectPen(int16_t verb, int16_t object)
{
    if (!CurrentPort() || !IsObjectIdInUse(object))
        return 0;
    ObjectPen pen = ObjectPenOf(object);
    const ObjectRecord* r = GetObjectRecord(object);
    uint8_t kind = r->kind;
    uint8_t penIndex = r->penPattern;
    uint8_t fillIndex = r->fillPattern;
    uint16_t flags = r->flags;
    int16_t mode = r->drawMode;
    // Outside a PostScript display, modes 0 to 7 move up by 8, so 2 becomes 10, while modes from 8
    // up stay as they are.
    if (GetAppGlobalShort(kAppGlobalPostScriptDisplay) != 0)
        mode = 8;
    else if (mode < 8)
        mode = static_cast<int16_t>(mode + 8);
    Procs().setPenMode(mode);
    int16_t result = 0;
    if ((verb & 2) && fillIndex != 0) {
        result |= 2;
        Procs().setPenSize(pen.width, pen.height);
        Procs().setFillPatternIndexAndColors(fillIndex, &pen.fore, &pen.back);
    }
    if ((verb & 1) && penIndex != 0 && pen.width != 0 && pen.height != 0) {
        result |= 1;
        Procs().setPenPatternIndexAndColors(penIndex, &pen.fore, &pen.back);
        Procs().setPenSize(pen.width, pen.height);
        if (kind == kKindLine || kind == kKindArc || kind == kKindPolygon || kind == kKindBezier)
            Procs().setLineCap(1);
        if (flags & kObjectRoundJoin)
            Procs().setLineJoin(1);
        DashRecord dash;
        if (IsObjectDashed(object) && GetObjectDash(object, &dash))
            Procs().setDashRecord(&dash);
        else
            Procs().setDashOn(0);
        ArcArrowSetting arrows;
        if (HasArrowheads(object) && GetObjectArrows(object, &arrows))
            Procs().setArcArrows(&arrows);
        else
            Procs().setArrowsOn(0);
    } else if (penIndex != 0) {
        // Reached when the object has a pen pattern but the stroke was not requested or a pen
        // dimension is 0. Dash and arrows from an earlier object are cleared here.
        Procs().setDashOn(0);
        Procs().setArrowsOn(0);
    }
    return result;
}

// Layers.

namespace {

// What a colour-overridden or dimmed layer replaced, from hook 3 to hook 4.
struct LayerOverride {
    PortColorProc setForeColor;
    PortColorProc setBackColor;
    PortMakeBrushProc makeBrush;
    PortMakePenProc makePen;
    HookEndObjectProc endObject;
};
// There is a single record, so overridden layers cannot nest: a second begin before the first end
// would overwrite the procedures to be restored.
LayerOverride gSavedLayerProcs;

// Both layer hooks decide by this test, so the two flags must not change between the begin and the
// end of a layer.
bool LayerIsOverridden(const LayerRecord* layer)
{
    return layer->colorOverride != 0 || layer->dimmed != 0;
}

ColorStruct OverrideColor(const LayerRecord* layer)
{
    ColorStruct c;
    // A named colour takes precedence; index 0 or a failed lookup falls back to the RGB stored in
    // the layer.
    if (layer->overrideColorIndex != 0
        && GetNamedColorEntry(layer->overrideColorIndex, reinterpret_cast<uint8_t*>(&c)))
        return c;
    RGBColor rgb;
    std::memcpy(&rgb, layer->overrideRGB, sizeof rgb);
    ColorSpecFromRGB(&rgb, &c);
    return c;
}

} // namespace

int16_t HookBeginLayer(LayerRecord* layer)
{
    if (!layer || layer->active == 0)
        return 0;
    if (!LayerIsOverridden(layer) || !LivePortProcs())
        return 1;
    PortProcTable& procs = Procs();
    // All five procedures are saved whichever flags are set, so HookEndLayer can put them all back
    // without knowing what was replaced.
    gSavedLayerProcs = {procs.setForeColor, procs.setBackColor, procs.makeBrush, procs.makePen,
                        gLiveHooks.endObject};
    if (layer->colorOverride != 0) {
        ColorStruct fore = OverrideColor(layer);
        ColorStruct back = White();
        // The override colours are set before the two colour slots become no-ops. After that,
        // calls through those slots leave the layer's colour in place.
        procs.setColors(&fore, &back);
        SetPortNoOp(procs.setForeColor);
        SetPortNoOp(procs.setBackColor);
    }
    if (layer->dimmed != 0) {
        gLiveHooks.endObject = HookEndObjectDimmed;
        // With both flags set only the end-object hook is replaced: the override colour reaches
        // the original pen and brush makers undimmed.
        if (layer->colorOverride == 0) {
            procs.makeBrush = MakeBrushDimmed;
            procs.makePen = MakePenDimmed;
        }
    }
    return 1;
}

// Call this only after HookBeginLayer returned 1 for the same layer, because it writes back
// whatever gSavedLayerProcs holds at that moment.
int16_t HookEndLayer(LayerRecord* layer)
{
    if (!layer || !LayerIsOverridden(layer) || !LivePortProcs())
        return 0;
    PortProcTable& procs = Procs();
    procs.setForeColor = gSavedLayerProcs.setForeColor;
    procs.setBackColor = gSavedLayerProcs.setBackColor;
    procs.makeBrush = gSavedLayerProcs.makeBrush;
    procs.makePen = gSavedLayerProcs.makePen;
    gLiveHooks.endObject = gSavedLayerProcs.endObject;
    return 0;
}

ColorStruct DimmedColor(const ColorStruct& color)
{
    ColorStruct out = color;
    out.flags = 0x8000;
    // Works on the high byte and repeats the result in both bytes. Black gives 127 * 257 = 32639;
    // full white gives (127 + 127) * 257 = 65278, slightly below 65535 because the halving rounds
    // down.
    auto dim = [](uint16_t c) { return static_cast<uint16_t>(((c >> 8) / 2 + 127) * 257); };
    out.rgb.red = dim(color.rgb.red);
    out.rgb.green = dim(color.rgb.green);
    out.rgb.blue = dim(color.rgb.blue);
    return out;
}

void MakePenDimmed(PortPattern* pattern, const Fixed* width, const Fixed* height, const ColorStruct* fore,
                   const ColorStruct* back)
{
    // With a null colour no pen is made at all. Otherwise the dimmed colours are local copies, so
    // the caller's colours stay unchanged.
    if (!gSavedLayerProcs.makePen || !fore || !back)
        return;
    ColorStruct f = DimmedColor(*fore), b = DimmedColor(*back);
    gSavedLayerProcs.makePen(pattern, width, height, &f, &b);
}

void MakeBrushDimmed(PortPattern* pattern, const ColorStruct* fore, const ColorStruct* back)
{
    if (!gSavedLayerProcs.makeBrush || !fore || !back)
        return;
    ColorStruct f = DimmedColor(*fore), b = DimmedColor(*back);
    gSavedLayerProcs.makeBrush(pattern, &f, &b);
}

void HookEndObjectDimmed(int16_t verb, int16_t object)
{
    if (IsObjectIdInUse(object) && LivePortProcs()) {
        uint8_t kind = GetObjectRecord(object)->kind;
        if (kind == kKindText || kind == kKindPicture || kind == kKindMetafile || kind == kKindPaint
            || IsMonoPaintObject(object)) {
            PortProcTable& procs = Procs();
            // A colour override turns these two slots into no-ops, so the saved setters are put
            // back while the half-tone is drawn and the layer's own are reinstated afterwards.
            PortColorProc fore = procs.setForeColor, back = procs.setBackColor;
            procs.setForeColor = gSavedLayerProcs.setForeColor;
            procs.setBackColor = gSavedLayerProcs.setBackColor;
            static const uint8_t kHalfTone[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
            procs.resetState();
            procs.setFillPatternBits(kHalfTone);
            procs.setPenMode(11);
            LongRect b;
            GetObjectLongRect(&b, object);
            procs.rect(2, &b);
            procs.setForeColor = fore;
            procs.setBackColor = back;
        }
    }
    // The replaced hook runs for every object, including those that received no half-tone.
    if (gSavedLayerProcs.endObject)
        gSavedLayerProcs.endObject(verb, object);
}

// Pages.

int16_t HookBeginPage(int16_t column, int16_t row, LongRect* tile, PageState* state, int32_t)
{
    if (!state || !tile)
        return 0;
    LongRect page;
    GetPageTileRect(&page, column, row);
    // Each tile is counted as visited before the test for objects, so pagesVisited can exceed
    // pagesDrawn.
    ++state->pagesVisited;
    if (!PageHasObjects(&page))
        return 0;
    ++state->pagesDrawn;
    DrawPort* port = CurrentPort();
    if (!port)
        return 1;
    LongPt origin;
    Procs().getOrigin(&origin);
    StorePortField(&state->savedOrigin, origin);
    // A PostScript port draws each page from origin 0 and saves no clip. HookEndPage makes the
    // same port type test before it restores one.
    if (port->portType == kPortTypePostScript) {
        LongPt zero = {0, 0};
        Procs().setOrigin(&zero);
        return 1;
    }
    state->clipRegion = Procs().saveClip();
    // Shifts the origin so that the page's top left appears where the tile's top left was. With
    // origin 0, page top 792 and tile top 100 the new origin is 692, and 792 - 692 = 100.
    LongPt moved = {origin.v + page.top - tile->top, origin.h + page.left - tile->left};
    Procs().setOrigin(&moved);
    // The pen size is kept and set to 0 while the page rectangle goes into the clip, then given
    // back, so the clip step does not alter the port's pen.
    Fixed w = port->penWidth, h = port->penHeight;
    Procs().setPenSize(0, 0);
    Procs().rect(state->clipRegion == 0 ? 0x10 : 0x80, &page);
    Procs().applyClip();
    Procs().setPenSize(w, h);
    return 1;
}

int16_t HookEndPage(int16_t, int16_t, PageState* state, int32_t)
{
    DrawPort* port = CurrentPort();
    if (!state || !port)
        return 1;
    // savedOrigin is filled only once HookBeginPage has found objects and a port, so this hook
    // must follow a begin that returned nonzero.
    LongPt origin = LoadPortField<LongPt>(&state->savedOrigin);
    Procs().setOrigin(&origin);
    if (port->portType != kPortTypePostScript)
        Procs().setClipRgn(static_cast<HRGN>(state->clipRegion));
    return 1;
}
