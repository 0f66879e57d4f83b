// A document window with the polygon or freehand tool current, and input
// scripted for tracking loops that poll the queue themselves: each step is
// given to the program when it next looks at its input, once the step's
// delay since the step before has passed.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tests/shell_interaction/interaction_fixture.h"

#include "core/long_geometry.h"
#include "win/types.h"

// Points compare and print by their coordinates in the tests' expectations.
inline bool operator==(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

inline void PrintTo(const POINT& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

struct InputStep {
    enum Kind { move, press, release, keyDown, keyUp };
    Kind kind;
    int x = 0;       // view coordinates (moves, presses and releases)
    int y = 0;
    BYTE key = 0;
    DWORD afterMs = 30;
};

InputStep MoveStep(int x, int y, DWORD afterMs = 30);
InputStep PressAt(int x, int y);
InputStep ReleaseAt(int x, int y);
InputStep KeyDown(BYTE key);
InputStep KeyUp(BYTE key);

// A click at (x, y): move, press, release.
void AddClick(std::vector<InputStep>& steps, int x, int y);

class PathToolTest : public InteractionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The press at view point (x, y) that starts the tool, then the steps.
    // Fails the test when the tool's loop did not end with the script.
    void Track(int x, int y, std::vector<InputStep> steps);

    // The topmost polygon or curve of the current layer (0 when none).
    int16_t NewestPath();
    // A path's points in whole points (integer parts), h then v.
    std::vector<POINT> PointsOf(int16_t object);
    // The screen's pixel at a view point.
    COLORREF ViewPixel(int x, int y);
    // The current layer's objects, bottom first.
    std::vector<int16_t> LayerIds();
};
