// The object-draw table's storage, its save and restore, the kind dispatch and
// the drag-visibility pair.
#include "render/object_draw_table.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "document/object_table.h"
#include "paint/paint_object_kind.h"
#include "render/port_procs.h"
#include "render/state_procs.h"
#include "shapes/kinds/composite_paths.h"

namespace {

constexpr int32_t kAppGlobalObjectDrawTable = 287;
constexpr int32_t kAppGlobalToolOutput = 315;
constexpr int32_t kAppGlobalDragFeedback = 156;

// Never written after start-up, never moves: tools keep its address.
ObjectDrawTable gLiveTable;

const ObjectDrawTable kDefaultTable = {
    nullptr,
    {
        ObjDrawText,
        ObjDrawLine,
        ObjDrawRect,
        ObjDrawRoundRect,
        ObjDrawOval,
        ObjDrawArc,
        ObjDrawBezier,
        ObjDrawPolygon,
        ObjDrawSmoothPolygon,
        ObjDrawPixMap,
        ObjDrawPicture,
        ObjDrawMetafile,
        ObjDrawExternal,
        ObjDrawGroup,
        ObjDrawAttachedChain,
        ObjDrawCompositePath,
    },
};

} // namespace

ObjectDrawTable* LiveObjectDrawProcs()
{
    return &gLiveTable;
}

ObjectDrawTable DefaultObjectDrawProcs()
{
    return kDefaultTable;
}

void CopyDefaultObjectDrawProcs(ObjectDrawTable* table)
{
    if (!table)
        return;
    ObjectDrawTable* link = table->link;
    *table = kDefaultTable;
    table->link = link;
}

void InitObjectDrawProcs()
{
    gLiveTable = kDefaultTable;
    SetAppGlobalLong(kAppGlobalObjectDrawTable, reinterpret_cast<intptr_t>(&gLiveTable));
}

ObjectDrawTable* SaveObjectDrawProcs()
{
    return static_cast<ObjectDrawTable*>(SaveProcTable(&gLiveTable, sizeof gLiveTable));
}

void RestoreObjectDrawProcs()
{
    RestoreProcTable(&gLiveTable, sizeof gLiveTable);
}

int ObjectDrawSlotOf(int16_t object)
{
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return 0;
    if (IsMonoPaintObject(object))
        return kDrawSlotPixMap;
    const ObjectRecord* record = GetObjectRecord(object);
    switch (record->kind) {
    case kKindText: return kDrawSlotText;
    case kKindLine: return kDrawSlotLine;
    case kKindRectangle: return kDrawSlotRect;
    case kKindRoundRect: return kDrawSlotRoundRect;
    case kKindOval: return kDrawSlotOval;
    case kKindArc: return kDrawSlotArc;
    case kKindBezier: return kDrawSlotBezier;
    case kKindPolygon: return (record->flags & kObjectSmoothed) ? kDrawSlotSmoothPolygon : kDrawSlotPolygon;
    case kKindPaint: return kDrawSlotPixMap;
    case kKindPicture: return kDrawSlotPicture;
    case kKindMetafile: return kDrawSlotMetafile;
    case kKindExternal: return kDrawSlotExternal;
    case kKindContainer: return IsCompositePath(object) ? kDrawSlotCompositePath : kDrawSlotGroup;
    default: return 0;
    }
}

int32_t DrawObjectByKind(int16_t verb, int16_t object)
{
    int slot = ObjectDrawSlotOf(object);
    if (slot == 0)
        return 0;
    if (GetAppGlobalShort(kAppGlobalToolOutput) != 0)
        SpinBusyCursor();
    ObjectDrawProc proc = ObjectDrawSlot(&gLiveTable, slot);
    return proc ? proc(verb, object) : 0;
}

int32_t ObjDrawNoOp(int16_t, int16_t)
{
    return 0;
}

namespace {

constexpr uint8_t kDragPenPattern = 5;
constexpr uint16_t kWhiteChannel = 65535;

// A pattern shows when it has bits set or the object's back colour is not white.
bool PatternShows(int16_t index, const ObjectRecord* record)
{
    uint8_t bits[8] = {};
    GetPatternBits(bits, index);
    for (uint8_t b : bits) {
        if (b != 0)
            return true;
    }
    uint16_t back[3];
    std::memcpy(back, record->backColor, sizeof back);
    return back[0] != kWhiteChannel || back[1] != kWhiteChannel || back[2] != kWhiteChannel;
}

} // namespace

void GetObjectPenFill(ObjectPenFillSave* save, int16_t object)
{
    if (!save || GetAppGlobalShort(kAppGlobalDragFeedback) == 0)
        return;
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return;
    ObjectRecord* record = GetObjectRecord(object);
    save->penWidth = record->penWidth;
    save->penHeight = record->penHeight;
    save->penWidthFrac = record->penWidthFrac;
    save->penHeightFrac = record->penHeightFrac;
    if (record->kind == kKindContainer)
        return;
    bool paint = IsPaintObject(object) != 0;
    uint8_t fillIndex = record->fillPattern;
    uint8_t penIndex = record->penPattern;
    bool fillShows = !paint && fillIndex != 0 && PatternShows(fillIndex, record);
    bool penSized = save->penWidth != 0 || save->penHeight != 0 || save->penWidthFrac != 0
                    || save->penHeightFrac != 0;
    // GetPatternBits may reach other records; fetch ours again before writing.
    record = GetObjectRecord(object);
    bool penShows = !paint && penIndex != 0 && PatternShows(penIndex, record) && penSized;
    save->penPattern = penIndex;
    if (fillShows || penShows)
        return;
    record->penWidth = 1;
    record->penHeight = 1;
    record->penWidthFrac = 0;
    record->penHeightFrac = 0;
    record->penPattern = kDragPenPattern;
}

void SetObjectPenFill(const ObjectPenFillSave* save, int16_t object)
{
    if (!save || GetAppGlobalShort(kAppGlobalDragFeedback) == 0)
        return;
    if (!CurrentObjectTableBase() || !IsObjectIdInUse(object))
        return;
    ObjectRecord* record = GetObjectRecord(object);
    if (record->kind == kKindContainer)
        return;
    record->penWidth = save->penWidth;
    record->penHeight = save->penHeight;
    record->penWidthFrac = save->penWidthFrac;
    record->penHeightFrac = save->penHeightFrac;
    record->penPattern = static_cast<uint8_t>(save->penPattern);
}
