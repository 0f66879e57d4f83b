// Presses in the rulers: the zero point dragged from the corner, new guides
// pulled out, and (with Ctrl) a ruler image pulled out as an object.
#include "shell/document/rulers.h"

#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/events.h"
#include "core/input_state.h"
#include "document/object_helpers.h"
#include "document/document_state.h"
#include "document/guides.h"
#include "document/guides_drag.h"
#include "document/guides_view.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/undo_record.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/interface_services_system.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shell/document/drag_move.h"
#include "win/gdi.h"
#include "win/system.h"
#include "win/user_input.h"
#include "win/user_paint.h"

namespace {

constexpr int16_t kPaintMode = kEditingModePaint;
constexpr int16_t kCornerPress = 17;   // presses this close to the corner move the zero point
constexpr int16_t kCorner = 16;
// The cross moves only when more than this has passed since its last step.
constexpr DWORD kZeroStepMilliseconds = 96;
constexpr int16_t kCrossFrom = -100;
constexpr int16_t kCrossTo = 32000;
constexpr int16_t kImageDepth = 4;

// Gives 0 when there is no current port, and callers test for that before they draw.
HDC PortDC()
{
    DrawPort* port = CurrentPort();
    return port ? LoadPortField<HDC>(&port->dc) : 0;
}

// The cross-hair of the zero-point drag: a 2-pixel vertical and horizontal
// bar through the point, inverted (drawing it twice removes it).
void InvertCross(POINT at)
{
    // The vertical bar goes down whole and the horizontal one in two pieces around it. With at.x =
    // 200 they cover x from -100 to 199 and from 202 to 31999. One unbroken bar would invert the 2
    // by 2 crossing twice and leave a hole there.
    HDC dc = PortDC();
    if (!dc)
        return;
    PatBlt(dc, at.x, kCrossFrom, 2, kCrossTo - kCrossFrom, DSTINVERT);
    PatBlt(dc, kCrossFrom, at.y, at.x - kCrossFrom, 2, DSTINVERT);
    PatBlt(dc, at.x + 2, at.y, kCrossTo - at.x - 2, 2, DSTINVERT);
}

// Calls with true and false must come in pairs around a drag. A missing table or an empty entry is
// skipped.
void RunHook(bool begin)
{
    DrawHookTable* hooks = LiveDrawHooks();
    if (!hooks)
        return;
    if (begin && hooks->beginSession)
        hooks->beginSession();
    if (!begin && hooks->endSession)
        hooks->endSession();
}

// A document coordinate in whole points, 0 near the area's edge or below 0.
int16_t ZeroCoordinate(int16_t windowAt, int16_t areaStart, Fixed doc)
{
    // A release less than 16 pixels past the area's left or top edge, or before that edge, puts
    // the zero back at 0. With the area starting at 20, window position 35 gives 0 and 36 is the
    // first to use the document coordinate.
    if (windowAt - areaStart < kCorner)
        return 0;
    // Rounded to whole points, then limited to 0 to 32767 so that it fits the 16-bit origin
    // fields.
    int32_t whole = FixRound(doc);
    return whole < 0 ? int16_t{0} : static_cast<int16_t>(whole > 32767 ? 32767 : whole);
}

} // namespace

// Runs its own message loop until the button is released. The new origin comes from the last place
// the cross was drawn, so a final movement that the time limit held back is not counted.
void DragZeroPoint(uint16_t modifiers)
{
    RunHook(true);
    if (PortProcTable* procs = LivePortProcs()) {
        procs->resetState();
        procs->setPenMode(10);
    }
    // The markers come off before the cross goes on, and their positions are forgotten.
    HideRulerMarkers();
    POINT start;
    GetViewMouse(&start);
    POINT cross = start;
    bool moved = false;
    DWORD last = GetTickCount();
    InvertCross(cross);
    while (PumpMessagesUntilClick() == 1) {
        POINT now;
        GetViewMouse(&now);
        DWORD time = GetTickCount();
        // A step needs both a new position and more than 96 ms since the last one: after a step at
        // 1000, a tick of 1096 is skipped and 1097 is taken.
        if (time - last <= kZeroStepMilliseconds || (now.x == cross.x && now.y == cross.y))
            continue;
        last = time;
        // The old cross must be inverted at its old position before cross changes, or it would
        // stay on the screen.
        InvertCross(cross);
        cross = now;
        InvertCross(cross);
        moved = true;
    }
    // Takes off the last cross while the hook session is still open. It is needed even without
    // movement, because one cross was drawn before the loop.
    InvertCross(cross);
    RunHook(false);
    // A plain click, or Alt held at the press, leaves the origin and the change counter as they
    // were.
    if (!moved || (modifiers & kModifierAlt) != 0)
        return;
    RaiseChangeCounter();
    RECT area;
    GetDrawingAreaRect(&area);
    DocumentState& doc = TheDocumentState();
    doc.gridOriginH = ZeroCoordinate(static_cast<int16_t>(cross.x), static_cast<int16_t>(area.left),
                                     WindowToDocH(static_cast<int16_t>(cross.x)));
    doc.gridOriginV = ZeroCoordinate(static_cast<int16_t>(cross.y), static_cast<int16_t>(area.top),
                                     WindowToDocV(static_cast<int16_t>(cross.y)));
    if (doc.gridShown)
        InvalidateDrawingArea();
    DrawRulersIfShown(kRulerDrawBoth);
}

// A fromTop other than 0 makes a horizontal guide, and 0 a vertical one.
void NewGuideFromRuler(int16_t fromTop)
{
    const DocumentState& doc = TheDocumentState();
    const Fixed* slots = fromTop ? doc.horizontalGuides : doc.verticalGuides;
    int16_t number = 0;
    for (int16_t i = 0; i < kGuideSlots; ++i) {
        // A position of 0 marks a free slot. Guide numbers count from 1, so if slot 0 is taken and
        // slot 1 is free, the number is 2.
        if (slots[i] == 0) {
            number = static_cast<int16_t>(i + 1);
            break;
        }
    }
    // The number is still 0 when all slots are taken, and then no guide is made.
    if (number == 0 || number > kGuideSlots || doc.guidesOn == 0)
        return;
    SetNewGuideFlag(1);
    DragGuide(fromTop ? MakeGuideRef(number, 0) : MakeGuideRef(0, number));
}

// Draws a twelve-inch ruler into an offscreen map and turns it into an object. Returns the
// object's id, or 0 for an unknown kind or any failure.
int16_t NewRulerObject(int16_t kind)
{
    if (kind != kRulerImageHorizontal && kind != kRulerImageVertical)
        return 0;
    int16_t resolution = GetDocResolution();
    if (resolution <= 0)
        resolution = 72;
    // Twelve inches of dots and one more for the closing line: 865 at 72 dots per inch, 3601 at
    // 300.
    int16_t length = static_cast<int16_t>(resolution * 12 + 1);
    bool horizontal = kind == kRulerImageHorizontal;
    int16_t width = horizontal ? length : kCorner;
    int16_t height = horizontal ? kCorner : length;
    COffscrnPixMap* map = NewOffscrnPixMap();
    if (!map)
        return 0;
    // The map's bounds in points: one pixel per dot of the document resolution.
    LongRect bounds{0, 0, 0, 0};
    // The product needs 64 bits: 865 * 72 * 65536 is already more than 4 billion. At 300 dots per
    // inch, 3601 pixels come to 864.24 points.
    bounds.bottom = static_cast<Fixed>(static_cast<int64_t>(height) * 72 * 65536 / resolution);
    bounds.right = static_cast<Fixed>(static_cast<int64_t>(width) * 72 * 65536 / resolution);
    int16_t id = 0;
    // Drawing starts only after the map is set up. If either call fails, id stays 0 and the map is
    // still disposed of below.
    if (map->IOffPixMap(&bounds, kImageDepth, width, height, nullptr, 0) == 0 && map->BeginOffscreen() == 0) {
        RECT strip{0, 0, width, height};
        DrawRuler(&strip, kind);
        if (HDC dc = PortDC())
            FrameRect(dc, &strip, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // Offscreen drawing ends before the map is converted.
        map->EndOffscreen();
        int16_t made = map->ConvertToMardelObj();
        id = made > 0 ? made : int16_t{0};
    }
    map->Dispose();
    return id;
}

void RulerMouseDown(int16_t x, int16_t y, uint16_t modifiers)
{
    if (CheckFreeMemory() != 0 || TheDocumentState().mode == kPaintMode)
        return;
    // Both coordinates must be from 0 to 16. Without Ctrl, a press at (16, 5) moves the zero
    // point, while (17, 5) pulls a horizontal guide from the top ruler.
    bool nearCorner = x >= 0 && x < kCornerPress && y >= 0 && y < kCornerPress;
    if ((modifiers & kModifierControl) == 0) {
        if (nearCorner)
            DragZeroPoint(modifiers);
        else
            NewGuideFromRuler(y < kCornerPress ? 1 : 0);
        return;
    }
    ClearUndo();
    // With Ctrl the corner has no meaning of its own: a press there has y below 17 and gives the
    // horizontal ruler.
    int16_t object = NewRulerObject(y >= kCornerPress ? kRulerImageVertical : kRulerImageHorizontal);
    if (object == 0)
        return;
    GetObjectRecord(object)->flags |= kObjectGuide;
    AppendToCurrentLayer(object);
    // To the drawing area's top-left, then dragged from the click.
    const ObjectRecord* record = GetObjectRecord(object);
    // The record's bounds are whole points, so they are shifted to fixed point before the
    // subtraction. The result is the distance from the object's corner to the document point at
    // window 0.
    Fixed dh = WindowToDocH(0) - (static_cast<Fixed>(record->bounds[0]) << 16);
    Fixed dv = WindowToDocV(0) - (static_cast<Fixed>(record->bounds[1]) << 16);
    OffsetObject(object, dh, dv);
    // Only the new object may be selected, since the drag below moves the selection.
    DeselectAll();
    AddToSelection(object);
    // From ruler to view coordinates, the reverse of the 16 that the markers add: 40 becomes 24.
    POINT click{static_cast<int16_t>(x - kCorner), static_cast<int16_t>(y - kCorner)};
    SnapViewPointToGuidesAndGrid(&click);
    DragMoveSelection(click, object, GetTickCount());
}
