// A document window with objects to click and drag, and scripted mouse input:
// the steps run from a timer while the program's own tracking loops wait for
// the button, as a user's hand would.
#pragma once

#include <string>
#include <vector>

#include "tests/shell_document/shell_document_fixture.h"

#include "core/long_geometry.h"
#include "win/types.h"

struct MouseStep {
    int x;          // view coordinates
    int y;
    int button;     // -1 move only, 0 release, 1 press
    const char* snapshot = nullptr; // a PNG of the screen, written before the step
};

// Where the tests write the pictures to look at.
std::string PicturePath(const char* name);

class InteractionTest : public ShellDocumentTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A rectangle with a black frame and white fill at document points.
    int16_t MakeRect(int left, int top, int right, int bottom);
    // The bounds' integer parts (left, top, right, bottom).
    RECT Bounds(int16_t object);
    std::vector<int16_t> Selected();

    // A press at view point (x, y) with the keys held (VK_ codes), then the
    // steps, one every 30 ms from a timer, while the press is handled.
    void Press(int x, int y, std::vector<MouseStep> steps = {{0, 0, 0}}, std::vector<BYTE> keys = {});
    // The same for tracking loops that wait for input: each step comes when
    // the program waits.
    void PressWaiting(int x, int y, std::vector<MouseStep> steps, std::vector<BYTE> keys = {});
    // A press released at once: the release is queued before the press is
    // handled.
    void Click(int x, int y, std::vector<BYTE> keys = {});

    HWND window = 0;
    HWND view = 0;
};
