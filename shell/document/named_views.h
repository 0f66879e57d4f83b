// Named views: a document remembers views (a centre, a scale and which
// layers are visible) under names. New View adds one, the Views menu lists
// them after its four fixed items, choosing one restores it, and Delete
// View removes several at once. Reduce To Fit is here too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/fixed.h"
#include "win/types.h"

#pragma pack(push, 1)
struct ViewRecord {
    Fixed centerV;          // document points
    Fixed centerH;
    Fixed scaleH;
    Fixed scaleV;
    uint32_t visible[4];    // layer i is bit (i mod 32) of long (i div 32)
    uint8_t name[20];       // counted string, up to 19 characters
};
#pragma pack(pop)
static_assert(sizeof(ViewRecord) == 52 && offsetof(ViewRecord, visible) == 16 && offsetof(ViewRecord, name) == 32,
              "ViewRecord is 52 bytes");

constexpr int16_t kNewViewDialog = 5002;
constexpr int16_t kNewViewName = 5001;
constexpr int16_t kViewMaskLayers = 128;

// Layout > New View...: the name dialog, then the view is recorded.
void NewViewCommand();
BOOL NEWVIEWDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Appends the current view under a counted name; 0 (with a beep) when the
// list cannot grow.
int16_t AddNamedView(const uint8_t* name);
// Restores view `index` (0-based): its layers, scale and centre.
void GoToNamedView(int16_t index);
// A Views menu item after the fixed four: 5 Delete View, 6 and more a view.
void DoViewsMenuItem(int16_t item);
// 0x1500 | (k + 4): the command id of the item at 0-based menu position
// k + 4 (view k - 1 for k of 2 and more; the items themselves are 5381 + view).
uint16_t ViewMenuId(int16_t k);
// Puts view k's name into the Views menu (the first also adds the
// separators and Delete View...).
void AddViewMenuItem(const char* name, int16_t k);
// The Views menu from the active document's views.
void RebuildViewsMenu();
// The number of view items the Views menu shows.
int16_t ViewsMenuCount();
void StoreLayerVisibilityMask(ViewRecord* view, int16_t allVisible);
void ApplyLayerVisibilityMask(const ViewRecord* view);
// Views > Reduce To Fit: the whole page grid fills the view.
void ReduceToFit();
// Views > Delete View...: the chosen views go.
void DeleteViewsCommand();
