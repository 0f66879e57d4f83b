// The resize drag.
#include "shapes/effects/resize_drag.h"

#include <cstring>

#include "paint/paint_queries.h"
#include "shapes/pointedit/selected_points_transform.h"
#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/events.h"
#include "core/input_state.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/groups.h"
#include "document/guides.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_lock.h"
#include "document/snapping.h"
#include "document/undo_record.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/effects/effect_state.h"
#include "shapes/effects/object_frames.h"
#include "shapes/effects/scale_to_bounds.h"
#include "shapes/effects/text_frames.h"
#include "shapes/geometry/wrap.h"
#include "shapes/kinds/arrow_styles.h"
#include "shapes/kinds/line_bounds.h"
#include "shapes/kinds/line_objects.h"
#include "shapes/pointedit/point_geometry.h"
#include "shell/document/document_scrolling.h"
#include "shell/document/drag_readout.h"
#include "shell/document/track_feedback.h"
#include "win/system.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarDrawingMode = 29;
constexpr int32_t kVarSelectionState = 43;
constexpr int32_t kVarChangeCounter = 58;
constexpr int32_t kVarCreationMode = 138;
constexpr int32_t kVarResizeTool = 175;
constexpr int32_t kVarEventTools = 216;
constexpr int32_t kVarDrawingOptions = 230;
constexpr int32_t kVarControlAtPress = 245;
constexpr int32_t kVarResizing = 312;
constexpr int32_t kVarKeepTool = 126;
constexpr int16_t kToolNumberFrameOnly = 98;
constexpr int16_t kPaintEditing = 30;
constexpr int16_t kNestedOutlineLimit = 50;
constexpr DWORD kRedrawInterval = 100;
constexpr Fixed kEdgeStill = 15;
constexpr Fixed kOnePoint = 0x10000;
constexpr Fixed kTinyFrame = 10 * 0x10000;
constexpr int16_t kPenModeXor = 10;
constexpr uint8_t kOptionWholeSelection = 0x40;
constexpr uint16_t kFlagRotated = 0x0004;
constexpr int16_t kUndoTransform = 12;
constexpr int16_t kUndoReshape = 3;
constexpr int32_t kToolMsgResized = 116;
constexpr int32_t kToolMsgResizeState = 80;
constexpr uint16_t kEventToolsResize = 0x8;

Fixed Min(Fixed a, Fixed b)
{
    return a < b ? a : b;
}

Fixed Max(Fixed a, Fixed b)
{
    return a > b ? a : b;
}

bool SameRect(const LongRect& a, const LongRect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

bool InPointEdit(int16_t object)
{
    return (GetObjectRecord(object)->flags & kObjectPointEdit) != 0;
}

void BeginResizeUndo(int16_t object)
{
    const bool whole = (GetAppGlobalByte(kVarDrawingOptions) & kOptionWholeSelection) && !InPointEdit(object);
    BeginUndo(whole ? kUndoTransform : kUndoReshape);
}

// The drag's XOR feedback of the object at a frame.
struct Feedback {
    int16_t object;
    bool outlineOnly;
    bool swappedEnds;
    uint8_t kind;

    void Draw(const LongRect& frame) const
    {
        if (frame.top == frame.bottom && frame.left == frame.right)
            return;
        PortProcTable* procs = LivePortProcs();
        if (!procs)
            return;
        HookBeginSession();
        procs->setPenMode(kPenModeXor);
        if (outlineOnly && !InPointEdit(object)) {
            LongRect r = frame;
            procs->rect(1, &r);
        } else if (kind == kKindLine || kind == kKindPolygon || kind == kKindBezier || kind == kKindContainer) {
            LongRect r = frame;
            if (swappedEnds)
                r = LongRect{frame.bottom, frame.right, frame.top, frame.left};
            ScaleObjectToRect(object, &r, 0);
        } else {
            LongRect r = frame;
            DrawObjectAsOutline(&r, object);
        }
        HookEndSession();
    }
};

// A new line's data: its ends at the frame and the current arrowheads.
bool GiveNewLineData(int16_t line, const LongRect& frame)
{
    LineData data = {};
    LongPt a{frame.top, frame.left}, b{frame.bottom, frame.right};
    SetLineDataPoints(&data, &a, &b);
    data.arrows = CurrentArrowStyle();
    uint8_t bytes[sizeof(LineData)] = {};
    WriteLineData(&data, bytes);
    return SetObjectData(line, bytes, sizeof bytes) == 1;
}

// The arc tool's first step fixes the quadrant an arc being made opens to.
void SetArcQuadrant(int16_t arc, const LongPt& anchor, const LongPt& pointer, bool steep)
{
    int q = (pointer.h >= anchor.h ? 0 : 1) + (pointer.v >= anchor.v ? 0 : 2);
    if (steep)
        q = 3 - q;
    ObjectRecord* r = GetObjectRecord(arc);
    r->param1 = static_cast<int16_t>(q >= 2 ? 180 : 0);
    r->param2 = static_cast<int16_t>(q == 1 || q == 2 ? -90 : 90);
}

// Gives the other selected objects frames mapped like the dragged one's.
void TransformOtherSelected(int16_t dragged, const LongRect& oldFrame, const LongRect& newFrame)
{
    for (int16_t i = 0; i < CountSelected(); ++i) {
        const int16_t member = GetSelectedObject(i);
        if (member == dragged || !IsObjectIdInUse(member))
            continue;
        LongRect frame;
        GetScaleFrame(member, &frame);
        LongRect mapped = MapMemberFrame(frame, oldFrame, newFrame);
        ScaleObjectToRect(member, &mapped, 1);
        if (GetObjectRecord(member)->kind == kKindContainer)
            RecalcGroupBounds(member);
    }
}

} // namespace

LongPt ResizeAnchor(const LongRect& f, int16_t code, const LongPt& start)
{
    LongPt c;
    GetLongRectCenter(&c, &f);
    switch (code) {
    case kResizeTopLeft: return LongPt{f.bottom, f.right};
    case kResizeTopRight: return LongPt{f.bottom, f.left};
    case kResizeBottomRight: return LongPt{f.top, f.left};
    case kResizeBottomLeft: return LongPt{f.top, f.right};
    case kResizeTop: return LongPt{f.bottom, c.h};
    case kResizeRight: return LongPt{c.v, f.left};
    case kResizeBottom: return LongPt{f.top, c.h};
    case kResizeLeft: return LongPt{c.v, f.right};
    default: return start;
    }
}

LongRect ResizeCandidate(const LongPt& anchor, const LongPt& pointer, bool fromCentre, bool line, int16_t code,
                         const LongRect& startFrame)
{
    LongPt first = anchor;
    if (fromCentre)
        first = LongPt{WrapSub(WrapShl(anchor.v, 1), pointer.v), WrapSub(WrapShl(anchor.h, 1), pointer.h)};
    LongRect r = {first.v, first.h, pointer.v, pointer.h};
    if (!line)
        r = LongRect{Min(r.top, r.bottom), Min(r.left, r.right), Max(r.top, r.bottom), Max(r.left, r.right)};
    if (code == kResizeTop || code == kResizeBottom) {
        r.left = startFrame.left;
        r.right = startFrame.right;
    } else if (code == kResizeRight || code == kResizeLeft) {
        r.top = startFrame.top;
        r.bottom = startFrame.bottom;
    }
    return r;
}

LongRect MapMemberFrame(const LongRect& member, const LongRect& oldFrame, const LongRect& newFrame)
{
    // The member's own anchor on each axis: the edge that stayed, else its
    // offset from the frame's centre.
    auto axis = [](Fixed oldLow, Fixed oldHigh, Fixed newLow, Fixed newHigh, Fixed low, Fixed high) {
        if (WrapAbs(WrapSub(newLow, oldLow)) < kEdgeStill)
            return low;
        if (WrapAbs(WrapSub(newHigh, oldHigh)) < kEdgeStill)
            return high;
        return WrapAdd(low, WrapSub(high, low) / 2);
    };
    LongPt oldCentre, newCentre;
    GetLongRectCenter(&oldCentre, &oldFrame);
    GetLongRectCenter(&newCentre, &newFrame);
    const Fixed anchorH = axis(oldFrame.left, oldFrame.right, newFrame.left, newFrame.right, member.left, member.right);
    const Fixed anchorV = axis(oldFrame.top, oldFrame.bottom, newFrame.top, newFrame.bottom, member.top, member.bottom);
    // Shifted so that its anchor lies on the frame's matching point, mapped,
    // and shifted back.
    auto frameAnchor = [](Fixed oldLow, Fixed oldHigh, Fixed newLow, Fixed newHigh, Fixed oldMid) {
        if (WrapAbs(WrapSub(newLow, oldLow)) < kEdgeStill)
            return oldLow;
        if (WrapAbs(WrapSub(newHigh, oldHigh)) < kEdgeStill)
            return oldHigh;
        return oldMid;
    };
    const Fixed toH = frameAnchor(oldFrame.left, oldFrame.right, newFrame.left, newFrame.right, oldCentre.h);
    const Fixed toV = frameAnchor(oldFrame.top, oldFrame.bottom, newFrame.top, newFrame.bottom, oldCentre.v);
    const Fixed dh = WrapSub(toH, anchorH), dv = WrapSub(toV, anchorV);
    LongRect r = member;
    OffsetLongRect(&r, dh, dv);
    MapLongRect(&r, &oldFrame, &newFrame);
    OffsetLongRect(&r, WrapSub(0, dh), WrapSub(0, dv));
    if (WrapSub(r.bottom, r.top) < kOnePoint && WrapSub(r.bottom, r.top) > -kOnePoint)
        r.bottom = r.top;
    if (WrapSub(r.right, r.left) < kOnePoint && WrapSub(r.right, r.left) > -kOnePoint)
        r.right = r.left;
    return r;
}

void TrackObjectResize(int16_t object, const LongPt* start, int16_t code, uint8_t undoFlag)
{
    if (!start || !CurrentObjectTableBase() || !IsObjectIdInUse(object) || !LivePortProcs())
        return;
    int16_t nested = 0;
    CountNestedObjects(object, &nested, kNestedOutlineLimit);
    const bool outlineOnly = nested >= kNestedOutlineLimit;
    bool undoPending = undoFlag != 0;
    if (undoPending && !outlineOnly) {
        BeginResizeUndo(object);
        undoPending = false;
    }
    if (CheckObjectLocked(object) == kLockRefused || !MouseButtonDown())
        return;
    SetAppGlobalShort(kVarChangeCounter, static_cast<int16_t>(GetAppGlobalShort(kVarChangeCounter) + 2));
    ObjectRecord* r = GetObjectRecord(object);
    const uint8_t kind = r->kind;
    const bool pointEdit = InPointEdit(object);
    if (code == 5 && pointEdit)
        code = kResizeTopLeft;
    // In paint editing the edited pixel map grows to the frame first
    // (GrowPaintMapForPenRect) once paint editing exists.
    SetAppGlobalShort(kVarResizing, 1);
    const int16_t textKindWord = r->param2;
    if (kind == kKindText && r->param2 == 1)
        r->param2 = 0;
    if (r->rotation != 0)
        r->flags = static_cast<uint16_t>(r->flags | kFlagRotated);

    LongRect originalFrame = {};
    LongRect startFrame;
    bool swapped = false, keepLength = false;
    if (kind == kKindLine && GetLineFrame(object, &startFrame)) {
        originalFrame = startFrame;
        if (code != kResizeNewShape) {
            keepLength = AltKeyDown() != 0;
            if (code == kResizeTopLeft) {
                code = kResizeBottomRight;
            } else if (code == kResizeTopRight) {
                startFrame = LongRect{startFrame.bottom, startFrame.right, startFrame.top, startFrame.left};
                swapped = true;
                code = kResizeTopLeft;
            }
        }
    } else {
        GetObjectLongRect(&startFrame, object);
        originalFrame = startFrame;
    }
    LongPt startPoint = *start;
    if (code == kResizeNewShape && !pointEdit) {
        SnapToGuidesAndGrid(&startPoint);
        startFrame = LongRect{startPoint.v, startPoint.h, startPoint.v, startPoint.h};
        originalFrame = startFrame;
        SetObjectLongRect(&startFrame, object);
        if (kind == kKindLine && !GiveNewLineData(object, startFrame))
            GetObjectRecord(object)->kind = kKindRectangle;
    }
    // Point editing resizes the bounds of the selected points.
    LongRect current = startFrame;
    if (pointEdit)
        GetSelectedPointsBounds(object, &current);
    const bool fromCentre = GetAppGlobalShort(kVarControlAtPress) != 0;
    LongPt anchor = fromCentre ? LongPt{} : ResizeAnchor(current, code, startPoint);
    if (fromCentre)
        GetLongRectCenter(&anchor, &current);
    POINT window = {static_cast<int16_t>(DocToWindowH(anchor.h)), static_cast<int16_t>(DocToWindowV(anchor.v))};
    SetTrackAnchor(&anchor, window);
    const Fixed length = keepLength ? PointDistance(anchor, startPoint) : 0;

    Feedback feedback{object, outlineOnly, swapped, GetObjectRecord(object)->kind};
    const bool creatingArc = code == kResizeNewShape && kind == kKindArc;
    bool firstStep = true, moved = false, steep = false;
    DWORD lastRedraw = 0;
    LongPt previous = startPoint;
    LongPt pointer = startPoint;
    // The frame at the pointer; the feedback shows it at most every 100 ms.
    auto aim = [&]() {
        pointer = LongPt{};
        TrackSnappedPoint(&pointer, kTrackNoSnap);
        SnapToGuidesAndGrid(&pointer);
        if (keepLength)
            PlacePointAtDistance(&anchor, &pointer, length);
        if (!fromCentre && SecondaryButtonDown()) {
            anchor.h = WrapAdd(anchor.h, WrapSub(pointer.h, previous.h));
            anchor.v = WrapAdd(anchor.v, WrapSub(pointer.v, previous.v));
        }
        previous = pointer;
        return ResizeCandidate(anchor, pointer, fromCentre, feedback.kind == kKindLine, code, startFrame);
    };
    auto shapeArc = [&]() {
        if (!creatingArc)
            return;
        if (firstStep)
            steep = WrapAbs(WrapSub(pointer.v, anchor.v)) >= WrapAbs(WrapSub(pointer.h, anchor.h));
        SetArcQuadrant(object, anchor, pointer, steep);
    };
    bool tracked = false;
    while (MouseButtonDown()) {
        tracked = true;
        if (static_cast<uint16_t>(GetAppGlobalShort(kVarEventTools)) & kEventToolsResize)
            NotifyToolsOfEvent(nullptr, 4);
        LongRect candidate = aim();
        if (feedback.kind == kKindLine)
            ShowLineReadout(anchor, pointer);
        else
            ShowRectReadout(LongPt{candidate.top, candidate.left}, LongPt{candidate.bottom, candidate.right});
        const DWORD now = GetTickCount();
        if (!SameRect(candidate, current) && now - lastRedraw >= kRedrawInterval) {
            feedback.Draw(current);
            shapeArc();
            {
                // Hidden while the view scrolls, so that its repaint leaves it out.
                ObjectRecord* o = GetObjectRecord(object);
                const uint8_t shown = o->kind;
                const int16_t state = GetAppGlobalShort(kVarSelectionState);
                o->kind = static_cast<uint8_t>(shown + kKindHiddenOffset);
                SetAppGlobalShort(kVarSelectionState, -1);
                AutoScrollAtCursor();
                GetObjectRecord(object)->kind = shown;
                SetAppGlobalShort(kVarSelectionState, state);
            }
            feedback.Draw(candidate);
            current = candidate;
            lastRedraw = now;
            moved = true;
            firstStep = false;
        }
    }
    // The button came up where the pointer is now; moves of the last 100 ms
    // that the feedback had not caught up with still count.
    const LongRect shown = current;
    const bool drawn = !firstStep;
    if (tracked) {
        const LongRect released = aim();
        if (!SameRect(released, current)) {
            shapeArc();
            current = released;
            moved = true;
        }
    }

    SetAppGlobalShort(kVarResizing, 0);
    if (GetAppGlobalShort(kVarCurrentTool) == kToolNumberFrameOnly
        && (!moved || (WrapSub(current.right, current.left) < kTinyFrame
                       && WrapSub(current.bottom, current.top) < kTinyFrame)))
        current = startFrame;
    if (GetAppGlobalShort(kVarKeepTool) != 0)
        ResetTrackFeedback();
    else
        EndTrackFeedback();
    if (drawn)
        feedback.Draw(shown);

    LongRect committed = current;
    if (swapped)
        committed = LongRect{current.bottom, current.right, current.top, current.left};
    r = GetObjectRecord(object);
    if (!pointEdit) {
        const uint8_t now = r->kind;
        if (now == kKindLine || now == kKindArc || now == kKindPolygon || now == kKindBezier || now == kKindExternal
            || now == kKindContainer) {
            if (undoPending)
                BeginResizeUndo(object);
            ScaleObjectToRect(object, &committed, 1);
        } else if (now == kKindPaint) {
            // Alt or the Stretch effect scales the pixels; else the map is
            // re-framed and they keep their place.
            int16_t stretch = AltKeyDown() != 0 || CurrentEffectKind() == kEffectStretch ? 1 : 0;
            SetPaintBounds(object, &committed, stretch);
        } else if (now == kKindText && code != kResizeNewShape) {
            // Alt or the Stretch effect scales the type; else the lines are
            // broken again inside the new frame, and a point text stays a
            // wrapping one.
            if (AltKeyDown() != 0 || CurrentEffectKind() == kEffectStretch) {
                if (fromCentre)
                    SetObjectLongRect(&startFrame, object);
                GetObjectRecord(object)->param2 = textKindWord;
                ScaleTextTypeToFrame(object, committed, TextFrameSizesOf(startFrame, committed, true),
                                     kTextFrameScaledByHandle);
            } else {
                ReflowTextToFrame(object, committed, kTextFrameReflowedByHandle);
            }
        } else {
            SetObjectLongRect(&committed, object);
        }
    }
    FinishDragReadout();
    RecalcGroupBounds(object);
    if (GetObjectRecord(object)->kind == kKindExternal)
        SendToolMessage(ToolIndexOfObject(object), nullptr, kToolMsgResized, object);
    if (GetAppGlobalLong(kVarResizeTool) != 0) {
        const int16_t tool = FindToolIndex(static_cast<uint32_t>(GetAppGlobalLong(kVarResizeTool)));
        uint8_t copy[8] = {};
        const void* data = GetObjectDataPtr(kSelectionObject);
        if (data && GetObjectRecord(kSelectionObject)->dataSize >= sizeof copy)
            std::memcpy(copy, data, sizeof copy);
        if (tool >= 0)
            SendToolMessage(tool, copy, kToolMsgResizeState, 0);
    }
    if ((GetAppGlobalByte(kVarDrawingOptions) & kOptionWholeSelection) && GetAppGlobalShort(kVarCreationMode) == 0)
        TransformOtherSelected(object, originalFrame, committed);
}

void ResizeObjectByHandle(int16_t object, const LongPt* start, int16_t code)
{
    TrackObjectResize(object, start, code, 0);
}
