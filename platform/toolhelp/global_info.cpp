// TOOLHELP's view of the global heap.
#include "win/toolhelp.h"

#include "platform/kernel/global_heap.h"

BOOL GlobalInfo(GLOBALINFO* info)
{
    if (!info || info->dwSize != sizeof(GLOBALINFO))
        return FALSE;
    GlobalHeapCensus census = GlobalHeapTakeCensus();
    info->wcItems = census.items;
    info->wcItemsFree = 0;
    info->wcItemsLRU = census.discardable;
    return TRUE;
}
