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
