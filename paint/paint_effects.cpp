// Interactive special effects on the floating selection.
#include "paint/paint_effects.h"

#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "document/layer_lists.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "paint/float_selection.h"
#include "paint/paint_drawing.h"
#include "paint/paint_mode.h"
#include "paint/paint_track.h"
#include "render/port_procs.h"
#include "shapes/effects/effect_frame.h"
#include "shapes/effects/effect_objects.h"
#include "shapes/effects/effect_state.h"
#include "shapes/geometry/point_block.h"
#include "win/gdi.h"
#include "win/user_rect.h"

namespace {

constexpr int16_t kEffectBeingMade = -1;
constexpr int16_t kEffectRefused = -99;
constexpr int32_t kMapGrewVariable = 9;

FloatingSelection* ActiveSelection()
{
    if (TheDocumentState().mode != kPaintEditingMode || EditedPaintMap() == nullptr)
        return nullptr;
    FloatingSelection* selection = FloatingPaintSelection();
    if (selection == nullptr || IsRectEmpty(&selection->pixelBounds))
        return nullptr;
    return selection;
}

// A plain map holding a copy of `from`'s pixels over the same bounds,
// converted into a paint object; its id, or -1.
int16_t ObjectOfCopy(COffscrnPixMap* from)
{
    COffscrnPixMap* copy = MakeOffscrnPixMap();
    if (copy == nullptr)
        return -1;
    copy->bounds = from->bounds;
    copy->fillColor = from->fillColor;
    if (copy->Copy(from) == 0)
        return -1; // a failed copy disposes itself
    int16_t id = copy->ConvertToMardelObj();
    copy->Dispose();
    return id >= 1 ? id : -1;
}

// A mask selecting every pixel of the selection, for effects that need one.
bool GiveFullMask(FloatingSelection* selection)
{
    COffscrnPixMap* mask = MakeOffscrnPixMap();
    if (mask == nullptr)
        return false;
    POINT size = selection->GetPixelCount();
    if (mask->IOffPixMap(&selection->bounds, 1, static_cast<int16_t>(size.x), static_cast<int16_t>(size.y), nullptr,
                         ColorTableRequest(1, 0)) != 0) {
        mask->Dispose();
        return false;
    }
    FillMaskRect(mask, 0, 0, static_cast<int16_t>(size.x), static_cast<int16_t>(size.y), 1);
    selection->mask = mask;
    return true;
}

void FillPolygonIntoMask(COffscrnPixMap* mask, Handle polygon)
{
    PortProcTable* procs = LivePortProcs();
    if (procs == nullptr || polygon == 0 || GetHandleSize(polygon) < static_cast<int32_t>(sizeof(PointBlock)))
        return;
    const auto* block = static_cast<const PointBlock*>(HLock(polygon));
    int32_t needed = static_cast<int32_t>(sizeof(PointBlock)) + block->count * static_cast<int32_t>(sizeof(LongPt));
    if (block->count < 1 || GetHandleSize(polygon) < needed)
        return;
    if (mask->BeginOffscreen() != 0)
        return;
    SetROP2(mask->offDC, R2_WHITE);
    procs->polygon(1, block);
    mask->EndOffscreen();
}

} // namespace

void DisposeSelectionEffect()
{
    DocumentState& doc = TheDocumentState();
    int16_t effect = doc.var333;
    if (effect <= 0)
        return;
    doc.var333 = 0;
    if (!IsObjectIdInUse(effect))
        return;
    DrawEffectHandles(effect);
    int16_t mask = GetObjectRecord(effect)->nextAttached;
    if (mask > 1 && mask != effect && IsObjectIdInUse(mask) && GetObjectRecord(mask)->kind == kKindPaint) {
        GetObjectRecord(effect)->nextAttached = 0;
        DisposeObject(mask);
    }
    DisposeObject(effect);
}

int16_t MakeSelectionEffectObject()
{
    FloatingSelection* selection = ActiveSelection();
    COffscrnPixMap* map = EditedPaintMap();
    if (selection == nullptr)
        return -1;
    LongRect area;
    if (map->RectToMardelSpace(&selection->pixelBounds, &area) != 0)
        return -1;
    selection->SetBound(&area);
    if (CurrentEffectKind() == kEffectDistort && selection->mask == nullptr && !GiveFullMask(selection))
        return -1;
    int16_t object = ObjectOfCopy(selection);
    if (object < 0)
        return -1;
    if (selection->mask != nullptr) {
        selection->mask->SetBound(&area);
        int16_t mask = ObjectOfCopy(selection->mask);
        if (mask < 0) {
            DisposeObject(object);
            return -1;
        }
        RemoveObjectFromLayer(mask);
        GetObjectRecord(object)->nextAttached = mask;
    }
    return object;
}

int16_t BeginPaintSelectionEffect(int16_t x, int16_t y)
{
    DocumentState& doc = TheDocumentState();
    if (doc.var333 != 0)
        return 0;
    doc.var333 = kEffectBeingMade;
    int16_t object = MakeSelectionEffectObject();
    if (object > 0) {
        if (doc.effectState != 0) {
            DisposeHandle(doc.effectState);
            doc.effectState = 0;
        }
        doc.var333 = object;
        int16_t answer = StartSpecialEffect(x, y, object);
        if (answer != kEffectRefused)
            return answer;
        DisposeSelectionEffect();
    }
    doc.var333 = 0;
    return -1;
}

int16_t EndPaintSelectionEffect()
{
    int16_t effect = TheDocumentState().var333;
    if (effect <= 0)
        return -1;
    return TakeBackSelectionEffect(effect) == 0 ? 0 : -1;
}

int16_t TrackPaintSelectionEffect(int16_t handle)
{
    DocumentState& doc = TheDocumentState();
    int16_t effect = doc.var333;
    if (handle == -1 || effect <= 0)
        return 0;
    DrawEffectHandles(effect);
    if (TrackEffectHandle(effect, handle) == 0)
        return EndPaintSelectionEffect();
    DrawEffectHandles(effect);
    DisposeSelectionEffect();
    return -1;
}

int16_t TakeBackSelectionEffect(int16_t object)
{
    FloatingSelection* selection = FloatingPaintSelection();
    COffscrnPixMap* map = EditedPaintMap();
    if (selection == nullptr || map == nullptr || !IsObjectIdInUse(object))
        return -1;
    COffscrnPixMap* pixels = MakeOffscrnPixMap();
    if (pixels == nullptr)
        return -1;
    if (pixels->IFromMardelObj(object) != 0) {
        pixels->Dispose();
        return -1;
    }
    RECT place;
    map->RectFromMardelSpace(&place, &pixels->bounds);
    PaintToolRecord record = {};
    record.x = static_cast<int16_t>((place.left + place.right) / 2);
    record.y = static_cast<int16_t>((place.top + place.bottom) / 2);
    record.map = map;
    SetAppGlobalShort(kMapGrewVariable, 0);
    GrowPaintMap(&record, static_cast<int16_t>((place.right - place.left) / 2 + 1),
                 static_cast<int16_t>((place.bottom - place.top) / 2 + 1), map, nullptr, nullptr);
    if (GetAppGlobalShort(kMapGrewVariable) != 0) {
        map->RectFromMardelSpace(&place, &pixels->bounds);
        RefreshSelectionHandles();
    }
    const ObjectRecord* record55 = GetObjectRecord(object);
    int16_t maskObject = record55->nextAttached;
    bool linkedMask = maskObject > 1 && IsObjectIdInUse(maskObject);
    bool rectangular = CurrentEffectKind() == kEffectFreeRotate && record55->rotation % 90 == 0 && !linkedMask;

    selection->pixelBounds = RECT{0, 0, 0, 0};
    if (selection->SetSelectionRect(&place, rectangular ? 0 : 1) != 0) {
        pixels->Dispose();
        return -1;
    }
    if (!rectangular && selection->mask != nullptr) {
        COffscrnPixMap* mask = selection->mask;
        mask->ClearImage();
        Handle polygon = TheDocumentState().effectState;
        if (linkedMask) {
            COffscrnPixMap* shape = MakeOffscrnPixMap();
            if (shape != nullptr && shape->IFromMardelObj(maskObject) == 0 && mask->BeginOffscreen() == 0) {
                shape->DrawAll(0);
                mask->EndOffscreen();
            }
            if (shape != nullptr)
                shape->Dispose();
        } else if (polygon != 0) {
            FillPolygonIntoMask(mask, polygon);
        } else {
            mask->Dispose();
            selection->mask = nullptr;
        }
    }
    selection->ClearImage();
    if (selection->BeginOffscreen() == 0) {
        pixels->DrawAll(0);
        selection->EndOffscreen();
    }
    LongRect area;
    if (map->RectToMardelSpace(&selection->pixelBounds, &area) == 0)
        selection->SetBound(&area);
    if (selection->mask != nullptr) {
        selection->mask->SetBound(&selection->bounds);
        RECT used;
        if (selection->mask->MinPixRectangle(&used) != 0) {
            OffsetRect(&used, selection->pixelBounds.left, selection->pixelBounds.top);
            if (EqualRect(&used, &selection->pixelBounds) == 0)
                selection->SetSelectionRect(&used, 0);
        }
    }
    pixels->Dispose();
    selection->BuildOutline();
    return 0;
}
