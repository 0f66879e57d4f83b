// Outlines of a text from the outlines tool.
#include "shapes/effects/text_outlines.h"

#include "core/four_char_code.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/effects/effect_state.h"
#include "shapes/effects/object_frames.h"
#include "shapes/effects/rotation_state.h"
#include "shapes/kinds/conversion_records.h"

namespace {

void AdoptMembers(int16_t container)
{
    for (int16_t member : ContainerMembers(container))
        GetObjectRecord(member)->parent = container;
}

} // namespace

bool MakeTextOutlines(int16_t object)
{
    const int16_t tool = FindToolIndex(FourCharCodeOf("bztx"));
    if (tool < 0 || !IsObjectIdInUse(object))
        return false;
    const int16_t kind = CurrentEffectKind();
    const LongRect frame = EffectFrameBounds();
    OutlineRequest request{object, -1, kOutlinesForEffect};
    SendToolMessage(tool, &request, kToolMsgMakeOutlines, object);
    // The tool may run effects of its own on the way.
    SetCurrentEffectKind(kind);
    SetEffectFrameBounds(&frame);
    const int16_t outlines = request.result;
    if (outlines <= kSelectionObject || outlines == object || !IsObjectIdInUse(outlines) || !IsObjectIdInUse(object))
        return false;
    if (GetObjectRecord(outlines)->kind != kKindContainer)
        GetObjectRecord(outlines)->attachFlag = kind;
    SwapObjectRecords(object, outlines);
    ObjectRecord* r = GetObjectRecord(object);
    ObjectRecord* old = GetObjectRecord(outlines);
    // The outlines' own source goes; the text's links stay with its slot.
    if (r->linked > kSelectionObject && r->linked != object && r->linked != outlines && IsObjectIdInUse(r->linked))
        DisposeObject(r->linked);
    r = GetObjectRecord(object);
    old = GetObjectRecord(outlines);
    r->toolCode = 0;
    r->linked = old->linked;
    r->effectData = old->effectData;
    old->linked = 0;
    old->effectData = 0;
    if (r->kind == kKindContainer)
        AdoptMembers(object);
    DisposeObject(outlines);
    // Pixels of a text need no source to be redone from.
    r = GetObjectRecord(object);
    if (r->kind == kKindPaint) {
        SetRegenerateFromSource(0);
        const int16_t source = r->linked;
        r->linked = 0;
        if (source > kSelectionObject && source != object && IsObjectIdInUse(source))
            DisposeObject(source);
    }
    return true;
}
