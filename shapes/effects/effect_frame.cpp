// The effect frame, its handles and drags.
#include "shapes/effects/effect_frame.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/input_state.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/groups.h"
#include "document/object_helpers.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/snapping.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/effects/effect_mapping.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/effects/effect_state.h"
#include "shapes/effects/object_frames.h"
#include "shapes/effects/resize_drag.h"
#include "shapes/effects/rotation.h"
#include "shapes/effects/rotation_state.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/point_rotation.h"
#include "shapes/pointedit/point_marks.h"
#include "win/global_memory.h"
#include "win/system.h"
#include "win/user_paint.h"

namespace {

constexpr int32_t kVarDrawingMode = 29;
constexpr int32_t kVarChangeCounter = 58;
constexpr int32_t kVarResizeTool = 175;
// This is a value written into the global that kVarDrawingMode indexes; the equal numbers are
// separate things.
constexpr int16_t kDrawingMode = 29;
constexpr int16_t kPenModeXor = 10;
// Milliseconds, as counted by GetTickCount.
constexpr DWORD kStepInterval = 5;
constexpr int32_t kToolMsgResizeState = 80;
constexpr int16_t kRefused = -99;

// The corners of a five-point frame block, 0-based.
std::vector<LongPt> FrameCorners(Handle frame)
{
    // The result is empty without a usable frame and shorter than four when the block is, so
    // callers check its size before indexing.
    std::vector<LongPt> corners;
    const PointBlock* block = frame ? LockCheckedPointBlock(frame) : nullptr;
    if (!block)
        return corners;
    // Block points count from 1, so corner 0 is point 1. The closing fifth point is left out
    // because it repeats corner 0.
    for (int32_t i = 1; i <= BlockCount(block) && i <= 4; ++i)
        corners.push_back(BlockPoints(block)[i]);
    return corners;
}

void SetCorner(Handle frame, int16_t corner, const LongPt& p)
{
    auto* block = static_cast<PointBlock*>(HLock(frame));
    BlockPoints(block)[corner + 1] = p;
    // Corner 0 is held twice in a closed frame. Without this the outline would stay open at the
    // old place of the corner.
    if (corner == 0 && BlockCount(block) >= 5)
        BlockPoints(block)[5] = p;
}

POINT WindowPointOf(const LongPt& p)
{
    return POINT{static_cast<int16_t>(DocToWindowH(p.h)), static_cast<int16_t>(DocToWindowV(p.v))};
}

std::vector<POINT> WindowCorners(const std::vector<LongPt>& corners)
{
    std::vector<POINT> out;
    for (const LongPt& p : corners)
        out.push_back(WindowPointOf(p));
    return out;
}

// The way back from window pixels to document coordinates. Going to pixels and back can lose a
// fraction, so the drags keep the original value of a coordinate that did not move.
LongPt DocPointOf(POINT p)
{
    LongPt out;
    PointToLongPt(static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), &out);
    return out;
}

// The closed outline through the corners, XOR.
void DrawFrameOutline(const std::vector<LongPt>& corners)
{
    PortProcTable* procs = LivePortProcs();
    if (!procs || corners.size() < 4)
        return;
    // Drawing the same lines a second time in XOR removes them, so a caller must pass exactly the
    // corners it drew last before it draws new ones.
    HookBeginSession();
    procs->setPenMode(kPenModeXor);
    // The remainder joins corner 3 to corner 0.
    for (size_t i = 0; i < 4; ++i)
        procs->line(&corners[i], &corners[(i + 1) % 4]);
    HookEndSession();
}

// Draws the two edges that meet in a dragged corner. It is XOR like the whole outline, so calls
// come in pairs with the same three points.
void DrawBand(const LongPt& from, const LongPt& via, const LongPt& to)
{
    PortProcTable* procs = LivePortProcs();
    if (!procs)
        return;
    HookBeginSession();
    procs->setPenMode(kPenModeXor);
    procs->line(&from, &via);
    procs->line(&via, &to);
    HookEndSession();
}

POINT ReadPointer()
{
    POINT p{};
    GetSnappedPointer(&p, 0);
    return p;
}

void WaitStep(DWORD* last)
{
    // The unsigned difference stays right when the tick count wraps to 0. Releasing the button
    // ends the wait early, so the drag does not lag at its end.
    while (GetTickCount() - *last < kStepInterval && MouseButtonDown()) {
    }
    *last = GetTickCount();
}

POINT Pin(POINT p, const RECT& r);

// The next pointer position, pinned, that differs from *at while the button
// stays down, steps at least 5 ms apart; false once the button is up and the
// pointer is where it came up (the release may come with the last move, and
// the frame lands there).
bool NextPinnedMove(const RECT& pin, POINT* at, DWORD* last)
{
    while (MouseButtonDown()) {
        WaitStep(last);
        const POINT p = Pin(ReadPointer(), pin);
        // The comparison is made after pinning, so a pointer moving about beyond the limit causes
        // no redraw.
        if (p.x != at->x || p.y != at->y) {
            *at = p;
            return true;
        }
    }
    // The button is up, but the pointer may have gone on since the last step. If it has, the
    // caller gets one more move to draw, and the next call ends the drag when the pointer has
    // stayed there.
    const POINT released = Pin(ReadPointer(), pin);
    if (released.x == at->x && released.y == at->y)
        return false;
    *at = released;
    return true;
}

// The pin rectangle of a corner (window pixels).
RECT PinRect(int16_t corner, const std::vector<POINT>& c, int16_t kind)
{
    RECT pin = {-32000, -32000, 32000, 32000};
    // In a skew the partner corner moves along, so the two cannot cross and no limit is needed.
    if (kind == kEffectSkew)
        return pin;
    // The corners run round the frame from the top left: 0 and 1 on top, then 2 below 1 and 3
    // below 0. Adding 3 instead of subtracting 1 keeps the index from going negative.
    const POINT prev = c[static_cast<size_t>((corner + 3) % 4)], next = c[static_cast<size_t>((corner + 1) % 4)];
    int d = 0, e = 0;
    if (kind == kEffectTwoSidePerspective) {
        // The partner moves towards the dragged corner by the same amount, so each may go only to
        // just short of the middle. With corner 0 at x 0 and corner 1 at 100, the limit is 100 -
        // 50 - 1 = 49; the partner is then at 51.
        d = std::abs(next.x - prev.x) / 2;
        e = std::abs(next.y - prev.y) / 2;
    }
    switch (corner) {
    // Each corner is held at least one pixel on its own side of both neighbours, so the frame
    // cannot fold over or become flat. The two outer sides stay open.
    case 0: pin.right = static_cast<int16_t>(next.x - d - 1); pin.bottom = static_cast<int16_t>(prev.y - e - 1); break;
    case 1: pin.left = static_cast<int16_t>(prev.x + d + 1); pin.bottom = static_cast<int16_t>(next.y - e - 1); break;
    case 2: pin.left = static_cast<int16_t>(next.x + d + 1); pin.top = static_cast<int16_t>(prev.y + e + 1); break;
    default: pin.right = static_cast<int16_t>(prev.x - d - 1); pin.top = static_cast<int16_t>(next.y + e + 1); break;
    }
    return pin;
}

POINT Pin(POINT p, const RECT& r)
{
    if (p.x < r.left)
        p.x = r.left;
    if (p.x > r.right)
        p.x = r.right;
    if (p.y < r.top)
        p.y = r.top;
    if (p.y > r.bottom)
        p.y = r.bottom;
    return p;
}

// Distort and the one-side perspective: the corner moves freely, pinned
// beyond its neighbours.
void FreeCornerDrag(Handle working, int16_t corner)
{
    // The drag works on this copy; the working frame is changed once, at the end.
    std::vector<LongPt> doc = FrameCorners(working);
    if (doc.size() < 4)
        return;
    const std::vector<POINT> c = WindowCorners(doc);
    const RECT pin = PinRect(corner, c, CurrentEffectKind());
    const LongPt prev = doc[static_cast<size_t>((corner + 3) % 4)], next = doc[static_cast<size_t>((corner + 1) % 4)];
    const POINT start = c[static_cast<size_t>(corner)];
    POINT at = start;
    LongPt shown = doc[static_cast<size_t>(corner)];
    // The first band is drawn before the loop because each step begins by erasing the band shown.
    DrawBand(prev, shown, next);
    DWORD last = GetTickCount();
    while (NextPinnedMove(pin, &at, &last)) {
        DrawBand(prev, shown, next);
        // shown is changed between the erasing and the drawing, never before, or the erasing call
        // would leave a stray line.
        shown = DocPointOf(at);
        DrawBand(prev, shown, next);
    }
    DrawBand(prev, shown, next);
    LongPt result = DocPointOf(at);
    // A coordinate whose pixel did not change keeps its exact document value. A press without a
    // move thus gives back the old corner, which SetEffectEdgeLine recognises as unmoved, and not
    // one shifted by rounding.
    if (at.x == start.x)
        result.h = doc[static_cast<size_t>(corner)].h;
    if (at.y == start.y)
        result.v = doc[static_cast<size_t>(corner)].v;
    SetCorner(working, corner, result);
}

// Skew and the two-side perspective: an edge through the corner moves, its
// partner corner the same way (Skew) or the opposite way.
void EdgeDrag(Handle working, int16_t corner)
{
    // Partners along the top or bottom edge move sideways together; those of the next table, along
    // the left or right edge, move up or down together.
    static const int16_t kHorizontalPartner[4] = {1, 0, 3, 2};
    static const int16_t kVerticalPartner[4] = {3, 2, 1, 0};
    std::vector<LongPt> doc = FrameCorners(working);
    if (doc.size() < 4)
        return;
    const std::vector<POINT> c = WindowCorners(doc);
    const int16_t kind = CurrentEffectKind();
    const RECT pin = PinRect(corner, c, kind);
    const POINT start = c[static_cast<size_t>(corner)];
    std::vector<POINT> now = c;
    auto outline = [&](const std::vector<POINT>& w) {
        std::vector<LongPt> d;
        for (const POINT& p : w)
            d.push_back(DocPointOf(p));
        DrawFrameOutline(d);
    };
    outline(now);
    POINT at = start;
    DWORD last = GetTickCount();
    while (NextPinnedMove(pin, &at, &last)) {
        outline(now);
        // Each step starts again from the corners at the press, so offsets do not add up and a
        // change of direction drops the earlier one.
        now = c;
        const int dx = at.x - start.x, dy = at.y - start.y;
        // Skew carries the partner along; the two-side perspective sends it the opposite way.
        const int sign = kind == kEffectSkew ? 1 : -1;
        // The larger offset wins and the other is ignored; equal offsets count as vertical, as in
        // SetEffectEdgeLine. With dx 12 and dy 5 the corner moves 12 sideways, and its partner 12
        // in a skew or -12 in a two-side perspective.
        if (std::abs(dy) < std::abs(dx)) {
            now[static_cast<size_t>(corner)].x = static_cast<int16_t>(now[static_cast<size_t>(corner)].x + dx);
            POINT& partner = now[static_cast<size_t>(kHorizontalPartner[corner])];
            partner.x = static_cast<int16_t>(partner.x + sign * dx);
        } else {
            now[static_cast<size_t>(corner)].y = static_cast<int16_t>(now[static_cast<size_t>(corner)].y + dy);
            POINT& partner = now[static_cast<size_t>(kVerticalPartner[corner])];
            partner.y = static_cast<int16_t>(partner.y + sign * dy);
        }
        outline(now);
    }
    outline(now);
    // The pointer is back where it began, so the working frame keeps its exact corners.
    if (at.x == start.x && at.y == start.y)
        return;
    for (int16_t k = 0; k < 4; ++k) {
        // Corners that stayed on their pixel are not written, which spares them the rounding of
        // the way through window pixels.
        if (now[static_cast<size_t>(k)].x != c[static_cast<size_t>(k)].x
            || now[static_cast<size_t>(k)].y != c[static_cast<size_t>(k)].y)
            SetCorner(working, k, DocPointOf(now[static_cast<size_t>(k)]));
    }
}

// The angle of a pointer position for the rotation drag (whole degrees).
int16_t DragAngle(POINT pivot, POINT pointer, bool fromPivot)
{
    int dx = pointer.x - pivot.x, dy = pointer.y - pivot.y;
    // Seen from corners 0 and 3 the pivot lies to the right, so the direction is reversed. A level
    // edge then reads 0 degrees for whichever corner is dragged.
    if (!fromPivot) {
        dx = -dx;
        dy = -dy;
    }
    const long double d = sqrtl(static_cast<long double>(dx) * dx + static_cast<long double>(dy) * dy);
    // The pointer is on the pivot, where there is no direction and the division below would fail.
    if (d == 0)
        return 0;
    const long double a = asinl(std::fabs(static_cast<long double>(dy)) / d) * 180.0L / 3.14159265L;
    // Adding a half before the cut rounds to the nearest degree.
    const int whole = static_cast<int>(a + 0.5L);
    // The arcsine of the absolute height gives 0 to 90 degrees, and the signs choose the quarter.
    // Window y grows downwards, so up is positive: (100, -100) gives 45, (-100, -100) 135, (-100,
    // 100) 225 and (100, 100) 315.
    if (dx >= 0 && dy <= 0)
        return static_cast<int16_t>(whole);
    if (dx < 0 && dy <= 0)
        return static_cast<int16_t>(180 - whole);
    // This can give 360 for a pointer just below the level line; RotationDrag folds it to 0.
    if (dx >= 0)
        return static_cast<int16_t>(360 - whole);
    return static_cast<int16_t>(180 + whole);
}

// Free Rotate: the frame turns about the other corner of its horizontal edge.
void RotationDrag(Handle working, int16_t corner)
{
    // The pointer's angle is measured at this partner corner, while the outline itself is turned
    // about the centre of the frame.
    static const int16_t kPivot[4] = {1, 0, 3, 2};
    std::vector<LongPt> doc = FrameCorners(working);
    if (doc.size() < 4)
        return;
    LongRect frame = EffectFrameBounds();
    SetRotationFrame(&frame);
    SetRunningRotationAngle(0);
    LongPt centre;
    GetLongRectCenter(&centre, &frame);
    const POINT pivot = WindowPointOf(doc[static_cast<size_t>(kPivot[corner])]);
    const bool fromPivot = corner == 1 || corner == 2;
    const POINT start = WindowPointOf(doc[static_cast<size_t>(corner)]);
    // The angle at the press is subtracted from each later one, so the turn starts at 0.
    const int16_t base = DragAngle(pivot, start, fromPivot);
    int16_t angle = 0;
    auto turned = [&](int16_t degrees) {
        // Every turn starts from the corners at the press, so rounding does not build up over a
        // long drag.
        std::vector<LongPt> t = doc;
        for (LongPt& p : t)
            RotateLongPoint(&p, &centre, degrees);
        return t;
    };
    std::vector<LongPt> shown = doc;
    DrawFrameOutline(shown);
    POINT at = start;
    DWORD last = GetTickCount();
    const RECT anywhere = {-32000, -32000, 32000, 32000};
    while (NextPinnedMove(anywhere, &at, &last)) {
        // Adding 360 between the two remainders makes a negative difference positive: 10 degrees
        // with a base of 350 gives -340, then 20. The result is 0 to 359.
        int16_t a = static_cast<int16_t>(((DragAngle(pivot, at, fromPivot) - base) % 360 + 360) % 360);
        // A move of less than a degree leaves the outline alone and saves a redraw.
        if (a == angle)
            continue;
        DrawFrameOutline(shown);
        angle = a;
        SetDisplayedRotationAngle(angle);
        shown = turned(angle);
        DrawFrameOutline(shown);
    }
    DrawFrameOutline(shown);
    // ApplyEffectDrag hands no angle to RotateObjectCore, so the final one is left in the shared
    // rotation state, even when it is 0.
    SetRunningRotationAngle(angle);
    SetRotationAngle(angle);
    for (int16_t k = 0; k < 4; ++k)
        SetCorner(working, k, shown[static_cast<size_t>(k)]);
}

int16_t MapAfterEdge(int16_t object, Handle working, LongPt oldCorner, int16_t corner)
{
    // Anything but 0 means that the corner did not move or that the edge gives no usable line. The
    // object is then not mapped; if it regenerates from its source it is reverted, and the caller
    // sees no error.
    if (SetEffectEdgeLine(working, oldCorner.v, oldCorner.h, corner) != 0) {
        if (RegenerateFromSource())
            RevertObjectEffect(object);
        return 0;
    }
    return MapObjectThroughEffect(object, 0);
}

} // namespace

bool IsEffectPointVisible(int16_t index)
{
    const int16_t remembered = RememberedEffectHandle();
    if (remembered < 0)
        return true;
    // Handle 4, the closing point, is judged as corner 0.
    const int16_t corner = static_cast<int16_t>(index % 4);
    switch (CurrentEffectKind()) {
    case kEffectOneSidePerspective:
    case kEffectDistort: return corner == remembered;
    case kEffectTwoSidePerspective:
    case kEffectSkew:
        // Once an edge has been dragged, both of its ends stay available, for example corners 0
        // and 1 for the top edge. Without a known edge only the remembered corner does.
        switch (EffectEdgeCode()) {
        case kEdgeTop: return corner == 0 || corner == 1;
        case kEdgeBottom: return corner == 2 || corner == 3;
        case kEdgeLeft: return corner == 0 || corner == 3;
        case kEdgeRight: return corner == 1 || corner == 2;
        default: return corner == remembered;
        }
    default: return true;
    }
}

void DrawEffectHandles(int16_t object)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return;
    // Stretch resizes the object as an ordinary selection does, so it shows the ordinary handles,
    // except during point editing.
    if (CurrentEffectKind() == kEffectStretch && !(GetObjectRecord(object)->flags & kObjectPointEdit)) {
        DrawObjectHandles(object);
        return;
    }
    std::vector<LongPt> corners = FrameCorners(EffectFrameHandle());
    HookBeginSession();
    for (size_t i = 0; i < corners.size(); ++i) {
        // The visible set must be the same when handles are drawn and when they are erased. A
        // change of effect kind, edge code or remembered handle between the two calls would leave
        // some on the screen.
        if (IsEffectPointVisible(static_cast<int16_t>(i)))
            InvertHandleAt(&corners[i]);
    }
    HookEndSession();
}

int16_t HitTestEffectHandle(int16_t object, POINT point, int16_t remember)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return -1;
    int16_t hit = -1;
    if (CurrentEffectKind() == kEffectStretch && !(GetObjectRecord(object)->flags & kObjectPointEdit)) {
        hit = HitSelectionHandle(object, point);
    } else {
        // The whole frame block: its points count from 1, and the closing
        // point answers as handle 4 (corner 0 again).
        Handle frame = EffectFrameHandle();
        hit = frame ? HitTestPointList(point, LockCheckedPointBlock(frame)) : -1;
        // A handle that is not shown cannot be pressed.
        if (hit >= 0 && !IsEffectPointVisible(hit))
            hit = -1;
    }
    if (hit >= 0 && remember)
        SetRememberedEffectHandle(hit);
    return hit;
}

int16_t ApplyEffectDrag(int16_t object, int16_t handle, Handle working, LongPt oldCorner)
{
    // The frame has corners 0 to 3 here; TrackEffectHandle has already turned handle 4 into 0.
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object) || working == 0 || handle < 0 || handle > 3)
        return -1;
    const int16_t kind = CurrentEffectKind();
    int16_t error = 0;
    if (kind == kEffectFreeRotate) {
        error = RotateObjectCore(object, 0);
        SetRegenerateFromSource(EffectCheck(object));
        // Without a source to regenerate from, the members' rotations are not carried on either.
        if (!RegenerateFromSource())
            SetMembersCarryRotations(false);
    } else if (kind == kEffectDistort) {
        // Two one-side perspectives: the vertical move first, then the
        // horizontal one from where the first left the corner. Taking the
        // second from the corner's old height would tilt the side through a
        // point the corner no longer is on, and the corner would land past
        // the pointer, the further the more it was dragged down or up.
        const LongPt moved = FrameCorners(working)[static_cast<size_t>(handle)];
        // LongPt takes v first. From corner (0, 0) to (10, 20) the first step ends at v 10, h 0,
        // and the second goes on from there to h 20.
        const LongPt between{moved.v, oldCorner.h};
        // The mapping reads the current kind, so each half has to run as a one-side perspective.
        // Distort is set again below, after an error as well.
        SetCurrentEffectKind(kEffectOneSidePerspective);
        SetCorner(working, handle, between);
        error = MapAfterEdge(object, working, oldCorner, handle);
        if (error == 0) {
            SetCorner(working, handle, moved);
            error = MapAfterEdge(object, working, between, handle);
        }
        // SetEffectEdgeLine writes to the frame while it works, so the corner gets its final place
        // again.
        SetCorner(working, handle, moved);
        SetCurrentEffectKind(kEffectDistort);
    } else {
        error = MapAfterEdge(object, working, oldCorner, handle);
    }
    if (error == 0) {
        // The dragged frame becomes the effect frame.
        Handle kept = NewHandle(GetHandleSize(working), GMEM_MOVEABLE);
        // The effect frame gets a copy because the caller still disposes of the working frame. If
        // there is no memory, the previous effect frame stays.
        if (kept) {
            std::memcpy(HLock(kept), HLock(working), static_cast<size_t>(GetHandleSize(working)));
            AdoptEffectFrame(kept);
        }
        // When the next drag cannot start from the source, or the members carry rotations, the
        // effect is started again on the object as it now is. A refusal becomes error -108.
        if ((!RegenerateFromSource() || MembersCarryRotations()) && StartSpecialEffect(0, 0, object) == kRefused)
            error = -108;
    }
    return error;
}

int16_t TrackEffectHandle(int16_t object, int16_t handle)
{
    if (handle < 0)
        return 0;
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return -1;
    const int16_t kind = CurrentEffectKind();
    if (kind == kEffectStretch) {
        const int16_t mode = GetAppGlobalShort(kVarDrawingMode);
        // The resize runs in this mode; the saved one returns right after it.
        SetAppGlobalShort(kVarDrawingMode, kDrawingMode);
        InvalidateObject(object);
        if (GetObjectRecord(object)->kind == kKindLine)
            GetObjectRecord(object)->param3 = handle;
        LongPt start = DocPointOf(ReadPointer());
        // ResizeObjectByHandle counts handles from 1.
        ResizeObjectByHandle(object, &start, static_cast<int16_t>(handle + 1));
        SetAppGlobalShort(kVarDrawingMode, mode);
        RecalcGroupBounds(kSelectionObject);
        // The resize changed the object, so the effect is started again from its new shape.
        StartSpecialEffect(0, 0, object);
        return 0;
    }
    // The closing point is corner 0, and the drags index four corners.
    if (handle == 4)
        handle = 0;
    const LongRect bounds = EffectFrameBounds();
    // Each drag starts from the upright rectangle of the frame's bounds, not from the shape the
    // last drag left.
    Handle working = NewRectFrame(bounds);
    if (!working)
        return -1;
    // Kept before the drag because the drag changes the working frame in place; the edge line is
    // worked out from the old and new places.
    const LongPt oldCorner = FrameCorners(working)[static_cast<size_t>(handle)];
    switch (kind) {
    case kEffectTwoSidePerspective:
    case kEffectSkew: EdgeDrag(working, handle); break;
    case kEffectFreeRotate: RotationDrag(working, handle); break;
    default: FreeCornerDrag(working, handle); break;
    }
    const int16_t error = ApplyEffectDrag(object, handle, working, oldCorner);
    DisposeHandle(working);
    if (error != 0) {
        // The object is reverted before the alert; the selection and the effect frame then go,
        // which ends the run.
        if (RegenerateFromSource())
            RevertObjectEffect(object);
        AlertByNumber(53, error, -78001);
        DeselectAll();
        DisposeEffectFrame();
        return -1;
    }
    return 0;
}

void ReshapeMouseDown(POINT point)
{
    if (!CurrentObjectTableBase() || CountSelected() == 0)
        return;
    const int16_t object = GetSelectedObject(0);
    if (GetSelectionState() != kSelectionStateEffect)
        return; // Point editing's own mouse-down handles presses outside effects.
    // The hit is not remembered yet, because the handles still have to be erased as they were
    // drawn.
    const int16_t handle = HitTestEffectHandle(object, point, 0);
    if (handle < 0)
        return;
    InvalidateObject(object);
    // The counter goes up for every press on a handle, before it is known whether the drag changes
    // anything.
    SetAppGlobalShort(kVarChangeCounter, static_cast<int16_t>(GetAppGlobalShort(kVarChangeCounter) + 2));
    // The handles go as they were shown; remembering the handle first would
    // narrow the set of visible ones and leave the others on the screen.
    DrawEffectHandles(object);
    SetRememberedEffectHandle(handle);
    // Both a drag that could not start and one that failed give -1, and neither leaves handles to
    // draw again.
    if (TrackEffectHandle(object, handle) == -1) {
        DeselectAll();
    } else if (IsObjectIdInUse(object)) {
        const int16_t linked = GetObjectRecord(object)->companion;
        // When the object's companion has a companion of its own, that link is cut and a beep
        // tells the user. The object's own link stays.
        if (linked > kSelectionObject && IsObjectIdInUse(linked) && GetObjectRecord(linked)->companion != 0) {
            GetObjectRecord(linked)->companion = 0;
            MessageBeep(0);
        }
        if (GetAppGlobalLong(kVarResizeTool) != 0) {
            // The global holds the value by which the tool is found; a tool that is not found gets
            // no message.
            const int16_t tool = FindToolIndex(static_cast<uint32_t>(GetAppGlobalLong(kVarResizeTool)));
            if (tool >= 0)
                SendToolMessage(tool, nullptr, kToolMsgResizeState, 0);
        }
        // The redraw erases what lies in the object's old and new places, so
        // the handles of the new frame come after it.
        RedrawObject(object);
        DrawEffectHandles(object);
    }
    // Reached after success and failure alike, so the clip is opened whatever the drag did.
    SetWideOpenClip();
}
