// Outlines of a text from the outlines tool.
#include "shapes/effects/text_outlines.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/four_char_code.h"
#include "core/tool_messages.h"
#include "core/tool_table.h"
#include "document/layer_lists.h"
#include "document/object_disposal.h"
#include "document/object_tree.h"
#include "document/object_table.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/effects/effect_state.h"
#include "shapes/effects/object_frames.h"
#include "shapes/effects/rotation_state.h"
#include "shapes/kinds/conversion_records.h"

namespace {

constexpr uint8_t kBoxDrawMode = 8;

void AdoptMembers(int16_t container)
{
    for (int16_t member : ContainerMembers(container))
        GetObjectRecord(member)->parent = container;
}

// Outlines carry only the glyphs: a text's fill or framing pen is a
// rectangle of the text's own below them.
bool TextHasBox(const ObjectRecord* text)
{
    const bool pen = text->penWidth != 0 || text->penHeight != 0 || text->penWidthFrac != 0
                     || text->penHeightFrac != 0;
    return text->fillPattern != 0 || (pen && text->penPattern != 0);
}

void PutTextBoxFirst(int16_t outlines, int16_t text)
{
    std::vector<int16_t> members = ContainerMembers(outlines);
    const int16_t box = NewObjectId();
    if (box < 2)
        return;
    RemoveObjectFromLayer(box);
    ObjectRecord* b = GetObjectRecord(box);
    const int16_t slot = b->zIndex;
    std::memcpy(b, GetObjectRecord(text), sizeof *b);
    b->kind = kKindRectangle;
    b->drawMode = kBoxDrawMode;
    b->linked = 0;
    b->companion = 0;
    b->effectData = 0;
    b->nextAttached = 0;
    b->dataSize = 0;
    b->dataOffset = 0;
    b->dataBlock = 0;
    b->parent = 0;
    b->zIndex = slot;
    // Members are kept in the order of their zIndex words.
    int16_t lowest = 0;
    for (int16_t member : members)
        lowest = std::min(lowest, GetObjectRecord(member)->zIndex);
    GetObjectRecord(box)->zIndex = static_cast<int16_t>(lowest - 1);
    AddObjectToContainer(outlines, box);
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
    else if (TextHasBox(GetObjectRecord(object)))
        PutTextBoxFirst(outlines, object);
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
