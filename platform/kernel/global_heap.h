// What the global heap tells the rest of the platform (TOOLHELP) about itself.
#pragma once

#include "win/types.h"

struct GlobalHeapCensus {
    WORD items;       // handles in use, discarded blocks included
    WORD discardable; // blocks that may be discarded (the LRU list)
};

GlobalHeapCensus GlobalHeapTakeCensus();
