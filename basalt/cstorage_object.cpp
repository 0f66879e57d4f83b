#include "basalt/cstorage_object.h"

#include <cstring>

#include "basalt/basalt.h"
#include "win/global_memory.h"

namespace {

// Fields of an object record (86 bytes) that storage exchanges read and write.
constexpr size_t kRecordDataOffset = 18; // u16
constexpr size_t kRecordDataBlock = 20;  // u16
constexpr size_t kRecordDataSize = 22;   // u32

constexpr UINT kZeroedHandleFlags = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT kHandleFlags = GMEM_MOVEABLE;

// AllocObjectData answers exactly 1 on success.
constexpr int16_t kAllocObjectDataDone = 1;

uint8_t* ObjectRecordBytes(int16_t objectId)
{
    return reinterpret_cast<uint8_t*>(BasaltServices().GetObjectRecord(objectId));
}

void SwapRecordField(uint8_t* a, uint8_t* b, size_t offset, size_t size)
{
    uint8_t held[4];
    std::memcpy(held, a + offset, size);
    std::memcpy(a + offset, b + offset, size);
    std::memcpy(b + offset, held, size);
}

} // namespace

int16_t CStorageObject::IStorageObject(int32_t size, int16_t inHandleArg, signed char zeroFillArg)
{
    storage = 0;
    state = 0;
    objectId = 0;
    inHandle = inHandleArg;
    zeroFill = static_cast<uint8_t>(zeroFillArg);
    return ResizeStorage(size);
}

int16_t CStorageObject::IFromExistingStorage(int32_t handle, int16_t inHandleArg,
                                             signed char zeroFillArg)
{
    storage = static_cast<uint32_t>(handle);
    state = 0;
    objectId = 0;
    inHandle = inHandleArg;
    zeroFill = static_cast<uint8_t>(zeroFillArg);
    return 0;
}

int16_t CStorageObject::IFromMardelObj(int16_t id)
{
    const ServiceCaller& services = BasaltServices();
    services.LockObjectData(id);
    storage = services.GetObjectDataBlockHandle(id);
    inHandle = 0;
    objectId = id;
    state = 0;
    zeroFill = 0;
    return 0;
}

void CStorageObject::Dispose()
{
    if (objectId != 0)
        BasaltServices().UnlockObjectData(objectId);
    else if (storage != 0)
        BasaltServices().DisposeHandle(storage);
    CObject::Dispose();
}

int16_t CStorageObject::Copy(void* sourceAddress)
{
    CStorageObject* source = static_cast<CStorageObject*>(sourceAddress);
    storage = 0;
    objectId = 0;
    inHandle = 1;
    CObject::Copy(source);
    if (source->storage == 0)
        return 1;
    if (source->inHandle != 0) {
        storage = BasaltServices().CopyHandle(source->storage);
        if (storage == 0) {
            Dispose();
            return 0;
        }
        return 1;
    }
    int32_t size = source->GetStorageSize();
    if (ResizeStorage(size) != 0) {
        Dispose();
        return 0;
    }
    BasaltServices().BlockMove(source->DereferenceStorage(), DereferenceStorage(), size);
    return 1;
}

int32_t CStorageObject::SwapStorage(int32_t handle)
{
    int32_t old = GetStorage();
    storage = static_cast<uint32_t>(handle);
    inHandle = storage == BasaltBlockTableHandle() ? 0 : 1;
    return old;
}

int32_t CStorageObject::RemoveStorage()
{
    return SwapStorage(0);
}

int16_t CStorageObject::ResizeStorage(int32_t size)
{
    const ServiceCaller& services = BasaltServices();
    if (inHandle != 0) {
        if (storage != 0) {
            Handle handle = storage;
            int16_t result = services.SetHandleSizeByRef(&handle, size);
            storage = handle;
            return result;
        }
        storage = services.NewHandleCore(size, zeroFill ? kZeroedHandleFlags : kHandleFlags);
        return storage == 0 ? services.MemError() : 0;
    }
    if (objectId <= 0)
        return size != 0 ? -1 : 0;
    if (services.AllocObjectData(objectId, size) != kAllocObjectDataDone)
        return -108;
    storage = size != 0 ? BasaltBlockTableHandle() : 0;
    return 0;
}

int32_t CStorageObject::GetStorageSize()
{
    if (inHandle != 0)
        return BasaltServices().GetHandleSize(GetStorage());
    if (objectId <= 0)
        return 0;
    uint8_t* record = ObjectRecordBytes(objectId);
    if (record == nullptr)
        return 0;
    uint32_t size;
    std::memcpy(&size, record + kRecordDataSize, sizeof size);
    return static_cast<int32_t>(size);
}

void* CStorageObject::DereferenceStorage()
{
    if (inHandle != 0)
        return BasaltServices().HLock(GetStorage());
    if (objectId <= 0)
        return nullptr;
    return BasaltServices().GetObjectDataPtr(objectId);
}

uint8_t CStorageObject::LockStorage()
{
    return 0;
}

uint8_t CStorageObject::UnlockStorage()
{
    return 0;
}

uint8_t CStorageObject::SetStorageState(unsigned char)
{
    return 0;
}

int32_t CStorageObject::GetStorage()
{
    return static_cast<int32_t>(storage);
}

CStorageObject* CStorageObject::StealDataAndDispose(CStorageObject* other)
{
    if (other == nullptr) {
        ResizeStorage(0);
        return nullptr;
    }
    if ((inHandle != 0) == (other->inHandle != 0)) {
        if (inHandle == 0) {
            uint8_t* mine = ObjectRecordBytes(objectId);
            uint8_t* theirs = ObjectRecordBytes(other->objectId);
            if (mine != nullptr && theirs != nullptr) {
                SwapRecordField(mine, theirs, kRecordDataSize, 4);
                SwapRecordField(mine, theirs, kRecordDataOffset, 2);
                SwapRecordField(mine, theirs, kRecordDataBlock, 2);
            }
        } else {
            int32_t held = SwapStorage(other->GetStorage());
            other->SwapStorage(held);
        }
        other->Dispose();
        return nullptr;
    }
    int32_t size = other->GetStorageSize();
    if (ResizeStorage(size) != 0)
        return other;
    BasaltServices().BlockMove(other->DereferenceStorage(), DereferenceStorage(), size);
    other->Dispose();
    return nullptr;
}
