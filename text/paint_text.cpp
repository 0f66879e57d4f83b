#include "text/paint_text.h"

#include "basalt/offscreen_pixmap.h"
#include "core/app_globals.h"
#include "core/long_geometry.h"
#include "document/document_state.h"
#include "document/object_disposal.h"
#include "document/undo_record.h"
#include "paint/float_selection.h"
#include "paint/paint_drawing.h"
#include "paint/paint_mode.h"
#include "paint/paint_object_data.h"
#include "paint/paint_tools.h"
#include "paint/paint_track.h"
#include "paint/pixel_stretch.h"
#include "shell/palettes/tool_selection.h"
#include "text/text_record.h"
#include "win/user_rect.h"

namespace {

constexpr int32_t kVarMapGrew = 9;
constexpr int32_t kVarDrawingIntoPaint = 246;
constexpr int16_t kLassoTool = 11;
// Every pixel that is not pure white (765 = 3 x 255) joins the mask.
constexpr int16_t kNonWhiteThreshold = 765;

void TakeMapColors(FloatingSelection* selection, COffscrnPixMap* map)
{
    int16_t count = map->GetCTableSize();
    if (count <= 0)
        return;
    RGBQUAD table[256];
    map->GetCTableEntries(table, 0, static_cast<uint16_t>(count), 0);
    selection->SetCTableEntries(table, 0, static_cast<uint16_t>(count), 0);
}

// The record's box in map pixels: its integer rectangle, widened on the right
// by half the largest ascent (italic overhang) and a point.
RECT TextBoxInMap(COffscrnPixMap* map, const TextEditRecord* r)
{
    int16_t widen = static_cast<int16_t>(r->largestAscent / 131072 + 1);
    LongRect box{Fixed{r->destination.top} * kFixedOne, Fixed{r->destination.left} * kFixedOne,
                 Fixed{r->destination.bottom} * kFixedOne, Fixed{r->destination.right + widen} * kFixedOne};
    RECT place{};
    map->RectFromMardelSpace(&place, &box);
    PaintToolRecord grow{};
    grow.x = static_cast<int16_t>((place.left + place.right) / 2);
    grow.y = static_cast<int16_t>((place.top + place.bottom) / 2);
    grow.map = map;
    GrowPaintMap(&grow, static_cast<int16_t>((place.right - place.left) / 2 + 1),
                 static_cast<int16_t>((place.bottom - place.top) / 2 + 1), map, nullptr, nullptr);
    if (GetAppGlobalShort(kVarMapGrew) != 0)
        map->RectFromMardelSpace(&place, &box);
    return place;
}

void DrawTextIntoCurrentPort(int16_t object)
{
    int16_t before = GetAppGlobalShort(kVarDrawingIntoPaint);
    SetAppGlobalShort(kVarDrawingIntoPaint, 1);
    ThePaintToolProcTable()->drawObjectQuiet(object);
    SetAppGlobalShort(kVarDrawingIntoPaint, before);
}

// The selection's mask becomes its non-white pixels.
void MaskFromPixels(FloatingSelection* selection)
{
    COffscrnPixMap* mask = selection->mask;
    if (mask == nullptr)
        return;
    if (selection->offDC != 0)
        selection->DeleteOffDC();
    if (mask->offDC != 0)
        mask->DeleteOffDC();
    auto* pixels = static_cast<PaintObjectData*>(selection->DereferenceStorage());
    auto* bits = static_cast<PaintObjectData*>(mask->DereferenceStorage());
    if (pixels == nullptr || bits == nullptr)
        return;
    RECT whole{0, 0, static_cast<int16_t>(selection->pixelBounds.right - selection->pixelBounds.left),
               static_cast<int16_t>(selection->pixelBounds.bottom - selection->pixelBounds.top)};
    RECT into = whole;
    int16_t threshold = SetMonoThreshold(kNonWhiteThreshold);
    StretchPixMap(pixels, bits, &whole, &into, 0, nullptr);
    SetMonoThreshold(threshold);
}

// Draws the text into a new floating selection over its box; false when the
// selection could not be made (nothing was drawn then).
bool RenderIntoSelection(int16_t object, FloatingSelection* selection, RECT* place)
{
    selection->DropSelection();
    if (selection->SetSelectionRect(place, 1) != 0)
        return false;
    selection->ClearImage();
    if (selection->BeginOffscreen() == 0) {
        DrawTextIntoCurrentPort(object);
        selection->EndOffscreen();
    }
    MaskFromPixels(selection);
    selection->BuildOutline();
    return true;
}

void RenderPaintText(int16_t object, const TextEditRecord* r, RECT* paintRect)
{
    COffscrnPixMap* map = EditedPaintMap();
    FloatingSelection* selection = FloatingPaintSelection();
    if (map == nullptr)
        return;
    SetAppGlobalShort(kVarMapGrew, 0);
    RECT place = TextBoxInMap(map, r);
    if (selection == nullptr || !RenderIntoSelection(object, selection, &place)) {
        BeginPaintDrawing();
        DrawTextIntoCurrentPort(object);
        EndPaintDrawing();
    }
    LongRect area{};
    RECT window{};
    if (map->RectToMardelSpace(&place, &area) == 0) {
        TruncLongRectToRect(&area, &window);
        UnionRect(paintRect, paintRect, &window);
    }
}

} // namespace

bool IsPaintTextObject(int16_t object)
{
    const DocumentState& doc = TheDocumentState();
    return object > 1 && doc.paintTextObject == object && doc.mode == kPaintEditingMode
        && EditedPaintMap() != nullptr;
}

void PreparePaintTextColors(Handle record)
{
    COffscrnPixMap* map = EditedPaintMap();
    const TextEditRecord* r = TERecordPtr(record);
    if (map == nullptr || r == nullptr)
        return;
    auto* styles = static_cast<TextStyle*>(HLock(r->styleTable));
    int32_t count = styles ? GetHandleSize(r->styleTable) / static_cast<int32_t>(sizeof(TextStyle)) : 0;
    for (int32_t i = 0; i < count; ++i) {
        if (styles[i].referenceCount != 0)
            map->AddColorToPix(&styles[i].color, 1);
    }
    FloatingSelection* selection = FloatingPaintSelection();
    if (selection == nullptr)
        return;
    if (selection->GetPixelDepth() != map->GetPixelDepth() && selection->SetPixelDepth(map->GetPixelDepth()) != 0)
        map->SetPixelDepth(selection->GetPixelDepth());
    TakeMapColors(selection, map);
}

void CommitPaintText(int16_t object, Handle record, bool empty, bool leavingPaint, RECT* paintRect)
{
    DocumentState& doc = TheDocumentState();
    doc.paintTextObject = 0;
    const TextEditRecord* r = TERecordPtr(record);
    if (empty || r == nullptr) {
        RefreshPaintView();
        return;
    }
    // A refused undo step skips the drawing unless an earlier paint step's
    // save already failed; the text goes either way.
    if (BeginUndo(kUndoPaint) == 0 || doc.undoRefusedKind == kUndoPaint)
        RenderPaintText(object, r, paintRect);
    RefreshPaintView();
    DisposeObject(object);
    if (!leavingPaint)
        CommitToolButton(kLassoTool, nullptr);
    if (GetAppGlobalShort(kVarMapGrew) != 0) {
        SetAppGlobalShort(kVarMapGrew, 0);
        RefreshSelectionHandles();
    }
}
