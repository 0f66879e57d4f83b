// Raising the edited map's depth for the colours painted into it.
#include "paint/paint_mode_depth.h"

#include <vector>

#include "basalt/offscreen_pixmap.h"
#include "core/memory.h"
#include "document/document_state.h"
#include "paint/float_selection.h"
#include "paint/paint_drawing.h"
#include "paint/paint_mode.h"
#include "shell/palettes/color_model.h"

namespace {

RGBColor CurrentColor(int16_t fore)
{
    ColorStruct color;
    GetCurrentColorSpec(fore, &color);
    return color.rgb;
}

bool TableTakes(COffscrnPixMap* map, RGBColor fore, RGBColor back)
{
    return map->AddColorToPix(&fore, 0) != 0 && map->AddColorToPix(&back, 0) != 0;
}

int16_t WantedDepth(COffscrnPixMap* map, int16_t depth, RGBColor fore, RGBColor back)
{
    switch (depth) {
    case 1: {
        const auto* ink = reinterpret_cast<const uint8_t*>(&map->foreQuad);
        const auto* paper = reinterpret_cast<const uint8_t*>(&map->backQuad);
        return ColorMatchesMapColor(&fore, ink) && ColorMatchesMapColor(&back, paper) ? 1 : 4;
    }
    case 4: return TableTakes(map, fore, back) ? 4 : 8;
    case 8: return TableTakes(map, fore, back) ? 8 : 24;
    default: return depth;
    }
}

void CopyColorTable(COffscrnPixMap* from, COffscrnPixMap* to)
{
    int16_t count = from->GetCTableSize();
    if (count <= 0)
        return;
    std::vector<RGBQUAD> table(static_cast<size_t>(count));
    from->GetCTableEntries(table.data(), 0, static_cast<uint16_t>(count), 0);
    to->SetCTableEntries(table.data(), 0, static_cast<uint16_t>(count), 0);
}

RGBColor InverseOf(const RGBQUAD& quad)
{
    return {static_cast<uint16_t>((255 - quad.rgbRed) << 8), static_cast<uint16_t>((255 - quad.rgbGreen) << 8),
            static_cast<uint16_t>((255 - quad.rgbBlue) << 8)};
}

} // namespace

void MatchSelectionToEditedMap()
{
    COffscrnPixMap* map = EditedPaintMap();
    FloatingSelection* selection = FloatingPaintSelection();
    if (map == nullptr || selection == nullptr)
        return;
    int16_t depth = map->GetPixelDepth();
    if (selection->GetPixelDepth() != depth && selection->SetPixelDepth(depth) != 0)
        map->SetPixelDepth(selection->GetPixelDepth());
    CopyColorTable(map, selection);
}

int16_t MatchPaintDepthToColors()
{
    if (TheDocumentState().mode != kPaintEditingMode)
        return -1;
    return RaisePaintDepthForColors();
}

int16_t RaisePaintDepthForColors()
{
    COffscrnPixMap* map = EditedPaintMap();
    if (map == nullptr)
        return 1;
    int16_t depth = map->GetPixelDepth();
    if (depth == 0 || depth >= 32)
        return 1;
    RGBColor fore = CurrentColor(1);
    RGBColor back = CurrentColor(0);
    int16_t wanted = WantedDepth(map, depth, fore, back);
    if (depth >= wanted) {
        if (FloatingPaintSelection() != nullptr)
            CopyColorTable(map, FloatingPaintSelection());
        return 1;
    }
    int16_t result = map->SetPixelDepth(wanted);
    if (result != 0)
        return result;
    map->AddColorToPix(&fore, 0);
    map->AddColorToPix(&back, 0);
    MatchSelectionToEditedMap();
    return result;
}

int16_t InvertPaintColors(COffscrnPixMap* map)
{
    if (map == nullptr)
        return 0;
    int16_t depth = map->GetPixelDepth();
    if (depth >= 9)
        return 0;
    int16_t count = map->GetCTableSize();
    if (count < 0)
        count = 0;
    auto* table = static_cast<RGBQUAD*>(NewPtr(4 * (count > 0 ? count : 1)));
    if (table == nullptr)
        return -108;
    if (depth == 1) {
        RGBColor ink = InverseOf(map->foreQuad);
        RGBColor paper = InverseOf(map->backQuad);
        map->AddColorToPix(&ink, 1);
        map->AddColorToPix(&paper, 1);
    } else {
        // A copy: every addition may deepen the map and rewrite its table.
        map->GetCTableEntries(table, 0, static_cast<uint16_t>(count), 0);
        for (int16_t i = 0; i < count; ++i) {
            if (QuadsEqual(table[i], kFreeEntryMark))
                continue;
            RGBColor inverse = InverseOf(table[i]);
            map->AddColorToPix(&inverse, 1);
        }
    }
    if (map == EditedPaintMap())
        MatchSelectionToEditedMap();
    DisposePtr(table);
    return 0;
}
