// CStorageObject: handle storage, object storage, swaps, Copy and the steal.
#include <cstring>
#include <new>

#include "tests/basalt/basalt_fixture.h"
#include "win/global_memory.h"

namespace {

CStorageObject* MakeStorage()
{
    return NewStorageObject();
}

} // namespace

TEST_F(BasaltTest, AnEmptyHandleStorageHasSizeZeroAndAValidAddress)
{
    CStorageObject* storage = MakeStorage();
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->IStorageObject(0, 1, 0), 0);
    EXPECT_NE(storage->GetStorage(), 0);
    EXPECT_EQ(storage->GetStorageSize(), 0);
    EXPECT_NE(storage->DereferenceStorage(), nullptr);
    EXPECT_EQ(storage->ResizeStorage(40), 0);
    EXPECT_EQ(storage->GetStorageSize(), 40);
    storage->Dispose();
}

TEST_F(BasaltTest, ZeroFillAsksForAZeroedHandle)
{
    CStorageObject* storage = MakeStorage();
    ASSERT_EQ(storage->IStorageObject(300, 1, 1), 0);
    const uint8_t* bytes = static_cast<const uint8_t*>(storage->DereferenceStorage());
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(bytes[i], 0);
    storage->Dispose();
}

TEST_F(BasaltTest, RemoveStorageHandsTheHandleToTheCaller)
{
    CStorageObject* storage = MakeStorage();
    ASSERT_EQ(storage->IStorageObject(16, 1, 0), 0);
    Handle handle = static_cast<Handle>(storage->RemoveStorage());
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(storage->GetStorage(), 0);
    storage->Dispose();
    EXPECT_EQ(GetHandleSize(handle), 16) << "Dispose left the detached handle alone";
    DisposeHandle(handle);
}

TEST_F(BasaltTest, SwapStorageWithTheBlockTableMakesObjectStorage)
{
    CStorageObject* storage = MakeStorage();
    ASSERT_EQ(storage->IStorageObject(0, 1, 0), 0);
    int32_t own = storage->SwapStorage(static_cast<int32_t>(kBlockTable));
    EXPECT_EQ(storage->inHandle, 0);
    EXPECT_EQ(storage->SwapStorage(own), static_cast<int32_t>(kBlockTable));
    EXPECT_EQ(storage->inHandle, 1);
    storage->Dispose();
}

TEST_F(BasaltTest, ObjectStorageWorksOnTheDrawingObjectsData)
{
    CStorageObject* storage = MakeStorage();
    ASSERT_EQ(storage->IFromMardelObj(3), 0);
    EXPECT_EQ(Object(3).locks, 1);
    EXPECT_EQ(storage->GetStorage(), 0x4321);
    EXPECT_EQ(storage->ResizeStorage(12), 0);
    EXPECT_EQ(storage->GetStorage(), static_cast<int32_t>(kBlockTable));
    EXPECT_EQ(storage->GetStorageSize(), 12);
    EXPECT_EQ(storage->DereferenceStorage(), Object(3).data.data());
    EXPECT_EQ(storage->ResizeStorage(0), 0);
    EXPECT_EQ(storage->GetStorage(), 0);
    storage->Dispose();
    EXPECT_EQ(Object(3).locks, 0) << "Dispose unlocks and leaves the data";

    CStorageObject* none = MakeStorage();
    ASSERT_EQ(none->IStorageObject(0, 0, 0), 0);
    EXPECT_EQ(none->ResizeStorage(8), -1);
    EXPECT_EQ(none->GetStorageSize(), 0);
    EXPECT_EQ(none->DereferenceStorage(), nullptr);
    none->Dispose();
}

TEST_F(BasaltTest, ACopyOfObjectDataIsAPrivateHandle)
{
    CStorageObject* source = MakeStorage();
    ASSERT_EQ(source->IFromMardelObj(2), 0);
    ASSERT_EQ(source->ResizeStorage(6), 0);
    std::memcpy(source->DereferenceStorage(), "abcdef", 6);

    CStorageObject* copy = new (NewPtr(sizeof(CStorageObject))) CStorageObject(*source);
    ASSERT_EQ(copy->Copy(source), 1);
    EXPECT_EQ(copy->inHandle, 1);
    EXPECT_EQ(copy->objectId, 0);
    EXPECT_EQ(copy->GetStorageSize(), 6);
    EXPECT_EQ(0, std::memcmp(copy->DereferenceStorage(), "abcdef", 6));
    copy->Dispose();
    source->Dispose();
    EXPECT_EQ(Object(2).locks, 0);
}

TEST_F(BasaltTest, StealFromHandleStorageIntoObjectStorageCopiesAndDisposesTheSource)
{
    CStorageObject* target = MakeStorage();
    ASSERT_EQ(target->IFromMardelObj(4), 0);
    CStorageObject* source = MakeStorage();
    ASSERT_EQ(source->IStorageObject(5, 1, 0), 0);
    std::memcpy(source->DereferenceStorage(), "hello", 5);
    int freed = table_.Calls(svc::DisposeHandle::kNumber);
    EXPECT_EQ(target->StealDataAndDispose(source), nullptr);
    EXPECT_EQ(table_.Calls(svc::DisposeHandle::kNumber), freed + 1);
    ASSERT_EQ(Object(4).data.size(), 5u);
    EXPECT_EQ(0, std::memcmp(Object(4).data.data(), "hello", 5));
    target->Dispose();
}

TEST_F(BasaltTest, StealBetweenHandleStoragesExchangesTheHandles)
{
    CStorageObject* a = MakeStorage();
    CStorageObject* b = MakeStorage();
    ASSERT_EQ(a->IStorageObject(4, 1, 0), 0);
    ASSERT_EQ(b->IStorageObject(9, 1, 0), 0);
    int32_t bHandle = b->GetStorage();
    EXPECT_EQ(a->StealDataAndDispose(b), nullptr);
    EXPECT_EQ(a->GetStorage(), bHandle);
    EXPECT_EQ(a->GetStorageSize(), 9);
    a->Dispose();
}

TEST_F(BasaltTest, StealBetweenObjectStoragesExchangesTheRecordsData)
{
    CStorageObject* a = MakeStorage();
    CStorageObject* b = MakeStorage();
    ASSERT_EQ(a->IFromMardelObj(5), 0);
    ASSERT_EQ(b->IFromMardelObj(6), 0);
    const uint8_t fields5[8] = {1, 0, 2, 0, 10, 0, 0, 0};
    const uint8_t fields6[8] = {3, 0, 4, 0, 20, 0, 0, 0};
    std::memcpy(Object(5).record.data() + 18, fields5, 8);
    std::memcpy(Object(6).record.data() + 18, fields6, 8);
    EXPECT_EQ(a->StealDataAndDispose(b), nullptr);
    EXPECT_EQ(0, std::memcmp(Object(5).record.data() + 18, fields6, 8));
    EXPECT_EQ(0, std::memcmp(Object(6).record.data() + 18, fields5, 8));
    EXPECT_EQ(Object(6).locks, 0) << "the other object was disposed";
    a->Dispose();
}

TEST_F(BasaltTest, AStealThatCannotResizeKeepsTheOtherObject)
{
    CStorageObject* target = MakeStorage();
    ASSERT_EQ(target->IStorageObject(0, 0, 0), 0); // object storage without an object
    CStorageObject* source = MakeStorage();
    ASSERT_EQ(source->IStorageObject(5, 1, 0), 0);
    EXPECT_EQ(target->StealDataAndDispose(source), source);
    EXPECT_EQ(source->GetStorageSize(), 5);
    source->Dispose();
    target->Dispose();
}

TEST_F(BasaltTest, AnAdoptedHandleIsNotCopiedAndIsFreedWithTheObject)
{
    Handle handle = NewHandle(24, GMEM_MOVEABLE);
    ASSERT_NE(handle, 0u);
    CStorageObject* storage = MakeStorage();
    EXPECT_EQ(storage->IFromExistingStorage(static_cast<int32_t>(handle), 1, 0), 0);
    EXPECT_EQ(storage->GetStorage(), static_cast<int32_t>(handle));
    EXPECT_EQ(storage->GetStorageSize(), 24);
    EXPECT_EQ(storage->LockStorage(), 0);
    EXPECT_EQ(storage->UnlockStorage(), 0);
    EXPECT_EQ(storage->SetStorageState(5), 0);
    int freed = table_.Calls(svc::DisposeHandle::kNumber);
    storage->Dispose();
    EXPECT_EQ(table_.Calls(svc::DisposeHandle::kNumber), freed + 1);
    EXPECT_EQ(GetHandleSize(handle), 0);
}
