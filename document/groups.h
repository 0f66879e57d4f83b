// Groups: container objects (kind 99) holding their members' ids. Building and
// dissolving them, removing a member, recomputing a container's bounds and pen
// extents from its members, counting the objects of a tree, and the Object
// menu's Group and Ungroup.
#pragma once

#include <cstdint>
#include <vector>

// Object > Group: the selected objects become one group at the place of the
// bottom-most of them, and the group becomes the selection.
void GroupCommand();
// Object > Ungroup: every selected group (composite paths excepted) is
// dissolved into its members, which become selected.
void UngroupCommand();

// Dissolves a group into the current layer and the selection: its members
// take its place in the stacking order, in their order, and are selected.
// 0, or the lock answer or memory error that stopped it.
int16_t DissolveGroup(int16_t group);
// The same with another container in place of the selection; the members go
// into the current layer only with removeFromLayer.
int16_t DissolveIntoContainer(int16_t group, int16_t container, int16_t removeFromLayer);
// Puts the group's members (after the fill holder for a composite path) into
// the current layer's list at `position`.
void SpliceChildrenIntoLayer(int16_t group, int16_t position);

// Takes a direct child out of the container's list.
void RemoveFromContainer(int16_t object, int16_t container);
// RemoveFromContainer for each object in turn, the bounds recomputed as few
// times as give the same result.
void RemoveEachFromContainer(const std::vector<int16_t>& objects, int16_t container);
// Recomputes a container's bounds and pen bytes from its children, recursively.
void RecalcGroupBounds(int16_t object);
// Adds the objects below `object` to *count while limit is -1 or at least
// *count; answers *count.
int16_t CountNestedObjects(int16_t object, int16_t* count, int16_t limit);
// 1 when the object or one below it has 2 in the low two bits of drawMode.
int16_t TreeHasDrawMode2(int16_t object);

// Stacking modes of ArrangeSelection.
constexpr int16_t kArrangeToBack = 0;
constexpr int16_t kArrangeToFront = 1;
constexpr int16_t kArrangeStepUp = 2;
constexpr int16_t kArrangeStepDown = 3;

// Moves the selected objects in the current layer's stacking order: to the
// back, to the front, one step up or one step down. Selected objects never
// pass each other.
void ArrangeSelection(int16_t mode);
void SendToBack();
void BringToFront();
