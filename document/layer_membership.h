// Which objects the layers' lists hold, for every id at once.
#pragma once

#include <vector>

// By id (0 .. ObjectCount() - 1), whether some layer's list holds the object:
// FindLayerOfObject's answer for every id, in one pass over the layers.
std::vector<bool> ObjectsInLayers();
