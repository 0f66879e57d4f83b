// Internal to winplat: the display back end that shows the screen framebuffer
// and feeds the input queue. WINPLAT_DISPLAY names it ("sdl" or "headless");
// without it, sdl when a display server is there and SDL starts, else headless.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/surface.h"
#include "win/types.h"

struct DisplayBackend {
    const char* name;
    bool (*open)(Surface* screen);
    void (*close)();
    // Hands every pending event to the input queue; never blocks.
    void (*poll)();
    // Blocks up to `timeoutMs` (-1: no limit) for an event, hands it on and
    // answers whether one came.
    bool (*wait)(int timeoutMs);
    // Shows the screen as it is now.
    void (*present)(const Surface* screen);
    // Brings the display's window to the front with the keyboard (0: the
    // back end has no window).
    void (*raise)();
};

extern const DisplayBackend kHeadlessDisplay;
extern const DisplayBackend kSdlDisplay;

bool DisplayStart(Surface* screen);
void DisplayStop();
const char* DisplayName();

void DisplayPollInput();
// Waits for input as the queue's idle point: the test's idle procedure runs
// first when one is set. Answers whether anything may have arrived.
bool DisplayWaitInput(int timeoutMs);
// Whether input may still come to a program that waits for it. Only the
// headless display answers false: when the test's hooks have nothing more (no
// poll procedure, and an idle procedure, if any, that answers it has no input)
// and no other instance is linked.
bool DisplayInputMayCome();
// Another instance handed this one the user: the display's window comes to
// the front and takes the keyboard, which that instance's start took away.
void DisplayRaise();
// Shows the screen; unless forced, at most about sixty times a second.
void DisplayPresent(bool force = false);

// The desktop's clipboard text (UTF-8), when the sdl back end runs; the
// headless one has no desktop, so Get answers false and Set does nothing.
bool DisplayGetClipboardText(std::string* utf8);
void DisplaySetClipboardText(const std::string& utf8);

void DisplayBeep(UINT type);
std::vector<UINT> DisplayTakeBeeps();

// Writes a surface as a PNG file (24-bit RGB); answers false on failure.
bool DisplaySavePng(const Surface* surface, const std::string& path);
// The colour of one pixel as 0x00BBGGRR (a COLORREF), or 0xFFFFFFFF outside.
DWORD DisplayPixel(const Surface* surface, int x, int y);
