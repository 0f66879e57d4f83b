// basalt's ordinal table. Each class operation is exported as the class's own
// implementation (not a virtual call), so that a module which keeps its own copy
// of a class table can bind each slot to the export of that operation.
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

// As WINPLAT_EXPORT, through the generic procedure type, which any procedure
// converts to without a cast warning.
#define BASALT_EXPORT(ordinal, function) \
    WinplatExport { (ordinal), #function, \
                    reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&(function))) }

WINPLAT_EXPORTS("BASALT",
    BASALT_EXPORT(50, WEP),
    BASALT_EXPORT(51, InitBasalt),
    BASALT_EXPORT(100, CObject_Dispose),
    BASALT_EXPORT(101, CObject_Copy),
    BASALT_EXPORT(110, DCollection_ICollection),
    BASALT_EXPORT(111, DCollection_IsEmpty),
    BASALT_EXPORT(112, DCollection_GetNumItems),
    BASALT_EXPORT(120, DCluster_ICluster),
    BASALT_EXPORT(121, DCluster_Dispose),
    BASALT_EXPORT(122, DCluster_Copy),
    BASALT_EXPORT(123, DCluster_ClearCluster),
    BASALT_EXPORT(124, DCluster_Add),
    BASALT_EXPORT(125, DCluster_Insert),
    BASALT_EXPORT(126, DCluster_Remove),
    BASALT_EXPORT(127, DCluster_GetObject),
    BASALT_EXPORT(128, DCluster_SetObject),
    BASALT_EXPORT(129, DCluster_GetData),
    BASALT_EXPORT(130, DCluster_GetDataSize),
    BASALT_EXPORT(131, DCluster_SetCluster),
    BASALT_EXPORT(132, DCluster_ObjectExists),
    BASALT_EXPORT(133, DCluster_SetBlockSize),
    BASALT_EXPORT(134, DCluster_ReverseData),
    BASALT_EXPORT(135, DCluster_SwapObjects),
    BASALT_EXPORT(136, DCluster_MoreSlots),
    BASALT_EXPORT(137, DCluster_GetClusterObjPtr),
    BASALT_EXPORT(138, DCluster_DoForEach),
    BASALT_EXPORT(139, DCluster_DoForEach1),
    BASALT_EXPORT(140, DCluster_FindItem),
    BASALT_EXPORT(141, DCluster_FindItem1),
    BASALT_EXPORT(150, CStorageObject_IStorageObject),
    BASALT_EXPORT(151, CStorageObject_IFromExistingStorage),
    BASALT_EXPORT(152, CStorageObject_IFromMardelObj),
    BASALT_EXPORT(153, CStorageObject_Dispose),
    BASALT_EXPORT(154, CStorageObject_StealDataAndDispose),
    BASALT_EXPORT(155, CStorageObject_Copy),
    BASALT_EXPORT(156, CStorageObject_DereferenceStorage),
    BASALT_EXPORT(157, CStorageObject_GetStorageSize),
    BASALT_EXPORT(158, CStorageObject_ResizeStorage),
    BASALT_EXPORT(159, CStorageObject_RemoveStorage),
    BASALT_EXPORT(160, CStorageObject_SwapStorage),
    BASALT_EXPORT(161, CStorageObject_GetStorage),
    BASALT_EXPORT(162, CStorageObject_SetStorageState),
    BASALT_EXPORT(163, CStorageObject_UnlockStorage),
    BASALT_EXPORT(164, CStorageObject_LockStorage));
WINPLAT_NO_RESOURCES();
