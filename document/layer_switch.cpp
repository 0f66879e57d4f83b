// The user-level switch of the current layer.
#include "document/layer_lists.h"

#include "core/app_globals.h"
#include "document/object_bookkeeping.h"
#include "document/selection.h"
#include "document/undo_record.h"
#include "paint/paint_mode.h"
#include "render/document_draw.h"
#include "text/text_edit.h"

namespace {

constexpr int32_t kVarDrawingMode = 29;
constexpr int32_t kVarPaintObject = 35;
constexpr int16_t kObjectDrawing = 29;

} // namespace

void SwitchToLayer(int16_t layer)
{
    if (layer == CurrentLayer())
        return;
    const LayerRecord* target = GetLayerRecord(layer);
    if (!target || target->active == 0)
        return;
    EndTextEdit();
    LeavePaintMode();
    if (GetSelectionState() == kSelectionObjects)
        SetMultiLayerSelection(true);
    else
        DeselectAll();
    SaveLayerObjectList(CurrentLayer());
    SelectLayer(layer);
    ClearUndo();
    if (GetAppGlobalShort(kVarDrawingMode) != kObjectDrawing)
        DrawObjectOnPages(GetAppGlobalShort(kVarPaintObject));
}
