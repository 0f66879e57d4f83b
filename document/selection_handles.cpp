// Selection handles: where they lie, how they are inverted and hit.
#include "document/selection_handles.h"

#include <cstring>
#include <initializer_list>

#include "core/app_globals.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/object_attributes.h"
#include "document/object_data.h"
#include "document/object_helpers.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/effects/effect_frame.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/line_objects.h"
#include "shapes/pointedit/point_marks.h"
#include "win/gdi.h"
#include "win/system.h"

const uint8_t kLockedHandlePattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
const uint8_t kSolidHandlePattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

namespace {

constexpr int32_t kVarDrawingDeadline = 31;
constexpr int32_t kVarEditingMode = 29;
constexpr int32_t kVarPaintObject = 35;
constexpr int32_t kVarEffectMode = 168;
constexpr int32_t kVarPaintEffectPending = 333;
constexpr int16_t kPaintMode = 30;
constexpr int16_t kHandleOffset = 10;   // diamonds lie this far outside the object
constexpr uint32_t kArcEndsOffset = 30; // arrow-ends word of an arc's data
constexpr uint32_t kCap0ToolDrawsHandles = 0x40000000;

struct HandleSpot {
    POINT at;
    int16_t code;
};

HDC PortDC()
{
    DrawPort* port = CurrentPort();
    return port ? LoadPortField<HDC>(&port->dc) : HDC(0);
}

// In the table and not a free record.
bool IsLiveObject(int16_t object)
{
    return object > 1 && IsObjectIdInUse(object) && GetObjectRecord(object)->kind != kKindFree;
}

bool IsKind(int16_t object, uint8_t kind)
{
    return IsObjectIdInUse(object) && GetObjectRecord(object)->kind == kind;
}

void ObjectWindowRect(int16_t object, RECT* out)
{
    LongRect r;
    GetObjectLongRect(&r, object);
    LongRectToRect(&r, out);
}

bool SideHandlesSuppressed()
{
    if (InteractiveEffectActive())
        return true;
    if (GetAppGlobalShort(kVarEffectMode) != 6)
        return false;
    return GetSelectionState() == kSelectionEffectHandles
           || (GetAppGlobalShort(kVarEditingMode) == kPaintMode && GetAppGlobalShort(kVarPaintEffectPending) != 0);
}

// The box handles of a window rectangle in visiting order; the count answered.
int BoxHandleSpots(const RECT& r, HandleSpot out[8])
{
    out[0] = {{r.left, r.top}, kHandleTopLeft};
    out[1] = {{r.right, r.top}, kHandleTopRight};
    out[2] = {{r.right, r.bottom}, kHandleBottomRight};
    out[3] = {{r.left, r.bottom}, kHandleBottomLeft};
    if (SideHandlesSuppressed())
        return 4;
    RECT copy = r;
    POINT c;
    CenterOfRect(&c, &copy);
    out[4] = {{r.left, c.y}, kHandleLeft};
    out[5] = {{r.right, c.y}, kHandleRight};
    out[6] = {{c.x, r.top}, kHandleTop};
    out[7] = {{c.x, r.bottom}, kHandleBottom};
    return 8;
}

// A handle at `spot` is hit by a click at `click` when it lies in the click's
// handle box moved by (1, 1): right and bottom edges excluded.
bool ClickHitsSpot(POINT click, POINT spot)
{
    return spot.x >= click.x - 2 && spot.x < click.x + 4 && spot.y >= click.y - 2 && spot.y < click.y + 4;
}

bool PointInBox(POINT p, const RECT& box)
{
    return p.x >= box.left && p.x < box.right && p.y >= box.top && p.y < box.bottom;
}

void InvertBoxAt(HDC dc, int16_t x, int16_t y)
{
    RECT box;
    SetRectAroundPoint(x, y, &box);
    InvertRect(dc, &box);
}

// A diamond of seven rows drawn with the black pen in not-xor mode, which
// inverts what lies under it.
void InvertDiamondAt(HDC dc, int16_t x, int16_t y)
{
    static const int kHalfWidths[7] = {1, 2, 3, 3, 3, 2, 1};
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    int oldMode = SetROP2(dc, R2_NOTXORPEN);
    for (int row = 0; row < 7; ++row) {
        int v = y - 3 + row;
        MoveToEx(dc, x - kHalfWidths[row], v, nullptr);
        LineTo(dc, x + kHalfWidths[row] + 1, v);
    }
    SetROP2(dc, oldMode);
    SelectObject(dc, oldPen);
}

POINT CornerSizeSpot(int16_t object)
{
    RECT r;
    ObjectWindowRect(object, &r);
    return POINT{static_cast<int16_t>(r.right + kHandleOffset), static_cast<int16_t>(r.bottom + kHandleOffset)};
}

// The position of an arc end handle for angle `a` (degrees, 0 at twelve
// o'clock, clockwise) around the window rectangle r of the arc's oval.
POINT ArcEndSpot(int32_t a, const RECT& r)
{
    if (a < 0)
        a += 360;
    a %= 360;
    if (a < 0)
        a += 360;
    int32_t q = ((a + 45) / 90) % 4;
    int32_t width = r.right - r.left;
    int32_t height = r.bottom - r.top;
    auto f = [a](int32_t length) { return ((a + 45) % 90) * length / 90; };
    int32_t x = 0;
    int32_t y = 0;
    switch (q) {
    case 0:
        x = r.left + f(width);
        y = r.top - kHandleOffset;
        break;
    case 1:
        x = r.right + kHandleOffset;
        y = r.top + f(height);
        break;
    case 2:
        x = r.right - f(width);
        y = r.bottom + kHandleOffset;
        break;
    default:
        x = r.left - kHandleOffset;
        y = r.bottom - f(height);
        break;
    }
    return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

void ArcEndSpots(int16_t arc, POINT* start, POINT* end)
{
    const ObjectRecord* rec = GetObjectRecord(arc);
    int16_t first = rec->param1;
    int16_t extent = rec->param2;
    RECT r;
    ObjectWindowRect(arc, &r);
    ArcRectBounds(first, extent, &r);
    *start = ArcEndSpot(first, r);
    *end = ArcEndSpot(int32_t{first} + extent, r);
}

// The arc runs the other way round: its start becomes its end, and a single
// arrowhead moves to the other end with it.
void ReverseArc(int16_t arc)
{
    ObjectRecord* rec = GetObjectRecord(arc);
    rec->param1 = static_cast<int16_t>(rec->param1 + rec->param2);
    rec->param2 = static_cast<int16_t>(-rec->param2);
    if (GetObjectRecord(arc)->dataSize < kArcEndsOffset + 2)
        return;
    auto* data = static_cast<uint8_t*>(GetObjectDataPtr(arc));
    if (!data)
        return;
    uint16_t ends;
    std::memcpy(&ends, data + kArcEndsOffset, 2);
    uint16_t low = ends & 3;
    if (low == 1 || low == 2)
        ends ^= 3;
    std::memcpy(data + kArcEndsOffset, &ends, 2);
}

int16_t HitArcEnd(int16_t arc, POINT click)
{
    POINT start;
    POINT end;
    ArcEndSpots(arc, &start, &end);
    if (ClickHitsSpot(click, start)) {
        ReverseArc(arc);
        return kHandleArcEnd;
    }
    return ClickHitsSpot(click, end) ? kHandleArcEnd : kHandleNone;
}

bool LineEnds(int16_t line, POINT* first, POINT* second)
{
    uint32_t size = GetObjectRecord(line)->dataSize;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(line));
    LineData ends;
    if (!data || ReadLineData(data, static_cast<int32_t>(size), &ends) != 1)
        return false;
    LongPt a;
    LongPt b;
    LineDataPoints(&ends, &a, &b);
    uint32_t pa = LongPtToPoint(&a);
    uint32_t pb = LongPtToPoint(&b);
    *first = POINT{static_cast<int16_t>(pa & 0xFFFF), static_cast<int16_t>(pa >> 16)};
    *second = POINT{static_cast<int16_t>(pb & 0xFFFF), static_cast<int16_t>(pb >> 16)};
    return true;
}

bool IsPathKind(int16_t object)
{
    return IsKind(object, kKindPolygon) || IsKind(object, kKindBezier);
}

// The marks around a paint object being edited: small inverted rectangles
// lying just outside its frame.
void InvertPaintObjectMarks(HDC dc, int16_t object)
{
    RECT r;
    ObjectWindowRect(object, &r);
    POINT c;
    CenterOfRect(&c, &r);
    auto invert = [dc](int left, int top, int right, int bottom) {
        RECT box = {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                    static_cast<int16_t>(bottom)};
        InvertRect(dc, &box);
    };
    for (int x : {int{r.left}, int{c.x}, int{r.right}}) {
        invert(x - 3, r.top - 3, x + 3, r.top);
        invert(x - 3, r.bottom, x + 3, r.bottom + 3);
    }
    invert(r.left - 3, r.top, r.left, r.top + 3);
    invert(r.left - 3, c.y - 3, r.left, c.y + 3);
    invert(r.left - 3, r.bottom - 3, r.left, r.bottom);
    invert(r.right, r.top, r.right + 3, r.top + 3);
    invert(r.right, c.y - 3, r.right + 3, c.y + 3);
    invert(r.right, r.bottom - 3, r.right + 3, r.bottom);
}

void MoveDrawingDeadline()
{
    uint32_t now = GetTickCount();
    int32_t deadline = 0;
    std::memcpy(&deadline, AppGlobalAddress(kVarDrawingDeadline), 4);
    if (static_cast<int32_t>(now - static_cast<uint32_t>(deadline)) > 30) {
        deadline = static_cast<int32_t>(now + 20);
        std::memcpy(AppGlobalAddress(kVarDrawingDeadline), &deadline, 4);
    }
}

} // namespace

void SetRectCentered(int16_t x, int16_t y, int16_t halfWidth, int16_t halfHeight, RECT* out)
{
    if (!out)
        return;
    out->left = static_cast<int16_t>(x - halfWidth);
    out->top = static_cast<int16_t>(y - halfHeight);
    out->right = static_cast<int16_t>(x + halfWidth);
    out->bottom = static_cast<int16_t>(y + halfHeight);
}

void SetRectAroundPoint(int16_t x, int16_t y, RECT* out)
{
    SetRectCentered(x, y, 3, 3, out);
}

void InvertHandleAt(LongPt* point)
{
    HDC dc = PortDC();
    if (!point || !dc)
        return;
    uint32_t p = LongPtToPoint(point);
    InvertBoxAt(dc, static_cast<int16_t>(p & 0xFFFF), static_cast<int16_t>(p >> 16));
}

void InvertObjectBoxHandles(int16_t object)
{
    HDC dc = PortDC();
    if (!dc || !IsObjectIdInUse(object))
        return;
    RECT r;
    ObjectWindowRect(object, &r);
    HandleSpot spots[8];
    int count = BoxHandleSpots(r, spots);
    for (int i = 0; i < count; ++i)
        InvertBoxAt(dc, spots[i].at.x, spots[i].at.y);
}

int16_t HitObjectBoxHandle(int16_t object, int16_t x, int16_t y)
{
    if (!IsObjectIdInUse(object))
        return kHandleNone;
    RECT r;
    ObjectWindowRect(object, &r);
    HandleSpot spots[8];
    int count = BoxHandleSpots(r, spots);
    int16_t hit = kHandleNone;
    for (int i = 0; i < count; ++i) {
        if (ClickHitsSpot(POINT{x, y}, spots[i].at))
            hit = spots[i].code;
    }
    return hit;
}

void InvertLineHandles(int16_t line)
{
    HDC dc = PortDC();
    POINT first;
    POINT second;
    if (!dc || !IsKind(line, kKindLine) || !LineEnds(line, &first, &second))
        return;
    InvertBoxAt(dc, first.x, first.y);
    InvertBoxAt(dc, second.x, second.y);
}

int16_t HitLineHandle(int16_t line, POINT point)
{
    POINT first;
    POINT second;
    if (!IsKind(line, kKindLine) || !LineEnds(line, &first, &second))
        return kHandleNone;
    if (ClickHitsSpot(point, first))
        return kHandleTopRight;
    if (ClickHitsSpot(point, second))
        return kHandleTopLeft;
    return kHandleNone;
}

void DrawObjectHandles(int16_t object)
{
    HDC dc = PortDC();
    DrawPort* port = CurrentPort();
    PortProcTable* procs = LivePortProcs();
    if (!dc || !port || !procs || !IsLiveObject(object))
        return;
    procs->resetState();
    procs->setPenPatternIndex(0);
    ColorStruct fore = LoadPortField<ColorStruct>(&port->foreColor);
    ColorStruct back = LoadPortField<ColorStruct>(&port->backColor);
    bool locked = (GetObjectRecord(object)->flags & kObjectLocked) != 0;
    procs->setFillPatternAndColors(locked ? kLockedHandlePattern : kSolidHandlePattern, &fore, &back);
    // A tool that draws its own handles is asked to (message 76).
    if ((ToolCapabilityMaskLong(0) & kCap0ToolDrawsHandles) && ToolObjectOwnsHandles(object)) {
        HitToolObjectHandle(object, POINT{0, 0}, TRUE);
        return;
    }
    uint8_t kind = GetObjectRecord(object)->kind;
    if (kind == kKindLine) {
        InvertLineHandles(object);
        return;
    }
    if (IsPathKind(object)) {
        DrawPointOrBoxHandles(object);
        return;
    }
    InvertObjectBoxHandles(object);
    if (kind == kKindRoundRect) {
        POINT spot = CornerSizeSpot(object);
        InvertDiamondAt(dc, spot.x, spot.y);
    } else if (kind == kKindArc) {
        POINT start;
        POINT end;
        ArcEndSpots(object, &start, &end);
        InvertDiamondAt(dc, start.x, start.y);
        InvertDiamondAt(dc, end.x, end.y);
    }
}

int16_t HitSelectionHandle(int16_t object, POINT point)
{
    if (!IsLiveObject(object))
        return kHandleNone;
    if ((ToolCapabilityMaskLong(0) & kCap0ToolDrawsHandles) && ToolObjectOwnsHandles(object))
        return static_cast<int16_t>(HitToolObjectHandle(object, point, FALSE));
    uint8_t kind = GetObjectRecord(object)->kind;
    if (kind == kKindLine)
        return HitLineHandle(object, point);
    if (IsPathKind(object)) {
        // A path in point editing offers its points, not box handles.
        return HitObjectMark(object, point);
    }
    int16_t hit = HitObjectBoxHandle(object, point.x, point.y);
    if (hit != kHandleNone)
        return hit;
    if (kind == kKindRoundRect) {
        POINT spot = CornerSizeSpot(object);
        RECT box;
        SetRectAroundPoint(spot.x, spot.y, &box);
        return PointInBox(point, box) ? kHandleCornerSize : kHandleNone;
    }
    if (kind == kKindArc)
        return HitArcEnd(object, point);
    return kHandleNone;
}

namespace {

void DrawSelectionHandlesOnPort()
{
    HDC dc = PortDC();
    if (!dc)
        return;
    MoveDrawingDeadline();
    int16_t state = GetSelectionState();
    if (GetAppGlobalShort(kVarEditingMode) == kPaintMode) {
        int16_t paint = GetAppGlobalShort(kVarPaintObject);
        if (IsObjectIdInUse(paint) && paint > 1)
            InvertPaintObjectMarks(dc, paint);
        return;
    }
    if (state == kSelectionEffectHandles) {
        if (CountSelected() > 0)
            DrawEffectHandles(GetSelectedObject(0));
        return;
    }
    if (state != kSelectionObjects)
        return;
    int16_t count = CountSelected();
    for (int16_t i = 0; i < count; ++i)
        DrawObjectHandles(GetSelectedObject(i));
}

} // namespace

// A session of its own: callers outside any drawing (a toolbox press, a menu
// command) would otherwise have no DC, and handles left on the screen would
// be inverted the wrong way round by the next call.
void RedrawSelectionHandles()
{
    DrawHookTable* hooks = LiveDrawHooks();
    bool session = hooks && hooks->beginSession && hooks->endSession;
    if (session)
        hooks->beginSession();
    DrawSelectionHandlesOnPort();
    if (session)
        hooks->endSession();
}

int16_t HitAnySelectionHandle(POINT point)
{
    // While an effect runs the object shows the effect frame's handles.
    if (GetSelectionState() == kSelectionEffectHandles)
        return CountSelected() > 0 && HitTestEffectHandle(GetSelectedObject(0), point, 0) >= 0 ? 1 : 0;
    if (GetSelectionState() != kSelectionObjects)
        return 0;
    return FindObjectByHandleHit(kSelectionObject, point) != -1 ? 1 : 0;
}

int16_t FindObjectByHandleHit(int16_t container, POINT point)
{
    int16_t count = GetChildObject(container, -1);
    for (int16_t i = 0; i < count; ++i) {
        int16_t child = GetChildObject(container, i);
        if (HitSelectionHandle(child, point) != kHandleNone)
            return child;
    }
    return -1;
}
