// Point marks, control lines and the point hit tests.
#include "shapes/pointedit/point_marks.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "core/app_globals.h"
#include "core/input_state.h"
#include "document/object_attributes.h"
#include "document/object_table.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "render/document_draw_pages.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/view_mapping.h"
#include "basalt/dcluster.h"
#include "shapes/kinds/object_id_set.h"
#include "shapes/pointedit/handle_slots.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shell/palettes/color_model.h"
#include "render/port_procs.h"
#include "shapes/geometry/point_block.h"
#include "win/gdi.h"

namespace {

constexpr int32_t kVarHideControlMarks = 289;
constexpr int16_t kSelectionReshape = 97;

bool gFeedbackOn = true;

struct HandleColour {
    COLORREF standard;
    COLORREF custom;
    bool customOn;
};
HandleColour gAnchorColour{kAnchorMarkColour, 0, false};
HandleColour gControlColour{kControlMarkColour, 0, false};

void SetCustom(HandleColour& colour, const RGBColor* rgb)
{
    if (rgb == nullptr)
        return;
    colour.custom = RGB(rgb->red >> 8, rgb->green >> 8, rgb->blue >> 8);
    colour.customOn = true;
}

COLORREF InUse(const HandleColour& colour)
{
    return colour.customOn ? colour.custom : colour.standard;
}

void SetPortForeColour(COLORREF colour)
{
    PortProcTable* procs = LivePortProcs();
    if (procs == nullptr)
        return;
    RGBColor rgb{static_cast<uint16_t>(GetRValue(colour) * 257), static_cast<uint16_t>(GetGValue(colour) * 257),
                 static_cast<uint16_t>(GetBValue(colour) * 257)};
    ColorStruct spec{};
    ColorSpecFromRGB(&rgb, &spec);
    procs->setForeColor(&spec);
}

HDC PortDC()
{
    DrawPort* port = CurrentPort();
    return port ? LoadPortField<HDC>(&port->dc) : HDC(0);
}

POINT WindowPoint(const LongPt& p)
{
    uint32_t packed = LongPtToPoint(&p);
    return POINT{static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16)};
}

bool SamePoint(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

bool SameLongPt(const LongPt& a, const LongPt& b)
{
    return a.h == b.h && a.v == b.v;
}

bool IsClosed(const std::vector<LongPt>& points)
{
    size_t n = points.size();
    return n >= 3 && SameLongPt(points[1], points[n - 1]);
}

bool ControlMarksHidden()
{
    return GetAppGlobalShort(kVarHideControlMarks) == 1;
}

void InvertBox(HDC dc, POINT at, int16_t half)
{
    RECT box;
    SetRectCentered(at.x, at.y, half, half, &box);
    InvertRect(dc, &box);
}

void InvertPointMark(int16_t, POINT at, intptr_t dc)
{
    InvertBox(static_cast<HDC>(dc), at, 3);
}

// A plus of black-pen lines in not-xor mode; the centre pixel is drawn once.
void InvertControlMark(HDC dc, POINT at)
{
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    int oldMode = SetROP2(dc, R2_NOTXORPEN);
    MoveToEx(dc, at.x - 2, at.y, nullptr);
    LineTo(dc, at.x + 3, at.y);
    MoveToEx(dc, at.x, at.y - 2, nullptr);
    LineTo(dc, at.x, at.y);
    MoveToEx(dc, at.x, at.y + 1, nullptr);
    LineTo(dc, at.x, at.y + 3);
    SetROP2(dc, oldMode);
    SelectObject(dc, oldPen);
}

void ControlMarkCallback(const LongPt* control, const LongPt* anchor, int16_t, int16_t, intptr_t dc)
{
    POINT c = WindowPoint(*control);
    POINT a = WindowPoint(*anchor);
    if (std::max(std::abs(c.x - a.x), std::abs(c.y - a.y)) < 2)
        return;
    InvertControlMark(static_cast<HDC>(dc), c);
}

void ControlLineCallback(const LongPt* control, const LongPt* anchor, int16_t, int16_t, intptr_t)
{
    DrawControlLine(anchor, control);
}

void ExtendByControl(const LongPt* control, const LongPt*, int16_t, int16_t, intptr_t data)
{
    auto* bounds = reinterpret_cast<std::pair<bool, LongRect>*>(data);
    if (!bounds->first) {
        bounds->second = LongRect{control->v, control->h, control->v, control->h};
        bounds->first = true;
        return;
    }
    ExtendLongRect(control, &bounds->second);
}

int16_t TileAnchorHandles(LongRect*, int16_t, int16_t, int32_t)
{
    DCluster* list = ThePointEditList();
    int32_t count = list != nullptr ? list->GetNumItems() : 0;
    for (int32_t i = 1; i <= count; ++i) {
        PointEditRecord record;
        if (list->GetObject(i, reinterpret_cast<signed char*>(&record)) == 0)
            DrawSelectedAnchorHandles(record.object, 0);
    }
    return 0;
}

struct PointHit {
    POINT click;
    const std::vector<LongPt>* points;
    int16_t object;
    int16_t hit;
};

// The box of the click moved one pixel right and down: a point at spot is hit
// when click - half + 1 <= spot < click + half + 1.
bool InClickBox(POINT click, POINT spot, int16_t half)
{
    return spot.x >= click.x - half + 1 && spot.x <= click.x + half && spot.y >= click.y - half + 1
           && spot.y <= click.y + half;
}

void FirstPointInSmallBox(int16_t index, POINT window, intptr_t data)
{
    auto* hit = reinterpret_cast<PointHit*>(data);
    if (hit->hit < 0 && InClickBox(hit->click, window, 3))
        hit->hit = index;
}

void FirstAnchorHit(int16_t index, POINT window, intptr_t data)
{
    auto* hit = reinterpret_cast<PointHit*>(data);
    if (hit->hit >= 0)
        return;
    int16_t half = IsPointSelected(hit->object, index) ? 4 : 3;
    if (InClickBox(hit->click, window, half))
        hit->hit = index;
}

void FirstControlHit(const LongPt* control, const LongPt*, int16_t controlIndex, int16_t, intptr_t data)
{
    auto* hit = reinterpret_cast<PointHit*>(data);
    if (hit->hit < 0 && InClickBox(hit->click, WindowPoint(*control), 3))
        hit->hit = controlIndex;
}

// With Tab, a second control lying on its anchor may stand for the first
// control of the next segment when that one and its own first control lie on
// their anchors too: dragging then pulls out the next segment's handle.
int16_t NextSegmentControl(const std::vector<LongPt>& p, int16_t control)
{
    int32_t count = static_cast<int32_t>(p.size()) - 1;
    if ((control & 3) != 3 || control <= 2 || control + 1 > count)
        return control;
    if (!SameLongPt(p[control], p[control + 1]) || !SameLongPt(p[control - 1], p[control - 2]))
        return control;
    int32_t next = control + 3;
    if (next > count) {
        if (!IsClosed(p))
            return control;
        next = 2;
    }
    if (next - 1 < 1 || !SameLongPt(p[next], p[next - 1]))
        return control;
    return static_cast<int16_t>(next);
}

} // namespace

void ForEachPathPointOnScreen(const std::vector<LongPt>& points, int16_t step, PathPointProc callback,
                              intptr_t data)
{
    if (callback == nullptr || points.size() < 2 || (step != 1 && step != 4))
        return;
    int32_t count = static_cast<int32_t>(points.size()) - 1;
    int32_t n = step == 4 ? count + 1 : count;
    POINT first{-1, -1};
    POINT previous{-1, -1};
    bool skipFirst = n != 1 && n >= step && IsClosed(points);
    for (int32_t i = 1; i <= n; i += step) {
        // The effect handles decide which points show while they are edited;
        // that choice belongs to the effect editor, so every point shows here.
        if (GetSelectionState() != kSelectionReshape && i == 1 && skipFirst)
            continue;
        int32_t index = step == 4 && i == n ? count : i;
        POINT at = WindowPoint(points[static_cast<size_t>(index)]);
        if (SamePoint(at, first) || (step == 1 && SamePoint(at, previous)))
            continue;
        if (first.x == -1 && first.y == -1)
            first = at;
        previous = at;
        callback(static_cast<int16_t>(index), at, data);
    }
}

void ForEachObjectPathPoint(int16_t object, PathPointProc callback, intptr_t data)
{
    if (!IsPointEditPath(object))
        return;
    int16_t step = GetObjectRecord(object)->kind == kKindBezier ? 4 : 1;
    ForEachPathPointOnScreen(ReadPathPoints(object), step, callback, data);
}

void ForEachEditedPoint(int16_t object, EditedPointProc callback, intptr_t data)
{
    if (callback == nullptr || !IsPointEditPath(object) || GetObjectRecord(object)->kind != kKindBezier)
        return;
    ObjectIdSet* set = GetSelectedPointSet(object);
    if (set == nullptr)
        return;
    std::vector<LongPt> p = ReadPathPoints(object);
    int32_t count = static_cast<int32_t>(p.size()) - 1;
    std::vector<int16_t> anchors;
    for (int32_t i = 1; i <= set->GetNumItems(); ++i)
        anchors.push_back(set->IdAt(i));
    auto report = [&](int32_t control, int16_t anchor) {
        if (control >= 1 && control <= count)
            callback(&p[static_cast<size_t>(control)], &p[static_cast<size_t>(anchor)],
                     static_cast<int16_t>(control), anchor, data);
    };
    for (int16_t a : anchors) {
        if (a < 1 || a > count)
            continue;
        if (a == count) {
            report(a - 1, a);
            if (IsClosed(p))
                report(2, a);
            continue;
        }
        if (a != 1)
            report(a - 2, a);
        report(a + 1, a);
    }
}

void DrawControlMarks(int16_t object)
{
    HDC dc = PortDC();
    if (!dc || ControlMarksHidden())
        return;
    ForEachEditedPoint(object, &ControlMarkCallback, static_cast<intptr_t>(dc));
}

void DrawSelectedPointMarks(int16_t object)
{
    HDC dc = PortDC();
    ObjectIdSet* set = GetSelectedPointSet(object);
    if (!dc || set == nullptr)
        return;
    std::vector<LongPt> points = ReadPathPoints(object);
    for (int32_t i = 1; i <= set->GetNumItems(); ++i) {
        int16_t index = set->IdAt(i);
        if (index >= 1 && static_cast<size_t>(index) < points.size())
            InvertBox(dc, WindowPoint(points[static_cast<size_t>(index)]), 4);
    }
}

void DrawObjectPointMarks(int16_t object)
{
    HDC dc = PortDC();
    if (!dc || !IsObjectInPointEdit(object) || !IsPointEditPath(object))
        return;
    if (GetObjectRecord(object)->kind == kKindBezier)
        DrawControlMarks(object);
    ForEachObjectPathPoint(object, &InvertPointMark, static_cast<intptr_t>(dc));
    DrawSelectedPointMarks(object);
}

void DrawPointOrBoxHandles(int16_t object)
{
    if (IsObjectInPointEdit(object) && IsPointEditPath(object))
        DrawObjectPointMarks(object);
    else
        InvertObjectBoxHandles(object);
}

void DrawSelectedAnchorHandles(int16_t object, int16_t)
{
    // Every drawing already goes through the page tiles of its caller, so the
    // tiled and direct forms draw alike here.
    ForEachEditedPoint(object, &ControlLineCallback, 0);
}

void RedrawAllPointHandles()
{
    if (ThePointEditList() == nullptr || !PortDC())
        return;
    LiveDrawHooks()->beginSession();
    ForEachPageTile(nullptr, &TileAnchorHandles, 0);
    ShowHandleSlots(-1, 0);
    LiveDrawHooks()->endSession();
}

int16_t DrawControlLine(const LongPt* a, const LongPt* b)
{
    HDC dc = PortDC();
    if (!dc || a == nullptr || b == nullptr || !gFeedbackOn || ControlMarksHidden() || SameLongPt(*a, *b))
        return 0;
    POINT pa = WindowPoint(*a);
    POINT pb = WindowPoint(*b);
    HPEN pen = CreatePen(PS_SOLID, 1, ControlHandleColour());
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    int oldMode = SetROP2(dc, R2_NOTXORPEN);
    MoveToEx(dc, pa.x, pa.y, nullptr);
    LineTo(dc, pb.x, pb.y);
    for (POINT end : {pa, pb})
        Ellipse(dc, end.x - 3, end.y - 3, end.x + 4, end.y + 4);
    SetROP2(dc, oldMode);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    return 1;
}

void SuspendHandleFeedback()
{
    gFeedbackOn = false;
}

void ResumeHandleFeedback()
{
    gFeedbackOn = true;
    RedrawAllPointHandles();
}

int16_t GetObjectHandleBounds(int16_t object, LongRect* out)
{
    std::pair<bool, LongRect> bounds{false, {}};
    ForEachEditedPoint(object, &ExtendByControl, reinterpret_cast<intptr_t>(&bounds));
    if (bounds.first && out != nullptr)
        *out = bounds.second;
    return bounds.first ? 1 : 0;
}

int16_t GetPointHandlesRect(int16_t object, RECT* out)
{
    LongRect bounds;
    if (out == nullptr || GetObjectHandleBounds(object, &bounds) == 0)
        return 0;
    LongRectToRect(&bounds, out);
    return 1;
}

int16_t GetSelectionHandleBounds(LongRect* out)
{
    bool any = false;
    LongRect all{};
    int16_t count = CountSelected();
    for (int16_t i = 0; i < count; ++i) {
        LongRect r;
        if (GetObjectHandleBounds(GetSelectedObject(i), &r) == 0)
            continue;
        if (any)
            UnionLongRect(&all, &r, &all);
        else
            all = r;
        any = true;
    }
    if (any && out != nullptr)
        *out = all;
    return any ? 1 : 0;
}

int16_t AllVisitedPointsSelected(int16_t object)
{
    struct Walk {
        int16_t object;
        bool all;
    } walk{object, true};
    ForEachObjectPathPoint(
        object,
        [](int16_t index, POINT, intptr_t data) {
            auto* w = reinterpret_cast<Walk*>(data);
            if (!IsPointSelected(w->object, index))
                w->all = false;
        },
        reinterpret_cast<intptr_t>(&walk));
    return walk.all ? 1 : 0;
}

int16_t HitTestPathPoint(POINT click, const std::vector<LongPt>& points, int16_t object)
{
    PointHit control{click, &points, object, -1};
    ForEachEditedPoint(object, &FirstControlHit, reinterpret_cast<intptr_t>(&control));
    bool tab = TabKeyDown() != 0;
    if (control.hit >= 0 && tab)
        return static_cast<int16_t>(NextSegmentControl(points, control.hit) - 1);
    PointHit anchor{click, &points, object, -1};
    ForEachPathPointOnScreen(points, 4, &FirstAnchorHit, reinterpret_cast<intptr_t>(&anchor));
    if (anchor.hit >= 0)
        return static_cast<int16_t>(anchor.hit - 1);
    return control.hit >= 0 ? static_cast<int16_t>(control.hit - 1) : -1;
}

int16_t HitTestPointList(POINT click, const std::vector<LongPt>& points)
{
    PointHit hit{click, &points, 0, -1};
    ForEachPathPointOnScreen(points, 1, &FirstPointInSmallBox, reinterpret_cast<intptr_t>(&hit));
    return hit.hit >= 0 ? static_cast<int16_t>(hit.hit - 1) : -1;
}

int16_t HitTestObjectPoint(int16_t object, POINT click)
{
    if (!IsPointEditPath(object))
        return -1;
    std::vector<LongPt> points = ReadPathPoints(object);
    if (GetObjectRecord(object)->kind == kKindBezier)
        return HitTestPathPoint(click, points, object);
    return HitTestPointList(click, points);
}

int16_t HitObjectMark(int16_t object, POINT click)
{
    if (IsObjectInPointEdit(object) && IsPointEditPath(object))
        return HitTestObjectPoint(object, click);
    return HitObjectBoxHandle(object, click.x, click.y);
}

int16_t HitTestPathPoint(POINT click, const PointBlock* points, int16_t object)
{
    if (points == nullptr)
        return -1;
    std::vector<LongPt> copy(static_cast<size_t>(BlockCount(points)) + 1);
    std::memcpy(copy.data(), points, 8 * copy.size());
    return HitTestPathPoint(click, copy, object);
}

int16_t HitTestPointList(POINT click, const PointBlock* points)
{
    if (points == nullptr)
        return -1;
    std::vector<LongPt> copy(static_cast<size_t>(BlockCount(points)) + 1);
    std::memcpy(copy.data(), points, 8 * copy.size());
    return HitTestPointList(click, copy);
}

void SetAnchorHandleCustomColour(const RGBColor* color)
{
    SetCustom(gAnchorColour, color);
}

void SetControlHandleCustomColour(const RGBColor* color)
{
    SetCustom(gControlColour, color);
}

void ClearAnchorHandleCustomColour()
{
    gAnchorColour.customOn = false;
}

void ClearControlHandleCustomColour()
{
    gControlColour.customOn = false;
}

COLORREF AnchorHandleColour()
{
    return InUse(gAnchorColour);
}

COLORREF ControlHandleColour()
{
    return InUse(gControlColour);
}

void SetAnchorHandleColour()
{
    SetPortForeColour(AnchorHandleColour());
}

void SetControlHandleColour()
{
    SetPortForeColour(ControlHandleColour());
}
