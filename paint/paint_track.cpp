// The tracking loop of a painting tool's drag and the growth of the edited
// map under it.
#include "paint/paint_track.h"

#include <algorithm>
#include <cstdlib>

#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/events.h"
#include "document/document_state.h"
#include "paint/brush_shapes.h"
#include "paint/brush_tools.h"
#include "paint/float_selection.h"
#include "paint/paint_drawing.h"
#include "paint/paint_mode.h"
#include "paint/paint_mode_depth.h"
#include "paint/paint_tools.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/mac_primitives_input.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/kinds/object_styles.h"
#include "shell/document/actual_size_view.h"
#include "shell/document/document_scrolling.h"
#include "shell/document/drag_readout.h"
#include "win/gdi.h"
#include "win/system.h"
#include "win/user_input.h"
#include "win/user_paint.h"
#include "win/user_window.h"

namespace {

constexpr int32_t kMapGrownVariable = 9;
constexpr int32_t kAutoGrowVariable = 223;
constexpr uint8_t kScreenPaletteFlag = 0x20;
constexpr int16_t kShownMargin = 2;
constexpr int16_t kAnchorReach = 5;

RECT gPaintChangedRect = {0, 0, 0, 0};
int16_t gCachedDepth = 0;
int16_t gGrowResult = 0;

RECT Grown(const RECT& r, int16_t by)
{
    return {static_cast<int16_t>(r.left - by), static_cast<int16_t>(r.top - by),
            static_cast<int16_t>(r.right + by), static_cast<int16_t>(r.bottom + by)};
}

RECT UnionOf(const RECT& a, const RECT& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A 1-bit map shows in the paint object's own colours.
void UsePaintObjectColors(COffscrnPixMap* map)
{
    PortProcTable* procs = LivePortProcs();
    if (map == nullptr || procs == nullptr || map->GetPixelDepth() != 1)
        return;
    int16_t object = TheDocumentState().paintObject;
    ColorStruct fore, back;
    GetObjectForeColor(object, &fore);
    GetObjectBackColor(object, &back);
    procs->setColors(&fore, &back);
}

// The screen-palette matching bit of the display flags: set while changed
// areas are shown, clear while the procedures draw into the map.
struct ScreenPaletteBit {
    bool wasSet = false;
    void Take()
    {
        uint8_t& flags = TheDocumentState().bitmapDisplayFlag;
        wasSet = (flags & kScreenPaletteFlag) != 0;
        flags = static_cast<uint8_t>(flags & ~kScreenPaletteFlag);
    }
    void Show(bool on) const
    {
        if (!wasSet)
            return;
        uint8_t& flags = TheDocumentState().bitmapDisplayFlag;
        flags = static_cast<uint8_t>(on ? flags | kScreenPaletteFlag : flags & ~kScreenPaletteFlag);
    }
};

// The actual-size window follows the drag's point.
void UpdateActualSize(const PaintToolRecord& rec)
{
    POINT point = {rec.x, rec.y};
    UpdateActualSizeView(&point);
}

void ShowGrown(RECT r, PaintToolRecord* rec, const ScreenPaletteBit& bit)
{
    r = Grown(r, kShownMargin);
    bit.Show(true);
    ShowPaintToolRect(&r, rec);
    bit.Show(false);
}

} // namespace

bool IsChangedRectEmpty(const RECT& r)
{
    return r.right <= r.left && r.bottom <= r.top;
}

int32_t PackPoint(int16_t x, int16_t y)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}

void RectFromTwoPoints(RECT* out, int32_t a, int32_t b)
{
    if (out == nullptr)
        return;
    int16_t ax = static_cast<int16_t>(a & 0xFFFF), ay = static_cast<int16_t>(a >> 16);
    int16_t bx = static_cast<int16_t>(b & 0xFFFF), by = static_cast<int16_t>(b >> 16);
    *out = {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

void WindowToPixelPoint(POINT* p)
{
    if (p == nullptr)
        return;
    p->x = static_cast<int16_t>(WindowToPixelH(p->x));
    p->y = static_cast<int16_t>(WindowToPixelV(p->y));
}

int16_t PixelToWindowH(int16_t px)
{
    const PaintScale& s = CachedPaintScale();
    return DocToWindowH(static_cast<Fixed>(static_cast<uint32_t>(s.stepH) * static_cast<uint32_t>(px)) + s.left);
}

int16_t PixelToWindowV(int16_t py)
{
    const PaintScale& s = CachedPaintScale();
    return DocToWindowV(static_cast<Fixed>(static_cast<uint32_t>(s.stepV) * static_cast<uint32_t>(py)) + s.top);
}

RECT PaintChangedRect()
{
    return gPaintChangedRect;
}

void EmptyPaintChangedRect()
{
    gPaintChangedRect = {0, 0, 0, 0};
}

void AddToPaintChangedRect(const RECT& r)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    const RECT& u = gPaintChangedRect;
    gPaintChangedRect = (u.right <= u.left || u.bottom <= u.top) ? r : UnionOf(u, r);
}

int16_t CachedPaintDepth()
{
    return gCachedDepth;
}

void SetCachedPaintDepth(int16_t depth)
{
    gCachedDepth = depth;
}

void ShowPaintToolRect(RECT* r, PaintToolRecord* rec)
{
    COffscrnPixMap* map = rec != nullptr && rec->map != nullptr ? rec->map : EditedPaintMap();
    if (r == nullptr || map == nullptr)
        return;
    UsePaintObjectColors(map);
    RECT area = *r;
    map->DrawPartial(&area, 0);
    AddToPaintChangedRect(*r);
}

void DrawEditedMapInClip()
{
    COffscrnPixMap* map = EditedPaintMap();
    DrawPort* port = CurrentPort();
    if (map == nullptr || port == nullptr)
        return;
    UsePaintObjectColors(map);
    LongRect area;
    RECT clip;
    if (port->dc != 0 && GetClipBox(port->dc, &clip) != NULLREGION && GetClipBox(port->dc, &clip) != ERROR)
        RectToLongRect(&clip, &area);
    else
        map->GetBound(&area);
    int32_t mode = map->GetCopyMode();
    map->SetCopyMode(8);
    // The floating pixels are exchanged into the map for the draw and back.
    FloatingSelection* selection = FloatingPaintSelection();
    if (selection != nullptr)
        selection->TransferPixels(kTransferExchange);
    map->Draw(&area, 1);
    if (selection != nullptr)
        selection->TransferPixels(kTransferExchange);
    map->SetCopyMode(mode);
}

void RedrawEditedPaintMap(int16_t alsoActualSize)
{
    if (EditedPaintMap() == nullptr)
        return;
    DrawHookTable* hooks = LiveDrawHooks();
    if (hooks != nullptr)
        hooks->beginSession();
    DrawEditedMapInClip();
    if (hooks != nullptr)
        hooks->endSession();
    if (alsoActualSize != 0)
        UpdateActualSizeView(nullptr);
}

void DrawEditedMapInDocRect(int16_t, LongRect* r)
{
    COffscrnPixMap* map = EditedPaintMap();
    PortProcTable* procs = LivePortProcs();
    if (map == nullptr || r == nullptr)
        return;
    bool mono = map->GetPixelDepth() == 1;
    UsePaintObjectColors(map);
    int32_t mode = map->GetCopyMode();
    map->SetCopyMode(0);
    RECT pixels;
    map->RectFromMardelSpace(&pixels, r);
    map->DrawPartial(&pixels, 0);
    map->SetCopyMode(mode);
    if (mono && procs != nullptr) {
        RGBColor black = {0, 0, 0}, white = {65535, 65535, 65535};
        ColorStruct fore, back;
        ColorSpecFromRGB(&black, &fore);
        ColorSpecFromRGB(&white, &back);
        procs->setColors(&fore, &back);
    }
}

int16_t GrowPaintMap(PaintToolRecord* rec, int16_t dx, int16_t dy, COffscrnPixMap* map,
                     COffscrnPixMap* mask, COffscrnPixMap* pattern)
{
    if (rec == nullptr || map == nullptr)
        return 0;
    POINT size = map->GetPixelCount();
    RECT want = {static_cast<int16_t>(rec->x - dx), static_cast<int16_t>(rec->y - dy),
                 static_cast<int16_t>(rec->x + dx + 1), static_cast<int16_t>(rec->y + dy + 1)};
    RECT have = {0, 0, static_cast<int16_t>(size.x), static_cast<int16_t>(size.y)};
    RECT u = UnionOf(want, have);
    if (SameRect(u, have))
        return 0;
    if (GetAppGlobalShort(kMapGrownVariable) == 0)
        RefreshSelectionHandles();
    LongRect old;
    map->GetBound(&old);
    LongRect grown;
    if (map->RectToMardelSpace(&u, &grown) != 0) {
        gGrowResult = memFullErr;
        return memFullErr;
    }
    int16_t width = static_cast<int16_t>(u.right - u.left);
    int16_t height = static_cast<int16_t>(u.bottom - u.top);
    int16_t result = 0;
    if (pattern != nullptr) {
        result = pattern->ResizePixMap(width, height, &grown);
        if (result == 0)
            CachePaintScale(pattern);
    }
    if (result == 0 && mask != nullptr) {
        result = mask->ResizePixMap(width, height, &grown);
        if (result != 0 && pattern != nullptr)
            pattern->ExpandBound(&old);
    }
    if (result == 0) {
        result = map->ExpandBound(&grown);
        if (result != 0) {
            if (mask != nullptr)
                mask->ExpandBound(&old);
            if (pattern != nullptr)
                pattern->ExpandBound(&old);
        }
    }
    CachePaintScale(map);
    gGrowResult = result;
    if (result != 0)
        return result;
    if (pattern != nullptr && FillPaintPatternMap(pattern) != 0)
        result = memFullErr;
    // A floating selection keeps its place in the drawing: its pixel
    // coordinates move with a left or top growth.
    FloatingSelection* selection = FloatingPaintSelection();
    if (selection != nullptr && selection->pixelBounds.right > selection->pixelBounds.left &&
        selection->pixelBounds.bottom > selection->pixelBounds.top && (u.left < 0 || u.top < 0))
        selection->OffsetSelection(static_cast<int16_t>(-u.left), static_cast<int16_t>(-u.top));
    rec->x = static_cast<int16_t>(rec->x - u.left);
    rec->y = static_cast<int16_t>(rec->y - u.top);
    SetAppGlobalShort(kMapGrownVariable, 1);
    gGrowResult = result;
    return result;
}

namespace {

DWORD gSizeKeyTime = 0;

void StepSpraySize(PaintToolRecord* rec, bool comma, bool period)
{
    DocumentState& doc = TheDocumentState();
    int16_t index = doc.sprayShapeIndex;
    int16_t p = static_cast<int16_t>((index - 1) % 4);
    int16_t next = index;
    if (comma && p < 3)
        next = static_cast<int16_t>(index + 1);
    else if (!comma && period && p > 0)
        next = static_cast<int16_t>(index - 1);
    if (next == index || next < 1 || next > kSprayShapeCount)
        return;
    // The new shape takes effect only with a buffer of its size.
    if (SwitchSprayShape(rec, next) != 0)
        return;
    BuildSprayCursors();
    if (SprayCursor(0) != 0)
        SetCursorShape(SprayCursor(0));
}

void StepBrushSize(bool comma, bool period)
{
    DocumentState& doc = TheDocumentState();
    int16_t index = doc.brushShapeIndex;
    int16_t p = static_cast<int16_t>((index - 1) % 5);
    if (p == 4)
        return;
    int16_t next = index;
    if (period && p < 3)
        next = static_cast<int16_t>(index + 1);
    else if (!period && comma && p > 0)
        next = static_cast<int16_t>(index - 1);
    if (next == index || next < 1 || next > kBrushShapeCount)
        return;
    doc.brushShapeIndex = next;
    BuildBrushCursors();
    if (BrushCursor(0) != 0)
        SetCursorShape(BrushCursor(0));
}

} // namespace

void StepShapeSizeKeys(PaintToolRecord* rec)
{
    if (rec == nullptr || (rec->tool != 13 && rec->tool != 14))
        return;
    bool comma = (GetAsyncKeyState(0xBC) & 0x8000) != 0;
    bool period = !comma && (GetAsyncKeyState(0xBE) & 0x8000) != 0;
    if (!comma && !period)
        return;
    DWORD now = GetTickCount();
    if (now - gSizeKeyTime <= 350)
        return;
    if (rec->tool == 13)
        StepSpraySize(rec, comma, period);
    else
        StepBrushSize(comma, period);
    gSizeKeyTime = now;
}

namespace {

// Shift keeps a stroke on one axis, chosen by the first movement and chosen
// again when the pointer comes back near the point where it was fixed.
struct ShiftConstraint {
    int16_t axis = 0; // 0 none, 1 horizontal, 2 vertical
    int16_t anchorX = 0;
    int16_t anchorY = 0;

    void Apply(PaintToolRecord* rec, bool shift)
    {
        if (!shift) {
            axis = 0;
            return;
        }
        if (axis == 0) {
            anchorX = rec->x;
            anchorY = rec->y;
            int32_t dx = std::abs(rec->x - rec->prevX);
            int32_t dy = std::abs(rec->y - rec->prevY);
            axis = dy < dx ? 1 : dy > dx ? 2 : 0;
        } else if (std::abs(rec->x - anchorX) <= kAnchorReach && std::abs(rec->y - anchorY) <= kAnchorReach) {
            int32_t dx = std::abs(rec->x - anchorX);
            int32_t dy = std::abs(rec->y - anchorY);
            if (dy < dx) {
                axis = 1;
                rec->prevY = anchorY;
            } else if (dy > dx) {
                axis = 2;
                rec->prevX = anchorX;
            }
            rec->x = anchorX;
            rec->y = anchorY;
        }
        if (axis == 1)
            rec->y = rec->prevY;
        else if (axis == 2)
            rec->x = rec->prevX;
    }
};

void ReadPointer(PaintToolRecord* rec)
{
    UpdateDragReadout(0);
    AutoScrollAtCursor();
    POINT p;
    GetCursorPos(&p);
    HWND view = ActiveViewWindow();
    if (view != 0)
        ScreenToClient(view, &p);
    WindowToPixelPoint(&p);
    rec->x = p.x;
    rec->y = p.y;
}

// Shows the part of the map that lies in the document rectangle strip.
void ShowStrip(PaintToolRecord* rec, LongRect strip, const ScreenPaletteBit& bit)
{
    RECT pixels;
    rec->map->RectFromMardelSpace(&pixels, &strip);
    bit.Show(true);
    ShowPaintToolRect(&pixels, rec);
    bit.Show(false);
}

// Shows the strips the map gained on its left or right, then above or below,
// each across the whole new map.
void ShowGrownStrips(PaintToolRecord* rec, const LongRect& old, const ScreenPaletteBit& bit)
{
    LongRect now;
    rec->map->GetBound(&now);
    LongRect strip = now;
    if (now.left < old.left) {
        strip.right = old.left;
        ShowStrip(rec, strip, bit);
    } else if (now.right > old.right) {
        strip.left = old.right;
        ShowStrip(rec, strip, bit);
    }
    strip = now;
    if (now.top < old.top) {
        strip.bottom = old.top;
        ShowStrip(rec, strip, bit);
    } else if (now.bottom > old.bottom) {
        strip.top = old.bottom;
        ShowStrip(rec, strip, bit);
    }
}

void GrowForStep(PaintToolRecord* rec, const ScreenPaletteBit& bit)
{
    if (rec->growOn == 0 || (GetAppGlobalShort(kAutoGrowVariable) == 0 && !GrowOnce()))
        return;
    LongRect old;
    rec->map->GetBound(&old);
    int16_t x = rec->x, y = rec->y;
    if (GrowPaintMap(rec, rec->growMargin, rec->growMargin, rec->map, rec->maskMap, rec->patternMap) != 0) {
        MessageBeep(1);
        rec->growOn = 0;
        return;
    }
    rec->prevX = static_cast<int16_t>(rec->prevX + (rec->x - x));
    rec->prevY = static_cast<int16_t>(rec->prevY + (rec->y - y));
    if (GetAppGlobalShort(kMapGrownVariable) != 0)
        ShowGrownStrips(rec, old, bit);
}

// The step's drawing target: the mask when the tool collects its stroke.
COffscrnPixMap* StepTarget(PaintToolRecord* rec)
{
    return rec->maskMap != nullptr ? rec->maskMap : rec->map;
}

void BeginPaintToolStep(PaintToolRecord* rec)
{
    StepTarget(rec)->BeginOffscreen();
    DrawPort* own = static_cast<DrawPort*>(rec->map->port);
    if (own != nullptr && own->penMode != 0 && LivePortProcs() != nullptr)
        LivePortProcs()->setPenMode(own->penMode);
}

void EndPaintToolStep(PaintToolRecord* rec)
{
    StepTarget(rec)->EndOffscreen();
}

} // namespace

int16_t TrackPaintTool(int16_t tool, int16_t x, int16_t y)
{
    COffscrnPixMap* map = EditedPaintMap();
    if (map == nullptr)
        return 0;
    MatchPaintDepthToColors();
    gCachedDepth = map->GetPixelDepth();
    PaintToolRecord rec = {};
    rec.x = static_cast<int16_t>(WindowToPixelH(x));
    rec.y = static_cast<int16_t>(WindowToPixelV(y));
    rec.prevX = rec.x;
    rec.prevY = rec.y;
    rec.growOn = 1;
    rec.map = map;
    rec.tool = tool;

    PaintToolProcTable* table = ThePaintToolProcTable();
    int16_t first = PaintToolFirstSlot(tool);
    if (table == nullptr || first < 0) {
        MessageBeep(0);
        return 0;
    }
    PaintToolProc begin = table->tools[first];
    PaintToolProc step = table->tools[first + 1];
    PaintToolProc end = table->tools[first + 2];

    ScreenPaletteBit bit;
    bit.Take();
    int16_t result = begin != nullptr ? begin(&rec) : 0;
    if (result != 0) {
        if (end != nullptr)
            end(&rec);
        bit.Show(true);
        return result;
    }
    if (table->resetWords != nullptr)
        table->resetWords(&rec);
    if (!IsChangedRectEmpty(rec.changed)) {
        ShowGrown(rec.changed, &rec, bit);
        UpdateActualSize(rec);
    }

    ShiftConstraint shift;
    while ((PumpMessagesUntilClick() == 1 || rec.keepRunning != 0) && result == 0) {
        if (table->stepSizeKeys != nullptr)
            table->stepSizeKeys(&rec);
        SetToolCursor(PackPoint(rec.x, rec.y));
        ReadPointer(&rec);
        shift.Apply(&rec, (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0);
        if (rec.x != rec.prevX || rec.y != rec.prevY || rec.stepAlways != 0) {
            GrowForStep(&rec, bit);
            BeginPaintToolStep(&rec);
            result = step != nullptr ? step(&rec) : 0;
            EndPaintToolStep(&rec);
            UpdateActualSize(rec);
            rec.prevX = rec.x;
            rec.prevY = rec.y;
        } else {
            rec.changed = {0, 0, 0, 0};
        }
        if (!IsChangedRectEmpty(rec.changed))
            ShowGrown(rec.changed, &rec, bit);
    }
    if (table->done != nullptr)
        table->done(&rec);
    if (end != nullptr)
        result = end(&rec);
    SetGrowOnce(false);
    UpdateActualSize(rec);
    bit.Show(true);
    return result;
}
