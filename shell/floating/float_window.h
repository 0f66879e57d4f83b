// Floating windows ("FloatWndClass"): pop-up windows owned by the frame window
// that carry one palette beside it, with a thin frame, an optional caption bar
// with a close box ("FWCaptionClass"), an optional floating scroll bar and one
// content window. All of them are kept in one chain, newest first, so that they
// can be parked, shown, enabled, refreshed and closed together; clicking one
// gives the activation back to the frame window.
#pragma once

#include <cstdint>

#include "win/types.h"

// Flags (window word 2).
enum : uint16_t {
    kFloatShown = 0x0001,            // on the screen, not parked
    kFloatResizable = 0x0002,        // by every edge and corner
    kFloatCornerResize = 0x0004,     // by the corners only
    kFloatThickFrame = 0x0008,       // 2-pixel frame when not resizable
    kFloatHasCaption = 0x0010,
    kFloatTitled = 0x0020,           // the caption shows the title, along the top
    kFloatBottomBar = 0x0040,        // floating scroll bar along the bottom
    kFloatRightBar = 0x0080,         // floating scroll bar along the right
    kFloatVerticalResize = 0x0100,   // by the top and bottom edges only
    kFloatHorizontalResize = 0x0200, // by the left and right edges only
    kFloatProgramPalette = 0x0400,   // set by the program's palettes
};
constexpr uint16_t kFloatAnyResize = kFloatResizable | kFloatCornerResize | kFloatVerticalResize
                                     | kFloatHorizontalResize;
constexpr uint16_t kFloatAnyBar = kFloatBottomBar | kFloatRightBar;

// Window words (16 extra bytes).
constexpr int kFloatWordNext = 0;
constexpr int kFloatWordFlags = 2;
constexpr int kFloatWordMinWidth = 4;
constexpr int kFloatWordMinHeight = 6;
constexpr int kFloatWordMaxWidth = 8;
constexpr int kFloatWordMaxHeight = 10;
constexpr int kFloatLongPaletteId = 12;
constexpr int kFloatExtraBytes = 16;

// Child ids.
constexpr int kFloatContentId = 0;
constexpr int kFloatCaptionId = 1;
constexpr int kFloatScrollBarId = 2;

// Palette ids of saved places.
constexpr int32_t kPaletteIdClipboardViewer = 2;
constexpr int32_t kPaletteIdFirstBuiltin = 256;
constexpr int32_t kPaletteIdLastBuiltin = 272;

// Messages a floating window sends to its content window are the palette
// protocol's (shell/floating/palette_protocol.h).

// The creation record. `title` is a text, or a string id of the program made
// with MAKEINTRESOURCE, or null.
struct FloatWindowRecord {
    uint16_t flags;
    int16_t x;
    int16_t y;
    int16_t width;
    int16_t height;
    int16_t minWidth;
    int16_t minHeight;
    int16_t maxWidth;
    int16_t maxHeight;
    LPCSTR title;
    LPCSTR contentClass;
    void* contentParam;
    int32_t paletteId;
};

// Registers "GrowBoxClass", "PaletteClass", "PopupMenuClass",
// "FloatWndClass", "FWCaptionClass", "FWScrollBarClass" and "FWSliderClass";
// FALSE when one fails.
BOOL RegisterFloatClasses(HINSTANCE instance);

// The instance the classes were registered with: the frame window's.
HINSTANCE FloatClassInstance();

// Creates, snaps and shows (without activation) a floating window; 0 when it
// cannot be created.
HWND CreateFloatWindow(const FloatWindowRecord* record);
// 1 for a live window of class "FloatWndClass".
int16_t IsFloatWindow(HWND window);
// The default procedure of windows inside floating windows: gives the
// activation back to the frame window on a click, then DefWindowProc.
LRESULT DefFloatChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void DestroyWindowIfAny(HWND window);

// The chain, newest first; 0 at the end.
HWND FirstFloatWindow();
HWND NextFloatWindow(HWND window);
// Takes a window out of the chain (it stays a window).
void UnlinkFloatWindow(HWND window);

// Parking: a shown window is moved 32,767 pixels up and left; showing moves it
// back. Windows already in the wanted state are left alone.
void HideFloatWindow(HWND window);
void ShowFloatWindow(HWND window);
void ShowAllFloatWindows();
void HideAllFloatWindows();
void EnableAllFloatWindows();
void DisableAllFloatWindows();
void CloseAllFloatWindows();

// Message 1026 to every content window with the active document window.
void RefreshAllPalettes();
// The content's answer to 1026, 0 without a content window.
LRESULT RefreshPalette(HWND floating);
// The first floating window whose title begins with `text` (titles read up to
// 30 characters); 0 when none.
HWND FindFloatWindowByTitle(LPCSTR text);
// The floating window with that palette id; 0 when none.
HWND FindFloatWindowById(int32_t paletteId);

// The floating window's flags and children.
uint16_t FloatWindowFlags(HWND floating);
HWND FloatContentWindow(HWND floating);
HWND FloatCaptionWindow(HWND floating);
HWND FloatScrollBarWindow(HWND floating);

// TRUE for a live window whose class name (read up to 50 characters) is `name`.
bool HasWindowClass(HWND window, const char* name);
// WM_CTLCOLOR is answered by the content window; scroll messages go to it and
// then to DefWindowProc.
LRESULT ForwardToFloatContent(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The window procedures.
LRESULT FLOATWINDOWPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT FWCAPTIONPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Creates the caption, scroll bar and content children of a floating window
// or pop-up menu window from its record (each 0 x 0 at 0, 0).
void CreateFloatChildren(HWND window, const FloatWindowRecord* record);
// Copies flags, size limits and palette id of the record into the words.
void StoreFloatWords(HWND window, const FloatWindowRecord* record);
