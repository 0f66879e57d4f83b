#include "core/basalt_services.h"

#include <new>

#include "basalt/cstorage_object.h"
#include "basalt/offscreen_pixmap.h"
#include "basalt/dcluster.h"
#include "core/memory.h"

CStorageObject* NewStorageObject()
{
    void* block = NewPtrClear(sizeof(CStorageObject));
    if (block == nullptr)
        return nullptr;
    return new (block) CStorageObject();
}

COffscrnPixMap* NewOffscrnPixMap()
{
    void* block = NewPtrClear(sizeof(COffscrnPixMap));
    if (block == nullptr)
        return nullptr;
    return new (block) COffscrnPixMap();
}

int16_t PortOwnerPixMapColors(uint32_t ownerPixMap, uint32_t* back, uint32_t* fill)
{
    COffscrnPixMap* map = PixMapOfPortOwner(ownerPixMap);
    if (map == nullptr || back == nullptr || fill == nullptr)
        return 0;
    const RGBQUAD& quad = map->backQuad;
    *back = static_cast<uint32_t>(quad.rgbRed) << 16 | static_cast<uint32_t>(quad.rgbGreen) << 8 | quad.rgbBlue;
    // The colour that draws as a set bit is the map's ink; a paint map's fill
    // colour is its paper, so a back colour equal to it must not become ink.
    const RGBQUAD& ink = map->foreQuad;
    *fill = static_cast<uint32_t>(ink.rgbRed) << 16 | static_cast<uint32_t>(ink.rgbGreen) << 8 | ink.rgbBlue;
    return 1;
}

DCluster* NewCluster(int16_t elementSize, int16_t inHandle)
{
    void* block = NewPtrClear(sizeof(DCluster));
    if (block == nullptr)
        return nullptr;
    DCluster* cluster = new (block) DCluster();
    if (cluster->ICluster(elementSize, inHandle) != 0) {
        cluster->Dispose();
        return nullptr;
    }
    return cluster;
}

void ClusterDispose(DCluster* cluster)
{
    if (cluster == nullptr)
        return;
    cluster->Dispose();
}

int16_t ClusterAdd(DCluster* cluster, signed char* item)
{
    if (cluster == nullptr)
        return 0;
    return cluster->Add(item);
}

int16_t ClusterSetCluster(DCluster* cluster, int32_t count, int32_t handle)
{
    if (cluster == nullptr)
        return 0;
    return cluster->SetCluster(count, handle, 1);
}

int16_t ClusterInsert(DCluster* cluster, signed char* item, int32_t index)
{
    if (cluster == nullptr)
        return 0;
    return cluster->Insert(item, index);
}

void ClusterRemove(DCluster* cluster, int32_t index)
{
    if (cluster == nullptr)
        return;
    cluster->Remove(index);
}

int16_t ClusterGetObject(DCluster* cluster, int32_t index, signed char* out)
{
    if (cluster == nullptr)
        return 0;
    return cluster->GetObject(index, out);
}

int16_t ClusterSetObject(DCluster* cluster, int32_t index, signed char* item)
{
    if (cluster == nullptr)
        return 0;
    return cluster->SetObject(index, item);
}

int32_t ClusterFindItem1(DCluster* cluster, ClusterTestProc test, int8_t, intptr_t argument)
{
    if (cluster == nullptr)
        return 0;
    return cluster->FindItem1(test, argument);
}

void ClusterDoForEach1(DCluster* cluster, ClusterItemProc function, intptr_t argument)
{
    if (cluster == nullptr)
        return;
    cluster->DoForEach1(function, argument);
}

int32_t ClusterGetNumItems(DCluster* cluster)
{
    if (cluster == nullptr)
        return 0;
    return cluster->GetNumItems();
}
