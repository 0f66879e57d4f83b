// The commands that change the point structure of paths in point editing:
// deleting the selected points (Edit > Clear), joining two open paths into one
// (Curves > Join), and Smooth / Unsmooth.
#pragma once

#include <cstdint>

// Deletes the selected points; a path whose every visited point is selected
// goes as a whole (and the undo is cleared).
void DeleteSelectedPoints();

// 1 when the two objects can be joined: neither locked nor a guide, both
// giving polygon (or both Bezier) point lists of enough points, neither closed.
int16_t CanJoinPaths(int16_t a, int16_t b);
// Joins b onto a at the ends that meet (see ChooseJoinEnds); b leaves its layer.
void JoinPaths(int16_t a, int16_t b);

// Which ends of the two lists meet: 1-based indexes (1 or the count) into
// each list. With both objects in point editing and exactly one end of each
// selected, those ends; otherwise the closest pair.
struct JoinEnds {
    int32_t endA;
    int32_t endB;
};
JoinEnds ChooseJoinEnds(int16_t a, int16_t b, int32_t countA, int32_t countB, const struct LongPt* pointsA,
                        const struct LongPt* pointsB);

// Curves > Select All Anchors: every selected object in point editing has
// all its anchors selected, the others' points deselected.
void SelectAllAnchorsCommand();

// Curves > Smooth (mode 1) and Unsmooth (mode 0) of the selection.
void SmoothCommand(int16_t mode);
