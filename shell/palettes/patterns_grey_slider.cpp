// The "% Gray" slider of the Patterns palette.
#include "shell/palettes/patterns_grey_slider.h"

#include "core/fixed.h"
#include "shell/floating/palette_protocol.h"
#include "shell/palettes/patterns_palette.h"
#include "shell/palettes/patterns_palette_caches.h"
#include "shell/palettes/patterns_palette_header.h"
#include "win/gdi.h"
#include "win/user.h"

namespace {

// The slider, number and label are children of the content's parent, not of the content, so these
// ids are looked up there.
constexpr uint16_t kSliderId = 10;
constexpr uint16_t kNumberId = 11;
constexpr uint16_t kLabelId = 12;
constexpr UINT kGrayString = 134;
constexpr int16_t kFirstGrey = 154;
constexpr int16_t kLastGrey = 254;
constexpr uint16_t kThumbWidth = 5;

// Pattern 154 becomes 0, 204 becomes 50 and 254 becomes 100; list patterns and 0 have no place on
// the slider.
int16_t SliderValueOf(int16_t pattern)
{
    return pattern >= kFirstGrey && pattern <= kLastGrey ? static_cast<int16_t>(pattern - kFirstGrey) : kSliderNoValue;
}

// The content's rectangle in its parent's client coordinates.
RECT PlaceOf(HWND content)
{
    // The slider parts are the content's siblings, so MoveWindow needs their places in the
    // parent's coordinates; the way there leads through the screen's.
    RECT r;
    GetWindowRect(content, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    HWND parent = GetParent(content);
    ScreenToClient(parent, &corners[0]);
    ScreenToClient(parent, &corners[1]);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Copies the cached ramp into the DC when it was taken from this track.
bool RestoreRamp(HWND slider, HDC dc, const RECT& client)
{
    // There is one ramp cache for all sliders, so the bits count only for the slider they were
    // taken from.
    SavedBitsRecord* cache = PatternsRampCache();
    if (cache->bitmap == 0 || PatternsRampCacheWindow() != slider)
        return false;
    // Only the size has to match, not the position: the copy starts at the bitmap's own corner.
    if (cache->area.right - cache->area.left != client.right - client.left ||
        cache->area.bottom - cache->area.top != client.bottom - client.top)
        return false;
    HDC memory = CreateCompatibleDC(dc);
    if (memory == 0)
        return false;
    HGDIOBJ old = SelectObject(memory, cache->bitmap);
    BitBlt(dc, client.left, client.top, client.right - client.left, client.bottom - client.top, memory, 0, 0,
           SRCCOPY);
    // The cached bitmap must leave the DC before the DC is deleted, as it stays in use for later
    // paints.
    SelectObject(memory, old);
    DeleteDC(memory);
    return true;
}

void FillStripe(HDC dc, int x, const RECT& inner, const RECT& clip, int level)
{
    // Stripes wholly outside the clip are skipped, which saves a brush for each of them.
    if (x + 2 <= clip.left || x >= clip.right)
        return;
    // A stripe is two pixels wide, but the last one is cut at the inner edge.
    RECT stripe{static_cast<int16_t>(x), inner.top, static_cast<int16_t>(x + 2 < inner.right ? x + 2 : inner.right),
                inner.bottom};
    HBRUSH brush = CreateSolidBrush(RGB(level, level, level));
    if (brush == 0)
        return;
    FillRect(dc, &stripe, brush);
    DeleteObject(brush);
}

}  // namespace

HWND GreySlider(HWND content)
{
    HWND parent = content != 0 ? GetParent(content) : 0;
    HWND slider = parent != 0 ? GetDlgItem(parent, kSliderId) : 0;
    // The id alone does not prove ownership: the slider's owner word must name this content,
    // otherwise the answer is 0.
    if (slider == 0 || static_cast<HWND>(GetWindowWord(slider, kSliderWordOwner)) != content)
        return 0;
    return slider;
}

void CreateGreySlider(HWND content)
{
    if (content == 0 || GetParent(content) == 0 || GetDlgItem(GetParent(content), kSliderId) != 0)
        return;
    int16_t pattern = 0;
    HWND box = PatternsFirstBox(content);
    // The start value comes from the first box, with the selection taken into account; without a
    // box or a single value the slider starts blank.
    int16_t value = box != 0 && GetPatternPopupValue(box, 1, &pattern) ? SliderValueOf(pattern) : kSliderNoValue;
    SliderRecord record{kSliderId, kNumberId, kLabelId, value, 0, 100, kThumbWidth, content, MAKEINTRESOURCE(kGrayString)};
    CreateSlider(content, &record);
}

void PlaceGreySlider(HWND content)
{
    HWND slider = GreySlider(content);
    if (slider == 0)
        return;
    HWND parent = GetParent(content);
    RECT place = PlaceOf(content);
    int left = place.left + static_cast<int16_t>(GetWindowWord(content, kContentWordLeftMargin)) + 2;
    // Measured from the right edge, the slider ends at 63, the number spans 60 to 38 and the label
    // fills the last 38 pixels. The left edge follows the content's margin, so only the slider's
    // width changes with the palette's.
    MoveWindow(slider, left, place.bottom - 20, place.right - 63 - left, 18, TRUE);
    if (HWND number = GetDlgItem(parent, kNumberId))
        MoveWindow(number, place.right - 60, place.bottom - 17, 22, 14, TRUE);
    if (HWND label = GetDlgItem(parent, kLabelId))
        MoveWindow(label, place.right - 38, place.bottom - 17, 38, 14, TRUE);
}

void ShowGreyOfPattern(HWND content, int16_t value)
{
    if (HWND slider = GreySlider(content))
        SetSliderValue(slider, SliderValueOf(value), TRUE);
}

void DrawGreyRamp(const SliderDrawRecord* record)
{
    if (record == nullptr || record->dc == 0)
        return;
    const RECT& client = record->client;
    if (!RestoreRamp(record->slider, record->dc, client)) {
        RECT inner{static_cast<int16_t>(client.left + 1), static_cast<int16_t>(client.top + 1), client.right,
                   static_cast<int16_t>(client.bottom - 1)};
        int n = (client.right - client.left - 1) / 2;
        // The factor is the drop in level per stripe as a 16.16 fraction. A track 129 wide has n =
        // 64 and a factor of 4.0: stripes 0 and 1 are both 255, stripe 2 is 251 and stripe 63 is
        // 255 - 62 * 4 = 7. A track too narrow for a stripe skips the division by zero.
        Fixed factor = n > 0 ? FixDiv(256 << 16, n << 16) : 0;
        for (int k = 0; k < n; ++k) {
            int level = k == 0 ? 255 : 255 - static_cast<int>((static_cast<int64_t>(k - 1) * factor) >> 16);
            FillStripe(record->dc, inner.left + 2 * k, inner, record->clip, level < 0 ? 0 : level);
        }
        FrameRect(record->dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // Only a whole track is kept.
        if (EqualRect(&record->clip, &client)) {
            // A partial paint leaves out stripes, and saving it would bring those gaps back on
            // later paints.
            SaveChildWindowBits(PatternsRampCache(), record->slider, &client);
            SetPatternsRampCacheWindow(record->slider);
        }
        return;
    }
}

void DrawGreyThumb(const SliderDrawRecord* record)
{
    if (record == nullptr || record->dc == 0)
        return;
    RECT thumb;
    if (!GetSliderThumbRect(record->slider, &thumb))
        return;
    FillRect(record->dc, &thumb, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameRect(record->dc, &thumb, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

int16_t GreySliderCellAt(HWND content, POINT point)
{
    HWND slider = GreySlider(content);
    if (slider == 0 || !IsWindowVisible(slider))
        return 0;
    // The point is in the content's coordinates and the slider is a sibling window, so it is
    // converted by way of the screen.
    POINT at = point;
    ClientToScreen(content, &at);
    ScreenToClient(slider, &at);
    RECT client;
    GetClientRect(slider, &client);
    // The height is tested first because SliderTrackPoint moves the slider; a point above or below
    // the track must not do that.
    if (at.y < client.top || at.y >= client.bottom || !SliderTrackPoint(slider, at))
        return 0;
    int16_t value = GetSliderValue(slider);
    // A cell is its pattern value plus one: slider value 50 is pattern 204 and so cell 205. Answer
    // 0 means no cell.
    return value == kSliderNoValue ? int16_t{0} : static_cast<int16_t>(value + kFirstGrey + 1);
}
