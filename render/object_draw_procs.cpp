// The default procedures of the object-draw table: each turns one object
// record into calls of the current port's procedure table.
#include <cstring>
#include <utility>
#include <vector>

#include "core/app_globals.h"
#include "core/events.h"
#include "core/fixed.h"
#include "core/memory.h"
#include "core/tool_messages.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "paint/paint_object_data.h"
#include "render/document_draw.h"
#include "render/draw_hooks.h"
#include "render/metafile_player.h"
#include "render/object_draw_table.h"
#include "render/port_procs.h"
#include "render/view_mapping.h"
#include "shapes/geometry/area_length.h"
#include "shapes/geometry/point_block.h"
#include "shapes/geometry/shapes_to_curves.h"
#include "shapes/kinds/composite_paths.h"
#include "text/text_object_draw.h"
#include "win/gdi.h"

namespace {

constexpr int32_t kAppGlobalWireFrame = 51;
constexpr int32_t kAppGlobalCompositeDrawing = 286;
constexpr Fixed kOne = 0x10000;
constexpr Fixed kDegreesPerRadian = 3754936; // 57.2958
constexpr int16_t kTextModeCrossedBox = 35;
constexpr int32_t kTextAttributesSize = 38;
constexpr int16_t kPenModePatternCopy = 8;

PortProcTable& Procs()
{
    return *LivePortProcs();
}

LongRect BoundsOf(int16_t object)
{
    LongRect b = {};
    GetObjectLongRect(&b, object);
    return b;
}

uint32_t DataSizeOf(int16_t object)
{
    return GetObjectRecord(object)->dataSize;
}

// The object's point block when its data holds the header and every point the
// header claims; null otherwise (documents are outside bytes). Object data is
// only 2-byte aligned, so a block at an odd word is copied to an aligned
// buffer the port procedures can read; the copy lasts until the next call.
const PointBlock* CheckedPointBlock(int16_t object)
{
    static std::vector<uint64_t> aligned;
    uint32_t size = DataSizeOf(object);
    if (size < sizeof(PointBlock))
        return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    if (!bytes)
        return nullptr;
    uint32_t count;
    std::memcpy(&count, bytes + offsetof(PointBlock, count), sizeof count);
    if (static_cast<int32_t>(count) < 0 || count > (size - sizeof(PointBlock)) / sizeof(LongPt))
        return nullptr;
    if (reinterpret_cast<uintptr_t>(bytes) % alignof(PointBlock) == 0)
        return reinterpret_cast<const PointBlock*>(bytes);
    size_t used = static_cast<size_t>(PointBlockSize(static_cast<int32_t>(count)));
    aligned.resize((used + 7) / 8);
    std::memcpy(aligned.data(), bytes, used);
    return reinterpret_cast<const PointBlock*>(aligned.data());
}

void DrawDiagonals(const LongRect& b)
{
    LongPt topLeft = {b.top, b.left}, bottomRight = {b.bottom, b.right};
    LongPt topRight = {b.top, b.right}, bottomLeft = {b.bottom, b.left};
    Procs().line(&topLeft, &bottomRight);
    Procs().line(&topRight, &bottomLeft);
}

// The text mode (+22) and rotation (+24) words of a text object's attributes.
void TextModeAndRotation(int16_t object, int16_t* mode, int16_t* rotation)
{
    *mode = 0;
    *rotation = 0;
    if (DataSizeOf(object) < kTextAttributesSize)
        return;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    if (!data)
        return;
    std::memcpy(mode, data + 22, 2);
    std::memcpy(rotation, data + 24, 2);
}

// The text box in the port's pattern-copy mode, turned by the text's rotation.
void DrawTextBox(int16_t shape, const LongRect& b, int16_t mode, int16_t rotation)
{
    DrawPort* port = CurrentPort();
    int16_t savedMode = port->penMode;
    if (mode == kTextModeCrossedBox)
        Procs().resetState();
    Procs().setPenMode(kPenModePatternCopy);
    if (rotation != 0) {
        Handle path = RectToPointBlock(&b);
        auto* block = path ? static_cast<PointBlock*>(HLock(path)) : nullptr;
        if (block) {
            LongPt centre;
            GetLongRectCenter(&centre, &b);
            int16_t degrees = (mode == 1 || mode == 2) ? static_cast<int16_t>(-rotation) : rotation;
            RotatePointsByDegrees(BlockPoints(block) + 1, static_cast<int16_t>(BlockCount(block)), &centre,
                                  degrees, kOne);
            Procs().polygon(shape, block);
        }
        if (path)
            DisposeHandle(path);
    } else {
        Procs().rect(shape, &b);
    }
    Procs().setPenMode(savedMode);
}

} // namespace

int32_t ObjDrawText(int16_t verb, int16_t object)
{
    DrawPort* port = CurrentPort();
    if (!port || !IsObjectIdInUse(object))
        return 0;
    LongRect b = BoundsOf(object);
    if (verb & 1)
        Procs().rect(1, &b);

    // Text is laid out at one uniform scale: a vertical base factor other than
    // 1.0 is folded into the scale for the call.
    Fixed factor = port->baseFactorV;
    bool rescaled = factor != kOne && factor != 0 && port->portType != 1;
    Fixed sx = 0, sy = 0;
    if (rescaled) {
        Procs().getScale(&sx, &sy);
        port->baseFactorH = kOne;
        port->baseFactorV = kOne;
        Fixed uniform = FixDiv(sy, factor);
        Procs().setScale(uniform, uniform);
    }

    if (verb & 2) {
        int16_t mode, rotation;
        TextModeAndRotation(object, &mode, &rotation);
        int16_t shape = 0;
        if (GetAppGlobalShort(kAppGlobalWireFrame) == 0) {
            bool pen = (port->penWidth != 0 || port->penHeight != 0) && port->penPattern.index != 0;
            if (pen || mode == kTextModeCrossedBox)
                shape |= 1;
            if (port->fillPattern.index != 0)
                shape |= 2;
        }
        if (shape != 0)
            DrawTextBox(shape, b, mode, rotation);
        if (mode == kTextModeCrossedBox)
            DrawDiagonals(b);
        RECT window;
        LongRectToRect(&b, &window);
        DrawTextObject(&window, object);
    }

    if (rescaled) {
        port->baseFactorH = factor;
        port->baseFactorV = factor;
        Procs().setScale(sx, sy);
    }
    return 0;
}

int32_t ObjDrawLine(int16_t, int16_t object)
{
    if (!IsObjectIdInUse(object) || DataSizeOf(object) < 16)
        return 0;
    const auto* data = static_cast<const int16_t*>(GetObjectDataPtr(object));
    if (!data)
        return 0;
    int16_t words[8];
    std::memcpy(words, data, sizeof words);
    RECT whole = {words[0], words[1], words[2], words[3]};
    RECT fraction = {words[4], words[5], words[6], words[7]};
    LongRect ends;
    MakeLongRect(&ends, &whole, &fraction);
    LongPt start = {ends.top, ends.left}, end = {ends.bottom, ends.right};
    Procs().line(&start, &end);
    return 0;
}

int32_t ObjDrawRect(int16_t verb, int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    LongRect b = BoundsOf(object);
    Procs().rect(verb, &b);
    return 0;
}

int32_t ObjDrawOval(int16_t verb, int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    LongRect b = BoundsOf(object);
    Procs().oval(verb, &b);
    return 0;
}

int32_t ObjDrawRoundRect(int16_t verb, int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    LongRect b = BoundsOf(object);
    const ObjectRecord* record = GetObjectRecord(object);
    Fixed width = static_cast<Fixed>(record->param2) * kOne;
    Fixed height = static_cast<Fixed>(record->param1) * kOne;
    Procs().roundRect(verb, &b, width, height);
    return 0;
}

int32_t ObjDrawArc(int16_t verb, int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    const ObjectRecord* record = GetObjectRecord(object);
    // Stored clockwise from 12 o'clock in degrees; the port takes radians
    // counter-clockwise from 3 o'clock.
    Fixed start = FixDiv((90 - record->param1) * kOne, kDegreesPerRadian);
    Fixed extent = FixDiv(-record->param2 * kOne, kDegreesPerRadian);
    LongRect b = BoundsOf(object);
    if (b.left > b.right)
        std::swap(b.left, b.right);
    if (b.top > b.bottom)
        std::swap(b.top, b.bottom);
    Procs().arcNormalized(verb, &b, start, extent);
    return 0;
}

int32_t ObjDrawBezier(int16_t verb, int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    if (const PointBlock* block = CheckedPointBlock(object))
        Procs().bezierPath(verb, block);
    return 0;
}

int32_t ObjDrawPolygon(int16_t verb, int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    if (const PointBlock* block = CheckedPointBlock(object))
        Procs().polygon(verb, block);
    return 0;
}

int32_t ObjDrawSmoothPolygon(int16_t verb, int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    if (const PointBlock* block = CheckedPointBlock(object))
        Procs().smoothPolygon(verb, block);
    return 0;
}

int32_t ObjDrawPixMap(int16_t verb, int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    // A rotated paint object with bound linked text is drawn by drawing that
    // text instead, once text drawing exists in this program.
    if (DataSizeOf(object) < sizeof(PaintObjectData))
        return 0;
    const auto* image = static_cast<const PaintObjectData*>(GetObjectDataPtr(object));
    if (!image)
        return 0;
    LongRect b = BoundsOf(object);
    Procs().drawPixMap(verb, &b, image);
    return 0;
}

int32_t ObjDrawPicture(int16_t verb, int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    LongRect b = BoundsOf(object);
    // A placeholder: a crossed box labelled with the kind.
    if (verb & 2) {
        Procs().resetState();
        Procs().rect(1, &b);
        DrawDiagonals(b);
        Procs().setTextSize(12);
        LongPt at = {b.top + 13 * kOne, b.left + kOne};
        Procs().drawText(0, &at, &at, 4, "PICT");
    }
    if (verb & 1)
        Procs().rect(1, &b);
    return 0;
}

int32_t ObjDrawMetafile(int16_t verb, int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    if ((verb & 2) && DataSizeOf(object) > 0)
        DrawMetafileObject(object);
    if (verb & 1) {
        LongRect b = BoundsOf(object);
        Procs().rect(1, &b);
    }
    return 0;
}

int32_t ObjDrawExternal(int16_t verb, int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    // The tool draws its object: fill first, then frame (a missing tool's
    // object is drawn as a placeholder there).
    LongRect b = BoundsOf(object);
    if (verb & 2)
        DrawToolObjectFill(&b, object);
    if (verb & 1)
        DrawToolObjectFrame(&b, object);
    return 0;
}

namespace {

int32_t DrawGroupMember(int16_t member, intptr_t, intptr_t)
{
    ObjectPenFillSave save = {};
    GetObjectPenFill(&save, member);
    DrawObject(member);
    SetObjectPenFill(&save, member);
    return UserAbortRequested() ? 1 : 0;
}

// The next object of an attached chain, 0 at its end. The chain is outside
// bytes: a link outside the table ends it.
int16_t NextInChain(int16_t object)
{
    int16_t next = GetNextAttached(object);
    return (next > 1 && IsObjectIdInUse(next)) ? next : 0;
}

// hook 5, the kind's procedure with `only` of the verb, hook 6.
void DrawThroughHooks(int16_t object, int16_t only)
{
    DrawHookTable* hooks = LiveDrawHooks();
    int16_t verb = hooks->beginObject(object);
    if (verb & only)
        DrawObjectByKind(only, object);
    hooks->endObject(verb, object);
}

// Calls DrawThroughHooks(object, fill) for each object of the chain after
// `owner`; a chain longer than the table has a loop and is cut there.
void FillAttachedChain(int16_t owner)
{
    int32_t limit = ObjectCount();
    for (int16_t a = NextInChain(owner); a != 0 && limit-- > 0; a = NextInChain(a))
        DrawThroughHooks(a, 2);
}

int16_t FrameMember(int16_t member, int32_t)
{
    DrawObjectByKind(1, member);
    return UserAbortRequested() ? 1 : 0;
}

// The port state the attached chain of a composite's joined path may change.
struct ChainPenState {
    int16_t penMode;
    PortPattern penPattern;
    HGDIOBJ keptPen;
    ColorStruct fore;
    ColorStruct back;
    Fixed penWidth;
    Fixed penHeight;
    uint8_t dashOn;
    DashRecord dash;
};

ChainPenState SaveChainPenState(DrawPort* port)
{
    ChainPenState s;
    s.penMode = port->penMode;
    s.penPattern = LoadPortField<PortPattern>(&port->penPattern);
    s.keptPen = s.penPattern.gdiObject;
    s.fore = LoadPortField<ColorStruct>(&port->foreColor);
    s.back = LoadPortField<ColorStruct>(&port->backColor);
    s.penWidth = port->penWidth;
    s.penHeight = port->penHeight;
    s.dashOn = port->dashOn;
    s.dash = LoadPortField<DashRecord>(&port->dash);
    // A fresh pen is made for the chain; the kept one is selected again after.
    port->penPattern.gdiObject = 0;
    return s;
}

void RestoreChainPenState(DrawPort* port, const ChainPenState& s)
{
    Procs().setPenMode(s.penMode);
    StorePortField(&port->foreColor, s.fore);
    StorePortField(&port->backColor, s.back);
    uint16_t made = port->penPattern.gdiObject;
    if (s.keptPen != 0 && port->dc)
        SelectObject(port->dc, s.keptPen);
    if (made > 1 && made != s.keptPen)
        DeleteObject(made);
    StorePortField(&port->penPattern, s.penPattern);
    Procs().setPenSize(s.penWidth, s.penHeight);
    Procs().setDashRecord(&s.dash);
    Procs().setDashOn(s.dashOn);
}

} // namespace

int32_t ObjDrawGroup(int16_t, int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    ForEachLeafOrCompositeUntil(object, DrawGroupMember, 0, 0);
    return 0;
}

int32_t ObjDrawAttachedChain(int16_t, int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    // Owner's fill, the chain's fills, then the owner's frame on top.
    DrawThroughHooks(object, 2);
    FillAttachedChain(object);
    DrawThroughHooks(object, 1);
    return 0;
}

int32_t ObjDrawCompositePath(int16_t verb, int16_t object)
{
    DrawPort* port = CurrentPort();
    if (!port || !IsCompositePath(object))
        return 0;
    int16_t joined = GetChildObject(object, 0);
    if (!IsObjectIdInUse(joined) || joined < 2)
        return 0;
    SetAppGlobalShort(kAppGlobalCompositeDrawing, 1);
    uint8_t arrowsOn = port->arrowsOn;
    port->arrowsOn = 0;
    if (verb & 2) {
        ObjectPenFillSave save = {};
        GetObjectPenFill(&save, joined);
        DrawObjectByKind(2, joined);
        if (NextInChain(joined) != 0) {
            ChainPenState state = SaveChainPenState(port);
            FillAttachedChain(joined);
            RestoreChainPenState(port, state);
        }
        SetObjectPenFill(&save, joined);
    }
    port->arrowsOn = arrowsOn;
    if (verb & 1)
        ForEachPathMember(object, FrameMember, 0);
    SetAppGlobalShort(kAppGlobalCompositeDrawing, 0);
    return 0;
}
