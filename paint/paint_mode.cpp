// Paint editing predicates and services.
#include "paint/paint_mode.h"

#include "document/document_state.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "document/selection_handles.h"
#include "paint/paint_drawing.h"
#include "shell/palettes/color_model.h"

void RefreshSelectionHandles()
{
    RedrawSelectionHandles();
}

int16_t IsPaintToolCurrent()
{
    int16_t tool = TheDocumentState().toolNumber;
    return (tool >= 11 && tool <= 17) || tool == 53 || tool == 54;
}

int16_t IsShapeToolCurrent()
{
    int16_t tool = TheDocumentState().toolNumber;
    return (tool >= 2 && tool <= 10) || tool == 52;
}

int16_t IsPaintMapOpen()
{
    return EditedPaintMap() != nullptr;
}

int16_t ColorMatchesMapColor(const RGBColor* color, const uint8_t* stored)
{
    if (color == nullptr || stored == nullptr)
        return 0;
    return (color->blue >> 8) == stored[0] && (color->green >> 8) == stored[1] &&
           (color->red >> 8) == stored[2];
}

int16_t CanEditPaintObjectPixels(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return 0;
    ObjectRecord* record = GetObjectRecord(object);
    int16_t linked = record->linked;
    if (linked > kSelectionObject && linked != object && IsObjectIdInUse(linked) && GetObjectRecord(linked)->kind == kKindPaint) {
        DisposeObject(linked);
        record = GetObjectRecord(object); // disposal may move the table
        record->linked = 0;
        record->rotation = 0;
        record->attachFlag = 0;
    }
    return record->kind == kKindPaint && record->rotation == 0 && record->attachFlag == 0 &&
           record->linked == 0 && (record->flags & kObjectGuide) == 0;
}
