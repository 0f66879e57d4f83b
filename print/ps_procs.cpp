// Object-draw procedures of the PostScript generator.
#include "print/ps_procs.h"

#include "core/memory.h"
#include "document/object_bookkeeping.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "print/ps_graphics_state.h"
#include "print/ps_hooks.h"
#include "print/ps_port.h"
#include "print/ps_writer.h"
#include "render/dash_stroking.h"
#include "render/draw_hooks.h"
#include "render/gdi_shape_procs.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "shapes/geometry/object_point_lists.h"
#include "shapes/kinds/composite_paths.h"

namespace {

// Verb 0 adds the member to the current path without painting it, so the members build up one path
// for the composite.
int16_t DrawMemberPath(int16_t member, int32_t)
{
    DrawObjectByKind(0, member);
    return 0;
}

// Adds the member's heads to the list its caller has opened. A member without a point list is
// passed over, and the list's handle is released here even when its block fails the check.
int16_t WalkMemberArrows(int16_t member, int32_t)
{
    Handle points = GetBezierPointList(member);
    if (!points)
        return 0;
    if (const PointBlock* block = LockCheckedPointBlock(points))
        PSWalkArrowedCurve(block);
    DisposeHandle(points);
    return 0;
}

// The attached objects of the composite's fill child, filled inside the
// composite's path.
void FillAttached(int16_t owner, bool keepPath)
{
    DrawHookTable* hooks = LiveDrawHooks();
    // The new path below would discard the composite's path. The saved graphics state brings it
    // back, with its pen, for the stroke that is still to come.
    if (keepPath)
        PSWriteGSave();
    PSWriteNewPath();
    // The object count bounds the walk, so a chain of attachments that loops back on itself still
    // ends.
    int32_t limit = ObjectCount();
    for (int16_t a = PSNextAttached(owner); a != 0 && limit-- > 0; a = PSNextAttached(a)) {
        // endObject gets the verb beginObject returned, also for an object without a fill, which
        // keeps the two hooks paired.
        int16_t verb = hooks->beginObject(a);
        if (verb & kVerbFill)
            DrawObjectByKind(kVerbFill, a);
        hooks->endObject(verb, a);
    }
    if (keepPath)
        PSWriteGRestore();
}

} // namespace

// The curve goes through the port's Bezier procedure, so it gets the same arrow and cap handling
// as other paths. An object without a usable point list draws nothing, and the result is 0 either
// way.
int32_t PSDrawSmoothedObject(int16_t verb, int16_t object)
{
    Handle points = GetBezierPointList(object);
    if (!points)
        return 0;
    if (const PointBlock* block = LockCheckedPointBlock(points))
        LivePortProcs()->bezierPath(verb, block);
    DisposeHandle(points);
    return 0;
}

int32_t PSDrawBezierObject(int16_t verb, int16_t object)
{
    if ((verb & kVerbClipBits) && PSGraphicsState()->compositePath) {
        // The clip takes the whole composite, not this member alone.
        int16_t parent = IsObjectIdInUse(object) ? GetObjectParent(object) : 0;
        // The members are drawn with verb 0, which has no clip bits, so they do not come back into
        // this branch.
        if (parent > 1 && IsCompositePath(parent))
            ForEachPathMember(parent, DrawMemberPath, 0);
        return 0;
    }
    ObjectDrawTable* replaced = PSReplacedObjectDrawProcs();
    ObjectDrawProc proc = replaced ? ObjectDrawSlot(replaced, kDrawSlotBezier) : ObjDrawBezier;
    // If the saved table holds this very procedure, calling it would recurse without end; the
    // standard Bezier procedure takes its place.
    if (!proc || proc == PSDrawBezierObject)
        proc = ObjDrawBezier;
    return proc(verb, object);
}

// The first child supplies the fill and the second the frame. Without a usable fill child nothing
// is drawn; without a frame child the shape is filled but not stroked.
int32_t PSDrawCompositePath(int16_t, int16_t object)
{
    DrawPort* port = CurrentPort();
    if (!port || !IsCompositePath(object))
        return 0;
    int16_t fillChild = GetChildObject(object, 0);
    int16_t frameChild = GetChildObject(object, 1);
    if (fillChild < 2 || !IsObjectIdInUse(fillChild))
        return 0;
    if (frameChild < 2 || !IsObjectIdInUse(frameChild))
        frameChild = 0;
    PSGraphicsStateCache* state = PSGraphicsState();
    DrawHookTable* hooks = LiveDrawHooks();
    PortProcTable* procs = LivePortProcs();
    // While this is set, a member asked to clip writes the whole composite. The returns above come
    // before it, so they have nothing to undo.
    state->compositePath = 1;
    const int16_t fillRule = port->fillRule;
    procs->setFillRule(0);

    int16_t f = hooks->applyObjectPen(kVerbFill, fillChild);
    int16_t s = frameChild ? hooks->applyObjectPen(kVerbFrame, frameChild) : 0;
    if (s & kVerbFrame)
        PSPrepareVerb(kVerbFrame);
    if (f & (kVerbFill | kVerbPaint))
        PSPrepareVerb(static_cast<int16_t>(f & (kVerbFill | kVerbPaint)));

    port = CurrentPort();
    const uint8_t arrows = port->arrowsOn;
    // Arrows are off while the path is built, as a member with heads would be trimmed and would
    // draw them in the middle of the path.
    port->arrowsOn = 0;
    ForEachPathMember(object, DrawMemberPath, 0);

    const bool stroke = (s & kVerbFrame) != 0;
    const bool attached = PSNextAttached(fillChild) != 0;
    if (f & kVerbFill) {
        // Filling uses up the current path in PostScript, so the state is saved when a stroke or
        // attached objects follow.
        if (stroke || attached)
            PSWriteGSave();
        PSWriteLine("df");
        if (stroke || attached)
            PSWriteGRestore();
    }
    hooks->afterMember(f, fillChild);
    if (frameChild)
        hooks->afterMember(s, frameChild);
    if (attached)
        FillAttached(fillChild, stroke);
    // The stroke comes after the fill and the attached objects, so neither covers the outline.
    if (stroke)
        PSWriteLine("ds");

    port = CurrentPort();
    port->arrowsOn = arrows;
    if (arrows && frameChild) {
        // The frame child's pen is applied again because afterMember has already closed its first
        // use. The heads are then drawn in that pen, and a second afterMember closes this one.
        int16_t frame = hooks->applyObjectPen(kVerbFrame, frameChild);
        if (frame & kVerbFrame)
            PSPrepareVerb(kVerbFrame);
        NewArrowSegmentList();
        ForEachPathMember(object, WalkMemberArrows, 0);
        FlushArrowSegments();
        hooks->afterMember(frame, frameChild);
    }
    state->compositePath = 0;
    LivePortProcs()->setFillRule(fillRule);
    return 0;
}
