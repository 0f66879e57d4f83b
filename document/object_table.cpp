// The object table: record addressing over 64 KB pieces, growth, the free
// chain, and creating records with the current attributes.
#include "document/object_table.h"

#include <cstring>

#include "core/alerts.h"
#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/memory.h"
#include "document/free_id_index.h"
#include "document/layer_lists.h"
#include "document/object_attributes.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_helpers.h"
#include "shapes/kinds/arrow_styles.h"
#include "shapes/kinds/object_arrows.h"
#include "shapes/kinds/object_styles.h"

namespace {

// Program variables read when a record is created.
constexpr int32_t kVarDrawMode = 3;
constexpr int32_t kVarPenPattern = 4;
constexpr int32_t kVarTextAttributes = 8;
constexpr int32_t kVarPenHeight = 36;
constexpr int32_t kVarPenWidth = 37;
constexpr int32_t kVarBackColor = 41;
constexpr int32_t kVarForeColor = 42;
constexpr int32_t kVarArrowEnds = 106;
constexpr int32_t kVarCurrentArrowhead = 95;
constexpr int32_t kVarCurrentDash = 123;
constexpr size_t kArrowRecordSize = 30;
constexpr size_t kArrowStateSize = 32;
// "No memory for more or larger objects!" and "No memory for text object!"
constexpr int32_t kAlertNoObjectMemory = 5;
constexpr int32_t kGrowTableLocation = -5001;
constexpr int32_t kAlertNoTextMemory = 6;
constexpr int32_t kTextDataLocation = -5002;
constexpr int32_t kVarPenWidthFrac = 121;
constexpr int32_t kVarPenHeightFrac = 122;
constexpr int32_t kVarFillIndex = 153;

constexpr int32_t kTextAttributesSize = 38;
constexpr int32_t kContainerInitialData = 10;
constexpr int32_t kArcDataSize = 48;

uint8_t* gTableBase = nullptr;
int32_t gTableBytes = 0;  // the table handle's size when its address was taken

uint8_t* RecordAddress(uint8_t* base, int32_t id)
{
    return base + id / kRecordsPerPiece * kTablePieceBytes + id % kRecordsPerPiece * 86;
}

void CopyColor(uint16_t* out, int32_t variable)
{
    const uint8_t* place = AppGlobalAddress(variable);
    if (place)
        std::memcpy(out, place, 6);
    else
        std::memset(out, 0, 6);
}

void SetColor(uint16_t* out, uint16_t value)
{
    out[0] = out[1] = out[2] = value;
}

// The common part of a fresh record: current pen fractions, mode, patterns and
// colours; no data, no links. Integer bounds and zIndex are left alone.
void InitCommonFields(ObjectRecord* r, uint8_t kind)
{
    std::memset(r->boundsFrac, 0, sizeof r->boundsFrac);
    r->kind = kind;
    r->penWidthFrac = static_cast<uint8_t>(GetAppGlobalShort(kVarPenWidthFrac));
    r->penHeightFrac = static_cast<uint8_t>(GetAppGlobalShort(kVarPenHeightFrac));
    r->drawMode = static_cast<uint8_t>(GetAppGlobalShort(kVarDrawMode));
    r->penPattern = static_cast<uint8_t>(GetAppGlobalShort(kVarPenPattern));
    r->fillPattern = static_cast<uint8_t>(GetAppGlobalShort(kVarFillIndex));
    r->parent = 0;
    r->dataOffset = 0;
    r->dataBlock = 0;
    r->dataSize = 0;
    r->param3 = 1;
    r->linked = r->companion = r->nextAttached = r->effectData = 0;
    r->flags = 0;
    CopyColor(r->foreColor, kVarForeColor);
    CopyColor(r->backColor, kVarBackColor);
    r->colorPair = r->rotation = r->attachFlag = 0;
    r->reserved70 = 0;
    r->linkOffset[0] = r->linkOffset[1] = 0;
    r->toolCode = 0;
}

// The document's current arrowhead style (30 bytes) into out; false when
// the index names no entry of the table.
bool CurrentArrowhead(uint8_t* out)
{
    int16_t index = GetAppGlobalShort(kVarCurrentArrowhead);
    if (index < 0 || index >= kArrowStyleTableCount)
        return false;
    std::memcpy(out, GetArrowStyleTable() + index, kArrowRecordSize);
    return true;
}

// A text object's data: the current text attributes with bytes 18 to 37
// cleared. False when the data cannot be stored.
bool InitTextData(int16_t id)
{
    uint8_t attributes[kTextAttributesSize] = {};
    const uint8_t* current = AppGlobalAddress(kVarTextAttributes);
    if (current)
        std::memcpy(attributes, current, 18);
    int16_t result = SetObjectData(id, attributes, kTextAttributesSize);
    return result == 1 && MemError() == 0;
}

// An arc's 48 bytes: arrowhead state whose label font and face follow the
// current text attributes, the arrow-ends value at +30, the rest cleared.
int16_t InitArcData(int16_t id)
{
    uint8_t data[kArcDataSize] = {};
    CurrentArrowhead(data);
    data[24] = 0;
    const uint8_t* text = AppGlobalAddress(kVarTextAttributes);
    if (text) {
        std::memcpy(data + 22, text, 2);
        data[25] = text[4];
    }
    int16_t ends = GetAppGlobalShort(kVarArrowEnds);
    std::memcpy(data + 30, &ends, 2);
    return SetObjectData(id, data, kArcDataSize) == 1 ? 0 : -1;
}

void BecomeEmptyRectangle(int16_t id)
{
    ReleaseObjectData(id);
    ObjectRecord* r = GetObjectRecord(id);
    r->kind = kKindRectangle;
    r->dataOffset = r->dataBlock = 0;
    r->dataSize = 0;
}

} // namespace

void* MakeCurrentObjectTable()
{
    Handle table = ObjectTableHandle();
    gTableBase = static_cast<uint8_t*>(LockDocumentHandle(table));
    gTableBytes = gTableBase ? GetHandleSize(table) : 0;
    return gTableBase;
}

void* CurrentObjectTableBase()
{
    return gTableBase;
}

ObjectRecord* GetObjectRecord(int16_t id)
{
    return reinterpret_cast<ObjectRecord*>(RecordAddress(gTableBase, id));
}

bool IsObjectIdInUse(int16_t id)
{
    // The count comes from the document; the record must also lie inside the
    // table's memory (a damaged or half-read document can claim more).
    return gTableBase && id >= 0 && id < ObjectCount()
           && RecordAddress(gTableBase, id) + 86 <= gTableBase + gTableBytes;
}

int16_t ForEachObjectRecord(ObjectRecordProc proc, intptr_t data)
{
    if (!proc || !gTableBase)
        return 1;
    int16_t count = ObjectCount();
    uint8_t* at = gTableBase + 86;
    for (int32_t id = 1; id < count && IsObjectIdInUse(static_cast<int16_t>(id)); ++id) {
        if (proc(static_cast<int16_t>(id), reinterpret_cast<ObjectRecord*>(at), data) != 0)
            return 1;
        // After the last slot of a piece the next record starts the next piece.
        at += id % kRecordsPerPiece == kRecordsPerPiece - 1 ? 90 : 86;
    }
    return 0;
}

int16_t GrowObjectTable()
{
    int16_t capacity = ObjectCapacity();
    if (capacity >= kObjectTableLimit)
        return 1;
    int16_t grown = capacity >= kObjectTableLimit - kObjectTableGrowth
                        ? kObjectTableLimit
                        : static_cast<int16_t>(capacity + kObjectTableGrowth);
    LayerRecord* layer = GetLayerRecord(CurrentLayer());
    if (layer && layer->objectList) {
        Handle list = layer->objectList;
        int32_t held = GetHandleSize(list);
        int16_t error = SetHandleSizeByRef(&list, grown * 2);
        if (error != 0) {
            AlertByNumber(kAlertNoObjectMemory, error, kGrowTableLocation);
            return 1;
        }
        // The new slots hold no id, so a search past the live entries finds none.
        auto* slots = static_cast<uint8_t*>(LockDocumentHandle(list));
        if (slots && held >= 0 && held < grown * 2)
            std::memset(slots + held, 0, static_cast<size_t>(grown * 2 - held));
    }
    Handle table = ObjectTableHandle();
    if (!table)
        return 1;
    int16_t error = SetHandleSizeByRef(&table, ObjectTableBytes(grown));
    if (error != 0) {
        AlertByNumber(kAlertNoObjectMemory, error, kGrowTableLocation);
        return 1;
    }
    SetObjectCapacity(grown);
    if (!MakeCurrentObjectTable())
        return 1;
    // New records start cleared, so a fresh id has empty bounds and no data.
    int32_t from = ObjectTableBytes(capacity);
    std::memset(gTableBase + from, 0, static_cast<size_t>(ObjectTableBytes(grown) - from));
    return 0;
}

void RebuildFreeObjectList()
{
    int16_t head = 0;
    int16_t free = 0;
    for (int32_t id = ObjectCount() - 1; id >= 2; --id) {
        SpinBusyCursor();
        if (!IsObjectIdInUse(static_cast<int16_t>(id)))
            continue;
        ObjectRecord* r = GetObjectRecord(static_cast<int16_t>(id));
        if (r->kind != kKindFree)
            continue;
        r->param1 = head;
        head = static_cast<int16_t>(id);
        ++free;
    }
    SetFreeListHead(head);
    SetFreeObjectCount(free);
    ForgetFreeIdIndex();
}

void ReleaseObjectId(int16_t id)
{
    if (!IsObjectIdInUse(id))
        return;
    GetObjectRecord(id)->parent = 0;
    int16_t head = FreeListHead();
    // A head or a link naming no record of the table is a broken chain: it
    // is never followed, only built again from the kinds.
    if (id == head || (head != 0 && !IsObjectIdInUse(head))) {
        RebuildFreeObjectList();
        return;
    }
    bool indexed = TrustFreeIdIndex();
    if (head == 0 || head > id) {
        GetObjectRecord(id)->param1 = head;
        SetFreeListHead(id);
        if (indexed)
            NoteFreeIdAdded(id);
        return;
    }
    // The chain is ascending: the id goes after the last free id below it,
    // found in the index, where the chain agrees with it.
    if (indexed) {
        int16_t before = FreeIdBefore(id);
        int16_t after = FreeIdAfter(before);
        if (before != 0 && GetObjectRecord(before)->param1 == after) {
            if (after == id) {
                RebuildFreeObjectList();
                return;
            }
            GetObjectRecord(before)->param1 = id;
            GetObjectRecord(id)->param1 = after;
            NoteFreeIdAdded(id);
            return;
        }
        ForgetFreeIdIndex();
    }
    int16_t node = head;
    for (;;) {
        int16_t next = GetObjectRecord(node)->param1;
        if (next == 0) {
            GetObjectRecord(node)->param1 = id;
            GetObjectRecord(id)->param1 = 0;
            return;
        }
        if (next <= node || !IsObjectIdInUse(next) || next == id) {
            RebuildFreeObjectList();
            return;
        }
        if (next > id) {
            GetObjectRecord(node)->param1 = id;
            GetObjectRecord(id)->param1 = next;
            return;
        }
        node = next;
    }
}

int16_t NewObjectId()
{
    if (!gTableBase || CheckFreeMemory() != 0)
        return -1;
    RaiseChangeCounter();
    int16_t head = FreeListHead();
    if (FreeObjectCount() != 0 && (head <= 0 || !IsObjectIdInUse(head) || GetObjectRecord(head)->kind != kKindFree))
        RebuildFreeObjectList();
    int16_t id;
    head = FreeListHead();
    if (FreeObjectCount() != 0 && head != 0) {
        id = head;
        SetFreeObjectCount(static_cast<int16_t>(FreeObjectCount() - 1));
        SetFreeListHead(GetObjectRecord(head)->param1);
        NoteFreeIdRemoved(head);
    } else {
        if (ObjectCount() >= ObjectCapacity() && GrowObjectTable() != 0)
            return -1;
        id = ObjectCount();
        SetObjectCount(static_cast<int16_t>(id + 1));
    }
    InsertObjectInLayer(id, static_cast<int16_t>(CurrentLayerLiveEntries() + 1));
    InitObjectRecord(kKindRectangle, id);
    return id;
}

int16_t InitObjectRecord(int16_t kind, int16_t id)
{
    if (!IsObjectIdInUse(id))
        return -1;
    uint8_t k = static_cast<uint8_t>(kind);
    InitCommonFields(GetObjectRecord(id), k);
    if (k == kKindText) {
        ObjectRecord* r = GetObjectRecord(id);
        r->fillPattern = 0;
        r->drawMode = 1;
        r->penWidth = r->penHeight = 0;
        r->penWidthFrac = r->penHeightFrac = 0;
        r->param2 = 0;
        SetColor(r->foreColor, 0);
        SetColor(r->backColor, 0xFFFF);
        if (!InitTextData(id)) {
            AlertByNumber(kAlertNoTextMemory, memFullErr, kTextDataLocation);
            BecomeEmptyRectangle(id);
            return -1;
        }
        return 0;
    }
    ObjectRecord* r = GetObjectRecord(id);
    r->penWidth = static_cast<int8_t>(GetAppGlobalShort(kVarPenWidth));
    r->penHeight = static_cast<int8_t>(GetAppGlobalShort(kVarPenHeight));
    if (k == kKindPicture) {
        r->penWidth = r->penHeight = 1;
        r->penWidthFrac = r->penHeightFrac = 0;
        r->drawMode = 1;
        SetColor(r->foreColor, 0);
        SetColor(r->backColor, 0xFFFF);
    }
    if (k == kKindContainer) {
        r->penPattern = r->fillPattern = 1;
        r->penWidth = r->penHeight = 0;
        r->penWidthFrac = r->penHeightFrac = 0;
        if (AllocObjectData(id, kContainerInitialData) != 1) {
            BecomeEmptyRectangle(id);
            return -1;
        }
        auto* data = static_cast<uint8_t*>(GetObjectDataPtr(id));
        if (!data) {
            BecomeEmptyRectangle(id);
            return -1;
        }
        std::memset(data, 0, kContainerInitialData);
    }
    int16_t ends = GetAppGlobalShort(kVarArrowEnds);
    if (ends != 0 && (k == kKindPolygon || k == kKindBezier)) {
        uint8_t arrows[kArrowStateSize] = {};
        if (CurrentArrowhead(arrows)) {
            std::memcpy(arrows + kArrowRecordSize, &ends, 2);
            StoreObjectArrows(id, arrows);
        }
    }
    int16_t dash = GetAppGlobalShort(kVarCurrentDash);
    if (dash != 0 && AcceptsDash(id))
        SetObjectDashByIndex(id, dash);
    if (k == kKindArc) {
        r = GetObjectRecord(id);
        r->param1 = 0;
        r->param2 = 90;
        return InitArcData(id);
    }
    r = GetObjectRecord(id);
    if (k == kKindRoundRect) {
        r->param1 = r->param2 = 25;
    } else if (k == kKindLine) {
        r->param1 = 0;
        r->param2 = GetAppGlobalShort(kVarArrowEnds);
    } else {
        r->param1 = r->param2 = 0;
    }
    return 0;
}

void GetObjectLongRect(LongRect* out, int16_t id)
{
    if (!out || !IsObjectIdInUse(id))
        return;
    const ObjectRecord* r = GetObjectRecord(id);
    out->left = MakeFixed(r->bounds[0], r->boundsFrac[0]);
    out->top = MakeFixed(r->bounds[1], r->boundsFrac[1]);
    out->right = MakeFixed(r->bounds[2], r->boundsFrac[2]);
    out->bottom = MakeFixed(r->bounds[3], r->boundsFrac[3]);
}

void SetObjectLongRect(LongRect* in, int16_t id)
{
    if (!in || !IsObjectIdInUse(id))
        return;
    ObjectRecord* r = GetObjectRecord(id);
    const Fixed edges[4] = {in->left, in->top, in->right, in->bottom};
    for (int i = 0; i < 4; ++i) {
        r->bounds[i] = static_cast<int16_t>(static_cast<uint32_t>(edges[i]) >> 16);
        r->boundsFrac[i] = static_cast<uint16_t>(edges[i] & 0xFFFF);
    }
}

void MakeLongRect(LongRect* out, RECT* whole, RECT* fraction)
{
    if (!out || !whole || !fraction)
        return;
    out->left = MakeFixed(whole->left, static_cast<uint16_t>(fraction->left));
    out->top = MakeFixed(whole->top, static_cast<uint16_t>(fraction->top));
    out->right = MakeFixed(whole->right, static_cast<uint16_t>(fraction->right));
    out->bottom = MakeFixed(whole->bottom, static_cast<uint16_t>(fraction->bottom));
}

void SplitLongRect(LongRect* in, RECT* whole, RECT* fraction)
{
    if (!in || !whole || !fraction)
        return;
    auto high = [](Fixed f) { return static_cast<int16_t>(static_cast<uint32_t>(f) >> 16); };
    auto low = [](Fixed f) { return static_cast<int16_t>(f & 0xFFFF); };
    whole->left = high(in->left);
    whole->top = high(in->top);
    whole->right = high(in->right);
    whole->bottom = high(in->bottom);
    fraction->left = low(in->left);
    fraction->top = low(in->top);
    fraction->right = low(in->right);
    fraction->bottom = low(in->bottom);
}
