// Turning ovals into arcs and dragging arc angles.
#include "shapes/kinds/arc_editing.h"

#include <cmath>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/events.h"
#include "core/input_state.h"
#include "core/input_tracking.h"
#include "document/document_state.h"
#include "document/object_data.h"
#include "document/object_pen.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/snapping.h"
#include "document/undo_record.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "render/gdi_shape_procs.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/arrow_styles.h"
#include "shell/document/document_scrolling.h"
#include "shell/document/document_window.h"
#include "shell/document/drag_readout.h"
#include "shell/document/track_feedback.h"
#include "win/system.h"
#include "win/user.h"
#include "win/user_input.h"

namespace {

constexpr int32_t kVarReadoutKind = 12;
constexpr int32_t kVarDragSnapMode = 101;
constexpr int32_t kVarDragAnchorWindow = 102;
constexpr int32_t kVarScreenAngles = 135;
constexpr int32_t kVarConstrainFlag = 254;
constexpr int16_t kPenModeXor = 10;
constexpr int16_t kSnapModeNone = 99;
constexpr DWORD kMoveInterval = 3;

// A Fixed screen angle in degrees, 0 up to 360.
double ScreenDegrees(Fixed degrees)
{
    double d = std::fmod(degrees / 65536.0, 360.0);
    return d < 0 ? d + 360.0 : d;
}

Fixed DegreesToRadians(double degrees)
{
    return static_cast<Fixed>(std::lround(degrees / 57.2958 * 65536.0));
}

// One arc in the port's pen mode on the full oval, screen degrees.
void DrawArcFeedback(const LongRect& oval, double start, double extent)
{
    PortProcTable* procs = LivePortProcs();
    if (procs == nullptr)
        return;
    LongRect r = oval;
    if (extent < 0)
        procs->arc(kVerbFrame, &r, DegreesToRadians(start + extent), DegreesToRadians(-extent));
    else
        procs->arc(kVerbFrame, &r, DegreesToRadians(start), DegreesToRadians(extent));
}

LongPt CentreOf(const LongRect& r)
{
    return LongPt{static_cast<Fixed>((static_cast<int64_t>(r.top) + r.bottom) / 2),
                  static_cast<Fixed>((static_cast<int64_t>(r.left) + r.right) / 2)};
}

double PointAngle(const LongRect& oval, const LongPt& p)
{
    Fixed angle = 0;
    PointAngleOnOval(&oval, p.v, p.h, &angle);
    return ScreenDegrees(angle);
}

void StoreAngles(int16_t object, int16_t start, double extent)
{
    ObjectRecord* record = GetObjectRecord(object);
    record->param1 = ScreenToMacAngle(start);
    record->param2 = static_cast<int16_t>(std::floor(-extent));
}

// The oval-to-arc loop's state.
struct OvalTrack {
    int16_t object;
    LongRect oval;
    LongPt centre;
    bool clicked = false;
    int16_t start = 0;
    double extent = 0;
    int16_t sweep = 1;
    bool lineShown = false;
    LongPt lineEnd = {};
    DWORD lastMove = 0;
};

void ToggleRadiusLine(OvalTrack& t)
{
    PortProcTable* procs = LivePortProcs();
    if (procs != nullptr && t.lineShown)
        procs->line(&t.centre, &t.lineEnd);
}

void FirstClick(OvalTrack& t, const LongPt& at)
{
    t.clicked = true;
    InvalidateObject(t.object);
    GetObjectRecord(t.object)->kind = static_cast<uint8_t>(kKindOval + kKindHiddenOffset);
    ToggleRadiusLine(t);
    t.lineShown = false;
    RedrawObject(t.object);
    t.start = static_cast<int16_t>(std::lround(PointAngle(t.oval, at)) % 360);
    SetPenFromObject(t.object, 1);
    if (PortProcTable* procs = LivePortProcs())
        procs->setPenMode(kPenModeXor);
    t.extent = 0;
}

void PointerMoved(OvalTrack& t)
{
    DWORD now = GetTickCount();
    if (now - t.lastMove < kMoveInterval)
        return;
    t.lastMove = now;
    AutoScrollAtCursor();
    LongPt p = {};
    TrackPointWithFlags(&p, ShiftKeyDown() ? kTrackForceConstrain : kTrackSuppressConstrain);
    if (!t.clicked) {
        ToggleRadiusLine(t);
        t.lineEnd = p;
        t.lineShown = true;
        ToggleRadiusLine(t);
        return;
    }
    double a = PointAngle(t.oval, p);
    double previous = std::fabs(t.extent);
    if (previous >= 359 || previous <= 1) {
        // Near the start the sweep turns the way the pointer went.
        double turned = std::fmod(a - t.start + 540.0, 360.0) - 180.0;
        t.sweep = turned > 0 ? 2 : 1;
    }
    if (t.sweep == 1 && a > t.start)
        a -= 360;
    if (t.sweep == 2 && a < t.start)
        a += 360;
    if (t.extent != 0)
        DrawArcFeedback(t.oval, t.start, t.extent);
    t.extent = a - t.start;
    if (t.extent != 0)
        DrawArcFeedback(t.oval, t.start, t.extent);
}

// The message loop of the drag; false when the program is quitting.
bool RunOvalTrack(OvalTrack& t)
{
    EventRecord event = {};
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        UpdateModifiersFromMessage(&msg, &event);
        if (msg.message == WM_LBUTTONUP && t.clicked)
            return true;
        if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam != VK_CONTROL)
            return true;
        if (msg.message == WM_LBUTTONDOWN && !t.clicked) {
            LongPt at = {};
            TrackPointWithFlags(&at, ShiftKeyDown() ? kTrackForceConstrain : kTrackSuppressConstrain);
            FirstClick(t, at);
            continue;
        }
        if (msg.message == WM_MOUSEMOVE) {
            PointerMoved(t);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    PostQuitMessage(static_cast<int>(msg.wParam));
    return false;
}

} // namespace

int16_t TrackOvalToArc()
{
    if (CountSelected() != 1)
        return 0;
    const int16_t object = GetSelectedObject(0);
    if (!IsObjectIdInUse(object) || GetObjectRecord(object)->kind != kKindOval)
        return 0;
    BeginUndo(kUndoChange);
    RedrawSelectionHandles();
    HWND window = GetActiveDocWindow();
    SetCapture(window);
    SuspendCursorSpin();
    HookBeginSession();
    if (PortProcTable* procs = LivePortProcs())
        procs->setPenMode(kPenModeXor);

    OvalTrack t{object};
    GetObjectLongRect(&t.oval, object);
    LongRect ovalBounds = t.oval;
    LongPt pixel = {};
    PointToLongPt(1, 1, &pixel);
    LongPt origin = {};
    PointToLongPt(0, 0, &origin);
    InsetLongRect(&t.oval, -(pixel.h - origin.h), -(pixel.v - origin.v));
    t.centre = CentreOf(t.oval);
    ResetTrackFeedback();
    SetTrackAnchor(t.centre);
    t.lineEnd = t.centre;

    const bool running = RunOvalTrack(t);
    ToggleRadiusLine(t);
    if (t.extent == 0)
        t.extent = 360;
    else
        DrawArcFeedback(t.oval, t.start, t.extent);
    ObjectRecord* record = GetObjectRecord(object);
    record->kind = kKindOval;
    StoreAngles(object, t.start, t.extent);
    EndTrackFeedback();

    ArcData data;
    ArrowRecord style = CurrentArrowStyle();
    MakeArcData(&style, &data);
    const bool stored = running && SetObjectData(object, &data, sizeof data) == 1;
    HookEndSession();
    if (!stored) {
        SetObjectLongRect(&ovalBounds, object);
        RedrawObject(object);
        RedrawSelectionHandles();
        ReleaseCapture();
        ResumeCursorSpin();
        return -1;
    }
    InvalidateObject(object);
    record = GetObjectRecord(object);
    LongRect arcBounds = ovalBounds;
    ArcBounds(record->param1, record->param2, &arcBounds, 1);
    SetObjectLongRect(&arcBounds, object);
    GetObjectRecord(object)->kind = kKindArc;
    ArcBoundsHook(object);
    RedrawObject(object);
    RedrawSelectionHandles();
    ReleaseCapture();
    ResumeCursorSpin();
    return 0;
}

void DragArcAngleHandle(int16_t object)
{
    if (object < 2 || !IsObjectIdInUse(object) || GetObjectRecord(object)->kind != kKindArc)
        return;
    LongRect oval;
    GetObjectLongRect(&oval, object);
    ObjectRecord* record = GetObjectRecord(object);
    ArcBounds(record->param1, record->param2, &oval, 0);
    TrackArcAngle(&oval, object, record->param2 > 0 ? 1 : 2);
    record = GetObjectRecord(object);
    LongRect bounds = oval;
    ArcBounds(record->param1, record->param2, &bounds, 1);
    SetObjectLongRect(&bounds, object);
    ArcBoundsHook(object);
}

void TrackArcAngle(const LongRect* oval, int16_t object, int16_t direction)
{
    if (oval == nullptr || object < 2 || !IsObjectIdInUse(object))
        return;
    PortProcTable* procs = LivePortProcs();
    if (procs == nullptr)
        return;
    ObjectRecord* record = GetObjectRecord(object);
    SetPenFromObject(object, 1);
    const int16_t start = MacToScreenAngle(record->param1);
    double extent = -record->param2;

    SetReadoutFirstUpdate();
    SetAppGlobalByte(kVarConstrainFlag, 0);
    SetAppGlobalShort(kVarDragSnapMode, 3);
    LongPt centre = CentreOf(*oval);
    ResetTrackFeedback();
    SetTrackAnchor(centre);
    SetAppGlobalLong(kVarDragAnchorWindow, static_cast<int32_t>(LongPtToPoint(&centre)));

    bool first = true;
    LongPt last = {INT32_MIN, INT32_MIN};
    while (MouseButtonDown()) {
        LongPt p = {};
        TrackSnappedPoint(&p, kSnapModeNone);
        if (p.v == last.v && p.h == last.h)
            continue;
        last = p;
        procs->setPenMode(kPenModeXor);
        if (!first)
            DrawArcFeedback(*oval, start, extent);
        first = false;
        double a = PointAngle(*oval, p);
        if (direction == 1 && a >= start)
            a -= 360;
        if (direction == 2 && a < start)
            a += 360;
        extent = a - start;
        if (extent > 359 || std::fabs(extent) < 1)
            extent = 359;
        StoreAngles(object, start, extent);
        DrawArcFeedback(*oval, start, extent);

        int32_t shownStart = (record->param1 - static_cast<int32_t>(extent)) % 360;
        if (shownStart < 0)
            shownStart += 360;
        if (GetAppGlobalShort(kVarScreenAngles) != 0)
            shownStart = MacToScreenAngle(static_cast<int16_t>(shownStart));
        int32_t shownExtent = static_cast<int32_t>(std::fabs(extent)) % 360;
        SetAppGlobalShort(kVarReadoutKind, kReadoutNumbers);
        UpdateDragReadout(static_cast<intptr_t>((shownStart & 0xFFFF) | (shownExtent << 16)));
    }
    if (!first)
        DrawArcFeedback(*oval, start, extent);
}
