// Taking many objects out of the layer lists at once, as a deletion does.
#pragma once

#include <cstdint>
#include <vector>

// RemoveObjectFromLayer for each object in turn, with the same lists, zIndex
// values and change count afterwards; done in one pass over the current
// layer's list when that list is whole (every slot's object numbered by its
// slot), else one removal after another.
void RemoveEachObjectFromLayer(const std::vector<int16_t>& objects);
