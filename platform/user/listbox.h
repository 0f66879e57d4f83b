// Internal to USER: the "ListBox" control's state, shared by the files that
// keep its items, draw it, take its input and list directories into it.
#pragma once

#include <string>
#include <vector>

#include "win/user.h"

struct ListItem {
    std::string text;  // empty in an owner-drawn list without LBS_HASSTRINGS
    DWORD data = 0;    // the item data; the item itself when there are no strings
    WORD height = 0;   // LBS_OWNERDRAWVARIABLE only
    bool selected = false;
};

struct ListBoxState {
    std::vector<ListItem> items;
    int top = 0;        // the first visible item
    int caret = 0;      // the item with the focus rectangle
    int selected = -1;  // the selection of a single-selection list
    int anchor = 0;     // where an extended selection's range starts
    int itemHeight = 0; // every item's, unless LBS_OWNERDRAWVARIABLE
    HFONT font = 0;
    bool redraw = true;
    bool focused = false;
    bool tracking = false;      // the mouse button is down in the list
    bool trackChanged = false;  // the selection changed while tracking
    bool toggling = false;      // a Ctrl+click toggles items as the mouse moves
    std::vector<int> trackStart; // the selection when the button went down (Esc puts it back)
    int trackStartCaret = 0;
    bool wantsVScroll = false;  // created with WS_VSCROLL / WS_HSCROLL: the bars
    bool wantsHScroll = false;  // come and go as the contents need them
    bool adjusting = false;     // resizing itself to a whole number of items
    bool updatingBars = false;  // a bar shown or hidden resizes the client area
    int horizontalExtent = 0;
    int scrollX = 0;
    std::vector<int> tabStops;  // pixels; empty = every 32 dialog units
    int columnWidth = 0;        // LBS_MULTICOLUMN, LB_SETCOLUMNWIDTH; 0 = the default
    HWND combo = 0;             // the combo box this list belongs to, if any
};

// The state of a list box window, or null for any other window.
ListBoxState* UserListBoxState(HWND hwnd);

DWORD UserListBoxStyle(HWND hwnd);
bool UserListBoxIsOwnerDraw(HWND hwnd);
bool UserListBoxHasStrings(HWND hwnd);
bool UserListBoxIsMulti(HWND hwnd);  // LBS_MULTIPLESEL or LBS_EXTENDEDSEL

// The window that gets the owner-draw messages, and the type, id and window
// those messages carry: a combo box's list speaks for the combo box, whose
// parent draws. Notifications go to the parent (the combo box itself).
HWND UserListBoxOwner(HWND hwnd);
UINT UserListBoxCtlType(HWND hwnd);
UINT UserListBoxCtlId(HWND hwnd);
HWND UserListBoxItemWindow(HWND hwnd);

// Sends notification `code` by WM_COMMAND (Win16 packing) to the parent, or to
// the combo box the list belongs to.
void UserListBoxNotify(HWND hwnd, int code);

// Geometry: an item's rectangle relative to the client area (false when the
// index is out of range), the item under a client point (-1 when none), how
// many items fit from `top` on, and the highest useful top index.
bool UserListBoxItemRect(HWND hwnd, const ListBoxState& state, int index, RECT* rect);
int UserListBoxItemFromPoint(HWND hwnd, const ListBoxState& state, int x, int y);
int UserListBoxVisibleCount(HWND hwnd, const ListBoxState& state, int top);
int UserListBoxMaxTop(HWND hwnd, const ListBoxState& state);
int UserListBoxItemHeight(const ListBoxState& state, int index);
// LBS_MULTICOLUMN: items run down each column and on into the next, `top`
// is the first item of the first visible column, and the lists scrolls
// sideways a column at a time. Rows per column (0 for any other list), the
// columns' width and how many whole columns fit (at least 1).
int UserListBoxRows(HWND hwnd, const ListBoxState& state);
int UserListBoxColumnWidth(const ListBoxState& state);
int UserListBoxVisibleColumns(HWND hwnd, const ListBoxState& state);

// Selection changes made by the user or by messages; each redraws what changed.
void UserListBoxSetTop(HWND hwnd, ListBoxState& state, int top);
void UserListBoxEnsureVisible(HWND hwnd, ListBoxState& state, int index);
void UserListBoxSetCaret(HWND hwnd, ListBoxState& state, int index);
// Single selection: `index` (or -1) becomes the selection.
void UserListBoxSelectSingle(HWND hwnd, ListBoxState& state, int index);
// Multiple selection: item `index` selected or not.
void UserListBoxSelectItem(HWND hwnd, ListBoxState& state, int index, bool selected);
// Extended selection: the items from `first` to `last` (either order) become
// selected; with `only`, every other item loses its selection.
void UserListBoxSelectRange(HWND hwnd, ListBoxState& state, int first, int last, bool only);
// The scroll bars' ranges and positions, from the contents.
void UserListBoxUpdateScrollBars(HWND hwnd, ListBoxState& state);

// Drawing: the whole list (WM_PAINT), one item at once with an owner-draw
// action (ODA_DRAWENTIRE, ODA_SELECT, ODA_FOCUS).
void UserListBoxPaint(HWND hwnd, ListBoxState& state);
void UserListBoxDrawItemNow(HWND hwnd, ListBoxState& state, int index, UINT action);

// Input.
void UserListBoxKeyDown(HWND hwnd, ListBoxState& state, WPARAM key);
void UserListBoxChar(HWND hwnd, ListBoxState& state, WPARAM ch);
void UserListBoxMouseDown(HWND hwnd, ListBoxState& state, WPARAM keys, LPARAM point, bool dbl);
void UserListBoxMouseMove(HWND hwnd, ListBoxState& state, LPARAM point);
void UserListBoxMouseUp(HWND hwnd, ListBoxState& state);
void UserListBoxScroll(HWND hwnd, ListBoxState& state, bool vertical, WPARAM code, int pos);

// The item added at an index chosen by the list's sort order (or at the end);
// answers the index, LB_ERRSPACE when the list is full.
LRESULT UserListBoxAdd(HWND hwnd, ListBoxState& state, LPARAM value);

// LB_DIR: adds the entries pattern names; answers the index of the last one
// added, LB_ERR for a bad pattern or folder, LB_ERRSPACE when the list is full.
LRESULT UserListBoxDir(HWND hwnd, ListBoxState& state, UINT attributes, LPCSTR pattern);

// DlgDirList's first steps: makes the folder of pathSpec current, shows it in
// static idStaticPath (0 = none) and answers the pattern, written back into
// pathSpec when it fits; false when the folder is absent.
bool UserDirListPrepare(HWND dlg, LPSTR pathSpec, int idStaticPath, std::string* pattern);
// DlgDirSelect's reading of a directory list entry into `out` (128 bytes).
BOOL UserDirSelectText(std::string text, LPSTR out);

// Case-insensitive comparisons as list boxes sort and search.
int UserListCompare(const std::string& a, const std::string& b);
bool UserListHasPrefix(const std::string& text, const char* prefix);

void UserRegisterListBoxClass();
void UserRegisterComboBoxClass();

// Creates the list of combo box `combo` (a child, or a hidden pop-up for a
// drop-down); the list speaks for the combo box from its creation on.
HWND UserCreateComboList(HWND combo, DWORD style, int x, int y, int width, int height);

// The mouse in a drop-down list, which holds the capture while it is shown;
// answers true when the combo box took the message.
bool UserComboListMouse(HWND combo, HWND list, UINT message, WPARAM wParam, LPARAM lParam);
