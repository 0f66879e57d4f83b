// The services through which outside code makes and calls basalt objects: the
// storage-object factory and the cluster factory and wrappers. Each wrapper
// passes its arguments unchanged to the virtual operation of its name.
#pragma once

#include <cstdint>

#include "core/service_types.h"

class COffscrnPixMap;
class CStorageObject;
class DCluster;

// A CStorageObject with its table set and no initialiser run; 0 when memory
// fails.
CStorageObject* NewStorageObject();

// A COffscrnPixMap with its table set and no initialiser run; 0 when memory
// fails.
COffscrnPixMap* NewOffscrnPixMap();

// The colours a port over a 1-bit pixel map compares its colours with: the
// owning map's back (paper) colour and, as the fill, its ink colour as
// 0x00RRGGBB; 0 when the port's owner reference names no map.
int16_t PortOwnerPixMapColors(uint32_t ownerPixMap, uint32_t* back, uint32_t* fill);

// A DCluster initialised by ICluster (elementSize, inHandle); a cluster whose
// initialiser fails is disposed and 0 answered.
DCluster* NewCluster(int16_t elementSize, int16_t inHandle);

void ClusterDispose(DCluster* cluster);
int16_t ClusterAdd(DCluster* cluster, signed char* item);
// SetCluster (count, handle, 1): the handle's elements lie back to back.
int16_t ClusterSetCluster(DCluster* cluster, int32_t count, int32_t handle);
int16_t ClusterInsert(DCluster* cluster, signed char* item, int32_t index);
void ClusterRemove(DCluster* cluster, int32_t index);
int16_t ClusterGetObject(DCluster* cluster, int32_t index, signed char* out);
int16_t ClusterSetObject(DCluster* cluster, int32_t index, signed char* item);
// Callers pass a flag byte before the argument; FindItem1 has no use for it.
int32_t ClusterFindItem1(DCluster* cluster, ClusterTestProc test, int8_t flag, intptr_t argument);
void ClusterDoForEach1(DCluster* cluster, ClusterItemProc function, intptr_t argument);
int32_t ClusterGetNumItems(DCluster* cluster);
