#include "shell/palettes/attribute_boxes.h"

#include <vector>

#include "shell/app/three_d_objects.h"
#include "shell/dialogs/popup_box.h"
#include "shell/palettes/colors_palette.h"
#include "shell/palettes/dash_arrow_palettes.h"
#include "shell/palettes/patterns_palette.h"
#include "shell/palettes/pen_palettes.h"
#include "shell/palettes/zoom_palette.h"
#include "win/user_message.h"
#include "win/user_dialog.h"

namespace {

constexpr int16_t kBoxGap = 2;
constexpr int16_t kBoxHeight = 17;
constexpr int16_t kZoomBoxHeight = 18;
constexpr RECT kNewestBox{2, 242, 50, 259};

struct BoxPlan {
    int16_t id;
    RECT rect;
    WNDPROC paletteProc;
};

const BoxPlan kBoxes[] = {
    {kForeColorBoxId, {2, 147, 25, 164}, ColorsPaletteProc},
    {kBackColorBoxId, {27, 147, 50, 164}, ColorsPaletteProc},
    {kPenPatternBoxId, {2, 166, 25, 183}, PatternsPaletteProc},
    {kFillPatternBoxId, {27, 166, 50, 183}, PatternsPaletteProc},
    {kPenSizeBoxId, {2, 185, 50, 202}, PenSizePaletteProc},
    {kDashBoxId, {2, 204, 50, 221}, DashesPaletteProc},
    {kArrowheadsBoxId, {2, 223, 50, 240}, ArrowheadsPaletteProc},
    {kPenModeBoxId, {2, 242, 50, 259}, PenModePaletteProc},
    {kZoomBoxId, {1, 261, 50, 279}, ZoomBoxPaletteProc},
};

// One box added by a tool module.
struct AddedBox {
    uint16_t id;
    RECT rect;
};

std::vector<AddedBox> gAdded;  // entry 0 is the newest

void MoveBox(HWND parent, int16_t id, const RECT& r)
{
    if (id == 0)
        return;
    if (HWND box = GetDlgItem(parent, id))
        MoveWindow(box, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

// The Pen Mode and zoom boxes below the rectangle, as wide as it.
void PlaceBelow(HWND parent, const RECT& above)
{
    RECT penMode{above.left, static_cast<int16_t>(above.bottom + kBoxGap), above.right,
                 static_cast<int16_t>(above.bottom + kBoxGap + kBoxHeight)};
    RECT zoom{above.left, static_cast<int16_t>(penMode.bottom + kBoxGap), above.right,
              static_cast<int16_t>(penMode.bottom + kBoxGap + kZoomBoxHeight)};
    MoveBox(parent, kPenModeBoxId, penMode);
    MoveBox(parent, kZoomBoxId, zoom);
}

} // namespace

int16_t CreateAttributeBoxes(HWND toolbox)
{
    if (!toolbox)
        return 0;
    HINSTANCE instance = static_cast<HINSTANCE>(GetWindowWord(toolbox, GWW_HINSTANCE));
    for (const BoxPlan& plan : kBoxes) {
        HWND box = CreatePopupBox(plan.paletteProc, &plan.rect, nullptr, toolbox, plan.id, instance);
        if (!box)
            return 0;
        SetPopupBoxBrush(box, LightBrush());
    }
    return 1;
}

HWND AddToolboxPopupBox(WNDPROC paletteProc, const RECT* rect, void* value, HWND parent, int16_t id,
                        HINSTANCE instance)
{
    (void)rect;  // every added box starts at the same place
    bool first = gAdded.empty();
    gAdded.insert(gAdded.begin(), AddedBox{0, kNewestBox});
    for (size_t i = 1; i < gAdded.size(); ++i) {
        RECT& r = gAdded[i].rect;
        r.top = static_cast<int16_t>(r.bottom + kBoxGap);
        r.bottom = static_cast<int16_t>(r.top + kBoxHeight);
        MoveBox(parent, static_cast<int16_t>(gAdded[i].id), r);
    }
    if (!first)
        PlaceBelow(parent, gAdded.back().rect);
    HWND box = CreatePopupBox(paletteProc, &kNewestBox, value, parent, id, instance);
    if (!box)
        return 0;
    SetPopupBoxBrush(box, LightBrush());
    gAdded.front().id = static_cast<uint16_t>(id);
    if (first)
        PlaceBelow(parent, kNewestBox);
    return box;
}

int16_t AddedPopupBoxCount()
{
    return static_cast<int16_t>(gAdded.size());
}

void ForgetAddedPopupBoxes()
{
    gAdded.clear();
}
