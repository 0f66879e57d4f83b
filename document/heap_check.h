// The consistency check of the object data store that the document reader
// and writer run.
#pragma once

#include <cstdint>

// 1 when the store is consistent (or there is too little memory to check),
// 0 when a block is damaged or two objects' data overlap.
int16_t CheckDocumentHeap();
