// TextOut and ExtTextOut. The reference point and the alignment give the start
// of the baseline; the run is laid out in device pixels, its background filled
// in OPAQUE mode, and its glyphs painted in the text colour, always as a plain
// copy (text ignores the DC's ROP2), inside the DC's clip region.
#include <cmath>

#include "platform/gdi/colour.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/text_render.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The baseline's start in surface pixels for a run of `width` drawn at the
// logical reference point under the DC's alignment.
Baseline PlaceBaseline(const DCObject& dc, const RealizedFont& font, POINT reference, int32_t width)
{
    DevicePoint device = LogicalToDevice(dc, reference.x, reference.y);
    Baseline baseline;
    if (font.escapement != 0) {
        double angle = font.escapement * kPi / 1800.0;
        baseline.cosine = std::cos(angle);
        baseline.sine = std::sin(angle);
    }
    UINT align = dc.state.textAlign;
    double along = 0;
    if ((align & TA_CENTER) == TA_CENTER)
        along = -(width / 2);
    else if (align & TA_RIGHT)
        along = -width;
    double down = 0;
    if ((align & TA_BASELINE) == TA_BASELINE)
        down = 0;
    else if (align & TA_BOTTOM)
        down = -font.metrics.tmDescent;
    else
        down = font.metrics.tmAscent;
    // "Down" in the text frame is (sine, cosine) on the surface.
    baseline.x = device.x + dc.origin.x + along * baseline.cosine + down * baseline.sine;
    baseline.y = device.y + dc.origin.y - along * baseline.sine + down * baseline.cosine;
    return baseline;
}

// Moves the current position by the run's extent along the baseline: right of
// the text for TA_LEFT, left of it for TA_RIGHT, not at all for TA_CENTER.
void UpdatePosition(DCObject& dc, const RealizedFont& font, int32_t width)
{
    UINT align = dc.state.textAlign;
    if ((align & TA_CENTER) == TA_CENTER)
        return;
    int32_t signedWidth = (align & TA_RIGHT) ? -width : width;
    double angle = font.escapement * kPi / 1800.0;
    int32_t dx = font.escapement ? static_cast<int32_t>(std::lround(signedWidth * std::cos(angle))) : signedWidth;
    int32_t dy = font.escapement ? static_cast<int32_t>(-std::lround(signedWidth * std::sin(angle))) : 0;
    POINT& position = dc.state.position;
    DevicePoint device = LogicalToDevice(dc, position.x, position.y);
    DevicePoint moved = DeviceToLogical(dc, device.x + dx, device.y + dy);
    position.x = static_cast<int16_t>(moved.x);
    position.y = static_cast<int16_t>(moved.y);
}

BOOL OutputText(HDC handle, int x, int y, UINT options, const RECT* rect, LPCSTR text, size_t count,
                const int16_t* dx)
{
    DCObject* dc = FindDrawableDC(handle);
    if (dc == nullptr || (text == nullptr && count > 0))
        return FALSE;
    const RealizedFont* font = DCFont(*dc);
    if (font == nullptr)
        return FALSE;
    TextRun run;
    LayoutText(*dc, *font, reinterpret_cast<const uint8_t*>(text), count, dx, true, &run);

    POINT reference{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    bool updatePosition = (dc->state.textAlign & TA_UPDATECP) != 0;
    if (updatePosition)
        reference = dc->state.position;
    Baseline baseline = PlaceBaseline(*dc, *font, reference, run.width);

    Region clip = dc->EffectiveClip();
    Region rectRegion;
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
        IntRect box = LogicalRectToDevice(*dc, rect->left, rect->top, rect->right, rect->bottom);
        box = IntRect{box.left + dc->origin.x, box.top + dc->origin.y, box.right + dc->origin.x, box.bottom + dc->origin.y};
        rectRegion = Region::FromRect(box);
        if (options & ETO_OPAQUE)
            FillRegionClipped(*dc->surface, rectRegion, clip, SolidFill(*dc, dc->state.bkColour), R2_COPYPEN);
        if (options & ETO_CLIPPED)
            clip = CombineRegions(clip, rectRegion, RGN_AND);
    }
    if (dc->state.bkMode == OPAQUE && run.width > 0) {
        Region cells = TextCellRegion(*font, run, baseline);
        FillRegionClipped(*dc->surface, cells, clip, SolidFill(*dc, dc->state.bkColour), R2_COPYPEN);
    }
    if (!clip.IsEmpty()) {
        RegionBuilder ink;
        AddTextPixels(*font, run, baseline, clip.bounds, &ink);
        FillRegionClipped(*dc->surface, ink.Finish(), clip, SolidFill(*dc, dc->state.textColour), R2_COPYPEN);
    }
    if (updatePosition)
        UpdatePosition(*dc, *font, run.width);
    return TRUE;
}

}  // namespace

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count)
{
    if (count < 0)
        return FALSE;
    return OutputText(dc, x, y, 0, nullptr, text, static_cast<size_t>(count), nullptr);
}

BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const int16_t* dx)
{
    return OutputText(dc, x, y, options, rect, text, count, dx);
}
