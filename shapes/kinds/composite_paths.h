// Composite paths: a container (kind 99) flagged 0x0010 whose first child is
// the joined path and whose other children are the member paths.
#pragma once

#include <cstdint>

#include "core/service_types.h"

// 1 for a container with the composite flag, else 0.
int16_t IsCompositePath(int16_t object);

// callback(member, data) for members 2 .. n in order until one answers
// nonzero; that answer, else 0 (also for an object that is no composite path).
int16_t ForEachPathMember(int16_t composite, PathMemberProc callback, int32_t data);

// The members a composite accepts: 0, 1 refused (pictures, metafiles,
// external and paint objects, 1-bit paint objects), 2 text without the
// outlines tool; containers answer their children's first refusal.
int16_t CheckCompositeMember(int16_t member);
// Shows the refusal's message for a nonzero answer of CheckCompositeMember.
void ShowCompositeRefusal(int16_t answer);
// Dissolves every member container (a composite released first) into the
// container in its place.
void FlattenNestedContainers(int16_t container);
// The points the joined path will take (members are made Bezier curves on
// the way, an arc a closed pie); -1 for an object that is no container or
// when a member's points could not be stored.
int32_t CountCompositePoints(int16_t container);
// The joined path of the container's children, made from its first child,
// with the first child's attributes given to every member; its id, or 0.
int16_t BuildJoinedPath(int16_t container);

// Service 576: turns a group into a composite; 1, or 0 when a member is
// refused, it is a composite already, or memory failed.
int16_t MakeCompositePath(int16_t container);
// Service 960: a composite becomes a plain group again (its members take
// the joined path's fill); 1, also for any other object.
int16_t ReleaseCompositePath(int16_t object);
// Service 895: the joined path rebuilt from the current members; 1, or 0
// for an object that is no composite or when memory failed.
int16_t JoinCompositeMembers(int16_t composite);

// A composite of the selected objects (texts converted by the outlines tool
// first), put in the first selected object's place and selected; 1, or 0.
int16_t MakeCompositeFromSelection();
// Service 579: the Make Composite command.
void MakeCompositePathCommand();
// The composite's members take its place in the layer and the selection;
// nothing for a locked object or one that is no composite.
void BreakCompositePath(int16_t object);
// The Break Composite command.
void BreakCompositePathsCommand();
// When point editing starts on a selected composite: it is broken so that
// its members can be edited, and made again by RebuildCompositePath.
void OpenCompositeForEditing();
// When point editing ends or the selection is cleared after an opening: the
// edited members become a composite again.
void RebuildCompositePath();
