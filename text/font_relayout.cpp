/*
 * Finds the texts whose style runs use one of the given fonts, lays each out again and refreshes
 * the bounds of the group around it. TERelayoutTextsOfFonts walks the document and the hidden
 * container, and RelayoutLeaf tests and redoes each leaf. The font list reaches that callback
 * through two file variables, so they must stay set for the whole walk.
 */
#include "text/font_relayout.h"

#include <cstring>

#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/native_reader.h"
#include "document/object_data.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "render/draw_hooks.h"
#include "text/attribute_changes.h"
#include "text/text_edit.h"
#include "text/text_insert.h"
#include "text/text_object_data.h"
#include "text/text_record.h"

namespace {

constexpr int32_t kVarQuietEdit = 20;

// Borrowed from the caller and never copied, hence valid only during the call that set it.
const int16_t* gFonts = nullptr;
int32_t gFontCount = 0;

bool Listed(int16_t font)
{
    for (int32_t i = 0; i < gFontCount; ++i) {
        if (gFonts[i] == font)
            return true;
    }
    return false;
}

// The text an object shows: itself, or the text it carries (+38).
int16_t ShownText(int16_t object)
{
    const ObjectRecord* r = GetObjectRecord(object);
    if (r == nullptr)
        return 0;
    if (r->kind == kKindText)
        return object;
    // A linked id counts only if it is above 1, in use and itself a text; otherwise the object
    // shows none and RelayoutLeaf passes over it.
    if (r->linked > 1 && IsObjectIdInUse(r->linked) && GetObjectRecord(r->linked)->kind == kKindText)
        return r->linked;
    return 0;
}

// The text is opened into a record of its own, not the document's edit
// record, so that a text being typed or a document being read is left alone.
void RelayoutTextObject(int16_t text)
{
    RECT none = {0, 0, 0, 0};
    Handle record = TEStyleNew(&none, &none);
    if (record == 0)
        return;
    // The layout is recalculated before it is committed, and neither happens unless the opened id
    // is the one asked for. The record is disposed of either way.
    if (OpenTextEditRecord(text, &record, 0) == text) {
        TECalText(&record);
        int16_t id = text;
        CommitTextEditRecord(&record, &id);
    }
    TEDispose(record);
}

int16_t RelayoutLeaf(int16_t object, int16_t, int16_t)
{
    int16_t text = ShownText(object);
    if (text == 0 || !TETextUsesFonts(text, gFonts, gFontCount))
        return 0;
    RelayoutTextObject(text);
    // Starts from the object, not its text, so for a carried text the group holding the carrier is
    // updated.
    RecalcTopGroupBounds(object);
    return 0;
}

} // namespace

bool TETextUsesFonts(int16_t object, const int16_t* fonts, int32_t count)
{
    if (!IsObjectIdInUse(object) || fonts == nullptr || count <= 0)
        return false;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(object));
    TextDataLayout layout;
    // The offsets in layout are used for pointers below, so the data has to pass this check first.
    if (data == nullptr || CheckTextObjectData(data, GetObjectDataSize(object), &layout) != kTextDataSound)
        return false;
    const auto* runs = reinterpret_cast<const StyleRun*>(data + layout.styleRecordAt + sizeof(TextStyleRecord));
    const auto* styles = reinterpret_cast<const TextStyle*>(data + layout.styleTableAt);
    // RelayoutLeaf calls this in the middle of a walk; clearing the variables instead of restoring
    // them would make the remaining texts look unaffected.
    const int16_t* keptFonts = gFonts;
    int32_t keptCount = gFontCount;
    gFonts = fonts;
    gFontCount = count;
    bool uses = false;
    // Stops at the first match: with fonts 5 and 9 listed and runs in 3, 9 and 4, the third run is
    // not read.
    for (uint16_t i = 0; i < layout.runCount && !uses; ++i) {
        TextStyle style;
        std::memcpy(&style, styles + runs[i].styleIndex, sizeof style);
        uses = Listed(style.font);
    }
    gFonts = keptFonts;
    gFontCount = keptCount;
    return uses;
}

void TERelayoutTextsOfFonts(const int16_t* fonts, int32_t count)
{
    if (fonts == nullptr || count <= 0)
        return;
    gFonts = fonts;
    gFontCount = count;
    DrawHookTable* hooks = LiveDrawHooks();
    // Both hooks must exist, so a session is not begun without a way to end it.
    bool session = hooks != nullptr && hooks->beginSession != nullptr && hooks->endSession != nullptr;
    if (session)
        hooks->beginSession();
    // Nothing is drawn and no tool is told while the texts are reopened.
    uint8_t quiet = GetAppGlobalByte(kVarQuietEdit);
    SetAppGlobalByte(kVarQuietEdit, 1);
    ForEachDocumentObjectUntil(RelayoutLeaf, 0, 0);
    int16_t hidden = TheDocumentState().hiddenContainer;
    if (hidden > 1 && IsObjectIdInUse(hidden))
        ForEachLeafUntil(hidden, RelayoutLeaf, 0, 0);
    // Puts back the earlier value instead of 0, so a caller that had already set it keeps it.
    SetAppGlobalByte(kVarQuietEdit, quiet);
    if (session)
        hooks->endSession();
    gFonts = nullptr;
    gFontCount = 0;
}
