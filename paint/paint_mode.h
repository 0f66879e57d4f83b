// Paint editing: the services through which the rest of the program works
// with the paint object being edited.
#pragma once

// Shows or hides the selection handles (the paint object's while it is
// edited); other code reaches the handles of paint editing through here.
void RefreshSelectionHandles();
