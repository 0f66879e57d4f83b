#include "platform/user/menu_layout.h"

#include <algorithm>
#include <cctype>

#include "platform/user/nonclient.h"
#include "win/gdi.h"
#include "win/gdi_font.h"
#include "win/user_controls.h"

static constexpr int kBarGap = 8;        // on each side of a bar item's text
static constexpr int kPopupMargin = 16;  // left of a pop-up item's text (check mark)
static constexpr int kSeparatorHeight = 8;

std::string UserMenuShownText(const std::string& text, int* mnemonic)
{
    std::string shown;
    *mnemonic = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && *mnemonic < 0)
                *mnemonic = static_cast<int>(shown.size());
        }
        shown += text[i];
    }
    return shown;
}

char UserMenuMnemonic(const MenuItem& item)
{
    if (item.flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR))
        return 0;
    int mnemonic = -1;
    std::string shown = UserMenuShownText(item.text, &mnemonic);
    if (mnemonic < 0)
        return 0;
    return static_cast<char>(std::toupper(static_cast<unsigned char>(shown[static_cast<size_t>(mnemonic)])));
}

// Width and height of a text in the system font.
static SIZE TextSize(const std::string& text)
{
    HDC dc = GetDC(0);
    if (!dc)
        return SIZE{0, 0};
    HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int length = static_cast<int>(std::min<size_t>(text.size(), 255));
    DWORD extent = GetTextExtent(dc, text.c_str(), length);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    if (previous)
        SelectObject(dc, previous);
    ReleaseDC(0, dc);
    return SIZE{static_cast<int16_t>(LOWORD(extent)), metrics.tmHeight};
}

SIZE UserMenuBitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || GetObject(bitmap, sizeof info, &info) != sizeof info)
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

// The shown text of an item, split at its tab into the label and the key.
static void SplitText(const MenuItem& item, std::string* label, std::string* key)
{
    int mnemonic = -1;
    std::string shown = UserMenuShownText(item.text, &mnemonic);
    size_t tab = shown.find('\t');
    *label = shown.substr(0, tab);
    *key = tab == std::string::npos ? std::string() : shown.substr(tab + 1);
}

void UserMeasureMenuItems(HMENU handle, HWND owner)
{
    for (size_t i = 0;; ++i) {
        Menu* menu = UserMenuFromHandle(handle);
        if (!menu || i >= menu->items.size() || !IsWindow(owner))
            return;
        MenuItem& item = menu->items[i];
        if (!(item.flags & MF_OWNERDRAW) || item.measured)
            continue;
        MEASUREITEMSTRUCT measure{ODT_MENU, 0, item.id, 0, 0, static_cast<DWORD>(item.itemData)};
        SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&measure));
        // The owner may have changed the menu while it answered.
        menu = UserMenuFromHandle(handle);
        if (!menu || i >= menu->items.size())
            return;
        menu->items[i].measured = true;
        menu->items[i].ownerWidth = measure.itemWidth;
        menu->items[i].ownerHeight = measure.itemHeight;
    }
}

// The width of an item in the bar.
static int BarItemWidth(const MenuItem& item)
{
    if (item.flags & MF_SEPARATOR)
        return kBarGap;
    if (item.flags & MF_OWNERDRAW)
        return static_cast<int>(item.ownerWidth);
    if (item.flags & MF_BITMAP)
        return UserMenuBitmapSize(item.bitmap).cx;  // the picture is the whole item
    std::string label, key;
    SplitText(item, &label, &key);
    return TextSize(label).cx + 2 * kBarGap;
}

// Lays the bar's items out in lines of SM_CYMENU from the top left of `bar`:
// an item that does not fit the rest of a line, or that has MF_MENUBREAK,
// starts the next one (an item wider than the bar gets a line of its own).
// MF_HELP sends its item and those after it on its line to the right end.
static std::vector<Box> LayOutBar(const Menu* menu, const Box& bar)
{
    std::vector<Box> boxes;
    int lineHeight = GetSystemMetrics(SM_CYMENU);
    int x = bar.left;
    int y = bar.top;
    size_t helpFrom = menu->items.size();
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        int width = BarItemWidth(item);
        bool lineHasItems = x > bar.left;
        if (lineHasItems && (x + width > bar.right || (item.flags & MF_MENUBREAK))) {
            x = bar.left;
            y += lineHeight;
        }
        if ((item.flags & MF_HELP) && helpFrom == menu->items.size())
            helpFrom = i;
        boxes.push_back(Box{x, y, x + width, y + lineHeight - 1});
        x += width;
    }
    if (helpFrom < boxes.size() && boxes[helpFrom].top == boxes.back().top) {
        int shift = bar.right - boxes.back().right;
        if (shift > 0)
            for (size_t i = helpFrom; i < boxes.size(); ++i)
                boxes[i] = boxes[i].Offset(shift, 0);
    }
    return boxes;
}

int UserMenuBarLines(HMENU handle, int width)
{
    const Menu* menu = UserMenuFromHandle(handle);
    if (!menu)
        return 0;
    std::vector<Box> boxes = LayOutBar(menu, Box{0, 0, width, GetSystemMetrics(SM_CYMENU)});
    if (boxes.empty())
        return 1;
    return boxes.back().top / GetSystemMetrics(SM_CYMENU) + 1;
}

std::vector<Box> UserMenuBarBoxes(const Window* window, const Menu* menu)
{
    if (!window || !menu)
        return {};
    NcLayout layout = UserNcLayoutOf(window);
    Box origin = UserScreenWindowBox(window);
    Box bar = layout.menuBar.Offset(origin.left - layout.window.left, origin.top - layout.window.top);
    return LayOutBar(menu, bar);
}

std::vector<Box> UserPopupBoxes(const Menu* menu, SIZE* size)
{
    std::vector<Box> boxes;
    *size = SIZE{0, 0};
    if (!menu)
        return boxes;
    int lineHeight = TextSize("M").cy + 4;
    // Column by column: each MF_MENUBREAK or MF_MENUBARBREAK starts one.
    size_t columnStart = 0;
    int columnLeft = 1;
    int height = 0;
    auto closeColumn = [&](size_t end) {
        int labelWidth = 0;
        int keyWidth = 0;
        for (size_t i = columnStart; i < end; ++i) {
            if (menu->items[i].flags & MF_OWNERDRAW) {
                labelWidth = std::max<int>(labelWidth, static_cast<int>(menu->items[i].ownerWidth));
                continue;
            }
            if (menu->items[i].flags & MF_BITMAP) {
                labelWidth = std::max<int>(labelWidth, UserMenuBitmapSize(menu->items[i].bitmap).cx);
                continue;
            }
            std::string label, key;
            SplitText(menu->items[i], &label, &key);
            labelWidth = std::max<int>(labelWidth, TextSize(label).cx);
            if (!key.empty())
                keyWidth = std::max<int>(keyWidth, TextSize(key).cx + kBarGap * 2);
            if (menu->items[i].flags & MF_POPUP)
                keyWidth = std::max<int>(keyWidth, kUserMenuArrowWidth + kBarGap * 2);
        }
        int width = kPopupMargin + labelWidth + keyWidth + kBarGap;
        for (size_t i = columnStart; i < end; ++i) {
            boxes[i].left = columnLeft;
            boxes[i].right = columnLeft + width;
        }
        columnLeft += width + 1;
    };
    int y = 1;
    for (size_t i = 0; i < menu->items.size(); ++i) {
        const MenuItem& item = menu->items[i];
        if (i > 0 && (item.flags & (MF_MENUBREAK | MF_MENUBARBREAK))) {
            closeColumn(i);
            columnStart = i;
            y = 1;
        }
        int itemHeight = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : lineHeight;
        if (item.flags & MF_BITMAP)
            itemHeight = UserMenuBitmapSize(item.bitmap).cy;
        else if (item.flags & MF_OWNERDRAW)
            itemHeight = static_cast<int>(item.ownerHeight);
        boxes.push_back(Box{0, y, 0, y + itemHeight});
        y += itemHeight;
        height = std::max(height, y);
    }
    closeColumn(menu->items.size());
    size->cx = static_cast<int16_t>(columnLeft);
    size->cy = static_cast<int16_t>(height + 1);
    return boxes;
}
