// Hit testing by drawing into a probe, and the layer searches built on it.
#include "document/hit_test.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/input_state.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_attributes.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "render/drawing_session.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "paint/paint_object_data.h"
#include "shapes/pointedit/curve_hit.h"
#include "shapes/pointedit/point_edit_list.h"
#include "shapes/pointedit/point_marks.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr int32_t kVarHitTesting = 1;
constexpr int32_t kVarWireFrame = 51;
constexpr int32_t kVarStartPosition = 92;
constexpr int32_t kVarCompanionTest = 94;
constexpr int32_t kVarEditFlags = 230;
constexpr int32_t kVarFrameWindow = 257;
constexpr int32_t kVarLastHitPoint = 311;
constexpr uint8_t kEditFlagAllLayers = 0x01;
constexpr int16_t kProbeSize = 10;
constexpr int16_t kVerbFrame = 1;
constexpr int16_t kVerbFrameAndFill = 3;
constexpr int16_t kTabFillPattern = 3;
constexpr int32_t kNotPreferred = static_cast<int32_t>(0x80000000u);
constexpr Fixed kContainerSlop = 2 * 65536;

// The start layer marker: 0 = the top layer, else start layer + 1.
int16_t gStartLayerMarker = 0;

struct HitProbe {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ oldBitmap;
    HGDIOBJ oldBrush;
    HGDIOBJ oldPen;
    int16_t x;
    int16_t y;
    COLORREF before;
};

bool NewHitProbe(HitProbe* probe, int16_t x, int16_t y)
{
    *probe = HitProbe{};
    HWND frame = static_cast<HWND>(GetAppGlobalShort(kVarFrameWindow));
    HDC frameDC = GetDC(frame);
    probe->dc = CreateCompatibleDC(0);
    // Without the frame's DC (no frame window yet) a monochrome probe still
    // tells black from white.
    HDC model = frameDC ? frameDC : probe->dc;
    probe->bitmap = probe->dc ? CreateCompatibleBitmap(model, kProbeSize, kProbeSize) : HBITMAP(0);
    if (frameDC)
        ReleaseDC(frame, frameDC);
    if (!probe->dc || !probe->bitmap) {
        if (probe->dc)
            DeleteDC(probe->dc);
        if (probe->bitmap)
            DeleteObject(probe->bitmap);
        return false;
    }
    probe->oldBitmap = SelectObject(probe->dc, probe->bitmap);
    probe->x = x;
    probe->y = y;
    return true;
}

// The probe's first pixel is the click point; it starts white.
void ResetHitProbe(HitProbe* probe)
{
    SetWindowOrg(probe->dc, probe->x, probe->y);
    probe->oldBrush = SelectObject(probe->dc, GetStockObject(WHITE_BRUSH));
    probe->oldPen = SelectObject(probe->dc, GetStockObject(WHITE_PEN));
    Rectangle(probe->dc, probe->x - 1, probe->y - 1, probe->x + kProbeSize, probe->y + kProbeSize);
    probe->before = GetPixel(probe->dc, probe->x, probe->y);
}

void FreeHitProbe(HitProbe* probe)
{
    SelectObject(probe->dc, probe->oldPen);
    SelectObject(probe->dc, probe->oldBrush);
    SelectObject(probe->dc, probe->oldBitmap);
    DeleteObject(probe->bitmap);
    DeleteDC(probe->dc);
}

// The probe's replacement port procedures: everything black, copied, with a
// wider pen; the saved table is the one linked from slot 0.
PortProcTable* SavedProcs()
{
    return LivePortProcs()->link;
}

ColorStruct ProbeBlack()
{
    ColorStruct black = {};
    black.flags = 0x8000;
    return black;
}

void ProbeForeColor(const ColorStruct*)
{
    ColorStruct black = ProbeBlack();
    SavedProcs()->setForeColor(&black);
    DrawPort* port = CurrentPort();
    HDC dc = port ? LoadPortField<HDC>(&port->dc) : HDC(0);
    if (dc)
        SetTextColor(dc, RGB(0, 0, 0));
}

void ProbeBackColor(const ColorStruct*)
{
    ColorStruct black = ProbeBlack();
    SavedProcs()->setBackColor(&black);
}

void ProbePenMode(int16_t)
{
    SavedProcs()->setPenMode(0);
}

void ProbePenSize(Fixed h, Fixed)
{
    Fixed wide = h + WindowLengthToDocH(4);
    SavedProcs()->setPenSize(wide, wide);
}

void ProbeFillPatternIndex(int16_t)
{
    SavedProcs()->setFillPatternIndex(kTabFillPattern);
}

HookBeginObjectProc gSavedBeginObject = nullptr;

int16_t ProbeBeginObjectFilled(int16_t object)
{
    if (gSavedBeginObject)
        gSavedBeginObject(object);
    return kVerbFrameAndFill;
}

bool HitTestByPixels(int16_t x, int16_t y, int16_t object)
{
    HitProbe probe;
    if (!NewHitProbe(&probe, x, y))
        return false;
    ResetHitProbe(&probe);
    SetDrawingDC(probe.dc, 1, 0);
    SetAppGlobalShort(kVarHitTesting, 1);
    DrawHookTable* hooks = LiveDrawHooks();
    if (hooks && hooks->acceptObject && hooks->acceptObject(object)) {
        bool tab = TabKeyDown() != 0;
        PortProcTable* procs = SavePortProcs();
        if (procs) {
            procs->setForeColor = ProbeForeColor;
            procs->setBackColor = ProbeBackColor;
            procs->setPenMode = ProbePenMode;
            procs->setPenSize = ProbePenSize;
            if (tab)
                procs->setFillPatternIndex = ProbeFillPatternIndex;
        }
        DrawHookTable* patched = tab ? SaveDrawHooks() : nullptr;
        if (patched) {
            gSavedBeginObject = patched->link->beginObject;
            patched->beginObject = ProbeBeginObjectFilled;
        }
        DrawHookTable* live = LiveDrawHooks();
        int16_t verb = live->beginObject(object);
        int16_t drawn = IsObjectInPointEdit(object) ? kVerbFrame : tab ? kVerbFrameAndFill : verb;
        DrawObjectByKind(drawn, object);
        live->endObject(verb, object);
        if (patched)
            RestoreDrawHooks();
        if (procs)
            RestorePortProcs();
    }
    SetAppGlobalShort(kVarHitTesting, 0);
    FinishDrawing(1);
    bool hit = GetPixel(probe.dc, x, y) != probe.before;
    FreeHitProbe(&probe);
    return hit;
}

void StoreLastHitPoint(const LongPt& p)
{
    std::memcpy(AppGlobalAddress(kVarLastHitPoint), &p, sizeof p);
}

bool PointInWidened(const LongPt& p, int16_t object, Fixed slop)
{
    LongRect r;
    GetObjectLongRect(&r, object);
    r.left -= slop;
    r.top -= slop;
    r.right += slop;
    r.bottom += slop;
    return LongPtInLongRect(&p, &r) != 0;
}

// Tests `object` hiding nothing of the recursion's depth from damage.
int16_t HitTest(int16_t x, int16_t y, int16_t object, const LongPt& p, int32_t depth)
{
    if (object < 2 || !IsObjectIdInUse(object) || depth > 512)
        return 0;
    const ObjectRecord* r = GetObjectRecord(object);
    uint8_t kind = r->kind;
    bool composite = kind == kKindContainer && (r->flags & kObjectCompositePath) != 0;
    if (kind == kKindText || kind == kKindPaint)
        return PointInWidened(p, object, 0) ? 1 : 0;
    if (kind == kKindContainer && !composite) {
        if (r->toolCode == 0 && r->effectData != 0 && r->linked != 0)
            return PointInWidened(p, object, kContainerSlop) ? 1 : 0;
        int16_t count = GetChildObject(object, -1);
        for (int16_t i = 0; i < count; ++i) {
            int16_t child = GetChildObject(object, i);
            if (child == object || !IsObjectIdInUse(child))
                continue;
            if (PointInWidened(p, child, kContainerSlop) && HitTest(x, y, child, p, depth + 1))
                return static_cast<int16_t>(i + 1);
        }
        return 0;
    }
    if (HitTestByPixels(x, y, object))
        return 1;
    // A curve in point editing is also hit on its selected anchors' control
    // lines, which are not part of its drawing.
    if ((kind == kKindBezier || composite) && IsObjectInPointEdit(object)) {
        int16_t hit = 0;
        int32_t t = 0;
        const void* block = GetObjectDataPtr(object);
        int32_t size = static_cast<int32_t>(GetObjectRecord(object)->dataSize);
        if (HitBezierCurve(x, y, object, block, size, &hit, &t) != 0)
            return 1;
    }
    return 0;
}

// The object tested for g: its companion instead when the companion test is
// on (the companion then takes g's pen and, outside wire-frame display,
// patterns that draw it).
int16_t TestedObject(int16_t g)
{
    ObjectRecord* r = GetObjectRecord(g);
    int16_t companion = r->companion;
    if (companion == 0 || !IsObjectIdInUse(companion) || r->kind == kKindPolygon
        || GetAppGlobalShort(kVarCompanionTest) == 0)
        return g;
    ObjectRecord* c = GetObjectRecord(companion);
    r = GetObjectRecord(g);
    c->penWidth = r->penWidth;
    c->penHeight = r->penHeight;
    c->penWidthFrac = r->penWidthFrac;
    c->penHeightFrac = r->penHeightFrac;
    if (GetAppGlobalShort(kVarWireFrame) == 0) {
        c->penPattern = 255;
        c->fillPattern = 255;
    }
    return companion;
}

// The list of a layer and its entry count (the live count for the current one).
const uint16_t* LayerSlots(int16_t layer, int32_t* entries)
{
    *entries = 0;
    LayerRecord* record = GetLayerRecord(layer);
    if (!record || !record->objectList)
        return nullptr;
    int32_t count = layer == CurrentLayer() ? CurrentLayerLiveEntries() : record->entries;
    if (GetHandleSize(record->objectList) < count * 2)
        return nullptr;
    *entries = count;
    return static_cast<const uint16_t*>(LockDocumentHandle(record->objectList));
}

int32_t SearchLayerAtPoint(int16_t x, int16_t y, int16_t layer)
{
    int32_t entries = 0;
    if (!LayerSlots(layer, &entries))
        return kNotPreferred | 0xFFFF;
    int32_t start = GetAppGlobalShort(kVarStartPosition);
    if (start == 0 || start >= entries)
        start = entries - 1;
    bool anyPointEdit = AnySelectedInPointEdit() != 0;
    LongPt p;
    PointToLongPt(x, y, &p);
    DrawPort* port = CurrentPort();
    Fixed scaleH = port ? LoadPortField<Fixed>(&port->viewScaleH) : 65536;
    Fixed scaleV = port ? LoadPortField<Fixed>(&port->viewScaleV) : 65536;
    bool rotated = port && port->rotationOn;
    int32_t remembered = -1;
    for (int32_t n = start; n >= 1; --n) {
        const uint16_t* slots = LayerSlots(layer, &entries);
        if (!slots || n >= entries)
            break;
        int16_t g = static_cast<int16_t>(slots[n]);
        if (g < 2 || !IsObjectIdInUse(g))
            continue;
        LongRect r;
        GetObjectLongRect(&r, g);
        RECT handles;
        if (IsObjectInPointEdit(g) && GetPointHandlesRect(g, &handles)) {
            // The handles' window rectangle is taken as it stands.
            LongRect h{handles.top * 65536, handles.left * 65536, handles.bottom * 65536, handles.right * 65536};
            UnionLongRect(&r, &h, &r);
        }
        const ObjectRecord* rec = GetObjectRecord(g);
        Fixed tolH = static_cast<Fixed>((static_cast<int64_t>(rec->penWidth + 1) * scaleH) / 2) + 65536;
        Fixed tolV = static_cast<Fixed>((static_cast<int64_t>(rec->penHeight + 1) * scaleV) / 2) + 65536;
        r.left -= tolH;
        r.right += tolH;
        r.top -= tolV;
        r.bottom += tolV;
        if (!rotated && !LongPtInLongRect(&p, &r))
            continue;
        int16_t tested = TestedObject(g);
        StoreLastHitPoint(p);
        if (HitTest(x, y, tested, p, 0) == 0)
            continue;
        if (!anyPointEdit || IsObjectInPointEdit(g))
            return n;
        if (remembered == -1)
            remembered = n;
    }
    return kNotPreferred | (remembered & 0xFFFF);
}

} // namespace

int16_t HitTestObject(int16_t x, int16_t y, int16_t object)
{
    LongPt p;
    PointToLongPt(x, y, &p);
    StoreLastHitPoint(p);
    return HitTest(x, y, object, p, 0);
}

int16_t FindObjectAtPoint(int16_t x, int16_t y)
{
    return static_cast<int16_t>(SearchLayerAtPoint(x, y, CurrentLayer()) & 0xFFFF);
}

int16_t ObjectAtLayerPosition(int16_t layer, int16_t position)
{
    int32_t entries = 0;
    const uint16_t* slots = LayerSlots(layer, &entries);
    if (position < 1 || !slots || position >= entries)
        return -1;
    return static_cast<int16_t>(slots[position]);
}

int16_t GetObjectAtPoint(int16_t x, int16_t y)
{
    int16_t layer = CurrentLayer();
    int16_t position = static_cast<int16_t>(SearchLayerAtPoint(x, y, layer) & 0xFFFF);
    return ObjectAtLayerPosition(layer, position);
}

int16_t FindObjectAtPointInLayers(int16_t x, int16_t y, int16_t* layer)
{
    int16_t current = CurrentLayer();
    SaveLayerObjectList(current);
    bool allLayers = (GetAppGlobalByte(kVarEditFlags) & kEditFlagAllLayers) != (TabKeyDown() ? 1 : 0);
    if (!allLayers) {
        if (layer)
            *layer = current;
        return FindObjectAtPoint(x, y);
    }
    int16_t from = gStartLayerMarker != 0 ? static_cast<int16_t>(gStartLayerMarker - 1)
                                          : static_cast<int16_t>(LayerCount() - 1);
    int32_t answer = kNotPreferred | 0xFFFF;
    int16_t ended = 0;
    for (int16_t index = from; index >= 0; --index) {
        LayerRecord* record = GetLayerRecord(index);
        if (!record || !record->active)
            continue;
        answer = SearchLayerAtPoint(x, y, index);
        SetAppGlobalShort(kVarStartPosition, 0);
        ended = index;
        if (answer >= 0)
            break;
        ended = 0;
    }
    if (ended != current)
        SetMultiLayerSelection(true);
    if (layer)
        *layer = ended;
    return static_cast<int16_t>(answer & 0xFFFF);
}

int16_t FindNextObjectAtPoint(int16_t x, int16_t y, int16_t* layer)
{
    int16_t below = 0;
    int16_t count = GetSelectionState() == kSelectionNone ? 0 : CountSelected();
    for (int16_t i = 0; i < count && below == 0; ++i) {
        int16_t object = GetSelectedObject(i);
        if (object > 1 && IsObjectIdInUse(object) && HitTestObject(x, y, TestedObject(object)) != 0)
            below = object;
    }
    if (below != 0) {
        int16_t start = static_cast<int16_t>(GetObjectRecord(below)->zIndex - 1);
        // The layer records must hold the current layer's live count.
        SaveLayerObjectList(CurrentLayer());
        int16_t startLayer = FindLayerOfObject(below);
        if (start <= 0) {
            start = 0;
            --startLayer;
        }
        int16_t answer = -1;
        if (startLayer >= 0) {
            SetAppGlobalShort(kVarStartPosition, start);
            gStartLayerMarker = static_cast<int16_t>(startLayer + 1);
            answer = FindObjectAtPointInLayers(x, y, layer);
        }
        SetAppGlobalShort(kVarStartPosition, 0);
        gStartLayerMarker = 0;
        if (answer != -1)
            return answer;
    }
    return FindObjectAtPointInLayers(x, y, layer);
}

bool CanDragHandleAt(POINT point)
{
    if (GetSelectionState() == kSelectionNone || HitAnySelectionHandle(point) == 0)
        return false;
    int16_t owner = FindObjectByHandleHit(kSelectionObject, point);
    if (owner < 2 || !IsObjectIdInUse(owner))
        return false;
    const ObjectRecord* r = GetObjectRecord(owner);
    if (r->kind == kKindText)
        return true;
    if (r->kind != kKindPaint || r->dataSize < sizeof(PaintObjectData))
        return false;
    PaintObjectData header;
    std::memcpy(&header, GetObjectDataPtr(owner), sizeof header);
    return header.info.biBitCount == 1;
}
