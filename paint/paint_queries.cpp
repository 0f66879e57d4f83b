// Paint object queries and conversions.
#include "paint/paint_queries.h"

#include <cstring>

#include "basalt/offscreen_pixmap.h"
#include "basalt/paint_object_data.h"
#include "document/document_state.h"
#include "document/object_table.h"
#include "paint/float_selection.h"
#include "paint/paint_drawing.h"
#include "paint/paint_mode.h"
#include "paint/paint_mode_depth.h"
#include "paint/paint_object_kind.h"
#include "paint/paint_track.h"
#include "render/document_draw.h"
#include "render/draw_port.h"
#include "render/port_procs.h"
#include "shapes/kinds/object_styles.h"
#include "shell/palettes/color_model.h"
#include "win/user_rect.h"

namespace {

constexpr int32_t kCollectedColorLimit = 256;
constexpr uint32_t kBlack = 0x00000000;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kFreeEntry = 0x00000001;

// Colours collected while a shape is drawn through null port procedures,
// each as blue | green << 8 | red << 16.
struct CollectedColors {
    uint32_t entries[kCollectedColorLimit];
    int32_t count;
};
CollectedColors gCollected = {};

uint32_t PackedOf(const RGBColor& color)
{
    return static_cast<uint32_t>(color.blue >> 8) | static_cast<uint32_t>(color.green >> 8) << 8 |
           static_cast<uint32_t>(color.red >> 8) << 16;
}

void Collect(uint32_t value)
{
    if (gCollected.count >= kCollectedColorLimit || value == kFreeEntry)
        return;
    for (int32_t i = 0; i < gCollected.count; ++i)
        if (gCollected.entries[i] == value)
            return;
    gCollected.entries[gCollected.count++] = value;
}

void CollectColor(const ColorStruct* color)
{
    if (color == nullptr)
        return;
    uint32_t value = PackedOf(color->rgb);
    if (value != kBlack && value != kWhite)
        Collect(value);
}

void CollectPixMap(int16_t, const LongRect*, const PaintObjectData* image)
{
    if (image == nullptr)
        return;
    if (image->info.biBitCount == 24) {
        gCollected.count = kCollectedColorLimit; // any colour at all
        return;
    }
    // The drawing procedure was handed the whole block; its table lies
    // within the entries its header counts.
    const auto* table = reinterpret_cast<const uint8_t*>(image) + kPaintColorTableOffset;
    uint16_t entries = image->colorCount;
    if (entries > kCollectedColorLimit)
        entries = kCollectedColorLimit;
    for (uint16_t i = 0; i < entries; ++i) {
        const uint8_t* q = table + 4 * i;
        Collect(static_cast<uint32_t>(q[0]) | static_cast<uint32_t>(q[1]) << 8 | static_cast<uint32_t>(q[2]) << 16);
    }
}

RGBColor ColorOfPacked(uint32_t value)
{
    return {static_cast<uint16_t>(((value >> 16) & 0xFF) << 8), static_cast<uint16_t>(((value >> 8) & 0xFF) << 8),
            static_cast<uint16_t>((value & 0xFF) << 8)};
}

void WriteEntry(PaintObjectData* data, int index, const RGBColor& color)
{
    uint8_t* entry = PaintColorTable(data) + 4 * index;
    entry[0] = static_cast<uint8_t>(color.blue >> 8);
    entry[1] = static_cast<uint8_t>(color.green >> 8);
    entry[2] = static_cast<uint8_t>(color.red >> 8);
}

bool IsMonoData(const PaintObjectData* data)
{
    return data != nullptr && data->info.biBitCount == 1 && data->colorCount >= 2;
}

// Document units per pixel along one axis: the extent divided by the count.
Fixed PixelStep(Fixed extent, int32_t count)
{
    return count > 0 ? extent / count : 0;
}

Fixed SnapEdge(Fixed edge, Fixed origin, Fixed step)
{
    if (step <= 0)
        return edge;
    return origin + step * FixRound(FixDiv(edge - origin, step));
}

// A map of the object's pixels, null when it cannot be made.
COffscrnPixMap* MapOfPaintObject(int16_t object)
{
    COffscrnPixMap* map = MakeOffscrnPixMap();
    if (map == nullptr)
        return nullptr;
    if (map->IFromMardelObj(object) != 0) {
        map->Dispose();
        return nullptr;
    }
    return map;
}

} // namespace

int16_t UseEditedObjectColors()
{
    COffscrnPixMap* map = EditedPaintMap();
    if (map == nullptr)
        return 0;
    int16_t depth = map->GetPixelDepth();
    int16_t object = TheDocumentState().paintObject;
    if (depth == 1 && object > 1 && IsObjectIdInUse(object) && LivePortProcs() != nullptr) {
        ColorStruct fore, back;
        GetObjectForeColor(object, &fore);
        GetObjectBackColor(object, &back);
        LivePortProcs()->setColors(&fore, &back);
    }
    return depth;
}

void SetMonoBitmapColors(PaintObjectData* data, const RGBColor* one, const RGBColor* zero)
{
    if (!IsMonoData(data) || one == nullptr || zero == nullptr)
        return;
    WriteEntry(data, 1, *one);
    WriteEntry(data, 0, *zero);
}

void UsePortColorsForMonoBitmap(PaintObjectData* data)
{
    DrawPort* port = CurrentPort();
    if (port == nullptr)
        return;
    SetMonoBitmapColors(data, &port->foreColor.rgb, &port->backColor.rgb);
}

void ResetMonoBitmapColors(PaintObjectData* data)
{
    if (!IsMonoData(data))
        return;
    const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
    const RGBColor black = {0, 0, 0};
    WriteEntry(data, 0, white);
    WriteEntry(data, 1, black);
}

void ClearPaintImage(int16_t object)
{
    DocumentState& doc = TheDocumentState();
    COffscrnPixMap* edited = EditedPaintMap();
    bool editedOne = doc.mode == kPaintEditingMode && edited != nullptr && (object == 0 || object == doc.paintObject);
    if (!editedOne) {
        if (IsPaintObject(object) == 0)
            return;
        COffscrnPixMap* map = MapOfPaintObject(object);
        if (map == nullptr)
            return;
        map->ClearImage();
        map->Dispose();
        return;
    }
    ColorStruct back;
    GetCurrentColorSpec(0, &back);
    edited->AddColorToPix(&back.rgb, 1);
    edited->SetFillColor(&back.rgb);
    MatchSelectionToEditedMap();
    FloatingSelection* selection = FloatingPaintSelection();
    if (selection != nullptr && !IsRectEmpty(&selection->pixelBounds)) {
        selection->SetFillColor(&back.rgb);
        selection->ClearImage();
    } else {
        edited->ClearImage();
    }
    RefreshPaintView();
    POINT size = edited->GetPixelCount();
    RECT whole = {0, 0, static_cast<int16_t>(size.x), static_cast<int16_t>(size.y)};
    EmptyPaintChangedRect();
    AddToPaintChangedRect(whole);
}

int16_t CropPaintObject(int16_t object)
{
    if (object == -1 || IsPaintObject(object) == 0)
        return 0;
    COffscrnPixMap* map = MapOfPaintObject(object);
    if (map == nullptr)
        return 0;
    RECT used = {};
    if (map->MinPixRectangle(&used) == 0 || IsRectEmpty(&used)) {
        map->Dispose();
        return -1;
    }
    POINT size = map->GetPixelCount();
    if (used.left == 0 && used.top == 0 && used.right == size.x && used.bottom == size.y) {
        map->Dispose();
        return 1;
    }
    LongRect bounds;
    map->GetBound(&bounds);
    Fixed stepH = PixelStep(bounds.right - bounds.left, size.x);
    Fixed stepV = PixelStep(bounds.bottom - bounds.top, size.y);
    LongRect cropped = {bounds.top + stepV * used.top, bounds.left + stepH * used.left,
                        bounds.top + stepV * used.bottom, bounds.left + stepH * used.right};
    map->ExpandBound(&cropped);
    map->Dispose();
    return 1;
}

int16_t SetPaintBounds(int16_t object, const LongRect* bounds, int16_t stretch)
{
    if (bounds == nullptr || IsPaintObject(object) == 0)
        return 1;
    COffscrnPixMap* map = MapOfPaintObject(object);
    if (map == nullptr)
        return 1;
    LongRect now;
    map->GetBound(&now);
    POINT size = map->GetPixelCount();
    Fixed stepH = PixelStep(now.right - now.left, size.x);
    Fixed stepV = PixelStep(now.bottom - now.top, size.y);
    LongRect snapped = {SnapEdge(bounds->top, now.top, stepV), SnapEdge(bounds->left, now.left, stepH),
                        SnapEdge(bounds->bottom, now.top, stepV), SnapEdge(bounds->right, now.left, stepH)};
    if (stretch != 0)
        map->StrechBound(&snapped);
    else
        map->ExpandBound(&snapped);
    map->Dispose();
    return 1;
}

int16_t AddObjectColorsToPaintMap(int16_t object)
{
    COffscrnPixMap* map = EditedPaintMap();
    if (TheDocumentState().mode != kPaintEditingMode || map == nullptr || map->GetPixelDepth() == 24)
        return 0;
    PortProcTable* procs = SaveNullPortProcs();
    if (procs == nullptr)
        return 0;
    gCollected.count = 0;
    Collect(kBlack);
    Collect(kWhite);
    procs->setForeColor = CollectColor;
    procs->setBackColor = CollectColor;
    procs->drawPixMap = CollectPixMap;
    DrawObject(object);
    RestorePortProcs();
    if (gCollected.count >= kCollectedColorLimit - 1)
        return map->SetPixelDepth(24);
    for (int32_t i = 0; i < gCollected.count; ++i) {
        RGBColor color = ColorOfPacked(gCollected.entries[i]);
        map->AddColorToPix(&color, 1);
    }
    return 0;
}
