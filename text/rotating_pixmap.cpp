#include "text/rotating_pixmap.h"

#include <new>

#include "core/memory.h"

int16_t RotatingPixMap::RotateByDegreeAroundPt(RECT* scratch, int16_t degrees, LongPt* centre, int16_t printing)
{
    int16_t result = COffscrnPixMap::RotateByDegreeAroundPt(scratch, degrees, centre, printing);
    while (result != 0) {
        int16_t depth = GetPixelDepth();
        if (depth <= 1)
            break;
        int16_t smaller = depth == 32 ? 8 : 1;
        if (SetDepthAndDpi(smaller, 0, 0) != 0 || GetPixelDepth() != smaller)
            break;
        result = COffscrnPixMap::RotateByDegreeAroundPt(scratch, degrees, centre, printing);
    }
    return result;
}

RotatingPixMap* NewRotatingPixMap(Fixed viewScale)
{
    void* block = NewPtrClear(sizeof(RotatingPixMap));
    if (block == nullptr)
        return nullptr;
    RotatingPixMap* map = new (block) RotatingPixMap();
    map->viewScale = viewScale;
    return map;
}
