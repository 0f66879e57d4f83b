// The program's service table and entry, the typed stubs over the real entry,
// and the numbered program variables.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basalt/basalt.h"
#include "basalt/dcluster.h"
#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/fixed.h"
#include "core/memory.h"
#include "core/services.h"
#include "service_stubs.h"
#include "win/global_memory.h"
#include "win/testing/display.h"
#include "win/testing/system.h"

TEST(ServiceTable, EveryNumberIsBoundToItsFunctionOrToTheNotBuiltEntry)
{
    int built = 0;
    for (int32_t n = 0; n < kServiceCount; ++n) {
        ServiceProc proc = ServiceDispatcher(n);
        ASSERT_NE(proc, nullptr) << "service " << n;
        ASSERT_NE(kServiceNames[n][0], '\0');
        if (kServiceBuilt[n]) {
            ++built;
            continue;
        }
        DWORD breaks = WinplatDebugBreakCount();
        std::string result = kServiceResults[n];
        if (result == "long double") {
            EXPECT_EQ(reinterpret_cast<long double (*)()>(proc)(), kServiceNotBuilt);
        } else if (result.find('*') != std::string::npos) {
            EXPECT_EQ(reinterpret_cast<void* (*)()>(proc)(), nullptr) << kServiceNames[n];
        } else {
            EXPECT_EQ(reinterpret_cast<intptr_t (*)()>(proc)(), kServiceNotBuilt) << kServiceNames[n];
        }
        EXPECT_EQ(LastNotBuiltService(), n);
        EXPECT_EQ(WinplatDebugBreakCount(), breaks + 1);
    }
    RecordProperty("built", built);
    EXPECT_GT(built, 0);
}

TEST(ServiceTable, TheEntryRefusesNumbersOutside0To998)
{
    EXPECT_EQ(ServiceDispatcher(-1), nullptr);
    EXPECT_EQ(ServiceDispatcher(999), nullptr);
    EXPECT_EQ(ServiceDispatcher(998), kServiceTable[998]);
    EXPECT_STREQ(kServiceNames[5], "AccessAppGlobal");
    EXPECT_STREQ(kServiceNames[998], "ServiceTableEnd");
}

TEST(ServiceTable, StubsPassArgumentsAndResultsUnchanged)
{
    ServiceCaller services(MakeServiceThunk());
    ASSERT_EQ(services.Entry(), GetServiceEntry());
    Handle h = services.NewHandle(10, GMEM_MOVEABLE);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(services.GetHandleSize(h), 10);
    EXPECT_EQ(services.SetHandleSize(h, 70000), 1);
    EXPECT_EQ(services.MemError(), memFullErr);
    EXPECT_EQ(services.DisposeHandle(h), 0);
    EXPECT_EQ(services.FixMul(3 * kFixedOne, kFixedOne / 2), FixMul(3 * kFixedOne, kFixedOne / 2));
    EXPECT_EQ(services.FixRatio(1, 0), kFixedMax);
    EXPECT_EQ(services.Fix2X(kFixedOne / 4), 0.25L);
    EXPECT_EQ(services.X2Fix(-1.5L), -3 * kFixedOne / 2);
    EXPECT_EQ(services.PreOperationHook(), 0);
    services.EmptyService398(1, 2);
    FreeServiceThunk();
    EXPECT_EQ(GetServiceEntry(), nullptr);
}

TEST(ServiceTable, MakeServiceThunkHandsTheEntryToBasalt)
{
    MakeServiceThunk();
    EXPECT_EQ(BasaltDocumentState(), ActiveDocumentState());
    ServiceCaller services(GetServiceEntry());
    DCluster* cluster = services.NewCluster(4, 1);
    ASSERT_NE(cluster, nullptr);
    signed char item[4] = {1, 2, 3, 4};
    EXPECT_EQ(services.ClusterAdd(cluster, item), 1);
    EXPECT_EQ(services.ClusterInsert(cluster, item, 1), 1);
    EXPECT_EQ(services.ClusterGetNumItems(cluster), 2);
    services.ClusterRemove(cluster, 1);
    signed char out[4] = {};
    EXPECT_EQ(services.ClusterGetObject(cluster, 1, out), 0);
    EXPECT_EQ(0, std::memcmp(out, item, 4));
    auto matches = [](signed char* element, intptr_t key) -> int8_t { return element[0] == key; };
    EXPECT_EQ(services.ClusterFindItem1(cluster, matches, 0, 1), 1);
    EXPECT_EQ(services.ClusterFindItem1(cluster, matches, 0, 9), 0);
    int visited = 0;
    services.ClusterDoForEach1(cluster, [](signed char*, intptr_t counter) {
        ++*reinterpret_cast<int*>(counter);
    }, reinterpret_cast<intptr_t>(&visited));
    EXPECT_EQ(visited, 1);

    // SetCluster through the service always reads packed elements.
    Handle packed = services.NewHandle(12, GMEM_MOVEABLE);
    std::memset(services.HLock(packed), 7, 12);
    EXPECT_EQ(services.ClusterSetCluster(cluster, -1, static_cast<int32_t>(packed)), 1);
    EXPECT_EQ(services.ClusterGetNumItems(cluster), 3);
    services.ClusterDispose(cluster);
    InitBasalt(nullptr);
    FreeServiceThunk();
}

TEST(AppGlobals, TheDocumentStateAddressIsWrittenWhateverTheDirection)
{
    for (int16_t direction : {kAppGlobalGet, kAppGlobalSet}) {
        void* address = nullptr;
        AccessAppGlobal(kAppGlobalDocumentState, &address, direction);
        EXPECT_EQ(address, ActiveDocumentState());
    }
    EXPECT_EQ(GetAppGlobalLong(kAppGlobalDocumentState),
              reinterpret_cast<intptr_t>(ActiveDocumentState()));
}

TEST(AppGlobals, ABadIndexBeepsAndCopiesNothing)
{
    UINT beeps[4] = {};
    WinplatTestTakeBeeps(beeps, 4);
    for (int32_t index : {349, -1, 350}) {
        std::vector<uint8_t> buffer(64, 0xAB);
        AccessAppGlobal(index, buffer.data(), kAppGlobalGet);
        AccessAppGlobal(index, buffer.data(), kAppGlobalSet);
        EXPECT_EQ(buffer, std::vector<uint8_t>(64, 0xAB)) << index;
        ASSERT_EQ(WinplatTestTakeBeeps(beeps, 4), 2) << index;
        EXPECT_EQ(beeps[0], 10u);
        EXPECT_EQ(beeps[1], 10u);
        EXPECT_EQ(GetAppGlobalShort(index), 0);
    }
}

TEST(AppGlobals, AValueCaseMovesExactlyItsSize)
{
    std::vector<uint8_t> buffer(64, 0x5A);
    AccessAppGlobal(kAppGlobalTextAttributes, buffer.data(), kAppGlobalSet);
    const uint8_t* field = ActiveDocumentState() + 1024;
    EXPECT_EQ(field[37], 0x5A);
    EXPECT_NE(field[38], 0x5A) << "byte 39 is another field";

    std::vector<uint8_t> out(64, 0);
    AccessAppGlobal(kAppGlobalTextAttributes, out.data(), kAppGlobalGet);
    EXPECT_EQ(out[37], 0x5A);
    EXPECT_EQ(out[38], 0);
}

TEST(AppGlobals, TypedWrappersReadAndWriteTheSameVariables)
{
    EXPECT_EQ(SetAppGlobalShort(kAppGlobalToolCount, 12), 12);
    EXPECT_EQ(GetAppGlobalShort(kAppGlobalToolCount), 12);

    // Selection state is a DocumentState field (+190).
    SetAppGlobalShort(43, 97);
    int16_t state;
    std::memcpy(&state, ActiveDocumentState() + 190, 2);
    EXPECT_EQ(state, 97);

    EXPECT_EQ(SetAppGlobalByte(104, 1), 1);
    EXPECT_EQ(ActiveDocumentState()[30], 1);

    // The current port holds a pointer: all of it travels.
    static int port;
    intptr_t value = reinterpret_cast<intptr_t>(&port);
    EXPECT_EQ(SetAppGlobalLong(kAppGlobalDrawPort, value), value);
    EXPECT_EQ(GetAppGlobalLong(kAppGlobalDrawPort), value);

    EXPECT_EQ(SetAppGlobalLong(100, -5), -5);
    EXPECT_EQ(GetAppGlobalLong(100), -5);
}

TEST(AppGlobals, DocumentPointersAndNullBuffers)
{
    static int registry;
    void* value = &registry;
    AccessAppGlobal(250, &value, kAppGlobalSet);
    EXPECT_EQ(ActiveDocument().colorPairRegistry, &registry);
    EXPECT_EQ(GetAppGlobalLong(250), reinterpret_cast<intptr_t>(&registry));
    ActiveDocument().colorPairRegistry = nullptr;
    AccessAppGlobal(8, nullptr, kAppGlobalGet); // nothing to copy into: nothing happens
    AccessAppGlobal(262, nullptr, kAppGlobalGet);
}

TEST(AppGlobals, AWrapperWiderThanItsVariableMovesNothing)
{
    SetAppGlobalShort(kAppGlobalToolCount, 7);
    EXPECT_EQ(SetAppGlobalLong(kAppGlobalToolCount, 0x10000), 0);
    EXPECT_EQ(GetAppGlobalShort(kAppGlobalToolCount), 7);
    EXPECT_EQ(GetAppGlobalLong(kAppGlobalToolCount), 0);
}

TEST(AppGlobals, TwentySevenAddressCases)
{
    int addresses = 0;
    for (int32_t index = 0; index < 349; ++index)
        addresses += IsAppGlobalAddressCase(index) ? 1 : 0;
    EXPECT_EQ(addresses, 27);
    EXPECT_EQ(AppGlobalAddress(283), ActiveDocumentState() + 1772);
    EXPECT_EQ(AppGlobalSize(8), 38);
    EXPECT_EQ(AppGlobalSize(275), 264);
    EXPECT_EQ(AppGlobalSize(349), 0);
}
