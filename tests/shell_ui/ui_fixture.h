// A document window that shows its rulers, with the scripted mouse input of
// the interaction tests.
#pragma once

#include "tests/shell_interaction/interaction_fixture.h"

class RulerWindowTest : public InteractionTest {
protected:
    void SetUp() override;

    // The colour of a pixel of a child of the document window (its client
    // coordinates), read from the screen.
    COLORREF ChildPixel(int id, int x, int y);
    // Ruler x (horizontal ruler) of a document point at the current view.
    int RulerX(double points);
};
