// Installing and removing the PostScript procedures, the paint of a shape
// (pen, fill and the paint operator) and the shapes built from rectangles
// and ovals.
#include "print/ps_port.h"

#include <cstring>
#include <initializer_list>

#include "core/record_store.h"
#include "print/print_job.h"
#include "print/printer_records.h"
#include "print/ps_color.h"
#include "print/ps_document.h"
#include "print/ps_graphics_state.h"
#include "print/ps_hooks.h"
#include "print/ps_images.h"
#include "print/ps_metafile.h"
#include "print/ps_procs.h"
#include "print/ps_text.h"
#include "print/ps_writer.h"
#include "render/gdi_shape_procs.h"
#include "render/arrowheads_draw.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/kinds/arc_dimensions.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/dimension_labels.h"

namespace {

// Filled by InstallPostScriptProcs and put back to these defaults by RemovePostScriptProcs, so the
// replaced tables read as null again after a removal.
struct GeneratorState {
    bool installed = false;
    int16_t savedPortType = 0;
    ObjectDrawTable* replacedDraw = nullptr;
    DrawHookTable* replacedHooks = nullptr;
    Handle pageRecord = 0;
};

GeneratorState gGen;

// In 16.16 fixed point: 57.2958 * 65536 is about 3754936, so FixMul with a radian angle gives
// degrees in the same format.
constexpr Fixed kDegreesPerRadianFixed = 3754936; // 57.2958
constexpr int16_t kArrowsWithLabel = 4;

// Slots not listed here, such as setLineCap, setLineJoin and setPortType, keep what the table
// already held; the PostScript procedures call them through LivePortProcs.
void FillPortSlots(PortProcTable* t)
{
    t->line = PSLine;
    t->rect = PSRect;
    t->roundRect = PSRoundRect;
    t->oval = PSOval;
    t->arc = PSArc;
    t->arrowSegment = PSArrowSegment;
    t->polygon = PSPolygon;
    t->smoothPolygon = PSSmoothPolygon;
    t->bezierSegment = PSBezierSegment;
    t->bezierPath = PSBezierPath;
    t->drawText = PSDrawText;
    t->drawTextAtPen = PSDrawTextAtPen;
    t->textWidth = PSTextWidth;
    t->drawPixMap = PSDrawPixMap;
    t->drawTextLine = PSDrawTextLine;
    t->measureText = PSMeasureText;
    t->measureText2 = PSMeasureText;
    t->saveClip = PSSaveClip;
    t->applyClip = PSApplyClip;
    t->setClipRgn = PSSetClipRgn;
    t->wedge = PSWedge;
    t->makePen = PSMakePen;
    t->makeBrush = PSMakeBrush;
}

void FillObjectDrawSlots(ObjectDrawTable* t)
{
    ObjectDrawSlot(t, kDrawSlotBezier) = PSDrawBezierObject;
    ObjectDrawSlot(t, kDrawSlotSmoothPolygon) = PSDrawSmoothedObject;
    ObjectDrawSlot(t, kDrawSlotCompositePath) = PSDrawCompositePath;
    ObjectDrawSlot(t, kDrawSlotText) = PSDrawTextObject;
    ObjectDrawSlot(t, kDrawSlotMetafile) = PSDrawMetafileObject;
    ObjectDrawSlot(t, kDrawSlotExternal) = PSDrawExternalObject;
    ObjectDrawSlot(t, kDrawSlotPixMap) = PSDrawPaintObject;
}

void FillHooks(DrawHookTable* t)
{
    t->beginObject = PSHookBeginObject;
    t->endObject = PSHookEndObject;
    t->beginPage = PSHookBeginPage;
    t->endPage = PSHookEndPage;
}

// Two colours differ by their flags, or by the parts the flags define.
bool ColorsDiffer(const ColorStruct& a, const ColorStruct& b)
{
    // Past this test both colours have the same flags, so reading a.flags alone is enough. A
    // colour with several flags must agree in every flagged part.
    if (a.flags != b.flags)
        return true;
    if ((a.flags & kColorFromRGB) && !EqualRGBColor(&a.rgb, &b.rgb))
        return true;
    if ((a.flags & kColorFromCMYK) && !EqualCMYKColor(&a.cmyk, &b.cmyk))
        return true;
    if (a.flags & kColorFromLibrary) {
        // Byte 0 of the name is its length and the text starts at byte 1. The clamp keeps memcmp
        // within kColorNameSize bytes even when the length byte is larger.
        int length = a.name[0] < kColorNameSize ? a.name[0] : kColorNameSize - 1;
        if (a.name[0] != b.name[0] || std::memcmp(a.name + 1, b.name + 1, static_cast<size_t>(length)) != 0)
            return true;
    }
    return false;
}

// The index identifies a pattern, except for kPatternGivenBits, where two patterns with the same
// index can still carry different bits.
bool PatternsDiffer(const PortPattern& a, const PortPattern& b)
{
    if (a.index != b.index)
        return true;
    return a.index == kPatternGivenBits && std::memcmp(a.bits, b.bits, sizeof a.bits) != 0;
}

// The cached side of a pen or a fill.
struct PaintCache {
    // These point into the graphics-state cache, so UpdatePaint can serve the pen and the fill
    // with the same code and update the right side in place.
    PortPattern* pattern;
    int16_t* patternClass;
    ColorStruct* solid;
};

// The two colours are passed background first, then foreground, the reverse of UpdatePaint's own
// parameters. Swapping them would compile without a warning.
typedef void (*PaintWriter)(const PortPattern*, const ColorStruct*, const ColorStruct*, int16_t);

// Writes the pen or fill colour when the pattern or the colours it shows
// differ from what the printer has.
void UpdatePaint(const PortPattern& pattern, const ColorStruct& fore, const ColorStruct& back, PaintCache cache,
                 PaintWriter write)
{
    PSGraphicsStateCache* state = PSGraphicsState();
    int16_t penMode = CurrentPort() ? CurrentPort()->penMode : 0;
    const int16_t kind = pattern.kind;
    // A new pattern is written whatever its colours are, and the whole cached side is renewed with
    // it.
    if (PatternsDiffer(pattern, *cache.pattern)) {
        write(&pattern, &back, &fore, penMode);
        *cache.pattern = pattern;
        *cache.patternClass = kind;
        state->foreColor = fore;
        state->backColor = back;
        // The solid colour is remembered for solid kinds alone. Other kinds leave it stale, which
        // does no harm: going back to a solid pattern with another index takes this branch again
        // and renews it.
        if (kind == kPatternSolidFore)
            *cache.solid = fore;
        else if (kind == kPatternSolidBack)
            *cache.solid = back;
        return;
    }
    // A solid pattern shows one of the two colours, so a change of the other one costs no output.
    // With a solid foreground pen, turning the background from white to red writes nothing.
    if (kind == kPatternSolidFore || kind == kPatternSolidBack) {
        const ColorStruct& shown = kind == kPatternSolidFore ? fore : back;
        if (ColorsDiffer(shown, *cache.solid)) {
            write(&pattern, &back, &fore, penMode);
            *cache.solid = shown;
        }
        return;
    }
    if (ColorsDiffer(fore, state->foreColor) || ColorsDiffer(back, state->backColor)) {
        write(&pattern, &back, &fore, penMode);
        state->foreColor = fore;
        state->backColor = back;
    }
}

bool DashesDiffer(const DashRecord& a, Fixed phaseA, const DashRecord& b, Fixed phaseB)
{
    if (a.count != b.count || phaseA != phaseB)
        return true;
    // Lengths beyond the count are leftovers and are not compared; the clamp keeps a large count
    // inside the array.
    int n = a.count < kMaxDashLengths ? a.count : kMaxDashLengths;
    for (int i = 0; i < n; ++i)
        if (a.lengths[i] != b.lengths[i])
            return true;
    return false;
}

// Switching dashes on or off always writes an operator; staying on writes one when the lengths or
// the phase changed; staying off writes nothing.
void UpdateDash(DrawPort* port)
{
    PSGraphicsStateCache* state = PSGraphicsState();
    int16_t on = port->dashOn ? 1 : 0;
    DashRecord dash = LoadPortField<DashRecord>(&port->dash);
    Fixed phase = port->dashPhase;
    PortProcTable* procs = LivePortProcs();
    if (on != state->dashOn) {
        // The cap is set through the port slot, not written here. PSMakePen compares the port's
        // cap with the cache afterwards and writes the "lc".
        if (on) {
            procs->setLineCap(0); // dashes end square on their length
            PSWriteDash(&dash, phase);
        } else {
            PSWriteLine("cd");
        }
        state->dashOn = on;
        state->dash = dash;
        state->dashPhase = phase;
        return;
    }
    if (!on)
        return;
    // Repeated for each dashed pen, since a caller such as PSRect may have set another cap just
    // before.
    procs->setLineCap(0);
    if (DashesDiffer(dash, phase, state->dash, state->dashPhase)) {
        PSWriteDash(&dash, phase);
        state->dash = dash;
        state->dashPhase = phase;
    }
}

// A rectangle in window coordinates grown by half the pen, for fills that
// cover the pen's place as the screen shows them.
void GrowByHalfPen(LongRect* r)
{
    DrawPort* port = CurrentPort();
    // Halved after scaling: a pen that scales to 65536 (one unit) moves each side out by 32768.
    // The rectangle must already be in window coordinates.
    Fixed dh = ScaleDocH(port->penWidth) / 2, dv = ScaleDocV(port->penHeight) / 2;
    r->left -= dh;
    r->right += dh;
    r->top -= dv;
    r->bottom += dv;
}

// With a frame the stroke itself covers the outer half of the pen, so the rectangle needs no
// growing. Verb bits other than frame and fill do not matter.
bool IsFillOnly(int16_t verb)
{
    return (verb & (kVerbFrame | kVerbFill)) == kVerbFill;
}

// Degrees of a Fixed radian angle to the nearest 1/256 degree.
Fixed AngleDegrees(Fixed radians)
{
    Fixed degrees = FixMul(radians, kDegreesPerRadianFixed);
    // Adding half of 256 and clearing the low byte rounds to the nearest step. A quarter turn,
    // 102944 in radians, multiplies to about 5898256 and comes out as 5898240, exactly 90 degrees.
    // The unsigned sum cannot overflow as a signed one could, and negative angles round the same
    // way.
    return static_cast<Fixed>((static_cast<uint32_t>(degrees) + 128) & ~0xFFu);
}

Fixed Modulo360(Fixed degrees)
{
    const Fixed full = 360 * kFixedOne;
    // The remainder keeps the sign of the dividend, so negative angles are lifted by a full turn:
    // -90 becomes 270, while 360 becomes 0.
    degrees %= full;
    return degrees < 0 ? degrees + full : degrees;
}

// The six operands of "wd" and "as".
void WriteArcOperands(const LongRect* rect, Fixed start, Fixed extent, int16_t reduce)
{
    LongRect r;
    LongRectToFixedRect(rect, &r);
    Fixed a1, a2;
    PSArcAngles(start, extent, reduce, &a1, &a2);
    PSWriteFixed(a1);
    PSWriteFixed(a2);
    PSWriteFixed((r.right - r.left) / 2);
    PSWriteFixed((r.bottom - r.top) / 2);
    // The centre is the left edge plus half the width; halving left + right instead could overflow
    // for large coordinates.
    PSWriteFixed(r.left + (r.right - r.left) / 2);
    PSWriteFixed(r.top + (r.bottom - r.top) / 2);
}

} // namespace

// Each step that fails undoes the ones before it, so a new step needs its own undo in every later
// failure branch. Installing twice answers -1 and does not nest.
int16_t InstallPostScriptProcs(int16_t)
{
    if (gGen.installed || !LivePortProcs() || !CurrentPort())
        return -1;
    DrawHookTable* hooks = SaveDrawHooks();
    if (!hooks)
        return -1;
    ObjectDrawTable* draw = SaveObjectDrawProcs();
    if (!draw) {
        RestoreDrawHooks();
        return -1;
    }
    gGen.savedPortType = LivePortProcs()->getPortType();
    // The type changes before the port table is saved, so the failure branch below has to put it
    // back explicitly.
    LivePortProcs()->setPortType(kPortTypePostScriptOutput);
    PortProcTable* procs = SavePortProcs();
    if (!procs) {
        RestoreObjectDrawProcs();
        RestoreDrawHooks();
        LivePortProcs()->setPortType(gGen.savedPortType);
        return -1;
    }
    FillPortSlots(procs);
    FillObjectDrawSlots(draw);
    // The link of a saved table leads to the one it replaced, which is what the PostScript
    // procedures call through to.
    gGen.replacedDraw = draw->link;
    gGen.replacedHooks = hooks->link;
    gGen.pageRecord = GetDocRecord(kPrinterRecordCreator, kPageRecordType, kPrinterRecordId, nullptr);
    if (gGen.pageRecord)
        HLock(gGen.pageRecord);
    MakeScreenDCs();
    FillHooks(hooks);
    // Set last, so PostScriptProcsInstalled answers 1 only for a complete installation.
    gGen.installed = true;
    return 0;
}

// Without an installation this does nothing and answers 0, so it may be called on any cleanup
// path.
int16_t RemovePostScriptProcs()
{
    if (!gGen.installed)
        return 0;
    RestoreDrawHooks();
    RestoreObjectDrawProcs();
    RestorePortProcs();
    // The port type is set back after RestorePortProcs, so the call goes through the restored
    // table.
    if (LivePortProcs())
        LivePortProcs()->setPortType(gGen.savedPortType);
    ReleaseScreenDCs();
    gGen = GeneratorState{};
    return 0;
}

int16_t PostScriptProcsInstalled()
{
    return gGen.installed ? 1 : 0;
}

ObjectDrawTable* PSReplacedObjectDrawProcs()
{
    return gGen.replacedDraw;
}

DrawHookTable* PSReplacedDrawHooks()
{
    return gGen.replacedHooks;
}

HDC PSMeasureDC()
{
    return PrintJobMemoryDC();
}

// Paint.

int16_t PSPrepareVerb(int16_t verb)
{
    DrawPort* port = CurrentPort();
    if (!port)
        return 0;
    // Local copies, so the pen, the brush, the cache and the erase all get the same colours
    // whatever the slots do to the port.
    ColorStruct fore = LoadPortField<ColorStruct>(&port->foreColor);
    ColorStruct back = LoadPortField<ColorStruct>(&port->backColor);
    PortProcTable* procs = LivePortProcs();
    // Both framing and painting use the pen. Without a pen pattern the frame bit alone is dropped,
    // and a paint bit stays in the verb.
    if (verb & (kVerbFrame | kVerbPaint)) {
        PortPattern pen = LoadPortField<PortPattern>(&port->penPattern);
        if (pen.index != 0) {
            Fixed width = port->penWidth, height = port->penHeight;
            procs->makePen(&pen, &width, &height, &fore, &back);
        } else {
            verb = static_cast<int16_t>(verb & ~kVerbFrame);
        }
    }
    // Fetched again because the pen slot was called in between.
    port = CurrentPort();
    if (verb & kVerbFill) {
        PortPattern fill = LoadPortField<PortPattern>(&port->fillPattern);
        if (fill.index != 0)
            procs->makeBrush(&fill, &fore, &back);
        else
            verb = static_cast<int16_t>(verb & ~kVerbFill);
    }
    PSGraphicsStateCache* state = PSGraphicsState();
    state->foreColor = fore;
    state->backColor = back;
    if (verb & kVerbErase)
        PSWriteBackColor(&back);
    // A zero answer to a nonzero verb means nothing is left to draw, and the shape procedures then
    // write no path. A verb that was zero from the start asks for the bare path, as a clip needs,
    // so most callers test both values.
    return verb;
}

// One interior operator is written at most: erase goes before fill, and fill before paint. The
// frame bit is then handled together with it.
int32_t PSWritePaintOp(int16_t verb, int16_t closePath)
{
    if (closePath)
        PSWriteClosePath();
    bool frame = (verb & kVerbFrame) != 0;
    if (verb & kVerbErase) {
        // Filling uses up the current path, so the save and restore around it keep the path for
        // the "ds" that follows.
        if (frame)
            PSWriteGSave();
        PSWriteLine("ef");
        if (frame)
            PSWriteGRestore();
    } else if (verb & kVerbFill) {
        if (frame) {
            // "db" takes care of both fill and stroke, so the frame is marked done and no "ds"
            // follows.
            PSWriteLine("db");
            frame = false;
        } else {
            PSWriteLine("df");
        }
    } else if (verb & kVerbPaint) {
        if (frame)
            PSWriteGSave();
        PSWriteLine("dp");
        if (frame)
            PSWriteGRestore();
    }
    if (frame)
        PSWriteLine("ds");
    return 0;
}

void PSWriteDash(const DashRecord* dash, Fixed phase)
{
    // The count is read as a signed 16-bit number, so one above 32767 is treated as no dashes.
    if (!dash || static_cast<int16_t>(dash->count) <= 0) {
        PSWriteLine("cd");
        return;
    }
    // Eleven elements is the usual PostScript limit for a dash array; a longer one would raise an
    // error on such a printer.
    int count = dash->count < 12 ? dash->count : 11;
    PSWriteToken("[", 1);
    for (int i = 0; i < count && dash->lengths[i] >= 0; ++i)
        PSWriteFixed(dash->lengths[i]);
    PSWriteToken("]", 1);
    PSWriteFixed(phase);
    PSWriteLine("sd");
}

void PSMakePen(PortPattern* pattern, const Fixed* width, const Fixed* height, const ColorStruct* fore,
               const ColorStruct* back)
{
    DrawPort* port = CurrentPort();
    if (!port || !pattern || !width || !height || !fore || !back)
        return;
    PSGraphicsStateCache* state = PSGraphicsState();
    // Must come before the cap comparison below, because dashes may change the port's line cap.
    UpdateDash(port);
    UpdatePaint(*pattern, *fore, *back, {&state->penPattern, &state->penPatternClass, &state->penSolidColor},
                PSWritePenColor);
    if (*width != state->penWidth || *height != state->penHeight) {
        PSWritePenSize(*width, *height);
        state->penWidth = *width;
        state->penHeight = *height;
    }
    // The port is read again here to see the cap UpdateDash may have set.
    port = CurrentPort();
    if (port->lineCap != state->lineCap) {
        PSWriteShort(port->lineCap);
        PSWriteLine("lc");
        state->lineCap = port->lineCap;
    }
    if (port->lineJoin != state->lineJoin) {
        PSWriteShort(port->lineJoin);
        PSWriteLine("lj");
        state->lineJoin = port->lineJoin;
    }
}

void PSMakeBrush(PortPattern* pattern, const ColorStruct* fore, const ColorStruct* back)
{
    DrawPort* port = CurrentPort();
    if (!port || !pattern || !fore || !back)
        return;
    PSGraphicsStateCache* state = PSGraphicsState();
    if (port->fillRule != state->fillRule) {
        PSWriteShort(port->fillRule);
        PSWriteLine("fm");
        state->fillRule = port->fillRule;
    }
    UpdatePaint(*pattern, *fore, *back, {&state->fillPattern, &state->fillPatternClass, &state->fillSolidColor},
                PSWriteFillColor);
}

// Rectangles and ovals.

void PSRect(int16_t verb, const LongRect* rect)
{
    DrawPort* port = CurrentPort();
    if (!port || !rect)
        return;
    LongRect r;
    LongRectToFixedRect(rect, &r);
    if (IsFillOnly(verb))
        GrowByHalfPen(&r);
    PortProcTable* procs = LivePortProcs();
    int16_t cap = port->lineCap, join = port->lineJoin;
    // Cap and join must be set before PSPrepareVerb, which makes the pen and writes them out.
    procs->setLineCap(2); // square corners for the frame
    procs->setLineJoin(0);
    int16_t v = PSPrepareVerb(verb);
    // The test wraps the output instead of returning early, because the caller's cap and join
    // still have to be restored below. Verb 0 writes the path with no paint operator.
    if (v != 0 || verb == 0) {
        PSWriteRect(&r);
        PSWritePaintOp(v, 0);
    }
    procs->setLineCap(cap);
    procs->setLineJoin(join);
}

void PSRoundRect(int16_t verb, const LongRect* rect, Fixed ovalWidth, Fixed ovalHeight)
{
    DrawPort* port = CurrentPort();
    if (!port || !rect)
        return;
    LongRect doc = *rect;
    // An oval larger than the rectangle is cut to its size, so a radius is at most half a side:
    // width 40 with ovalWidth 60 gives 40, a radius of 20.
    if (ovalWidth > doc.right - doc.left)
        ovalWidth = doc.right - doc.left;
    if (ovalHeight > doc.bottom - doc.top)
        ovalHeight = doc.bottom - doc.top;
    // Tested after the clamp, so a rectangle without width or height also takes this way. Going
    // through the slot keeps PSRect's cap and join handling.
    if (ovalWidth == 0 || ovalHeight == 0) {
        LivePortProcs()->rect(verb, rect);
        return;
    }
    LongRect r;
    LongRectToFixedRect(rect, &r);
    Fixed rx = ScaleDocH(ovalWidth) / 2, ry = ScaleDocV(ovalHeight) / 2;
    if (IsFillOnly(verb)) {
        GrowByHalfPen(&r);
        // The radii grow by the same half pen as the edges, so the corner centres stay where they
        // were.
        rx += ScaleDocH(port->penWidth) / 2;
        ry += ScaleDocV(port->penHeight) / 2;
    }
    int16_t v = PSPrepareVerb(verb);
    if (v == 0 && verb != 0)
        return;
    // "rr" takes its operands in this order: left, top, right, bottom, then the two radii.
    for (Fixed value : {r.left, r.top, r.right, r.bottom, rx, ry})
        PSWriteFixed(value);
    PSWriteLine("rr");
    PSWritePaintOp(v, 0);
}

void PSOval(int16_t verb, const LongRect* rect)
{
    DrawPort* port = CurrentPort();
    if (!port || !rect)
        return;
    LongRect r;
    LongRectToFixedRect(rect, &r);
    if (IsFillOnly(verb))
        GrowByHalfPen(&r);
    int16_t v = PSPrepareVerb(verb);
    if (v == 0 && verb != 0)
        return;
    // Half the size is both the radius and the offset to the centre: left 10 and right 50 give
    // radius 20 and centre 30.
    Fixed rx = (r.right - r.left) / 2, ry = (r.bottom - r.top) / 2;
    for (Fixed value : {rx, ry, r.left + rx, r.top + ry})
        PSWriteFixed(value);
    PSWriteLine("ep");
    PSWritePaintOp(v, 0);
}

void PSArcAngles(Fixed start, Fixed extent, int16_t reduce, Fixed* psStart, Fixed* psEnd)
{
    // The angles are mirrored, so a growing extent lowers the end angle. Start 270 with extent 180
    // gives 90 and -90; reduced, the end becomes 270, the same direction.
    Fixed a1 = 360 * kFixedOne - AngleDegrees(start);
    Fixed a2 = a1 - AngleDegrees(extent);
    if (reduce) {
        a1 = Modulo360(a1);
        a2 = Modulo360(a2);
    }
    if (psStart)
        *psStart = a1;
    if (psEnd)
        *psEnd = a2;
}

void PSWedge(int16_t verb, const LongRect* rect, Fixed start, Fixed extent)
{
    if (!CurrentPort() || !rect)
        return;
    int16_t v = PSPrepareVerb(verb);
    if (v == 0 && verb != 0)
        return;
    // The angles go out unreduced, so a full turn from 0 is written as 360 and 0.
    WriteArcOperands(rect, start, extent, 0);
    PSWriteLine("wd");
    PSWritePaintOp(v, 0);
}

// Clips: a PostScript clip is a gsave, a path and a clip, ended by grestore.

HRGN PSSaveClip()
{
    // The saved clip lives on the printer's graphics-state stack, so there is no region to hand
    // back. Each call needs a later PSSetClipRgn, or the gsave stays open.
    PSWriteClipBegin();
    return 0;
}

void PSApplyClip()
{
    DrawPort* port = CurrentPort();
    if (port && (port->fillRule == 0 || port->fillRule == 1))
        PSWriteClipApply(port->fillRule);
}

void PSSetClipRgn(HRGN)
{
    // The region is ignored: ending the clip restores what was in force at PSSaveClip.
    PSWriteClipEnd();
}

// Arcs. With arrows on an arc is a dimension: the stroke stops short of the
// heads, which are drawn after it, and bit 4 adds the angle label.
void PSArc(int16_t verb, const LongRect* rect, Fixed start, Fixed extent)
{
    if (!CurrentPort() || !rect)
        return;
    int16_t v = PSPrepareVerb(verb);
    if (v == 0 && verb != 0)
        return;
    // True when any bit above the frame is left. The interior is a wedge painted without the frame
    // bit, so its two straight sides are not stroked; the curve follows as a path of its own.
    if (v > kVerbFrame) {
        WriteArcOperands(rect, start, extent, 1);
        PSWriteLine("wd");
        PSWritePaintOp(static_cast<int16_t>(v & ~kVerbFrame), 0);
    }
    // Verb 0 ends here too, so unlike PSWedge an arc writes no bare path.
    if (!(v & kVerbFrame))
        return;
    DrawPort* port = CurrentPort();
    const bool dimension = port->arrowsOn != 0;
    ArcDimensionRecord dim = {};
    // Separate copies, because the measuring below adjusts the stroke's angles while heads and
    // label need the originals.
    Fixed strokeStart = start, strokeExtent = extent;
    if (dimension) {
        ArrowRecord style = LoadPortField<ArrowRecord>(&port->arrows);
        LongPt centre, radii;
        GetLongRectCenter(&centre, rect);
        ArcRadii(rect, &radii);
        dim.ends = port->arrowEnds;
        dim.centre = centre;
        dim.radii = radii;
        // The larger side of the pen sets the arrow size, so heads keep their proportion to a pen
        // that is not square.
        Fixed pen = port->penWidth > port->penHeight ? port->penWidth : port->penHeight;
        dim.arrowLength = ArrowSizeForPen(&style, pen);
        dim.start = start;
        dim.extent = extent;
        dim.oval = *rect;
        MeasureArcDimensionLines(&dim, &strokeStart, &strokeExtent);
    }
    WriteArcOperands(rect, strokeStart, strokeExtent, 1);
    PSWriteLine("as");
    // PSPrepareVerb has already made the pen, so the stroke operator can follow directly.
    PSWritePaintOp(kVerbFrame, 0);
    if (!dimension)
        return;
    // The heads start from the full angles, not the shortened stroke, so their tips reach the true
    // ends of the arc.
    Fixed headStart = start, headExtent = extent;
    DrawArcDimensionLines(&dim, &headStart, &headExtent);
    if (dim.ends & kArrowsWithLabel) {
        LongRect oval = *rect;
        DrawArcAngleLabel(&oval, start, extent, nullptr);
    }
}
