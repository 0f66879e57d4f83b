// The object comments of the PostScript generator.
#include "print/ps_hooks.h"

#include <cstdio>
#include <cstring>

#include "core/four_char_code.h"
#include "document/object_bookkeeping.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "print/ps_graphics_state.h"
#include "print/ps_port.h"
#include "print/ps_writer.h"
#include "shapes/kinds/composite_paths.h"

namespace {

// Brackets each object in the output with comments naming its kind, and sets overprint for it,
// while still calling the draw hooks that these replaced. PSHookBeginObject returns the replaced
// hook's verb, which PSHookEndObject passes back to the matching end hook. HasAttachedText affects
// both the name and the closing comment; its walk takes at most ObjectCount() steps, so a chain
// that loops back on itself still ends.
bool HasAttachedText(int16_t object)
{
    int32_t limit = ObjectCount();
    for (int16_t a = PSNextAttached(object); a != 0 && limit-- > 0; a = PSNextAttached(a))
        if (GetObjectKind(a) == kKindText)
            return true;
    return false;
}

// Null sends the caller on to the object's tool code.
const char* PlainKindName(uint8_t kind)
{
    switch (kind) {
    case kKindText: return "Text";
    case kKindLine: return "Line";
    case kKindRectangle: return "Rectangle";
    case kKindRoundRect: return "RoundRect";
    case kKindOval: return "Oval";
    case kKindArc: return "Arc";
    case kKindPolygon: return "Polygon";
    case kKindBezier: return "Bezier";
    case kKindPicture: return "Picture";
    case kKindMetafile: return "MetaFile";
    case kKindPaint: return "PixMap";
    case kKindContainer: return "Group";
    default: return nullptr;
    }
}

void WriteKindComment(const char* label, const char* name)
{
    PSWriteCommentStart(label, static_cast<int16_t>(std::strlen(label)));
    PSWriteLine(name);
}

} // namespace

int16_t PSNextAttached(int16_t object)
{
    // Ids 0 and 1 both end the chain.
    int16_t next = GetNextAttached(object);
    return next > 1 && IsObjectIdInUse(next) ? next : 0;
}

void PSObjectKindName(int16_t object, char* out, int size)
{
    // Five bytes are the least that hold a four-character tool code and its terminator.
    if (!out || size < 5)
        return;
    out[0] = '\0';
    if (!IsObjectIdInUse(object))
        return;
    const ObjectRecord* r = GetObjectRecord(object);
    const uint8_t kind = r->kind;
    const uint32_t toolCode = r->toolCode;
    // Tested first, because a composite path is also a container and would otherwise be named
    // "Group".
    if (kind == kKindContainer && IsCompositePath(object)) {
        std::snprintf(out, static_cast<size_t>(size), "CompositePath");
        return;
    }
    // Attached text renames only these kinds: a picture carrying text becomes "EffectedText", a
    // rectangle carrying text stays "Rectangle".
    const bool effectable = kind == kKindPicture || kind == kKindMetafile || kind == kKindPaint
                            || kind == kKindContainer;
    if (const char* name = PlainKindName(kind)) {
        std::snprintf(out, static_cast<size_t>(size), "%s",
                      effectable && HasAttachedText(object) ? "EffectedText" : name);
        return;
    }
    if (toolCode == 0) {
        std::snprintf(out, static_cast<size_t>(size), "Other");
    } else if (HasAttachedText(object)) {
        std::snprintf(out, static_cast<size_t>(size), "EffectedText");
    } else {
        for (int i = 0; i < 4; ++i)
            out[i] = FourCharCodeChar(toolCode, i);
        out[4] = '\0';
    }
}

int16_t PSHookBeginObject(int16_t object)
{
    char name[32];
    PSObjectKindName(object, name, sizeof name);
    WriteKindComment("BeginObject: ", name);
    DrawHookTable* replaced = PSReplacedDrawHooks();
    // Without a replaced hook the verb is 0.
    int16_t verb = replaced && replaced->beginObject ? replaced->beginObject(object) : 0;
    uint16_t flags = IsObjectIdInUse(object) ? GetObjectRecord(object)->flags : 0;
    // Set after the replaced hook and before the object is drawn. An id not in use counts as not
    // overprinting.
    PSSetOverprint((flags & kObjectOverprint) != 0 ? 1 : 0);
    return verb;
}

void PSHookEndObject(int16_t verb, int16_t object)
{
    DrawHookTable* replaced = PSReplacedDrawHooks();
    if (replaced && replaced->endObject)
        replaced->endObject(verb, object);
    // A container with attached text was announced as "EffectedText", so it closes with
    // "EndObject" like a single object.
    bool group = IsObjectIdInUse(object) && GetObjectKind(object) == kKindContainer && !HasAttachedText(object);
    PSWriteComment(group ? "EndGroup" : "EndObject");
}
