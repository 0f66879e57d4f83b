// basalt's ordinal table. Each class operation is exported as the class's own
// implementation (not a virtual call), so that a module which keeps its own copy
// of a class table can bind each slot to the export of that operation. The
// resource directory is compiled from basalt.rc.
#include "basalt/basalt.h"
#include "basalt/cstorage_object.h"
#include "basalt/dcluster.h"
#include "win/module.h"

namespace {

void CObject_Dispose(CObject* self) { self->CObject::Dispose(); }
int16_t CObject_Copy(CObject* self, void* source) { return self->CObject::Copy(source); }

void DCollection_ICollection(DCollection* self, int16_t size) { self->DCollection::ICollection(size); }
int16_t DCollection_IsEmpty(DCollection* self) { return self->DCollection::IsEmpty(); }
int32_t DCollection_GetNumItems(DCollection* self) { return self->DCollection::GetNumItems(); }

int16_t DCluster_ICluster(DCluster* self, int16_t size, int16_t inHandle) { return self->DCluster::ICluster(size, inHandle); }
void DCluster_Dispose(DCluster* self) { self->DCluster::Dispose(); }
int16_t DCluster_Copy(DCluster* self, void* source) { return self->DCluster::Copy(source); }
void DCluster_ClearCluster(DCluster* self) { self->DCluster::ClearCluster(); }
int16_t DCluster_Add(DCluster* self, signed char* item) { return self->DCluster::Add(item); }
int16_t DCluster_Insert(DCluster* self, signed char* item, int32_t index) { return self->DCluster::Insert(item, index); }
void DCluster_Remove(DCluster* self, int32_t index) { self->DCluster::Remove(index); }
int16_t DCluster_GetObject(DCluster* self, int32_t index, signed char* out) { return self->DCluster::GetObject(index, out); }
int16_t DCluster_SetObject(DCluster* self, int32_t index, signed char* item) { return self->DCluster::SetObject(index, item); }
int32_t DCluster_GetData(DCluster* self) { return self->DCluster::GetData(); }
int32_t DCluster_GetDataSize(DCluster* self) { return self->DCluster::GetDataSize(); }
int16_t DCluster_SetCluster(DCluster* self, int32_t count, int32_t handle, int16_t packed) { return self->DCluster::SetCluster(count, handle, packed); }
uint8_t DCluster_ObjectExists(DCluster* self, int32_t index) { return self->DCluster::ObjectExists(index); }
void DCluster_SetBlockSize(DCluster* self, int16_t n) { self->DCluster::SetBlockSize(n); }
void DCluster_ReverseData(DCluster* self) { self->DCluster::ReverseData(); }
void DCluster_SwapObjects(DCluster* self, int32_t i, int32_t j) { self->DCluster::SwapObjects(i, j); }
void DCluster_MoreSlots(DCluster* self) { self->DCluster::MoreSlots(); }
signed char* DCluster_GetClusterObjPtr(DCluster* self, int32_t index) { return self->DCluster::GetClusterObjPtr(index); }
void DCluster_DoForEach(DCluster* self, ClusterItemProc f) { self->DCluster::DoForEach(f); }
void DCluster_DoForEach1(DCluster* self, ClusterItemProc f, intptr_t a) { self->DCluster::DoForEach1(f, a); }
int32_t DCluster_FindItem(DCluster* self, ClusterTestProc t) { return self->DCluster::FindItem(t); }
int32_t DCluster_FindItem1(DCluster* self, ClusterTestProc t, intptr_t a) { return self->DCluster::FindItem1(t, a); }

typedef CStorageObject Storage;
int16_t CStorageObject_IStorageObject(Storage* self, int32_t size, int16_t inHandle, signed char zeroFill) { return self->Storage::IStorageObject(size, inHandle, zeroFill); }
int16_t CStorageObject_IFromExistingStorage(Storage* self, int32_t handle, int16_t inHandle, signed char zeroFill) { return self->Storage::IFromExistingStorage(handle, inHandle, zeroFill); }
int16_t CStorageObject_IFromMardelObj(Storage* self, int16_t id) { return self->Storage::IFromMardelObj(id); }
void CStorageObject_Dispose(Storage* self) { self->Storage::Dispose(); }
Storage* CStorageObject_StealDataAndDispose(Storage* self, Storage* other) { return self->Storage::StealDataAndDispose(other); }
int16_t CStorageObject_Copy(Storage* self, void* source) { return self->Storage::Copy(source); }
void* CStorageObject_DereferenceStorage(Storage* self) { return self->Storage::DereferenceStorage(); }
int32_t CStorageObject_GetStorageSize(Storage* self) { return self->Storage::GetStorageSize(); }
int16_t CStorageObject_ResizeStorage(Storage* self, int32_t size) { return self->Storage::ResizeStorage(size); }
int32_t CStorageObject_RemoveStorage(Storage* self) { return self->Storage::RemoveStorage(); }
int32_t CStorageObject_SwapStorage(Storage* self, int32_t handle) { return self->Storage::SwapStorage(handle); }
int32_t CStorageObject_GetStorage(Storage* self) { return self->Storage::GetStorage(); }
uint8_t CStorageObject_SetStorageState(Storage* self, unsigned char state) { return self->Storage::SetStorageState(state); }
uint8_t CStorageObject_UnlockStorage(Storage* self) { return self->Storage::UnlockStorage(); }
uint8_t CStorageObject_LockStorage(Storage* self) { return self->Storage::LockStorage(); }

} // namespace

WINPLAT_EXPORTS("BASALT",
    WINPLAT_EXPORT(50, WEP),
    WINPLAT_EXPORT(51, InitBasalt),
    WINPLAT_EXPORT(100, CObject_Dispose),
    WINPLAT_EXPORT(101, CObject_Copy),
    WINPLAT_EXPORT(110, DCollection_ICollection),
    WINPLAT_EXPORT(111, DCollection_IsEmpty),
    WINPLAT_EXPORT(112, DCollection_GetNumItems),
    WINPLAT_EXPORT(120, DCluster_ICluster),
    WINPLAT_EXPORT(121, DCluster_Dispose),
    WINPLAT_EXPORT(122, DCluster_Copy),
    WINPLAT_EXPORT(123, DCluster_ClearCluster),
    WINPLAT_EXPORT(124, DCluster_Add),
    WINPLAT_EXPORT(125, DCluster_Insert),
    WINPLAT_EXPORT(126, DCluster_Remove),
    WINPLAT_EXPORT(127, DCluster_GetObject),
    WINPLAT_EXPORT(128, DCluster_SetObject),
    WINPLAT_EXPORT(129, DCluster_GetData),
    WINPLAT_EXPORT(130, DCluster_GetDataSize),
    WINPLAT_EXPORT(131, DCluster_SetCluster),
    WINPLAT_EXPORT(132, DCluster_ObjectExists),
    WINPLAT_EXPORT(133, DCluster_SetBlockSize),
    WINPLAT_EXPORT(134, DCluster_ReverseData),
    WINPLAT_EXPORT(135, DCluster_SwapObjects),
    WINPLAT_EXPORT(136, DCluster_MoreSlots),
    WINPLAT_EXPORT(137, DCluster_GetClusterObjPtr),
    WINPLAT_EXPORT(138, DCluster_DoForEach),
    WINPLAT_EXPORT(139, DCluster_DoForEach1),
    WINPLAT_EXPORT(140, DCluster_FindItem),
    WINPLAT_EXPORT(141, DCluster_FindItem1),
    WINPLAT_EXPORT(150, CStorageObject_IStorageObject),
    WINPLAT_EXPORT(151, CStorageObject_IFromExistingStorage),
    WINPLAT_EXPORT(152, CStorageObject_IFromMardelObj),
    WINPLAT_EXPORT(153, CStorageObject_Dispose),
    WINPLAT_EXPORT(154, CStorageObject_StealDataAndDispose),
    WINPLAT_EXPORT(155, CStorageObject_Copy),
    WINPLAT_EXPORT(156, CStorageObject_DereferenceStorage),
    WINPLAT_EXPORT(157, CStorageObject_GetStorageSize),
    WINPLAT_EXPORT(158, CStorageObject_ResizeStorage),
    WINPLAT_EXPORT(159, CStorageObject_RemoveStorage),
    WINPLAT_EXPORT(160, CStorageObject_SwapStorage),
    WINPLAT_EXPORT(161, CStorageObject_GetStorage),
    WINPLAT_EXPORT(162, CStorageObject_SetStorageState),
    WINPLAT_EXPORT(163, CStorageObject_UnlockStorage),
    WINPLAT_EXPORT(164, CStorageObject_LockStorage));
