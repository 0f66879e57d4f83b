// DCluster: the tiled element layout, insert and remove fix-ups, growth,
// iteration, SetCluster, Copy and Dispose, and the virtual slot order.
#include <cstring>
#include <numeric>
#include <vector>

#include "tests/basalt/basalt_fixture.h"
#include "win/global_memory.h"

namespace {

// Fills an element of `size` bytes with a pattern that names `value`.
std::vector<signed char> Element(int16_t size, int32_t value)
{
    std::vector<signed char> bytes(static_cast<size_t>(size));
    for (int16_t i = 0; i < size; ++i)
        bytes[i] = static_cast<signed char>((value * 7 + i) & 0x7F);
    std::memcpy(bytes.data(), &value, size >= 4 ? 4 : size);
    return bytes;
}

void AddElements(DCluster* cluster, int32_t count, int32_t first = 1)
{
    for (int32_t v = first; v < first + count; ++v)
        cluster->Add(Element(cluster->elementSize, v).data());
}

// The element values in order, read back with GetObject; every element must
// still hold the whole pattern of its value.
std::vector<int32_t> Values(DCluster* cluster)
{
    std::vector<int32_t> values;
    int16_t size = cluster->elementSize;
    std::vector<signed char> out(static_cast<size_t>(size));
    for (int32_t i = 1; i <= cluster->numItems; ++i) {
        EXPECT_EQ(cluster->GetObject(i, out.data()), 0);
        int32_t v = 0;
        std::memcpy(&v, out.data(), size >= 4 ? 4 : size);
        EXPECT_EQ(out, Element(size, v)) << "element " << i << " is damaged";
        values.push_back(v);
    }
    return values;
}

std::vector<int32_t> Range(int32_t first, int32_t last)
{
    std::vector<int32_t> values(static_cast<size_t>(last - first + 1));
    std::iota(values.begin(), values.end(), first);
    return values;
}

int32_t OffsetOf(DCluster* cluster, int32_t index)
{
    return static_cast<int32_t>(cluster->GetClusterObjPtr(index) -
                                static_cast<signed char*>(HLock(cluster->GetData())));
}

// The slot of a virtual operation, read from its pointer-to-member (the
// Itanium C++ ABI stores a virtual function's table offset plus one).
template <typename Method>
int SlotOf(Method method)
{
    static_assert(sizeof(Method) == 2 * sizeof(uintptr_t));
    uintptr_t raw[2];
    std::memcpy(raw, &method, sizeof raw);
    if ((raw[0] & 1) == 0)
        return -1;
    return static_cast<int>((raw[0] - 1) / sizeof(void*));
}

} // namespace

TEST_F(BasaltTest, NewClusterStartsEmptyAndTheFirstAddGrowsByThreeSlots)
{
    DCluster* cluster = MakeCluster(86);
    ASSERT_NE(cluster, nullptr);
    EXPECT_EQ(cluster->GetNumItems(), 0);
    EXPECT_EQ(cluster->slotsAllocated, 0);
    EXPECT_EQ(cluster->IsEmpty(), 1);
    EXPECT_EQ(cluster->Add(Element(86, 1).data()), 1);
    EXPECT_EQ(cluster->slotsAllocated, 3);
    EXPECT_EQ(GetHandleSize(cluster->GetData()), 3 * 86);
    EXPECT_EQ(cluster->GetDataSize(), 86);
    cluster->Dispose();
}

TEST_F(BasaltTest, EightySixByteElementsNeverCrossA64KBoundary)
{
    DCluster* cluster = MakeCluster(86);
    ASSERT_NE(cluster, nullptr);
    AddElements(cluster, 763);
    EXPECT_EQ(OffsetOf(cluster, 762), 65446);
    EXPECT_EQ(OffsetOf(cluster, 763), 65536);
    EXPECT_EQ(cluster->GetDataSize(), 65536 + 86);

    // Inserting at 1 pushes old element 762 over the boundary; the 4 slack
    // bytes at 65532-65535 stay outside every element.
    DCluster* full = MakeCluster(86);
    AddElements(full, 762);
    signed char* base = static_cast<signed char*>(HLock(full->GetData()));
    EXPECT_EQ(full->Insert(Element(86, 1000).data(), 1), 1);
    base = static_cast<signed char*>(HLock(full->GetData()));
    int32_t moved = 0;
    std::memcpy(&moved, base + 65536, 4);
    EXPECT_EQ(moved, 762);
    EXPECT_EQ(OffsetOf(full, 762) + 86, 65532);
    std::vector<int32_t> expected = {1000};
    for (int32_t v : Range(1, 762))
        expected.push_back(v);
    EXPECT_EQ(Values(full), expected);

    full->Remove(1);
    EXPECT_EQ(Values(full), Range(1, 762));
    cluster->Dispose();
    full->Dispose();
}

TEST_F(BasaltTest, TwoByteElementsFillEveryStretchWithoutSlack)
{
    DCluster* cluster = MakeCluster(2);
    ASSERT_NE(cluster, nullptr);
    cluster->SetBlockSize(1000);
    AddElements(cluster, 32770, 0);
    EXPECT_EQ(OffsetOf(cluster, 32768), 65534);
    EXPECT_EQ(OffsetOf(cluster, 32769), 65536);
    std::vector<int32_t> expected;
    for (int32_t v : Range(0, 32769))
        expected.push_back(v & 0xFFFF);
    cluster->Insert(Element(2, 0x1234).data(), 2);
    cluster->Remove(1);
    expected[0] = 0x1234;
    EXPECT_EQ(Values(cluster), expected);
    cluster->Dispose();
}

TEST_F(BasaltTest, InsertAndRemoveFixUpEveryLaterStretch)
{
    struct Case {
        int16_t size;
        int32_t count;
        int32_t insertAt;
        int32_t removeAt;
    };
    // Three stretches and more, with slack of 4 and 36 bytes; 655 and 762 are
    // the last elements of their stretches.
    for (Case c : {Case{86, 1600, 700, 3}, Case{100, 1400, 1, 655}, Case{86, 1600, 2, 762},
                   Case{86, 1525, 1524, 1525}}) {
        SCOPED_TRACE(testing::Message() << c.size << "-byte elements");
        DCluster* cluster = MakeCluster(c.size);
        ASSERT_NE(cluster, nullptr);
        cluster->SetBlockSize(100);
        AddElements(cluster, c.count);
        std::vector<int32_t> expected = Range(1, c.count);
        EXPECT_EQ(cluster->Insert(Element(c.size, -5).data(), c.insertAt), c.insertAt);
        expected.insert(expected.begin() + (c.insertAt - 1), -5);
        EXPECT_EQ(Values(cluster), expected);
        cluster->Remove(c.removeAt);
        expected.erase(expected.begin() + (c.removeAt - 1));
        EXPECT_EQ(Values(cluster), expected);
        cluster->Dispose();
    }
}

TEST_F(BasaltTest, InsertOutsideTheElementsAppendsAndRemoveIgnoresIt)
{
    DCluster* cluster = MakeCluster(4);
    AddElements(cluster, 2);
    EXPECT_EQ(cluster->Insert(Element(4, 3).data(), 0), 3);
    EXPECT_EQ(cluster->Insert(Element(4, 4).data(), 4), 4);
    EXPECT_EQ(cluster->Insert(Element(4, 5).data(), -7), 5);
    cluster->Remove(0);
    cluster->Remove(6);
    EXPECT_EQ(Values(cluster), Range(1, 5));
    signed char out[4] = {};
    EXPECT_EQ(cluster->GetObject(6, out), 1);
    EXPECT_EQ(cluster->SetObject(0, out), 1);
    EXPECT_EQ(cluster->GetClusterObjPtr(6), nullptr);
    EXPECT_EQ(cluster->ObjectExists(5), 1);
    EXPECT_EQ(cluster->ObjectExists(6), 0);
    cluster->Dispose();
}

TEST_F(BasaltTest, RemoveReleasesSlotsOnlyWhenMoreThanABlockIsFree)
{
    DCluster* cluster = MakeCluster(8);
    AddElements(cluster, 1);
    cluster->Remove(1);
    EXPECT_EQ(cluster->numItems, 0);
    EXPECT_EQ(cluster->slotsAllocated, 3);
    AddElements(cluster, 7);
    EXPECT_EQ(cluster->slotsAllocated, 9);
    cluster->Remove(1);
    EXPECT_EQ(cluster->slotsAllocated, 9); // 6 items + 3 is not below 9
    cluster->Remove(1);
    EXPECT_EQ(cluster->slotsAllocated, 6);
    cluster->Remove(1);
    EXPECT_EQ(cluster->slotsAllocated, 6);
    EXPECT_EQ(GetHandleSize(cluster->GetData()), 6 * 8);
    EXPECT_EQ(Values(cluster), Range(4, 7));
    cluster->ClearCluster();
    EXPECT_EQ(cluster->numItems, 0);
    EXPECT_EQ(GetHandleSize(cluster->GetData()), 0);
    cluster->Dispose();
}

TEST_F(BasaltTest, IterationWalksInOrderAcrossStretchesAndFindsTheFirstMatch)
{
    DCluster* cluster = MakeCluster(86);
    cluster->SetBlockSize(200);
    AddElements(cluster, 800);
    std::vector<int32_t> seen;
    cluster->DoForEach1([](signed char* element, intptr_t argument) {
        int32_t v;
        std::memcpy(&v, element, 4);
        reinterpret_cast<std::vector<int32_t>*>(argument)->push_back(v);
    }, reinterpret_cast<intptr_t>(&seen));
    EXPECT_EQ(seen, Range(1, 800));
    static int calls;
    calls = 0;
    cluster->DoForEach([](signed char*, intptr_t argument) { calls += argument == 0 ? 1 : 1000; });
    EXPECT_EQ(calls, 800);

    auto atLeast = [](signed char* element, intptr_t argument) -> int8_t {
        int32_t v;
        std::memcpy(&v, element, 4);
        return v >= argument ? 1 : 0;
    };
    EXPECT_EQ(cluster->FindItem1(atLeast, 763), 763);
    EXPECT_EQ(cluster->FindItem1(atLeast, 801), 0);
    EXPECT_EQ(cluster->FindItem(atLeast), 1);
    cluster->Dispose();

    DCluster* empty = MakeCluster(4);
    EXPECT_EQ(empty->FindItem1(atLeast, 0), 0);
    empty->Dispose();
}

TEST_F(BasaltTest, ReverseDataAndSwapObjectsExchangeWholeElements)
{
    DCluster* cluster = MakeCluster(7); // swapped 4, then 2, then 1 bytes at a time
    AddElements(cluster, 1);
    cluster->ReverseData();
    EXPECT_EQ(Values(cluster), Range(1, 1));
    AddElements(cluster, 3, 2);
    cluster->ReverseData();
    EXPECT_EQ(Values(cluster), (std::vector<int32_t>{4, 3, 2, 1}));
    cluster->SwapObjects(1, 5);
    EXPECT_EQ(Values(cluster), (std::vector<int32_t>{4, 3, 2, 1}));
    cluster->SwapObjects(1, 4);
    EXPECT_EQ(Values(cluster), (std::vector<int32_t>{1, 3, 2, 4}));
    cluster->Dispose();
}

TEST_F(BasaltTest, SetClusterTakesWholeElementsPackedOrInLayoutAndFreesTheHandle)
{
    for (int16_t packed : {0, 1}) {
        DCluster* cluster = MakeCluster(4);
        Handle h = NewHandle(10, GMEM_MOVEABLE);
        int32_t words[3] = {11, 22, 0x3333};
        std::memcpy(HLock(h), words, 10);
        EXPECT_EQ(cluster->SetCluster(-1, static_cast<int32_t>(h), packed), 1);
        EXPECT_EQ(cluster->numItems, 2);
        EXPECT_EQ(cluster->slotsAllocated, 2);
        EXPECT_EQ(GetHandleSize(cluster->GetData()), 8);
        EXPECT_EQ(GetHandleSize(h), 0) << "the given handle is disposed";
        cluster->Dispose();
    }

    // Packed elements are spread into the layout: 800 86-byte elements.
    DCluster* cluster = MakeCluster(86);
    Handle h = NewHandleMoveable(800 * 86);
    uint8_t* bytes = static_cast<uint8_t*>(HLock(h));
    for (int32_t v = 1; v <= 800; ++v)
        std::memcpy(bytes + (v - 1) * 86, Element(86, v).data(), 86);
    EXPECT_EQ(cluster->SetCluster(799, static_cast<int32_t>(h), 1), 1);
    EXPECT_EQ(cluster->slotsAllocated, 800);
    EXPECT_EQ(cluster->numItems, 799);
    EXPECT_EQ(OffsetOf(cluster, 763), 65536);
    EXPECT_EQ(Values(cluster), Range(1, 799));
    EXPECT_EQ(cluster->SetCluster(5, 0, 1), 1);
    EXPECT_EQ(cluster->numItems, 0);

    // A laid-out handle one element past a full stretch, short of its slack:
    // 763 elements are counted, and only the handle's own bytes are read.
    Handle laidOut = NewHandleMoveable(762 * 86 + 86);
    std::memset(HLock(laidOut), 3, 762 * 86 + 86);
    EXPECT_EQ(cluster->SetCluster(-1, static_cast<int32_t>(laidOut), 0), 1);
    EXPECT_EQ(cluster->numItems, 763);
    EXPECT_EQ(GetHandleSize(cluster->GetData()), 65536 + 86);
    cluster->Dispose();
}

TEST_F(BasaltTest, CopyDuplicatesTheElementsAndDisposeFreesBoth)
{
    DCluster* source = MakeCluster(86);
    AddElements(source, 770);
    void* block = NewPtr(sizeof(DCluster));
    DCluster* copy = new (block) DCluster(*source);
    ASSERT_EQ(copy->Copy(source), 1);
    EXPECT_NE(copy->GetData(), source->GetData());
    source->SetObject(1, Element(86, 99).data());
    source->Dispose();
    EXPECT_EQ(Values(copy), Range(1, 770));
    copy->Dispose();
}

TEST_F(BasaltTest, ACopyThatCannotDuplicateDisposesItselfAndAnswersZero)
{
    DCluster* source = MakeCluster(4);
    AddElements(source, 3);
    table_.Bind<svc::CopyHandle>([](Handle) -> Handle { return 0; });
    void* block = NewPtr(sizeof(DCluster));
    DCluster* copy = new (block) DCluster(*source);
    int before = table_.Calls(svc::DisposePtr::kNumber);
    EXPECT_EQ(copy->Copy(source), 0);
    EXPECT_EQ(table_.Calls(svc::DisposePtr::kNumber), before + 2) << "storage copy and cluster";
    EXPECT_EQ(Values(source), Range(1, 3));
    source->Dispose();
}

TEST_F(BasaltTest, NewClusterWithoutStorageAnswersZeroAndLeavesNothing)
{
    table_.Bind<svc::NewStorageObject>([]() -> CStorageObject* { return nullptr; });
    EXPECT_EQ(NewCluster(4, 1), nullptr);
    DCluster onStack;
    EXPECT_EQ(onStack.ICluster(4, 1), 1);
    signed char item[4] = {1, 2, 3, 4};
    EXPECT_EQ(onStack.Add(item), 0);
    onStack.Dispose(); // lies in no block: nothing is freed
    EXPECT_EQ(onStack.elementSize, 4);
}

TEST_F(BasaltTest, AnUnboundServiceReportsItselfThroughTheTestTable)
{
    TestServiceTable bare;
    InitBasalt(bare.Entry());
    DCluster onStack;
    EXPECT_EQ(onStack.ICluster(4, 1), 1) << "the not-built factory answers no object";
    EXPECT_EQ(LastNotBuiltService(), svc::NewStorageObject::kNumber);
    EXPECT_EQ(bare.Calls(svc::NewStorageObject::kNumber), 1);
    InitBasalt(table_.Entry());
}

TEST_F(BasaltTest, ClusterWorkGoesThroughTheServiceEntry)
{
    DCluster* cluster = MakeCluster(4);
    AddElements(cluster, 4);
    cluster->Dispose();
    EXPECT_GE(table_.Calls(svc::NewStorageObject::kNumber), 1);
    EXPECT_GE(table_.Calls(svc::NewHandleCore::kNumber), 1);
    EXPECT_GE(table_.Calls(svc::SetHandleSizeByRef::kNumber), 1);
    EXPECT_GE(table_.Calls(svc::BlockMove::kNumber), 4);
    EXPECT_GE(table_.Calls(svc::DisposeHandle::kNumber), 1);
    EXPECT_EQ(table_.Calls(svc::DisposePtr::kNumber), 2);
    EXPECT_EQ(table_.Calls(svc::AccessAppGlobal::kNumber), 1) << "InitBasalt reads 262 once";
    EXPECT_EQ(BasaltDocumentState(), documentState_.data());
}

TEST_F(BasaltTest, VirtualSlotsKeepTheirOrder)
{
    EXPECT_EQ(SlotOf(&CObject::Dispose), 0);
    EXPECT_EQ(SlotOf(&CObject::Copy), 1);
    EXPECT_EQ(SlotOf(&DCollection::ICollection), 2);
    EXPECT_EQ(SlotOf(&DCollection::GetNumItems), 3);
    EXPECT_EQ(SlotOf(&DCollection::IsEmpty), 4);
    const int clusterSlots[] = {
        SlotOf(&DCluster::Dispose), SlotOf(&DCluster::Copy), SlotOf(&DCluster::ICollection),
        SlotOf(&DCluster::GetNumItems), SlotOf(&DCluster::IsEmpty), SlotOf(&DCluster::ICluster),
        SlotOf(&DCluster::ClearCluster), SlotOf(&DCluster::SetCluster), SlotOf(&DCluster::SetBlockSize),
        SlotOf(&DCluster::Add), SlotOf(&DCluster::Insert), SlotOf(&DCluster::Remove),
        SlotOf(&DCluster::GetDataSize), SlotOf(&DCluster::GetData), SlotOf(&DCluster::GetObject),
        SlotOf(&DCluster::SetObject), SlotOf(&DCluster::DoForEach), SlotOf(&DCluster::DoForEach1),
        SlotOf(&DCluster::FindItem), SlotOf(&DCluster::FindItem1), SlotOf(&DCluster::ObjectExists),
        SlotOf(&DCluster::GetClusterObjPtr), SlotOf(&DCluster::MoreSlots),
        SlotOf(&DCluster::SwapObjects), SlotOf(&DCluster::ReverseData)};
    for (int slot = 0; slot < 25; ++slot)
        EXPECT_EQ(clusterSlots[slot], slot);
    const int storageSlots[] = {
        SlotOf(&CStorageObject::Dispose), SlotOf(&CStorageObject::Copy),
        SlotOf(&CStorageObject::IStorageObject), SlotOf(&CStorageObject::IFromExistingStorage),
        SlotOf(&CStorageObject::IFromMardelObj), SlotOf(&CStorageObject::SwapStorage),
        SlotOf(&CStorageObject::RemoveStorage), SlotOf(&CStorageObject::ResizeStorage),
        SlotOf(&CStorageObject::GetStorageSize), SlotOf(&CStorageObject::DereferenceStorage),
        SlotOf(&CStorageObject::LockStorage), SlotOf(&CStorageObject::UnlockStorage),
        SlotOf(&CStorageObject::SetStorageState), SlotOf(&CStorageObject::GetStorage),
        SlotOf(&CStorageObject::StealDataAndDispose)};
    for (int slot = 0; slot < 15; ++slot)
        EXPECT_EQ(storageSlots[slot], slot);
}

namespace {

// A subclass in the program's manner: its override of slot 22 is what the
// library's own Add calls.
class CountingCluster : public DCluster {
public:
    void MoreSlots() override
    {
        ++grown;
        DCluster::MoreSlots();
    }
    virtual int32_t Grown() { return grown; } // slot 25
    int32_t grown = 0;
};

} // namespace

TEST_F(BasaltTest, SubclassOverridesTakeEffectInsideTheLibrary)
{
    EXPECT_EQ(SlotOf(&CountingCluster::Grown), 25);
    void* block = NewPtrClear(sizeof(CountingCluster));
    CountingCluster* cluster = new (block) CountingCluster();
    ASSERT_EQ(cluster->ICluster(4, 1), 0);
    AddElements(cluster, 7);
    EXPECT_EQ(cluster->Grown(), 3);
    cluster->Dispose();
}
