// Marching ants: outline paths drawn with a moving diagonal pattern.
#include "paint/marching_ants.h"

#include <algorithm>

#include "core/input_state.h"
#include "paint/float_selection.h"
#include "basalt/dcluster.h"
#include "render/draw_hooks.h"
#include "render/draw_port.h"
#include "win/gdi.h"
#include "win/gdi_transfer.h"

const uint16_t kMarchingAntsPattern[8] = {0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1};

namespace {

constexpr RECT kWideOpen = {0, 0, 32767, 32767};

// round(origin + step * v), kept to 16 bits.
int32_t MapCoordinate(int16_t v, Fixed origin, Fixed step)
{
    int64_t fixed = static_cast<int64_t>(origin) + static_cast<int64_t>(step) * v;
    int64_t whole = (fixed + 0x8000) >> 16;
    return static_cast<int32_t>(std::clamp<int64_t>(whole, -32768, 32767));
}

int32_t Clamp(int32_t v, int32_t low, int32_t high)
{
    return std::min(std::max(v, low), high);
}

// One side of the clip rectangle: low inclusive, high exclusive.
struct Span {
    int32_t low;
    int32_t high;
    bool Inside(int32_t v) const { return v >= low && v < high; }
};

// Draws an edge from `from` to `to` along one axis at `across` on the other.
// With `shift` the edge runs on the pixels before the boundary, so across is
// first moved back by one (and stays so).
void DrawEdge(HDC dc, bool vertical, int32_t from, int32_t to, int32_t& across, bool shift,
              const Span& along, const Span& sideways)
{
    if (shift)
        --across;
    if (!sideways.Inside(across))
        return;
    int32_t a = Clamp(std::min(from, to), along.low, along.high);
    int32_t b = Clamp(std::max(from, to), along.low, along.high);
    if (b <= a)
        return;
    if (vertical)
        PatBlt(dc, across, a, 1, b - a, PATCOPY);
    else
        PatBlt(dc, a, across, b - a, 1, PATCOPY);
}

} // namespace

void DrawOutlineRuns(HDC dc, const uint16_t* words, int32_t count, Fixed originX, Fixed originY,
                     Fixed stepX, Fixed stepY, int16_t phase, const RECT* clip)
{
    if (dc == 0 || words == nullptr || count < 3)
        return;
    RECT box = {};
    if (GetClipBox(dc, &box) == ERROR)
        box = kWideOpen;
    RECT r = box;
    if (clip != nullptr)
        r = {std::max(box.left, clip->left), std::max(box.top, clip->top),
             std::min(box.right, clip->right), std::min(box.bottom, clip->bottom)};
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    const Span spanH = {r.left, r.right};
    const Span spanV = {r.top, r.bottom};

    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kMarchingAntsPattern);
    if (pattern == 0)
        return;
    HBRUSH brush = CreatePatternBrush(pattern);
    if (brush == 0) {
        DeleteObject(pattern);
        return;
    }
    UnrealizeObject(brush);
    SetBrushOrg(dc, phase & 7, phase & 7);
    HGDIOBJ oldBrush = SelectObject(dc, brush);

    int32_t i = 0;
    while (count - i >= 3) {
        int32_t x = MapCoordinate(static_cast<int16_t>(words[i]), originX, stepX);
        int32_t y = MapCoordinate(static_cast<int16_t>(words[i + 1]), originY, stepY);
        i += 2;
        bool horizontal = true;
        // With the selection on the right, leftward edges lie on the pixels
        // above them and downward edges on the pixels to their left.
        for (; i < count && words[i] != kOutlineSeparator; ++i, horizontal = !horizontal) {
            int16_t word = static_cast<int16_t>(words[i]);
            if (horizontal) {
                int32_t nx = MapCoordinate(word, originX, stepX);
                DrawEdge(dc, false, x, nx, y, nx < x, spanH, spanV);
                x = nx;
            } else {
                int32_t ny = MapCoordinate(word, originY, stepY);
                DrawEdge(dc, true, y, ny, x, ny > y, spanV, spanH);
                y = ny;
            }
        }
        if (i < count)
            ++i; // the separator
    }

    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    DeleteObject(pattern);
}

int16_t FloatingSelection::StepMarchingAnts()
{
    if (source == nullptr || outline == nullptr || pixelBounds.right <= pixelBounds.left
        || pixelBounds.bottom <= pixelBounds.top || PrimaryButtonDown())
        return 0;
    ++antsPhase;
    int32_t count = outline->GetNumItems();
    const uint16_t* words = reinterpret_cast<const uint16_t*>(outline->GetClusterObjPtr(1));
    POINT size = source->GetPixelCount();
    if (words == nullptr || count <= 0 || size.x <= 0 || size.y <= 0)
        return 0;
    HookBeginSession();
    DrawPort* view = CurrentPort();
    Point topLeft = {0, 0};
    Point bottomRight = {size.x, size.y};
    if (view != nullptr && view->dc != 0 && source->PointToPortSpace(&topLeft) == 0
        && source->PointToPortSpace(&bottomRight) == 0) {
        LongRect area = source->bounds;
        Fixed stepX = FixMul((area.right - area.left) / size.x, view->viewScaleH);
        Fixed stepY = FixMul((area.bottom - area.top) / size.y, view->viewScaleV);
        Fixed originX = FixMul(area.left - view->origin.h, view->viewScaleH);
        Fixed originY = FixMul(area.top - view->origin.v, view->viewScaleV);
        RECT clip = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
        DrawOutlineRuns(view->dc, words, count, originX, originY, stepX, stepY, antsPhase, &clip);
    }
    HookEndSession();
    return 0;
}
