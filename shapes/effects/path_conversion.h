// Turning tool-owned objects into plain paths for the transforms: one object
// in place (keeping an unchanged copy as its source), and the tool objects
// among a group's or composite's members.
#pragma once

#include <cstdint>

// The object's id comes to hold its conversion to plain objects, with its
// unchanged copy kept as its source copy and the source's centre offsets
// set. 0 done, 1 when the conversion failed, or the failure of keeping the
// source.
int16_t ConvertToPath(int16_t object);
// Service 979: every convertible tool object among the members (nested
// containers dissolved first and after) replaced by its conversion; 1.
int16_t ConvertToolMembers(int16_t container);
// Service 970: every tool object of the tree whose tool does not take the
// effect kind converted to plain paths (ConvertToPath); 1, or 0 at the first
// conversion that fails.
int16_t ConvertForEffect(int16_t object, int16_t kind);
