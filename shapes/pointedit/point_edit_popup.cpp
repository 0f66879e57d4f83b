/*
 * Runs the point-editing pop-up menu: a click is snapped to the guides, resolved to a path and
 * perhaps a point or handle of it, and the chosen item is carried out as one undo step. The
 * resolved target decides which items are enabled, both when the menu is built and when its answer
 * comes back. Each command works on the points through PathPoints, and bounds are recomputed once
 * the points are stored. Point numbers are 1-based, with 0 for no point. The cusp state is shared
 * between menus and survives only while the click stays at the same place.
 */
#include "shapes/pointedit/point_edit_popup.h"

#include <cstdint>

#include "core/app_globals.h"
#include "core/events.h"
#include "core/input_state.h"
#include "document/groups.h"
#include "document/guides.h"
#include "document/guides_view.h"
#include "document/hit_test.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_record.h"
#include "render/draw_hooks.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/geometry/point_block.h"
#include "shapes/pointedit/bezier_points.h"
#include "shapes/pointedit/curve_drags.h"
#include "shapes/pointedit/curve_hit.h"
#include "shapes/pointedit/path_points.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "shapes/pointedit/point_geometry.h"
#include "shapes/pointedit/point_marks.h"
#include "shapes/pointedit/polygon_points.h"
#include "shapes/pointedit/selected_points_drag.h"
#include "shell/app/interface_drawing.h"
#include "shell/floating/palette_protocol.h"
#include "shell/frame/popup_menus.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;
constexpr int16_t kSelectionTool = 1;
constexpr int16_t kUndoPointEdit = 12;
constexpr int16_t kPenModeInvert = 10;
constexpr int16_t kMenuDrop = 5;            // the menu opens this far below the click
constexpr Fixed kShortestHandle = 10;       // 10/65536 of a point
constexpr UINT kFirstItemString = 7054;
constexpr UINT kCuspOffString = 7059;

struct ItemText {
    int16_t position;
    UINT id;
    UINT text;
};
// Item 6's text is chosen by the anchor: string 7058 or 7059.
constexpr ItemText kItems[] = {
    {kPopupDeletePoint, 100, 7054}, {kPopupAddPoint, 101, 7055},   {kPopupBreak, 102, 7056},
    {kPopupJoin, 103, 7057},        {kPopupCusp, 104, 7058},       {kPopupDeleteHandle, 105, 7060},
    {kPopupAddHandle, 106, 7061},   {kPopupStraighten, 107, 7062},
};

// No ordinary click equals this start value, so the first menu resets the cusp state.
POINT gPreviousClick{-32768, -32768};

bool Same(const LongPt& a, const LongPt& b)
{
    return a.h == b.h && a.v == b.v;
}

// The first selected object whose shape lies under the click.
int16_t SelectedObjectUnder(POINT click)
{
    if (GetSelectionState() == -1)
        return 0;
    for (int16_t i = 0; i < CountSelected(); ++i) {
        int16_t object = GetSelectedObject(i);
        if (HitTestObject(static_cast<int16_t>(click.x), static_cast<int16_t>(click.y), object))
            return object;
    }
    return 0;
}

bool IsPath(int16_t object)
{
    if (object <= 1)
        return false;
    uint8_t kind = GetObjectRecord(object)->kind;
    return kind == kKindPolygon || kind == kKindBezier;
}

// The pen of the drawing set to the object's, XOR, between hooks 11 and 12.
class InvertingSession {
public:
    // The hook table found here is kept, so the destructor ends the session on the same table
    // whichever return the command takes. A missing table, hook or port procedure is simply
    // skipped.
    explicit InvertingSession(int16_t object)
    {
        hooks_ = LiveDrawHooks();
        if (hooks_ && hooks_->beginSession)
            hooks_->beginSession();
        GetPenPixelExtent(object, 1, pen);
        if (PortProcTable* procs = LivePortProcs())
            procs->setPenMode(kPenModeInvert);
    }
    ~InvertingSession()
    {
        if (hooks_ && hooks_->endSession)
            hooks_->endSession();
    }
    int16_t pen[2] = {1, 1};

private:
    DrawHookTable* hooks_ = nullptr;
};

// Selects point `index` (1-based) unless it is selected, with the marks
// redrawn.
void SelectIfNot(int16_t object, int32_t index)
{
    if (index < 1 || IsPointSelected(object, static_cast<int16_t>(index)))
        return;
    RedrawAllPointHandles();
    ClickSelectPoint(object, static_cast<int16_t>(index));
    RedrawAllPointHandles();
}

// The segment (its first point) of the curve under the window point, 0 when
// none.
int32_t SegmentUnder(int16_t object, PathPoints& points, POINT pointer)
{
    int16_t hit = 0;
    int32_t t = 0;
    if (points.block() == nullptr)
        return 0;
    int32_t size = PointBlockSize(points.count());
    if (HitBezierCurve(static_cast<int16_t>(pointer.x), static_cast<int16_t>(pointer.y), object, points.block(),
                       size, &hit, &t))
        return 0;
    return hit;
}

// The other control of the anchor that control `handle` belongs to.
int32_t OppositeControl(int32_t handle, int32_t anchor, int32_t count, bool closed)
{
    // Curves are stored as four points a segment, so neighbouring segments each hold a copy of
    // their shared anchor. With 8 points and anchor 5, control 6 is outgoing and answers 3, while
    // control 3 answers 6. On a closed curve controls 2 and 7 answer each other across the seam;
    // on an open one both give 0.
    bool outgoing = handle == anchor + 1 || (closed && anchor == count && handle == 2);
    if (outgoing)
        return anchor == 1 || anchor == count ? (closed ? count - 1 : 0) : anchor - 2;
    return anchor == count ? (closed ? 2 : 0) : anchor + 1;
}

void ToggleCusp(int16_t object, int32_t b)
{
    int16_t& cusp = CuspState();
    PathPoints points(object);
    int32_t n = points.count();
    if (points.block() == nullptr || b < 1 || b > n)
        return;
    int32_t anchor = AnchorOfBezierPoint(b, points.block());
    bool smooth = IsSmoothAnchor(points.block(), anchor) != 0;
    // Turning a smooth anchor into a cusp changes only the remembered state and moves no point.
    // The way back, below, has to move the opposite handle.
    if (cusp == 0 || (cusp == -1 && smooth)) {
        cusp = 1;
        return;
    }
    bool closed = IsPathClosed(points.block()) != 0;
    int32_t other = OppositeControl(b, anchor, n, closed);
    if (other < 1 || other > n)
        return;
    // XorWholeCurve is given only the object, so the first call must come before Store to erase
    // the old curve, and the second after it to draw the new one.
    XorWholeCurve(object);
    LongPt& a = points[anchor];
    // The opposite handle's distance is measured before it moves, so that it can be turned about
    // the anchor and keep its length.
    Fixed length = PointDistance(a, points[other]);
    PlaceOppositeHandle(&points[other], &a, &points[b], length);
    points.Store();
    XorWholeCurve(object);
    cusp = 0;
}

// A handle shorter than the least length is moved half way toward `toward`.
void LengthenHandle(LongPt& handle, const LongPt& anchor, const LongPt& toward)
{
    if (PointDistance(anchor, handle) >= kShortestHandle)
        return;
    // With the anchor at 100 and the target at 300 the handle lands on 200. A target lying on the
    // anchor leaves the handle there too.
    handle.h = anchor.h + (toward.h - anchor.h) / 2;
    handle.v = anchor.v + (toward.v - anchor.v) / 2;
}

void AddHandles(int16_t object, int32_t b)
{
    PathPoints points(object);
    int32_t n = points.count();
    if (points.block() == nullptr || n < 4 || b < 1 || b > n)
        return;
    bool closed = IsPathClosed(points.block()) != 0;
    // The last point of a closed curve is the same anchor as the first, so it is treated as 1,
    // whose handles are points 2 and n - 1.
    int32_t a = closed && b == n ? 1 : b;
    XorWholeCurve(object);
    // With 8 points and a = 5, control 6 is pulled toward 7 and control 3 toward 2, each toward
    // the other control of its own segment.
    if (a + 2 <= n)
        LengthenHandle(points[a + 1], points[a], points[a + 2]);
    if (a >= 4)
        LengthenHandle(points[a - 2], points[a], points[a - 3]);
    else if (a == 1 && closed)
        LengthenHandle(points[n - 1], points[n], points[n - 2]);
    points.Store();
    XorWholeCurve(object);
}

} // namespace

// The state sums up what was hit: 3 a point, 2 a curve's handle, 1 the shape of a selected path
// away from its points, 0 nothing to act on, -1 a path whose points are unavailable or too few.
// Later tests override earlier ones, so their order matters.
PointPopupTarget FindPointPopupTarget(POINT click)
{
    PointPopupTarget t{};
    t.object = HitObjectInPointEdit(click);
    if (t.object != 0) {
        t.hit = HitTestObjectPoint(t.object, click) + 1;
        t.bezier = GetObjectRecord(t.object)->kind == kKindBezier;
        t.state = 3;
    } else {
        t.object = SelectedObjectUnder(click);
        t.state = t.object ? 1 : 0;
    }
    if (!IsPath(t.object)) {
        t.state = 0;
        return t;
    }
    t.bezier = GetObjectRecord(t.object)->kind == kKindBezier;
    PathPoints points(t.object);
    int32_t n = points.count();
    if (points.block() == nullptr) {
        t.state = -1;
        return t;
    }
    if (t.state == 3 && t.bezier && t.hit > 0 && !IsBezierAnchorIndex(t.hit, points.block()))
        t.state = 2;
    t.closed = IsPathClosed(points.block()) != 0;
    // A handle counts by its anchor: the handle of an end anchor is an end.
    int32_t at = t.bezier && t.hit >= 1 && t.hit <= n ? AnchorOfBezierPoint(t.hit, points.block()) : t.hit;
    // With no point hit, at is 0 and an open path still counts as hit at its end; the enabling
    // rules therefore test the state as well.
    t.end = !t.closed && (at <= 1 || at >= n);
    int16_t mode = PathEditMode();
    // In the add and delete modes the state drops to 0, which leaves every menu item gray.
    if (mode == 2 || mode == 3)
        t.state = 0;
    if ((t.bezier && n <= 2) || n < 2)
        t.state = -1;
    // A handle lying exactly on its anchor counts as missing. For anchor 5 the points compared are
    // 3, the incoming control, and 6, the outgoing one; hit + 1 is tested first so the last point
    // reads nothing beyond the block.
    if (t.state == 3 && !t.end && t.hit > 2 && t.hit <= n) {
        bool before = Same(points[t.hit], points[t.hit - 2]);
        bool after = t.hit + 1 <= n && Same(points[t.hit], points[t.hit + 1]);
        t.addHandle = before || after;
    }
    if (t.bezier && t.hit >= 1 && t.hit <= n) {
        int16_t cusp = CuspState();
        int32_t anchor = AnchorOfBezierPoint(t.hit, points.block());
        // At -1 the geometry decides; otherwise the remembered choice does, 0 meaning smooth,
        // because making a cusp leaves the points looking smooth.
        t.smooth = cusp == -1 ? IsSmoothAnchor(points.block(), anchor) != 0 : cusp == 0;
    }
    return t;
}

int16_t PointPopupItemEnabled(const PointPopupTarget& t, int16_t item)
{
    if (t.state < 0)
        return 0;
    if (item >= kPopupCusp && !t.bezier)
        return 0;
    switch (item) {
    case kPopupDeletePoint:
        return t.state == 3;
    case kPopupAddPoint:
        return t.state == 1;
    case kPopupBreak:
        return t.state == 3 && !t.end && t.closed;
    case kPopupJoin:
        return t.state == 3 && t.end;
    case kPopupCusp:
        return t.state == 2 && !t.end;
    case kPopupDeleteHandle:
        return t.state == 2;
    case kPopupAddHandle:
        return t.state == 3 && !t.end && t.addHandle;
    case kPopupStraighten:
        return t.state == 1;
    default:
        return 0;
    }
}

void ShowPointEditPopup(POINT click)
{
    if (GetAppGlobalShort(kVarCurrentTool) != kSelectionTool)
        return;
    LongPt tracked;
    PointToLongPt(static_cast<int16_t>(click.x), static_cast<int16_t>(click.y), &tracked);
    SnapToGuides(&tracked);
    // Snapping works in document coordinates, so the click goes there and back; hit tests and
    // commands then use the snapped position. A new position forgets the cusp state, while the
    // same one lets the item toggle.
    POINT at{DocToWindowH(tracked.h), DocToWindowV(tracked.v)};
    if (at.x != gPreviousClick.x || at.y != gPreviousClick.y)
        CuspState() = -1;
    PointPopupTarget target = FindPointPopupTarget(at);

    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    for (const ItemText& item : kItems) {
        // Leaving the loop here relies on the table listing the curve-only items last.
        if (item.position >= kPopupCusp && !target.bezier)
            break;
        if (item.position == kPopupCusp)
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        char text[40];
        UINT string = item.position == kPopupCusp && !target.smooth ? kCuspOffString : item.text;
        LoadProgramString(string, text, sizeof text);
        UINT flags = MF_STRING | (PointPopupItemEnabled(target, item.position) ? MF_ENABLED : MF_GRAYED);
        AppendMenu(menu, flags, item.id, text);
    }
    HWND view = GetActiveViewWindow();
    PaletteTrackRecord record{};
    record.window = view;
    POINT screen{at.x, static_cast<int16_t>(at.y + kMenuDrop)};
    ClientToScreen(view, &screen);
    record.openAt = screen;
    record.cellRect = RECT{screen.x, screen.y, screen.x, screen.y};
    GetWindowRect(view, &record.windowRect);
    EventRecord event{};
    event.modifiers = GetModifiers();
    uint16_t answer = TrackMenuPopup(menu, &event, &record);
    DestroyMenu(menu);
    // The low byte is an item position, not one of the menu ids 100 to 107, and counts only when
    // the ended flag is set. 0 means nothing was chosen.
    int16_t item = (answer & kPopupEnded) ? static_cast<int16_t>(answer & 0xFF) : int16_t{0};
    if (item == 0 || !PointPopupItemEnabled(target, item))
        return;

    // Old handles come off and the undo step opens before any point changes; the bounds are
    // recomputed before the handles are drawn again.
    RedrawSelectionHandles();
    BeginUndo(kUndoPointEdit);
    if (target.bezier)
        PerformBezierPointCommand(item, target.object, target.hit, at);
    else
        PerformPolygonPointCommand(item, target.object, target.hit, at);
    RecalcGroupBounds(kSelectionObject);
    RedrawSelectionHandles();
    // Reached only after a command ran, so a dismissed menu leaves the remembered click alone.
    gPreviousClick = at;
}

void PerformBezierPointCommand(int16_t item, int16_t object, int32_t b, POINT pointer)
{
    if (!IsPath(object))
        return;
    InvertingSession session(object);
    switch (item) {
    case kPopupDeletePoint:
        DeleteAnchorWithRedraw(object, b);
        break;
    case kPopupAddPoint: {
        PathPoints points(object);
        // A new anchor splits one segment into two, which takes four more points; if the block
        // can't grow, the curve stays as it was.
        if (points.block() == nullptr || !points.Grow(4))
            break;
        InsertAnchorAt(b, points.block(), pointer);
        points.Store();
        break;
    }
    case kPopupBreak:
    case kPopupJoin:
        BreakOrCloseAt(object, b);
        break;
    case kPopupCusp:
        ToggleCusp(object, b);
        break;
    case kPopupDeleteHandle: {
        PathPoints points(object);
        // The anchor wanted is the neighbour in the same segment, so even controls pair with the
        // point before and odd ones with the point after: 2 with 1, 3 with 4, 6 with 5, 7 with 8.
        // The handle is then laid on it.
        int32_t anchor = b % 2 == 0 ? b - 1 : b + 1;
        if (points.block() == nullptr || b < 1 || anchor < 1 || anchor > points.count())
            break;
        XorWholeCurve(object);
        points[b] = points[anchor];
        points.Store();
        XorWholeCurve(object);
        break;
    }
    case kPopupAddHandle:
        AddHandles(object, b);
        break;
    case kPopupStraighten: {
        PathPoints points(object);
        int32_t s = SegmentUnder(object, points, pointer);
        // All four points of the segment must exist. For s = 5, control 6 is laid on anchor 5 and
        // control 7 on anchor 8, which makes the segment straight.
        if (s < 1 || s + 3 > points.count())
            break;
        XorWholeCurve(object);
        points[s + 1] = points[s];
        points[s + 2] = points[s + 3];
        points.Store();
        XorWholeCurve(object);
        break;
    }
    default:
        return;
    }
    RecalcBezierBounds(object);
    if (b > 0) {
        // The points are read afresh because the command may have changed their number; after a
        // deletion b can lie beyond the end, and then nothing is selected.
        PathPoints points(object);
        if (points.block() != nullptr && b <= points.count())
            SelectIfNot(object, AnchorOfBezierPoint(b, points.block()));
    }
}

void PerformPolygonPointCommand(int16_t item, int16_t object, int32_t b, POINT pointer)
{
    if (!IsPath(object))
        return;
    InvertingSession session(object);
    // The polygon helpers take 0-based indexes, so point 1 becomes 0 and no point becomes -1,
    // which the commands needing a point refuse.
    int32_t c = b - 1;
    int16_t smoothed = (GetObjectRecord(object)->flags & 1) ? 1 : 0;
    PathPoints points(object);
    if (points.block() == nullptr)
        return;
    int16_t closed = IsPathClosed(points.block()) ? 1 : 0;
    switch (item) {
    case kPopupDeletePoint:
        if (c < 0)
            return;
        DeletePolygonPoint(points.block(), object, c, smoothed, session.pen);
        break;
    case kPopupAddPoint:
        if (!points.Grow(1))
            return;
        if (b > 0)
            InsertPolygonPointAfter(points.block(), c, smoothed, session.pen);
        else if (!smoothed)
            InsertPointOnEdge(points.block(), pointer, session.pen);
        break;
    case kPopupBreak:
        if (c < 0)
            return;
        OpenOrClosePolygonAt(points.block(), c, closed, smoothed, session.pen);
        break;
    case kPopupJoin:
        // Closing an open polygon needs room for one more point, the repeated first one; an
        // already closed polygon needs none.
        if (c < 0 || (!closed && !points.Grow(1)))
            return;
        OpenOrClosePolygonAt(points.block(), c, closed, smoothed, session.pen);
        break;
    default:
        return;
    }
    // Stored first, since RecalcPathBounds is given only the object and not this block.
    points.Store();
    RecalcPathBounds(object);
    if (b > 0 && b <= points.count())
        SelectIfNot(object, b);
}
