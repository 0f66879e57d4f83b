#include "shell/palettes/tool_palettes.h"

#include "document/object_table.h"
#include "win/gdi.h"

namespace {

// A line from (x1, y1) to (x2, y2), the end point left out as GDI does.
void Stroke(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveTo(dc, x1, y1);
    LineTo(dc, x2, y2);
}

struct TypeCell {
    uint8_t kind;
    uint16_t setFlags;
    uint16_t clearFlags;
};

// Index = cell - 1.
constexpr TypeCell kTypeCells[kObjectTypeCells] = {
    {kKindText, 0, 0},
    {kKindLine, 0, 0},
    {kKindRectangle, 0, 0},
    {kKindRoundRect, 0, 0},
    {kKindOval, 0, 0},
    {kKindArc, 0, 0},
    {kKindPolygon, kObjectSmoothed, 0},
    {kKindPolygon, 0, kObjectSmoothed},
    {kKindBezier, 0, 0},
    {kKindMetafile, 0, 0},
    {kKindPaint, 0, 0},
    {kKindExternal, 0, 0},
    {kKindContainer, 0, kObjectCompositePath},
    {kKindContainer, kObjectCompositePath, 0},
};

int16_t TypeCellOf(const ObjectRecord& record)
{
    switch (record.kind) {
    case kKindText: return 1;
    case kKindLine: return 2;
    case kKindRectangle: return 3;
    case kKindRoundRect: return 4;
    case kKindOval: return 5;
    case kKindArc: return 6;
    case kKindPolygon: return (record.flags & kObjectSmoothed) ? 7 : 8;
    case kKindBezier: return 9;
    case kKindPicture:
    case kKindMetafile: return 10;
    case kKindPaint: return 11;
    case kKindContainer: return (record.flags & kObjectCompositePath) ? 14 : 13;
    default: return 12;
    }
}

} // namespace

void DrawToolGroupMarker(HDC dc, int16_t y, int16_t x)
{
    if (dc == 0)
        return;
    for (int i = 0; i < 3; ++i)
        Stroke(dc, x + 20 + i, y + 1 + i, x + 20 + i, y + 6 - i);
}

void DrawToolEditorMarker(HDC dc, int16_t y, int16_t x)
{
    if (dc == 0)
        return;
    Stroke(dc, x + 20, y + 10, x + 23, y + 10);
    Stroke(dc, x + 21, y + 11, x + 22, y + 11);
    Stroke(dc, x + 20, y + 13, x + 23, y + 13);
    Stroke(dc, x + 21, y + 14, x + 22, y + 14);
}

int16_t ObjectKindToTypeCell(int16_t object)
{
    // GetObjectRecord does not check the id against the table.
    const ObjectRecord* record = IsObjectIdInUse(object) ? GetObjectRecord(object) : nullptr;
    if (record == nullptr)
        return -2;
    return static_cast<int16_t>(TypeCellOf(*record) - 2);
}

int16_t SetObjectKindFromTypeCell(int16_t object, int16_t cell)
{
    if (cell < 1 || cell > kObjectTypeCells)
        return 0;
    ObjectRecord* record = IsObjectIdInUse(object) ? GetObjectRecord(object) : nullptr;
    if (record == nullptr)
        return 0;
    const TypeCell& type = kTypeCells[cell - 1];
    record->kind = type.kind;
    record->flags = static_cast<uint16_t>((record->flags | type.setFlags) & ~type.clearFlags);
    return type.kind;
}
