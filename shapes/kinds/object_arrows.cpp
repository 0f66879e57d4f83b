#include "shapes/kinds/object_arrows.h"

#include <cstring>

#include "core/memory.h"
#include "document/document_state.h"
#include "document/object_attributes.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "shapes/geometry/path_bounds.h"
#include "shapes/kinds/arc_geometry.h"
#include "shapes/kinds/line_bounds.h"
#include "win/global_memory.h"

namespace {

constexpr int32_t kArrowBytes = 32;
constexpr int32_t kEntryBytes = 34;
constexpr int32_t kLineArrowOffset = 16;
constexpr int32_t kLineDataSize = 46;
constexpr int16_t kLineDashedOnly = 0x40;

uint16_t ReadWord(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void WriteWord(uint8_t* p, uint16_t w)
{
    p[0] = static_cast<uint8_t>(w);
    p[1] = static_cast<uint8_t>(w >> 8);
}

// The object's data when it holds at least `size` bytes.
uint8_t* DataOf(int16_t object, uint32_t size)
{
    if (GetObjectRecord(object)->dataSize < size)
        return nullptr;
    return static_cast<uint8_t*>(GetObjectDataPtr(object));
}

// The shared table's entry `index`, null when outside it.
uint8_t* TableEntry(uint32_t index)
{
    DocumentState& doc = TheDocumentState();
    Handle table = doc.arrowheadTable;
    int32_t count = doc.arrowheadCount;
    if (!table || index >= static_cast<uint32_t>(count > 0 ? count : 0))
        return nullptr;
    if (GetHandleSize(table) < static_cast<int32_t>((index + 1) * kEntryBytes))
        return nullptr;
    auto* base = static_cast<uint8_t*>(HLock(table));
    return base ? base + index * kEntryBytes : nullptr;
}

bool IsSharedKind(uint8_t kind)
{
    return kind == kKindPolygon || kind == kKindBezier;
}

uint8_t* SharedEntryOf(int16_t object)
{
    ObjectRecord* r = GetObjectRecord(object);
    if (!(r->flags & kObjectSharedArrowhead))
        return nullptr;
    uint32_t index;
    std::memcpy(&index, &r->toolCode, sizeof index);
    return TableEntry(index);
}

}  // namespace

int16_t GetObjectArrowEnds(int16_t object)
{
    if (!IsPathObject(object))
        return 0;
    ObjectRecord* r = GetObjectRecord(object);
    if (r->kind == kKindLine) {
        int16_t ends = r->param2;
        return ends == kLineDashedOnly ? 0 : ends;
    }
    if (r->kind == kKindArc) {
        const uint8_t* data = DataOf(object, kArrowBytes);
        return data ? static_cast<int16_t>(ReadWord(data + 30)) : 0;
    }
    const uint8_t* entry = SharedEntryOf(object);
    return entry ? static_cast<int16_t>(ReadWord(entry + 30)) : 0;
}

int16_t HasArrowheads(int16_t object)
{
    return GetObjectArrowEnds(object) != 0 ? object : 0;
}

int16_t GetObjectArrows(int16_t object, void* out)
{
    if (!out || !IsPathObject(object))
        return 0;
    auto* bytes = static_cast<uint8_t*>(out);
    ObjectRecord* r = GetObjectRecord(object);
    if (r->kind == kKindLine) {
        const uint8_t* data = DataOf(object, kLineDataSize);
        if (!data)
            return 0;
        std::memcpy(bytes, data + kLineArrowOffset, 30);
        WriteWord(bytes + 30, static_cast<uint16_t>(GetObjectRecord(object)->param2 & 0x0F));
        return 1;
    }
    const uint8_t* source = r->kind == kKindArc ? DataOf(object, kArrowBytes) : SharedEntryOf(object);
    if (!source)
        return 0;
    std::memcpy(bytes, source, kArrowBytes);
    return 1;
}

int32_t FindOrAddArrow(const void* arrows)
{
    if (!arrows)
        return -1;
    DocumentState& doc = TheDocumentState();
    int32_t count = doc.arrowheadCount > 0 ? doc.arrowheadCount : 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* entry = TableEntry(static_cast<uint32_t>(i));
        if (entry && std::memcmp(entry, arrows, kArrowBytes) == 0)
            return i;
    }
    if (count >= 0x7FFF)
        return -1;
    Handle table = doc.arrowheadTable;
    int32_t size = (count + 1) * kEntryBytes;
    if (!table) {
        table = NewHandle(size, GMEM_MOVEABLE);
        if (!table || MemError() != 0)
            return -1;
    } else if (SetHandleSize(&table, size) != 0 || MemError() != 0) {
        return -1;
    }
    DocumentState& now = TheDocumentState();
    now.arrowheadTable = table;
    now.arrowheadCount = static_cast<int16_t>(count + 1);
    uint8_t* entry = TableEntry(static_cast<uint32_t>(count));
    if (!entry)
        return -1;
    std::memcpy(entry, arrows, kArrowBytes);
    WriteWord(entry + 32, 1);
    return count;
}

void StoreObjectArrows(int16_t object, void* arrows)
{
    if (!arrows || !IsPathObject(object))
        return;
    auto* bytes = static_cast<uint8_t*>(arrows);
    ObjectRecord* r = GetObjectRecord(object);
    if (r->kind == kKindLine) {
        uint8_t* data = DataOf(object, kLineDataSize);
        if (!data)
            return;
        std::memcpy(data + kLineArrowOffset, bytes, 30);
        // The dashed bit of the line stays: the ends word holds only heads
        // and the label.
        int16_t ends = static_cast<int16_t>(ReadWord(bytes + 30));
        ObjectRecord* line = GetObjectRecord(object);
        line->param2 = static_cast<int16_t>((line->param2 & kLineDashedOnly) | (ends & ~kLineDashedOnly));
        return;
    }
    if (r->kind == kKindArc) {
        uint8_t* data = DataOf(object, kArrowBytes);
        if (data)
            std::memcpy(data, bytes, kArrowBytes);
        return;
    }
    if (!IsSharedKind(r->kind))
        return;
    uint16_t given = ReadWord(bytes + 30);
    uint16_t ends = static_cast<int16_t>(given) < 0 ? static_cast<uint16_t>(GetObjectArrowEnds(object)) : given;
    if (ends == 0) {
        GetObjectRecord(object)->flags &= static_cast<uint16_t>(~kObjectSharedArrowhead);
        return;
    }
    WriteWord(bytes + 30, ends);
    int32_t index = FindOrAddArrow(bytes);
    WriteWord(bytes + 30, given);
    if (index < 0)
        return;
    ObjectRecord* path = GetObjectRecord(object);
    path->flags |= kObjectSharedArrowhead;
    uint32_t stored = static_cast<uint32_t>(index);
    std::memcpy(&path->toolCode, &stored, sizeof stored);
}

void SetObjectArrows(int16_t object, void* arrows)
{
    if (!arrows || !IsPathObject(object))
        return;
    StoreObjectArrows(object, arrows);
    switch (GetObjectRecord(object)->kind) {
    case kKindLine: RecalcLineBounds(object); break;
    case kKindArc: ArcBoundsHook(object); break;
    case kKindBezier: RecalcBezierBounds(object); break;
    default: RecalcPathBounds(object); break;
    }
}
