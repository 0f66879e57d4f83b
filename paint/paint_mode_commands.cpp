// Commands on the floating selection.
#include "paint/paint_mode_commands.h"

#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/undo_record.h"
#include "paint/float_selection.h"
#include "paint/paint_drawing.h"
#include "paint/paint_mode.h"
#include "paint/paint_queries.h"
#include "paint/paint_track.h"
#include "render/draw_hooks.h"
#include "win/user_rect.h"

namespace {

constexpr int32_t kMapGrewVariable = 9;
constexpr int32_t kAutoGrowVariable = 223;

// The floating selection while paint editing runs, else null.
FloatingSelection* ActiveSelection()
{
    if (TheDocumentState().mode != kPaintEditingMode || EditedPaintMap() == nullptr)
        return nullptr;
    return FloatingPaintSelection();
}

bool HasPixels(const FloatingSelection* selection)
{
    return selection != nullptr && !IsRectEmpty(&selection->pixelBounds);
}

void DrawMapArea(RECT area, bool exchange)
{
    COffscrnPixMap* map = EditedPaintMap();
    FloatingSelection* selection = FloatingPaintSelection();
    if (map == nullptr || IsRectEmpty(&area))
        return;
    DrawHookTable* hooks = LiveDrawHooks();
    if (hooks != nullptr)
        hooks->beginSession();
    UseEditedObjectColors();
    exchange = exchange && selection != nullptr;
    if (exchange)
        selection->TransferPixels(kTransferExchange);
    map->DrawPartial(&area, 0);
    if (exchange)
        selection->TransferPixels(kTransferExchange);
    if (hooks != nullptr)
        hooks->endSession();
}

} // namespace

void DrawEditedMapArea(const RECT* area)
{
    if (area != nullptr)
        DrawMapArea(*area, true);
}

int16_t DropPaintSelection()
{
    FloatingSelection* selection = ActiveSelection();
    if (selection == nullptr)
        return 0;
    RECT covered = selection->pixelBounds;
    selection->DropSelection();
    DrawMapArea(covered, false);
    return 0;
}

void DeleteSelectedPixels()
{
    FloatingSelection* selection = ActiveSelection();
    if (!HasPixels(selection))
        return;
    BeginUndo(kUndoPaint);
    RECT covered = selection->pixelBounds;
    // The selection takes back what lies under it, so dropping it leaves the
    // map as if the floating pixels had never been there.
    selection->TransferPixels(kTransferCopyUp);
    selection->DropSelection();
    DrawMapArea(covered, false);
}

void SelectAllPixels()
{
    FloatingSelection* selection = ActiveSelection();
    if (selection == nullptr)
        return;
    selection->DropSelection();
    selection->SelectPixels(nullptr, kSelectNew, 0);
    RefreshPaintView();
}

void NudgePaintSelection(int16_t dx, int16_t dy)
{
    FloatingSelection* selection = ActiveSelection();
    if (!HasPixels(selection))
        return;
    RECT before = selection->pixelBounds;
    selection->OffsetSelection(dx, dy);
    RECT area;
    UnionRect(&area, &before, &selection->pixelBounds);
    COffscrnPixMap* map = EditedPaintMap();
    POINT size = map->GetPixelCount();
    const RECT& now = selection->pixelBounds;
    bool outside = now.left < 0 || now.top < 0 || now.right > size.x || now.bottom > size.y;
    if (GetAppGlobalShort(kAutoGrowVariable) != 0 && outside) {
        PaintToolRecord record = {};
        record.x = static_cast<int16_t>((now.left + now.right) / 2);
        record.y = static_cast<int16_t>((now.top + now.bottom) / 2);
        record.map = map;
        int16_t centreX = record.x, centreY = record.y;
        SetAppGlobalShort(kMapGrewVariable, 0);
        GrowPaintMap(&record, static_cast<int16_t>((now.right - now.left) / 2),
                     static_cast<int16_t>((now.bottom - now.top) / 2), map, nullptr, nullptr);
        if (GetAppGlobalShort(kMapGrewVariable) != 0) {
            // A map grown to the left or top numbers its pixels afresh:
            // GrowPaintMap moved the selection, the area follows it.
            int16_t shiftX = static_cast<int16_t>(record.x - centreX);
            int16_t shiftY = static_cast<int16_t>(record.y - centreY);
            OffsetRect(&area, shiftX, shiftY);
            RefreshSelectionHandles();
            SetAppGlobalShort(kMapGrewVariable, 0);
        }
    }
    DrawMapArea(area, true);
}

void FlipPaintSelection(int16_t direction)
{
    FloatingSelection* selection = ActiveSelection();
    if (!HasPixels(selection))
        return;
    BeginUndo(kUndoPaint);
    selection->FlipPixMap(direction);
    if (selection->mask != nullptr)
        selection->mask->FlipPixMap(direction);
    selection->BuildOutline();
    RefreshPaintView();
}
