/*
 * Draws an object through altered port procedures to learn its colours and its shape.
 * CollectObjectColors draws with procedures that record into one shared list, which callers read
 * through Collected until the next collection. DrawObjectSilhouette draws into the selection's
 * mask with the real shape procedures, but with colour, pattern and pen mode calls silenced so
 * that the object stays black. Both change the live table only around a single DrawObject and then
 * restore it, and both keep their state in statics, so runs must not be nested.
 */
#include "mrsole/paint_colors.h"

#include "basalt/offscreen_pixmap.h"
#include "basalt/paint_object_data.h"
#include "core/active_document.h"
#include "mrsole/ole_core.h"
#include "paint/float_selection.h"
#include "render/port_procs.h"
#include "shell/palettes/color_model.h"

namespace mrsole {

namespace {

constexpr int32_t kVarPixelHitDrawing = 1;
constexpr int32_t kVarLivePortProcs = 260;
constexpr int16_t kPenModePatCopy = 8;
constexpr int16_t kVerbFill = 0x02;

PortProcTable* LiveProcs(const ServiceCaller& services)
{
    return reinterpret_cast<PortProcTable*>(services.GetAppGlobalLong(kVarLivePortProcs));
}

FloatingSelection* ActiveSelection()
{
    auto* block = reinterpret_cast<ActiveDocumentBlock*>(OleState().documentState);
    return block != nullptr ? static_cast<FloatingSelection*>(block->floatingSelection) : nullptr;
}

// Keeps the list free of duplicates and in the order of first use; a full list is left as it is.
void Record(uint32_t color)
{
    CollectedColors& list = Collected();
    if (color == kNoCollectedColor || list.count >= kMaxCollectedColors)
        return;
    for (int16_t i = 0; i < list.count; ++i)
        if (list.colors[i] == color)
            return;
    list.colors[list.count++] = color;
}

// Red 0x12, green 0x34, blue 0x56 gives 0x123456, the same layout MySetForeColor builds, so equal
// colours from both sources meet in one entry.
uint32_t ValueOf(const RGBQUAD& quad)
{
    return static_cast<uint32_t>(quad.rgbRed) << 16 | static_cast<uint32_t>(quad.rgbGreen) << 8 | quad.rgbBlue;
}

// The rectangle procedure the silhouette draws a paint object's image with.
PortRectProc gSilhouetteRect = nullptr;

// These three swallow the object's own settings while the silhouette is drawn.
void VoidNull(int16_t) {}
void ColorsNull(const ColorStruct*, const ColorStruct*) {}
void PatternNull(const uint8_t*) {}

// A paint object's image marks its whole rectangle in the mask.
void SilhouetteImage(int16_t, const LongRect* rect, const PaintObjectData*)
{
    // Set only while DrawObjectSilhouette runs; null leaves the mask untouched.
    if (gSilhouetteRect != nullptr)
        gSilhouetteRect(kVerbFill, rect);
}

} // namespace

CollectedColors& Collected()
{
    static CollectedColors list;
    return list;
}

void NullProc() {}

void MySetForeColor(const ColorStruct* color)
{
    if (color == nullptr || Collected().count >= kMaxCollectedColors)
        return;
    const RGBColor& c = color->rgb;
    bool black = c.red == 0 && c.green == 0 && c.blue == 0;
    bool white = c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF;
    // Both are in the list before the drawing starts, so the search can be spared.
    if (black || white)
        return;
    // The high byte of each 16-bit channel is kept: 0x80FF becomes 0x80, and shades differing only
    // in the low byte count as one colour.
    Record(static_cast<uint32_t>(c.red >> 8) << 16 | static_cast<uint32_t>(c.green >> 8) << 8 | (c.blue >> 8));
}

void MyDrawImage(int16_t, const LongRect*, const PaintObjectData* image)
{
    CollectedColors& list = Collected();
    if (image == nullptr || list.count >= kMaxCollectedColors)
        return;
    if (image->info.biBitCount == 24) {
        // Too many colours for any table: the map becomes 24-bit.
        list.count = kMaxCollectedColors;
        // No entries are filled in; the count alone carries the answer, and a full list stops all
        // further recording.
        return;
    }
    // The image was checked when its object was drawn; its table lies
    // right after the header.
    const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(image) + kPaintHeaderSize);
    // Stops at the image's own colour count, at 256 entries or when the list is full, whichever
    // comes first.
    for (uint16_t i = 0; i < image->colorCount && i < 256 && list.count < kMaxCollectedColors; ++i)
        Record(ValueOf(table[i]));
}

void CollectObjectColors(int16_t object)
{
    ServiceCaller services = OleServices();
    CollectedColors& list = Collected();
    list.count = 0;
    PortProcTable* procs = services.SaveNullPortProcs();
    if (procs == nullptr)
        return;
    procs->setForeColor = MySetForeColor;
    procs->setBackColor = MySetForeColor;
    procs->drawPixMap = MyDrawImage;
    // Recorded ahead of the drawing, so an object that sets no colour still ends with a count of
    // 2.
    Record(0);
    Record(0x00FFFFFF);
    services.DrawObject(object);
    services.RestorePortProcs();
}

void DrawObjectSilhouette(int16_t object)
{
    ServiceCaller services = OleServices();
    FloatingSelection* selection = ActiveSelection();
    PortProcTable* procs = LiveProcs(services);
    if (selection == nullptr || selection->mask == nullptr || procs == nullptr)
        return;
    COffscrnPixMap* mask = selection->mask;
    // Without an off-screen target the drawing would land elsewhere, so nothing is drawn.
    if (mask->BeginOffscreen() != 0)
        return;
    PortProcTable saved = *procs;
    static const uint8_t kSolid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    ColorStruct black{};
    ColorStruct white{};
    white.rgb = {0xFFFF, 0xFFFF, 0xFFFF};
    // These calls must come before the slots are replaced below; afterwards they would reach the
    // empty procedures and the solid black would not be set.
    procs->setPenPatternBits(kSolid);
    procs->setFillPatternBits(kSolid);
    procs->setColors(&black, &white);
    procs->setPenMode(kPenModePatCopy);
    // The rect slot itself is not replaced, so images and ordinary rectangles end in the same
    // procedure.
    gSilhouetteRect = procs->rect;
    procs->drawPixMap = SilhouetteImage;
    procs->setFillPatternIndex = VoidNull;
    procs->setPenPatternIndex = VoidNull;
    procs->setFillPatternBits = PatternNull;
    procs->setPenPatternBits = PatternNull;
    procs->setColors = ColorsNull;
    procs->setPenMode = VoidNull;
    int16_t hit = services.GetAppGlobalShort(kVarPixelHitDrawing);
    services.SetAppGlobalShort(kVarPixelHitDrawing, 1);
    services.DrawObject(object);
    services.SetAppGlobalShort(kVarPixelHitDrawing, hit);
    // Just the replaced slots are put back, not the whole copy, which leaves other slots as they
    // now are.
    procs->setFillPatternIndex = saved.setFillPatternIndex;
    procs->setPenPatternIndex = saved.setPenPatternIndex;
    procs->setFillPatternBits = saved.setFillPatternBits;
    procs->setPenPatternBits = saved.setPenPatternBits;
    procs->setColors = saved.setColors;
    procs->setPenMode = saved.setPenMode;
    procs->drawPixMap = saved.drawPixMap;
    gSilhouetteRect = nullptr;
    mask->EndOffscreen();
}

} // namespace mrsole
