// Start-up and shut-down: from the program entry to the message loop, and the
// release of everything on the way out.
#pragma once

#include <cstdint>

#include "win/types.h"

class COffscrnPixMap;

constexpr char kFrameClassName[] = "ApplClass";

// The program instance (classes, windows) and the instance that holds the
// program's resources; both are the program's own.
HINSTANCE ProgramInstance();
// Accelerator table 1 of the frame, 0 before InitInstance loaded it.
HACCEL FrameAccelerators();

// 1 when a running instance was found: it was restored or brought to the top
// and, when the command line holds a path, given it as message 1025.
BOOL ActivateRunningInstance(LPCSTR commandLine);
// Frees the modules an earlier run left loaded: the resource module, tool
// modules and surplus usage of the two libraries. 1 when surplus usage of the
// libraries had to be freed (start-up then ends).
BOOL FreeStaleModules();
// Registers the program's window classes; 1 when every one was registered.
BOOL InitApplication(HINSTANCE instance);
// Creates the frame, loads the accelerators, installs the drawing tables,
// runs the start-up sequence and shows the frame: 1, or 0 on failure.
BOOL InitInstance(HINSTANCE instance, LPSTR commandLine, int showCommand);
// The program's defaults and the tools: see the steps in startup.cpp.
void RunStartupSequence();

// The shared offscreen pixel map (10 x 10 pixels at the display's depth
// rounded up to 4, 8 or 24 bits) and, below 24 bits, its colour-index buffer
// of 40 + 2 x 2^depth bytes. 0, -108 when the map cannot be allocated, or the
// initialiser's failure.
int16_t CreateSharedOffscreenMap();
COffscrnPixMap* SharedOffscreenMap();
void* SharedOffscreenIndexBuffer();
void DisposeSharedOffscreenMap();
// Drops the palette-index header alone; the bitmap port then uses RGB colours.
void DisposeSharedOffscreenIndexBuffer();

// The clean-up at the end of the frame's WM_DESTROY.
void FreeAppResources();

// The message loop: until GetMessage answers 0; answers WM_QUIT's wParam.
int RunMessageLoop();
// The change counter (program variable 58) above 10 becomes 3 when odd and 2
// when even: small again, with its parity (has a file on disk) kept.
void ClampChangeCounter();

// The cursor position of the last message, in the client coordinates of the
// window under it.
POINT LastMessageCursorPosition();
// Asks for a cursor refresh on the next message.
void RequestCursorRefresh();
