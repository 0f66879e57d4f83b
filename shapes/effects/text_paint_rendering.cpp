// Text rendered as a paint object.
#include "shapes/effects/text_paint_rendering.h"

#include "basalt/offscreen_pixmap.h"
#include "document/object_disposal.h"
#include "document/object_helpers.h"
#include "document/object_table.h"
#include "render/document_draw.h"
#include "shapes/kinds/conversion_records.h"

namespace {

constexpr int16_t kConversionFailed = -3;
constexpr int16_t kColourDepth = 8;

} // namespace

int16_t RenderTextAsPaintObject(int16_t object)
{
    if (!IsObjectIdInUse(object) || GetObjectRecord(object)->kind != kKindText)
        return kConversionFailed;
    LongRect bounds;
    GetObjectLongRect(&bounds, object);
    COffscrnPixMap* map = MakeOffscrnPixMap();
    if (map == nullptr)
        return kConversionFailed;
    // The document's points are the map's pixels: 72 dots per inch.
    RGBColor white = {65535, 65535, 65535};
    bool drawn = map->IOffPixMap(&bounds, kColourDepth, 0, 0, &white, ColorTableRequest(3, 0)) == 0
                 && map->BeginOffscreen() == 0;
    if (drawn) {
        DrawObject(object);
        map->EndOffscreen();
    }
    int16_t paint = drawn ? map->ConvertToMardelObj() : int16_t{-1};
    map->Dispose(); // the paint object keeps the pixels
    if (paint < 1)
        return kConversionFailed;
    // The slot keeps its place and links; the text's own record goes with
    // the temporary id.
    SwapObjectRecords(object, paint);
    ObjectRecord* r = GetObjectRecord(object);
    ObjectRecord* text = GetObjectRecord(paint);
    r->linked = text->linked;
    r->effectData = text->effectData;
    r->toolCode = 0;
    // A colour painting takes no patterns.
    r->penPattern = 0;
    r->fillPattern = 0;
    text->linked = 0;
    text->effectData = 0;
    DisposeObject(paint);
    return 0;
}
