// New paint objects: their depth, resolution and colour table, and making
// them from a dragged rectangle or at a click.
#include "paint/paint_mode_objects.h"

#include <vector>

#include "basalt/offscreen_pixmap.h"
#include "core/alerts.h"
#include "core/app_globals.h"
#include "document/document_state.h"
#include "document/object_disposal.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_record.h"
#include "paint/float_selection.h"
#include "paint/paint_drawing.h"
#include "paint/paint_mode.h"
#include "render/view_mapping.h"
#include "shapes/kinds/object_styles.h"
#include "shell/palettes/color_model.h"
#include "shell/palettes/tool_selection.h"

namespace {

// Indexed by the preference word's nibbles.
constexpr int16_t kDepthByIndex[5] = {1, 1, 4, 8, 24};
constexpr int16_t kResolutionByIndex[5] = {72, 72, 144, 300, 600};

constexpr int16_t kBrushTool = 14;
constexpr int16_t kCopyModeOfNewMap = 8;
constexpr int32_t kMapGrewVariable = 9;
constexpr int32_t kDefaultColorTable = 3;
constexpr int32_t kAlertNoPaintObject = 53;
constexpr int32_t kLocationFromRect = -32769;
constexpr int32_t kLocationAtPoint = -32669;
constexpr Fixed kHalfClickSquare = 9 * kFixedOne;

// A map of the preferred depth and resolution over `area`, its table set
// up, ready to become an object; null when it cannot be made.
COffscrnPixMap* MakeNewPaintMap(LongRect* area, int32_t widthPoints, int32_t heightPoints)
{
    uint16_t preference = TheDocumentState().paintObjectFormat;
    int16_t depth = NewPaintObjectDepth(preference);
    int16_t resolution = NewPaintObjectResolution(preference);
    int16_t width = PaintPixelsForLength(widthPoints, resolution);
    int16_t height = PaintPixelsForLength(heightPoints, resolution);
    if (width < 1 || height < 1)
        return nullptr;
    COffscrnPixMap* map = MakeOffscrnPixMap();
    if (map == nullptr)
        return nullptr;
    if (map->IOffPixMap(area, depth, width, height, nullptr, ColorTableRequest(kDefaultColorTable, 0)) != 0) {
        map->Dispose();
        return nullptr;
    }
    InitPaintColorTable(map, depth);
    map->SetCopyMode(kCopyModeOfNewMap);
    return map;
}

void GiveCurrentColors(int16_t object)
{
    ColorStruct color;
    GetCurrentColorSpec(0, &color);
    SetObjectBackColor(object, &color);
    GetCurrentColorSpec(1, &color);
    SetObjectForeColor(object, &color);
}

} // namespace

int16_t NewPaintObjectDepth(uint16_t preference)
{
    uint16_t index = (preference >> 4) & 0x0F;
    return kDepthByIndex[index <= 4 ? index : 0];
}

int16_t NewPaintObjectResolution(uint16_t preference)
{
    uint16_t index = preference & 0x0F;
    return kResolutionByIndex[index <= 4 ? index : 0];
}

int16_t PaintPixelsForLength(int32_t points, int16_t resolution)
{
    if (points <= 0 || resolution <= 0)
        return 0;
    // The inches times the resolution, exactly as FixMul gives it where it
    // does not saturate; a map wider than a 16-bit pixel count cannot be made.
    int64_t product = static_cast<int64_t>(FixDiv(points, 72 * kFixedOne)) * resolution;
    if (product >= (int64_t{0x7FFF} << 16))
        return 0;
    return static_cast<int16_t>(FixRound(static_cast<Fixed>(product)));
}

void InitPaintColorTable(COffscrnPixMap* map, int16_t depth)
{
    if (map == nullptr || depth > 8)
        return;
    int16_t count = map->GetCTableSize();
    if (count < 2)
        return;
    std::vector<RGBQUAD> table(static_cast<size_t>(count), kFreeEntryMark);
    table.front() = kWhiteQuad;
    table.back() = kBlackQuad;
    map->SetCTableEntries(table.data(), 0, static_cast<uint16_t>(count), 0);
    if (depth != 1)
        return;
    ColorStruct color;
    GetCurrentColorSpec(1, &color);
    map->foreQuad = QuadOf(color.rgb);
    GetCurrentColorSpec(0, &color);
    map->backQuad = QuadOf(color.rgb);
}

void CreatePaintObjectFromRect(int16_t object)
{
    if (!IsObjectIdInUse(object))
        return;
    LongRect area;
    GetObjectLongRect(&area, object);
    DisposeObject(object);
    COffscrnPixMap* map = MakeNewPaintMap(&area, area.right - area.left, area.bottom - area.top);
    int16_t id = map != nullptr ? map->ConvertToMardelObj() : -1;
    if (map != nullptr)
        map->Dispose(); // the object keeps the pixels
    if (id < 1) {
        AlertByNumber(kAlertNoPaintObject, -108, kLocationFromRect);
        return;
    }
    GiveCurrentColors(id);
    DeselectAll();
    AddObjectToContainer(kSelectionObject, id);
    SetSelectionState(kSelectionObjects);
    BeginUndo(kUndoCreate);
    RedrawSelectionHandles();
    EnterPaintEditing();
    CommitToolButton(kBrushTool, nullptr);
}

int16_t CreatePaintObjectAtPoint(int16_t x, int16_t y)
{
    LongPt click;
    PointToLongPt(x, y, &click);
    LongRect area = {click.v - kHalfClickSquare, click.h - kHalfClickSquare, click.v + kHalfClickSquare,
                     click.h + kHalfClickSquare};
    COffscrnPixMap* map = MakeNewPaintMap(&area, 2 * kHalfClickSquare, 2 * kHalfClickSquare);
    int16_t id = map != nullptr ? map->ConvertToMardelObj() : -1;
    FloatingSelection* selection = id >= 1 ? NewFloatingSelection() : nullptr;
    if (selection == nullptr || selection->InitFromSource(map) != 0) {
        if (selection != nullptr)
            selection->Dispose();
        if (map != nullptr)
            map->Dispose();
        if (id >= 1)
            DisposeObject(id); // nothing is left behind
        AlertByNumber(kAlertNoPaintObject, -108, kLocationAtPoint);
        return 0;
    }
    GiveCurrentColors(id);
    DeselectAll();
    DocumentState& doc = TheDocumentState();
    doc.changeCount = static_cast<int16_t>(doc.changeCount + 2);
    doc.mode = kPaintEditingMode;
    doc.paintObject = id;
    SetAppGlobalShort(kMapGrewVariable, 1);
    SetGrowOnce(true);
    SetEditedPaintMap(map);
    if (map->GetPixelDepth() <= 8) {
        int16_t count = map->GetCTableSize();
        std::vector<RGBQUAD> table(static_cast<size_t>(count));
        map->GetCTableEntries(table.data(), 0, static_cast<uint16_t>(count), 0);
        selection->SetCTableEntries(table.data(), 0, static_cast<uint16_t>(count), 0);
    }
    SetFloatingPaintSelection(selection);
    CachePaintScale(map);
    RefreshPaintView();
    // The actual-size view is told to repaint its content and opens here
    // (ShowActualSizeView (1)) once that window exists.
    return 1;
}
