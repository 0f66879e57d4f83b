// basalt under test: the library sees only a test service table of its own.
// Memory services are bound to the program's memory manager; the object-data
// services and the active DocumentState are small stand-ins kept by the fixture,
// so that object storage can be exercised without the document model.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "basalt/basalt.h"
#include "basalt/cstorage_object.h"
#include "basalt/dcluster.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/memory.h"
#include "service_test_table.h"

// One drawing object of the stand-in store: an 86-byte record and its data.
struct TestObject {
    std::array<uint8_t, 86> record{};
    std::vector<uint8_t> data;
    int locks = 0;
};

class BasaltTest : public testing::Test {
protected:
    static constexpr uint32_t kBlockTable = 0x7777;

    void SetUp() override;
    void TearDown() override { InitBasalt(nullptr); }

    // A cluster made as the program makes one (service 172), null on failure.
    DCluster* MakeCluster(int16_t elementSize) { return NewCluster(elementSize, 1); }

    static TestObject& Object(int16_t id) { return objects_[id]; }

    TestServiceTable table_;
    static inline std::array<uint8_t, 8716> documentState_{};
    static inline std::array<TestObject, 8> objects_{};
};

inline void BasaltTest::SetUp()
{
    documentState_.fill(0);
    std::memcpy(documentState_.data() + 2750, &kBlockTable, 4);
    objects_ = {};
    table_.Bind<svc::BlockMove>(&BlockMove);
    table_.Bind<svc::HLock>(&HLock);
    table_.Bind<svc::GetHandleSize>(&GetHandleSize);
    table_.Bind<svc::DisposeHandle>(&DisposeHandle);
    table_.Bind<svc::DisposePtr>(&DisposePtr);
    table_.Bind<svc::MemError>(&MemError);
    table_.Bind<svc::CopyHandle>(&CopyHandle);
    table_.Bind<svc::NewHandleCore>(&NewHandleCore);
    table_.Bind<svc::SetHandleSizeByRef>(&SetHandleSizeByRef);
    table_.Bind<svc::NewPtr>(&NewPtr);
    table_.Bind<svc::NewStorageObject>(&NewStorageObject);
    table_.Bind<svc::AccessAppGlobal>([](int32_t index, void* buffer, int16_t) {
        if (index != kAppGlobalDocumentState)
            return;
        void* address = documentState_.data();
        std::memcpy(buffer, &address, sizeof address);
    });
    table_.Bind<svc::LockObjectData>([](int16_t id) -> int16_t { return ++objects_[id].locks; });
    table_.Bind<svc::UnlockObjectData>([](int16_t id) -> int16_t { return --objects_[id].locks; });
    table_.Bind<svc::GetObjectDataBlockHandle>([](int16_t) -> uint16_t { return 0x4321; });
    table_.Bind<svc::GetObjectRecord>([](int16_t id) {
        return reinterpret_cast<ObjectRecord*>(objects_[id].record.data());
    });
    table_.Bind<svc::GetObjectDataPtr>([](int16_t id) -> void* { return objects_[id].data.data(); });
    table_.Bind<svc::AllocObjectData>([](int16_t id, int32_t size) -> int16_t {
        objects_[id].data.resize(static_cast<size_t>(size));
        uint32_t stored = static_cast<uint32_t>(size);
        std::memcpy(objects_[id].record.data() + 22, &stored, 4);
        return 1;
    });
    InitBasalt(table_.Entry());
}
