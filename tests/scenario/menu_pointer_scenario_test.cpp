// Menus worked with the pointer alone, as a user's hand does: pointing at an
// item that opens a further pop-up opens it, and its items can be clicked at
// once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/selection.h"
#include "shapes/effects/effect_frame.h"
#include "shapes/effects/effect_state.h"
#include "shell/frame/frame_window.h"
#include "tests/scenario/scenario.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/user.h"

using namespace scenario;

namespace {

constexpr UINT kSkew = 6913;

// The menu pop-ups on the screen, left to right.
std::vector<RECT> OpenPopups()
{
    std::vector<RECT> rects;
    EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            char name[16] = {};
            GetClassName(hwnd, name, sizeof name);
            if (IsWindowVisible(hwnd) && std::string(name) == "#32768") {
                RECT r{};
                GetWindowRect(hwnd, &r);
                reinterpret_cast<std::vector<RECT>*>(data)->push_back(r);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&rects));
    std::sort(rects.begin(), rects.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
    return rects;
}

// The menu of the bar whose items include the one opening the Special
// Effects pop-up, and that item's position in it.
bool FindSpecialEffects(HMENU* menu, int* position)
{
    HMENU bar = GetMenu(FrameWindow());
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        HMENU popup = GetSubMenu(bar, i);
        for (int k = 0; popup && k < GetMenuItemCount(popup); ++k) {
            HMENU inner = GetSubMenu(popup, k);
            for (int n = 0; inner && n < GetMenuItemCount(inner); ++n) {
                if (GetMenuItemID(inner, n) == kSkew) {
                    *menu = popup;
                    *position = k;
                    return true;
                }
            }
        }
    }
    return false;
}

// The middle of item `position` of a pop-up at `popup` on the screen: items
// are the system font's height and 4 tall, separators 8, inside a one-pixel
// border and margin.
POINT ItemMiddle(const RECT& popup, HMENU menu, int position)
{
    HDC dc = GetDC(0);
    HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(0, dc);
    int y = popup.top + 2;
    for (int i = 0; i < position; ++i)
        y += (GetMenuState(menu, i, MF_BYPOSITION) & MF_SEPARATOR) ? 8 : metrics.tmHeight + 4;
    return POINT{static_cast<int16_t>(popup.left + 24), static_cast<int16_t>(y + (metrics.tmHeight + 4) / 2)};
}

TEST(MenuPointer, PointingAtSpecialEffectsOpensItsPopupAndAClickThereStartsTheEffect)
{
    Script user;
    HMENU effects = 0;
    int position = -1;
    size_t popupsWhilePointing = 0;
    int16_t state = 0, kind = 0;
    user.Tool(kRectangleTool);
    user.Drag({100, 100}, {200, 160});
    user.Key('C', kAlt); // the Effects menu drops down
    HoverScreen(user, [&] {
        EXPECT_TRUE(FindSpecialEffects(&effects, &position));
        std::vector<RECT> popups = OpenPopups();
        return popups.empty() ? POINT{0, 0} : ItemMiddle(popups[0], effects, position);
    });
    // The hand settles: a few pixels further along the same item.
    HoverScreen(user, [&] {
        std::vector<RECT> popups = OpenPopups();
        POINT p = popups.empty() ? POINT{0, 0} : ItemMiddle(popups[0], effects, position);
        p.x = static_cast<int16_t>(p.x + 30);
        p.y = static_cast<int16_t>(p.y + 2);
        return p;
    });
    ClickScreen(user, [&] {
        std::vector<RECT> popups = OpenPopups();
        popupsWhilePointing = popups.size();
        if (popups.size() < 2)
            return POINT{0, 0};
        return POINT{static_cast<int16_t>(popups[1].left + 24), static_cast<int16_t>(popups[1].top + 8)};
    });
    user.Do([&] {
        state = GetSelectionState();
        kind = CurrentEffectKind();
    });
    user.Quit({IDNO});
    EXPECT_EQ(user.Run(), 0);
    EXPECT_EQ(popupsWhilePointing, 2u) << "Special Effects' pop-up opened beside it";
    EXPECT_EQ(state, kSelectionStateEffect) << "the first click on Skew started the effect";
    EXPECT_EQ(kind, kEffectSkew);
}

} // namespace
