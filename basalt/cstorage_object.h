// CStorageObject: one variable-size block of bytes whose home is hidden from its
// users: either a memory handle (handle storage) or the data of a drawing
// object in the document's object-data store (object storage).
#pragma once

#include <cstdint>

#include "basalt/cobject.h"

class CStorageObject : public CObject {
public:
    // slot 0: handle storage frees its handle; object storage unlocks the data
    void Dispose() override;
    // slot 1: the copy always gets a private handle of its own
    int16_t Copy(void* source) override;
    // slot 2: answers ResizeStorage (size)
    virtual int16_t IStorageObject(int32_t size, int16_t inHandle, signed char zeroFill);
    // slot 3: adopts handle without copying; answers 0
    virtual int16_t IFromExistingStorage(int32_t handle, int16_t inHandle, signed char zeroFill);
    // slot 4: a view of a drawing object's data, locked until Dispose; answers 0
    virtual int16_t IFromMardelObj(int16_t objectId);
    // slot 5: installs handle and answers the old one, which is not freed
    virtual int32_t SwapStorage(int32_t handle);
    // slot 6: detaches the handle and answers it
    virtual int32_t RemoveStorage();
    // slot 7: 0 or an error code
    virtual int16_t ResizeStorage(int32_t size);
    // slot 8
    virtual int32_t GetStorageSize();
    // slot 9: the bytes' address (a handle stays locked), null when none
    virtual void* DereferenceStorage();
    // slots 10-12: hooks for subclasses; here they answer 0
    virtual uint8_t LockStorage();
    virtual uint8_t UnlockStorage();
    virtual uint8_t SetStorageState(unsigned char state);
    // slot 13
    virtual int32_t GetStorage();
    // slot 14: takes over other's bytes and disposes it; answers 0, or other
    // itself when it was kept (the caller still owns it)
    virtual CStorageObject* StealDataAndDispose(CStorageObject* other);

    uint32_t storage = 0;
    uint8_t state = 0;
    int16_t inHandle = 0;
    int16_t objectId = 0;
    uint8_t zeroFill = 0;
};
