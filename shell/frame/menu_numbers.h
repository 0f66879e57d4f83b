// Menu numbers and the menu-handle cache. A command id is
// (menu number << 8) | item number; the item number is the one the menu
// resource gives (as a rule the 1-based position, separators counted).
#pragma once

#include <cstdint>

#include "win/types.h"

enum MenuNumber : int16_t {
    kMenuFile = 1,
    kMenuPrintSpecial = 2,
    kMenuEdit = 3,
    kMenuEditSpecial = 4,
    kMenuManagers = 5,
    kMenuText = 6,
    kMenuFont = 7,
    kMenuSize = 8,
    kMenuStyle = 9,
    kMenuJustification = 10,
    kMenuLeading = 11,
    kMenuKerning = 12,
    kMenuObject = 13,
    kMenuArrange = 14,
    kMenuSendToLayer = 15,
    kMenuCopyToLayer = 16,
    kMenuCurves = 17,
    kMenuLayout = 18,
    kMenuShowHide = 19,
    kMenuDisplay = 20,
    kMenuViews = 21,
    kMenuLayers = 22,
    kMenuEffects = 23,
    kMenuRotateRight = 24,
    kMenuRotateLeft = 25,
    kMenuAutoTrace = 26,
    kMenuSpecialEffects = 27,
    kMenuImageEffects = 28,
    kMenuLasso = 29,
    kMenuWindow = 30,
    kMenuHelp = 31,
    kMenuDocumentEntries = 32,
    kMenuConvertTo = 37,
};

constexpr int16_t kLastMenuNumber = 37;
constexpr uint16_t kMoreItem = 0xFF;

constexpr uint16_t MenuCommandId(int16_t menu, int16_t item)
{
    return static_cast<uint16_t>((menu << 8) | (item & 0xFF));
}

// Fills the cache from the frame's menu bar: every program pop-up with a
// number of its own, and the pop-ups the background menu loader serves.
// Answers FALSE (and leaves the cache empty) when `menuBar` is not a menu.
BOOL CacheMenuHandles(HMENU menuBar);
void ForgetMenuHandles();

// The cached pop-up of a menu number, 0 for a number that is not cached.
HMENU CachedMenuHandle(int16_t menu);
// The number of a cached pop-up, 0 when the pop-up is not one of them.
int16_t CachedMenuNumber(HMENU popup);

// The pop-ups the background menu loader serves, index 0-6: Text, Managers,
// Edit, Object, Layout, Effects, File; index 7 is the Window pop-up. 0 outside.
HMENU BackgroundMenuAt(int index);
