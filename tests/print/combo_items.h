// The texts of a combo box's items, in order.
#pragma once

#include <string>
#include <vector>

#include "win/user.h"

inline std::vector<std::string> ComboItems(HWND combo)
{
    std::vector<std::string> items;
    int n = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char text[256] = {};
        SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}
