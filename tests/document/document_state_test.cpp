// The document state: a new document's defaults and storage, reset of an
// existing one, half-made documents disposed without leaks, the swap between
// the active block and the windows' copies keeping every byte, and the window
// table.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/extended.h"
#include "core/memory.h"
#include "core/record_store.h"
#include "core/services.h"
#include "basalt/basalt.h"
#include "document/document_state.h"
#include "document/document_windows.h"
#include "document/object_data.h"
#include "document/object_fields.h"
#include "document/object_table.h"
#include "render/draw_port.h"
#include "shell/palettes/color_sets.h"
#include "text/text_layout.h"
#include "tests/support/alert_answer.h"
#include "win/global_memory.h"
#include "win/module.h"
#include "win/system.h"
#include "win/testing/display.h"
#include "win/testing/memory.h"
#include "win/toolhelp.h"
#include "win/user_window.h"

namespace {

constexpr HINSTANCE kInstance = 0x0042;

// Counts the items on the global heap. The absolute number means little; tests compare two
// readings to find leaked or doubly freed blocks. dwSize has to be filled in before the call.
int HeapBlocks()
{
    GLOBALINFO info{};
    info.dwSize = sizeof info;
    GlobalInfo(&info);
    return info.wcItems;
}

int32_t Long(size_t offset)
{
    int32_t v;
    // Copying the bytes allows offsets that are not a multiple of four, such as 7735 in the table
    // of defaults.
    std::memcpy(&v, ActiveDocumentState() + offset, 4);
    return v;
}

int16_t Word(size_t offset)
{
    int16_t v;
    std::memcpy(&v, ActiveDocumentState() + offset, 2);
    return v;
}

// The active document, its record store and the window list are global to the process. SetUp
// therefore clears them before each test, and TearDown disposes of whatever document a test left
// active.
class DocumentStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MakeServiceThunk();
        std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
        TheDocRecordStore() = DocRecordStore{};
        ResetDocumentList();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = kInstance;
        // Four extra bytes hold one long at offset 0, where registration stores the handle of the
        // window's document copy.
        wc.cbWndExtra = 4;
        wc.lpszClassName = "MardelDocument";
        RegisterClass(&wc);
    }
    void TearDown() override
    {
        // Injected allocation failures are switched off first, so that the disposal below runs
        // with ordinary memory.
        WinplatResetMemoryTesting();
        DisposeDocumentData(0);
        WinplatTestResetUser();
        InitBasalt(nullptr);
        FreeServiceThunk();
    }

    HWND MakeDocumentWindow()
    {
        return CreateWindow("MardelDocument", "", WS_POPUP, 0, 0, 100, 100, 0, 0, kInstance, nullptr);
    }

    // A window with its copy, registered and counted as the caller of
    // RegisterDocumentWindow does.
    HWND OpenDocumentWindow()
    {
        HWND window = MakeDocumentWindow();
        EXPECT_EQ(RegisterDocumentWindow(window), 0);
        // Registering fills the entry at the current count but does not raise the count. Without
        // this step the next window would be written over the same entry.
        SetAppGlobalShort(kOpenDocumentsVariable, static_cast<int16_t>(OpenDocumentCount() + 1));
        return window;
    }
};

// One expected field, found by its byte offset in the document state. One-byte fields are read
// unsigned, the wider ones signed, so -1 stands for a word or long with every bit set. Fractional
// values are 16.16 fixed point: 72 << 16 is 72.0.
struct FieldDefault {
    size_t offset;
    int width; // 1, 2 or 4
    int32_t value;
};

// The defaults of a new document, field by field.
const FieldDefault kDefaults[] = {
    {10, 4, 72 << 16}, {24, 2, 0},     {26, 2, 0},     {28, 1, 0},
    {29, 1, 0},       {30, 1, 0},        {31, 1, 1},     {33, 1, 1},     {34, 1, 0},
    {35, 1, 3},       {36, 2, 0},        {38, 2, 32},    {40, 2, 64},    {44, 2, 128},
    {46, 2, 192},     {56, 2, 640},      {58, 2, 0},     {76, 2, 0},     {78, 2, 1},
    {80, 2, 0},       {82, 2, 1},        {84, 2, 16},    {86, 2, 0},     {88, 2, 1},
    {90, 2, 3},       {102, 2, 7},       {104, 2, 1},    {106, 2, 1},    {112, 2, 0},
    {114, 2, -8},     {116, 2, 0},       {118, 2, 120},  {122, 2, 0},    {134, 1, 0},
    {135, 1, 0},      {136, 2, 0},       {140, 2, 0},    {142, 2, -1},   {146, 2, -1},
    {158, 2, -1},     {160, 2, 0},       {162, 2, 20},   {164, 2, 1},    {166, 2, 1},
    {168, 2, 0},      {170, 2, 0},       {172, 2, 1},    {174, 2, 8},
    {180, 2, 1},       {182, 2, 0},    {184, 2, 1},    {186, 2, 29},
    {188, 2, 1},      {190, 2, -1},      {192, 2, -1},   {196, 2, 14},   {198, 2, 0},
    {200, 2, 1},      {204, 2, 0},       {206, 2, -1},   {208, 2, 1},    {210, 2, 0},
    {212, 2, 0},      {214, 2, 1},       {216, 2, 0},    {218, 2, 0},    {220, 2, -3000},
    {222, 2, -3000},  {928, 2, -1},      {1364, 2, 3},   {1632, 4, 0x382F3103},
    {1772, 4, 0},     {2024, 4, 0},      {2028, 2, 1},   {2030, 2, 0},   {2032, 2, 1},
    {2034, 2, 1},     {2036, 4, 10 << 16}, {2040, 4, 10 << 16}, {2044, 2, 100},
    {2046, 2, 1},     {2048, 2, 2},      {2050, 2, 17},  {2082, 4, 0},   {2086, 4, -1},
    {2092, 4, 0},     {2096, 2, 10},     {2098, 2, 50},  {2100, 2, 1},   {2102, 2, 0},
    {2104, 2, 0},     {2106, 2, 0},      {2108, 2, 2},   {2110, 4, 0},   {2146, 4, 0},
    {2150, 2, 1},     {2152, 2, 3},      {2170, 1, 0},   {2566, 4, 0},   {2844, 2, 0},
    {2848, 2, 0},     {2904, 2, 0},      {7002, 2, 0},   {7004, 2, 0},   {7006, 2, 1},
    {7008, 2, 0},     {7010, 2, 0},      {7024, 2, 0},   {7030, 4, 0},   {7034, 4, 0},
    {7226, 2, -1},    {7228, 2, -6},     {7230, 2, 1},   {7232, 2, 0},   {7246, 2, -1},
    {7248, 2, -1},    {7250, 4, 0},      {7254, 4, 0},   {7260, 2, -1},  {7398, 1, 0},
    {7399, 1, 0},     {7400, 1, 0},      {7409, 4, 0},   {7727, 4, 0},   {7731, 1, 0},
    {7732, 1, 0},     {7735, 4, 0},      {7739, 2, 0},   {7767, 4, 0},   {7771, 2, -1},
    {8346, 2, 0},     {8348, 2, 0},
    // Text attributes: size 12, two scale factors of 1.0.
    {1026, 1, 0},     {1028, 2, 12},     {1036, 4, 1 << 16}, {1042, 4, 0}, {1046, 4, 0},
    {1050, 4, 1 << 16}, {1054, 4, 0},    {1058, 4, 0},
};

TEST_F(DocumentStateTest, NewDocumentHasTheDefaultsOfEveryField)
{
    // Bytes a new document does not set keep what was there: the display
    // resolution noted at start-up survives.
    std::memset(ActiveDocumentState(), 0xA5, kDocumentStateBytes);
    ClearDocumentGlobals();
    // Set after the clearing and before the defaults, so finding 96 afterwards shows that
    // InitDocumentDefaults left the field alone.
    TheDocumentState().displayResolution = 96;

    // The exact creation time cannot be known, so a tick count taken beforehand serves as its
    // lower bound.
    const uint32_t before = GetTickCount();
    ASSERT_EQ(InitDocumentDefaults(kMakeNewStorage), 0);
    for (const FieldDefault& field : kDefaults) {
        SCOPED_TRACE(testing::Message() << "offset +" << field.offset);
        int32_t actual = 0;
        if (field.width == 1)
            actual = ActiveDocumentState()[field.offset];
        else if (field.width == 2)
            actual = Word(field.offset);
        else
            actual = Long(field.offset);
        EXPECT_EQ(actual, field.value);
    }
    const DocumentState& doc = TheDocumentState();
    // 9, 0.125 and 0 are exact in binary, so these extended values can be compared for equality
    // without a tolerance.
    EXPECT_EQ(LoadExtended80(doc.layoutSpacing.bytes), 9.0L);
    EXPECT_EQ(LoadExtended80(doc.gridFraction.bytes), 0.125L);
    EXPECT_EQ(LoadExtended80(doc.gridSpacing.bytes), 0.0L);
    EXPECT_GE(+doc.creationTime, before);
    EXPECT_EQ(+doc.displayResolution, 96);
    EXPECT_EQ(Word(2090), 96);
    EXPECT_EQ(+doc.recordStore[0], 0u);
    EXPECT_EQ(+doc.recordStore[1], 0u);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(+doc.verticalGuides[i] | doc.horizontalGuides[i], 0);

    // Program variables reach the same fields.
    EXPECT_EQ(GetAppGlobalShort(45), 120);
    EXPECT_EQ(GetAppGlobalShort(29), 29);
    EXPECT_EQ(GetAppGlobalShort(150), 1);
    EXPECT_EQ(GetAppGlobalShort(236), 3);
    EXPECT_EQ(AppGlobalAddress(172), ActiveDocumentState() + 8360);
}

TEST_F(DocumentStateTest, NewDocumentStorageHasItsInitialSizesAndFirstLayer)
{
    ClearDocumentGlobals();
    // NewDocumentStorage is called directly here, without InitDocumentDefaults, so the test
    // supplies the entry count itself. The layer record is expected to show 1 in its word at
    // offset 4.
    TheDocumentState().layerListEntries = 1;
    ASSERT_EQ(NewDocumentStorage(), 0);
    const DocumentState& doc = TheDocumentState();
    struct Slot {
        uint32_t handle;
        int32_t size;
    };
    // The sizes follow from the records: 172 is two object records of 86 bytes, 1536 is 256
    // colours of three 16-bit components, and 42 is one layer record.
    const Slot slots[] = {
        {doc.objectTable, 172},       {doc.objectDataBlockTable, 0}, {doc.fillPatternList, 0},
        {doc.viewTable, 10},          {doc.undoBuffers[0], 10},     {doc.undoBuffers[1], 10},
        {doc.undoBuffers[2], 10},     {doc.hiddenContainerTable, 0}, {doc.textPasteScratch, 10},
        {doc.objectDataScratch, 10},  {doc.handle2574, 82},         {doc.colorTable, 1536},
        {doc.documentBlock, 96},      {doc.layerTable, 42},
    };
    for (const Slot& slot : slots) {
        // Lists that start empty still need a real handle. A size of 0 is allowed, but a handle of
        // 0 is not.
        ASSERT_NE(slot.handle, 0u);
        EXPECT_EQ(GetHandleSize(slot.handle), slot.size);
    }
    EXPECT_EQ(static_cast<uint32_t>(GetAppGlobalLong(346)), +doc.undoBuffers[1]);

    // The current layer: an empty list, one entry, active drawing layer 17,
    // named "Layer #1"; layer 0 of the table is its copy.
    const uint8_t* layer = doc.currentLayerRecord;
    // The first four bytes of a layer record are the handle of its object list.
    uint32_t list;
    std::memcpy(&list, layer, 4);
    ASSERT_NE(list, 0u);
    EXPECT_EQ(GetHandleSize(list), 0);
    EXPECT_EQ(layer[4] | layer[5] << 8, 1);
    EXPECT_EQ(layer[6], 0);
    EXPECT_EQ(layer[7], 1);
    EXPECT_EQ(layer[8], 17);
    // The name is a counted string: its length, 8, and then eight characters without a terminator.
    EXPECT_EQ(layer[22], 8);
    EXPECT_EQ(std::memcmp(layer + 23, "Layer #1", 8), 0);
    // The comparison includes the list handle, so the current record and the table's record 0 name
    // the same list. Whoever frees the layers must free that list once, not once for each record.
    EXPECT_EQ(std::memcmp(HLock(doc.layerTable), layer, kLayerRecordBytes), 0);

    // The brush and spray shapes come from the program's bitmaps: 32 bytes
    // of bits and a rectangle list; a header and rows. Numbers 6 and 2.
    for (int i = 0; i < kBrushShapeSlots; ++i) {
        Handle shape = static_cast<Handle>(Long(offsetof(DocumentState, brushShapes) + 4 * i));
        ASSERT_NE(shape, 0u) << i;
        EXPECT_GE(GetHandleSize(shape), 34) << i;
    }
    for (int i = 0; i < kSprayShapeSlots; ++i) {
        Handle shape = static_cast<Handle>(Long(offsetof(DocumentState, sprayShapes) + 4 * i));
        ASSERT_NE(shape, 0u) << i;
        const int16_t* header = static_cast<const int16_t*>(HLock(shape));
        EXPECT_EQ(GetHandleSize(shape), header[1] * header[2] + 9) << i;
    }
    EXPECT_EQ(+doc.brushShapeIndex, 6);
    EXPECT_EQ(+doc.sprayShapeIndex, 2);
    // The document's colour set holds the 256 colours of its colour table.
    ColorSet colors;
    // The state keeps the colour set as raw bytes, so it is copied into a ColorSet before its
    // members are read.
    std::memcpy(&colors, doc.colorSet, sizeof colors);
    EXPECT_EQ(colors.count, 256);
    EXPECT_EQ(GetHandleSize(colors.colors), 256 * kColorSpecSize);
}

TEST_F(DocumentStateTest, NewDocumentMakesItsContainersRegistriesAndPort)
{
    InitPortGlobals();
    ASSERT_EQ(InitDocumentDefaults(kMakeNewStorage), 0);
    const DocumentState& doc = TheDocumentState();
    // The current table base is a direct pointer into the object table's block. It has to follow
    // whenever the table changes.
    EXPECT_EQ(CurrentObjectTableBase(), HLock(doc.objectTable));
    // Objects 0 and 1, then the hidden container: outside the layer, its
    // parent the selection container.
    EXPECT_EQ(+doc.objectCount, 3);
    EXPECT_EQ(+doc.hiddenContainer, 2);
    EXPECT_EQ(GetObjectKind(2), kKindContainer);
    EXPECT_EQ(GetObjectParent(2), kSelectionObject);
    // The count stays at 1 although the hidden container was just made, which shows that the
    // container was not added to the layer.
    EXPECT_EQ(+doc.layerListEntries, 1);
    EXPECT_EQ(GetObjectKind(kSelectionObject), kKindContainer);
    EXPECT_EQ(GetObjectDataSize(kSelectionObject), 10u);
    const uint8_t* children = static_cast<const uint8_t*>(GetObjectDataPtr(kSelectionObject));
    ASSERT_NE(children, nullptr);
    // The first word of the selection's data is zero: a new document has nothing in its selection
    // container.
    EXPECT_EQ(children[0] | children[1], 0);
    EXPECT_EQ(GetObjectDataSize(kScratchObject), 0u);
    // Building the containers must not count as a change to the document.
    EXPECT_EQ(+doc.changeCount, 0);

    const ActiveDocumentBlock& block = ActiveDocument();
    EXPECT_NE(block.dashRegistry, nullptr);
    EXPECT_NE(block.namedColorRegistry, nullptr);
    EXPECT_NE(block.colorPairRegistry, nullptr);
    EXPECT_NE(block.pointEditList, nullptr);
    EXPECT_NE(TEGlobalRecord(), 0u);  // the one text edit record

    // The document's port is built in place and is the current port at
    // scale 1.0.
    const DrawPort* port = reinterpret_cast<const DrawPort*>(doc.drawPort);
    EXPECT_EQ(CurrentPort(), port);
    EXPECT_EQ(+port->textSize, 12);
    EXPECT_EQ(+port->scaleH, kFixedOne);
    EXPECT_EQ(+port->scaleV, kFixedOne);

    DisposeDocumentData(0);
    // The base has to be dropped with the table, or later object calls would read a freed block.
    EXPECT_EQ(CurrentObjectTableBase(), nullptr);
}

TEST_F(DocumentStateTest, ResetKeepsTheHandlesAndShrinksThemBack)
{
    ASSERT_EQ(InitDocumentDefaults(kMakeNewStorage), 0);
    DocumentState& doc = TheDocumentState();
    const uint32_t table = doc.objectTable;
    const uint32_t colors = doc.colorTable;
    const int32_t tableSize = GetHandleSize(table);
    // Grown storage, a brush shape and a second layer with its own list.
    for (int i = 0; i < 60; ++i)
        ASSERT_GT(NewObjectId(), 0);
    ASSERT_EQ(SetHandleSize(doc.viewTable, 520), 0);
    // The old shape is freed before its slot is overwritten. Otherwise it would be leaked and the
    // block count at the end would not add up.
    DisposeHandle(doc.brushShapes[3]);
    doc.brushShapes[3] = NewHandle(64, GMEM_MOVEABLE);
    ASSERT_EQ(SetHandleSize(doc.layerTable, 84), 0);
    Handle second = NewHandle(8, GMEM_MOVEABLE);
    // Locked after the resize, because growing a movable block may move it.
    uint8_t* records = static_cast<uint8_t*>(HLock(doc.layerTable));
    std::memset(records + 42, 0, 42);
    // Gives the second layer record its own object list by writing the handle into the record's
    // first four bytes. layerCount must be raised as well, so that the reset knows about this
    // record.
    std::memcpy(records + 42, &second, 4);
    doc.layerCount = 2;
    doc.penWidth = 5;
    // Makes sure that the 60 new objects really enlarged the table. If they had not, finding the
    // old size after the reset would prove nothing.
    ASSERT_GT(GetHandleSize(table), tableSize);
    // Taken after all the changes above, so the difference at the end comes from the reset alone.
    const int blocks = HeapBlocks();

    ASSERT_EQ(InitDocumentDefaults(kResetStorage), 0);
    EXPECT_EQ(+doc.objectTable, table);
    EXPECT_EQ(+doc.colorTable, colors);
    // The handle is the same as before and its block is back to the size of a new document's
    // table.
    EXPECT_EQ(GetHandleSize(table), tableSize);
    EXPECT_EQ(+doc.objectCount, 3);
    EXPECT_EQ(GetHandleSize(doc.viewTable), 10);
    EXPECT_EQ(GetHandleSize(doc.layerTable), 42);
    EXPECT_GE(GetHandleSize(doc.brushShapes[3]), 34); // loaded again from its bitmap
    EXPECT_EQ(+doc.changeCount, 0);
    EXPECT_EQ(+doc.penWidth, 1);
    EXPECT_EQ(CurrentObjectTableBase(), HLock(table));
    // The second layer's list went and the brush shape was replaced by its
    // bitmap's; the data blocks and registries were replaced, not added to.
    EXPECT_EQ(HeapBlocks(), blocks - 1);
}

TEST_F(DocumentStateTest, EveryAllocationFailureLeavesAStateThatDisposesCleanly)
{
    const int baseline = HeapBlocks();
    bool succeeded = false;
    alert_answer::Start(); // a failed growth of the new table alerts
    // Each round makes a later allocation fail, until a round finishes without reaching its
    // failure. By then each allocation of a new document has been the failing one. The limit of
    // 600 keeps the loop finite, and the check after the loop shows that it was not hit.
    for (DWORD nth = 1; nth < 600 && !succeeded; ++nth) {
        SCOPED_TRACE(testing::Message() << "failing allocation " << nth);
        ClearDocumentGlobals();
        WinplatFailAllocation(nth, WINPLAT_FAIL_ALWAYS);
        int16_t result = InitDocumentDefaults(kMakeNewStorage);
        // Read before the reset on the next line, which ends this round's memory testing. No
        // injected failure means that the document was made completely.
        succeeded = WinplatGetMemoryCounters().injectedFailures == 0;
        WinplatResetMemoryTesting();
        // The first 13 allocations are the document's own handles; a
        // registry may live without its first storage block.
        if (nth <= 13) {
            EXPECT_EQ(result, 1);
        }
        if (succeeded) {
            EXPECT_EQ(result, 0);
        }
        // Disposal runs after failed rounds too, so it has to cope with a document of which just
        // some handles exist.
        DisposeDocumentData(0);
        EXPECT_EQ(HeapBlocks(), baseline);
        // The handle and the registry pointer must be cleared as well as freed, because TearDown
        // disposes of the active document once more.
        EXPECT_EQ(+TheDocumentState().objectTable, 0u);
        EXPECT_EQ(ActiveDocument().dashRegistry, nullptr);
    }
    alert_answer::Stop();
    EXPECT_TRUE(succeeded);
}

TEST_F(DocumentStateTest, DisposeFreesEveryDataBlockAndLayerListOnce)
{
    HWND window = MakeDocumentWindow();
    // Taken after the window is made, so that what the window itself uses on the heap is not
    // mistaken for the document's.
    const int empty = HeapBlocks();
    ASSERT_EQ(InitDocumentDefaults(kMakeNewStorage), 0);
    const int baseline = HeapBlocks();
    DocumentState& doc = TheDocumentState();
    // Two more data blocks, a second layer with its own list, a spray shape
    // in place of the loaded one.
    Handle blocks = doc.objectDataBlockTable;
    const int32_t count = doc.objectDataBlockCount;
    ASSERT_EQ(count, 1);
    // An entry of the block table takes 16 bytes, so the table grows from one entry to three, 48
    // bytes in all. The two new entries are zeroed, and then each gets its data handle in its
    // first four bytes.
    ASSERT_EQ(SetHandleSize(blocks, 16 * (count + 2)), 0);
    uint8_t* entries = static_cast<uint8_t*>(HLock(blocks));
    std::memset(entries + 16 * count, 0, 32);
    for (int i = 0; i < 2; ++i) {
        Handle data = NewHandle(100, GMEM_MOVEABLE);
        std::memcpy(entries + 16 * (count + i), &data, 4);
    }
    doc.objectDataBlockCount = count + 2;
    Handle layers = doc.layerTable;
    ASSERT_EQ(SetHandleSize(layers, 84), 0);
    Handle second = NewHandle(8, GMEM_MOVEABLE);
    uint8_t* records = static_cast<uint8_t*>(HLock(layers));
    std::memset(records + 42, 0, 42);
    std::memcpy(records + 42, &second, 4);
    doc.layerCount = 2;
    DisposeHandle(doc.sprayShapes[19]);
    doc.sprayShapes[19] = NewHandle(4, GMEM_MOVEABLE);
    // Two data blocks and the second layer's list make three. Enlarging a table adds no block, and
    // the spray shape was exchanged one for one.
    ASSERT_EQ(HeapBlocks(), baseline + 3);

    ASSERT_EQ(RegisterDocumentWindow(window), 0);
    // The copy's handle is noted now, because disposal clears the window's long and the test still
    // has to ask whether the block is gone.
    Handle copy = static_cast<Handle>(GetWindowLong(window, 0));
    ASSERT_NE(copy, 0u);
    // The block table's count is read from documents: a count beyond the
    // table frees only the entries inside it.
    doc.objectDataBlockCount = 1000;
    DisposeDocumentData(window);
    EXPECT_EQ(GetWindowLong(window, 0), 0);
    // A size of 0 for the old handle shows that the copy was freed, not merely detached from the
    // window.
    EXPECT_EQ(GetHandleSize(copy), 0);
    const DocumentState& after = TheDocumentState();
    EXPECT_EQ(+after.objectTable | after.layerTable | after.colorTable | after.sprayShapes[19], 0u);
    EXPECT_EQ(ActiveDocument().namedColorRegistry, nullptr);
    EXPECT_EQ(TEGlobalRecord(), 0u);
    // Everything the document owned is gone, the window's copy with it.
    EXPECT_EQ(HeapBlocks(), empty);
}

// Fills every byte of the active block, native pointer slots included, from a
// seed.
void FillActiveBlock(uint8_t seed)
{
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&ActiveDocument());
    // i * 7 alone repeats every 256 bytes. Adding i >> 8 shifts each following run by one, so data
    // copied to a place 256 bytes off would be noticed: with seed 3, byte 0 is 3 and byte 256 is
    // 4.
    for (size_t i = 0; i < sizeof(ActiveDocumentBlock); ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
}

TEST_F(DocumentStateTest, SwappingDocumentsKeepsEveryByteAtOneAddress)
{
    HWND first = OpenDocumentWindow();
    HWND second = OpenDocumentWindow();
    ASSERT_EQ(OpenDocumentCount(), 2);

    // Handles in the record are not touched by a swap; arbitrary bytes stand
    // for a document's whole state. The document record store moves with it.
    std::vector<uint8_t> a(sizeof(ActiveDocumentBlock));
    std::vector<uint8_t> b(sizeof(ActiveDocumentBlock));
    // The two seeds give the two documents different bytes throughout, so a swap that leaves part
    // of the block behind fails the comparison.
    FillActiveBlock(3);
    TheDocRecordStore() = DocRecordStore{0x1111, 0x2222, 5, 8};
    SaveDocumentState(first);
    // The expected bytes are taken after the save, so anything the save itself writes into the
    // active block is included in them.
    std::memcpy(a.data(), &ActiveDocument(), a.size());
    FillActiveBlock(200);
    TheDocRecordStore() = DocRecordStore{0x3333, 0x4444, 1, 2};
    SaveDocumentState(second);
    std::memcpy(b.data(), &ActiveDocument(), b.size());

    // An address into the active block, taken before the switch.
    uint8_t* changeCount = AppGlobalAddress(58);
    ASSERT_EQ(changeCount, ActiveDocumentState() + offsetof(DocumentState, changeCount));
    ASSERT_EQ(LoadDocumentState(first), 1);
    EXPECT_EQ(std::memcmp(&ActiveDocument(), a.data(), a.size()), 0);
    EXPECT_EQ(TheDocRecordStore().index, 0x1111u);
    EXPECT_EQ(TheDocRecordStore().allocated, 8);
    const int16_t inFirst = Word(2106);

    ASSERT_EQ(LoadDocumentState(second), 1);
    EXPECT_EQ(std::memcmp(&ActiveDocument(), b.data(), b.size()), 0);
    EXPECT_EQ(TheDocRecordStore().heap, 0x4444u);
    EXPECT_EQ(TheDocRecordStore().live, 1);
    EXPECT_NE(Word(2106), inFirst);
    EXPECT_EQ(AppGlobalAddress(58), changeCount);

    // A change made through the address and saved reaches only its document.
    const int16_t changed = 77;
    std::memcpy(changeCount, &changed, 2);
    // Until this save the change exists just in the active block, and loading the first document
    // would overwrite it.
    SaveDocumentState(second);
    ASSERT_EQ(LoadDocumentState(first), 1);
    EXPECT_EQ(Word(2106), inFirst);
    ASSERT_EQ(LoadDocumentState(second), 1);
    EXPECT_EQ(GetAppGlobalShort(58), 77);

    // The block still holds arbitrary bytes where handles and pointers belong. It has to be
    // cleared before TearDown disposes of the active document, which would otherwise try to free
    // them.
    std::memset(static_cast<void*>(&ActiveDocument()), 0, sizeof(ActiveDocumentBlock));
    TheDocRecordStore() = DocRecordStore{};
}

TEST_F(DocumentStateTest, SwappingRealDocumentsMovesTheCurrentObjectTable)
{
    // The calling order of the file commands: save the active document,
    // clear, make the new one, give its window a copy and save into it.
    HWND first = OpenDocumentWindow();
    ASSERT_EQ(InitDocumentDefaults(kMakeNewStorage), 0);
    // An id is an index into the current object table. Whether this one counts as used later on
    // therefore depends on which document is active.
    const int16_t rectangle = NewObjectId();
    ASSERT_GT(rectangle, 0);
    SaveDocumentState(first);
    const Handle firstTable = TheDocumentState().objectTable;

    // Clearing forgets the handles without freeing them. From here on the first document's storage
    // is reachable through its window's copy alone, which is why the save has to come first.
    ClearDocumentGlobals();
    EXPECT_EQ(CurrentObjectTableBase(), nullptr);
    ASSERT_EQ(InitDocumentDefaults(kMakeNewStorage), 0);
    HWND second = OpenDocumentWindow();
    SaveDocumentState(second);
    const Handle secondTable = TheDocumentState().objectTable;
    ASSERT_NE(firstTable, secondTable);
    // The second document has just the three objects it was made with, so the first document's id
    // is free in it.
    EXPECT_FALSE(IsObjectIdInUse(rectangle));

    ASSERT_EQ(LoadDocumentState(first), 1);
    EXPECT_EQ(CurrentObjectTableBase(), HLock(firstTable));
    EXPECT_TRUE(IsObjectIdInUse(rectangle));
    EXPECT_EQ(GetObjectKind(rectangle), kKindRectangle);

    ASSERT_EQ(LoadDocumentState(second), 1);
    EXPECT_EQ(CurrentObjectTableBase(), HLock(secondTable));
    EXPECT_FALSE(IsObjectIdInUse(rectangle));

    // The second document is active at this point and is disposed of first. The other one is then
    // loaded before its own disposal, since disposal works on the active block.
    DisposeDocumentData(second);
    ASSERT_EQ(LoadDocumentState(first), 1);
    DisposeDocumentData(first);
    EXPECT_EQ(CurrentObjectTableBase(), nullptr);
}

TEST_F(DocumentStateTest, SwapRefusesWindowsWithoutAUsableCopy)
{
    // Together with window 0 this gives three unusable cases: no window, a window whose long is
    // still 0, and a window whose copy is one byte too short.
    HWND bare = MakeDocumentWindow();
    HWND small = MakeDocumentWindow();
    Handle tooSmall = NewHandle(kDocumentStateBytes - 1, GMEM_MOVEABLE | GMEM_ZEROINIT);
    SetWindowLong(small, 0, static_cast<LONG>(tooSmall));
    TheDocumentState().changeCount = 5;

    for (HWND window : {static_cast<HWND>(0), bare, small}) {
        EXPECT_EQ(LoadDocumentState(window), 0);
        EXPECT_EQ(SaveDocumentState(window), 0);
        // A refused load must not have changed the active document, not even in part.
        EXPECT_EQ(+TheDocumentState().changeCount, 5);
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(HLock(tooSmall));
    // Offset 2106 holds the change count. It would be 5 here if the save had written to the short
    // block before checking its size.
    EXPECT_EQ(bytes[2106], 0);
    DisposeHandle(tooSmall);
}

TEST_F(DocumentStateTest, RegisterFillsTheNextEntryEvenWithoutACopyAndRefusesAFiftyFirst)
{
    HWND first = OpenDocumentWindow();
    const DocumentWindowEntry* entry = GetDocumentWindowEntry(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(+entry->window, static_cast<uint32_t>(first));
    EXPECT_EQ(+entry->stateCopy, static_cast<uint32_t>(GetWindowLong(first, 0)));
    EXPECT_EQ(GetHandleSize(entry->stateCopy), DocumentStateCopySize());
    EXPECT_EQ(+entry->embedded, 0);

    HWND starved = MakeDocumentWindow();
    // Makes the first allocation fail, which is the one for the window's copy. Registration still
    // reports success and fills the entry, but with a copy handle of 0, and a later save into this
    // window is refused.
    WinplatFailAllocation(1, WINPLAT_FAIL_ALWAYS);
    EXPECT_EQ(RegisterDocumentWindow(starved), 0);
    WinplatResetMemoryTesting();
    EXPECT_EQ(+GetDocumentWindowEntry(1)->window, static_cast<uint32_t>(starved));
    EXPECT_EQ(+GetDocumentWindowEntry(1)->stateCopy, 0u);
    EXPECT_EQ(GetWindowLong(starved, 0), 0);
    EXPECT_EQ(SaveDocumentState(starved), 0);

    // The limit is judged by the open-document count alone, so setting the variable is enough to
    // make the table count as full.
    SetAppGlobalShort(kOpenDocumentsVariable, kMaxDocumentWindows);
    HWND extra = MakeDocumentWindow();
    EXPECT_EQ(RegisterDocumentWindow(extra), 1);
    // Back to the two entries really in use. Window 0 is then refused for its own sake, and entry
    // 2, which would have been next, must stay empty.
    SetAppGlobalShort(kOpenDocumentsVariable, 2);
    EXPECT_EQ(RegisterDocumentWindow(0), 1);
    EXPECT_EQ(+GetDocumentWindowEntry(2)->window, 0u);
    EXPECT_EQ(GetWindowLong(extra, 0), 0);
    // Valid indexes end one below the maximum.
    EXPECT_EQ(GetDocumentWindowEntry(kMaxDocumentWindows), nullptr);

    ResetDocumentList();
    EXPECT_EQ(OpenDocumentCount(), 0);
    EXPECT_EQ(+GetDocumentWindowEntry(0)->window, 0u);
    EXPECT_EQ(+TheDocumentState().documentListWord, 14);
    // Resetting the list forgets the entries but does not free the copies. The handle is still in
    // the window's long, so the test frees it from there.
    DisposeHandle(static_cast<Handle>(GetWindowLong(first, 0)));
}

} // namespace

namespace {

struct TableEntry {
    int index;
    uint16_t red, green, blue;
};

// A new document's colour table is the program's default one, and its
// "Default" colour set is made from it; a reset brings the table back.
TEST_F(DocumentStateTest, NewDocumentGetsTheDefaultColourTable)
{
    // Variable 273 holds the program's module handle during this test and is set back to 0 at the
    // end.
    SetAppGlobalShort(273, static_cast<int16_t>(GetModuleHandle(nullptr)));
    ClearDocumentGlobals();
    ASSERT_EQ(InitDocumentDefaults(kMakeNewStorage), 0);
    Handle table = TheDocumentState().colorTable;
    ASSERT_EQ(GetHandleSize(table), 1536);
    // The lambda captures the table handle by reference and locks it on each call, so it also
    // works after the handle is read again below. An entry is three 16-bit words: entry 255 takes
    // bytes 1530 to 1535, the last of the 1536.
    auto entry = [&](int i) {
        const uint16_t* p = static_cast<const uint16_t*>(HLock(table)) + 3 * i;
        return TableEntry{i, p[0], p[1], p[2]};
    };
    // Up to 214 the samples fit a colour cube with steps of 0x3333 down from white, at index 36r +
    // 6g + b. Entry 43 is 1, 1, 1 and so 0xCCCC three times; entry 214 is 5, 5, 4, which leaves
    // 0x3333 of blue. Entry 215 no longer follows this rule.
    const TableEntry expected[] = {
        {0, 0xFFFF, 0xFFFF, 0xFFFF},   {1, 0xFFFF, 0xFFFF, 0xCCCC}, {43, 0xCCCC, 0xCCCC, 0xCCCC},
        {214, 0x0000, 0x0000, 0x3333}, {215, 0xEEEE, 0, 0},          {234, 0, 0x1111, 0},
        {235, 0, 0, 0xEEEE},           {247, 0xCCCC, 0xCCCC, 0xCCCC}, {254, 0x2222, 0x2222, 0x2222},
        {255, 0, 0, 0},
    };
    for (const TableEntry& want : expected) {
        TableEntry got = entry(want.index);
        EXPECT_EQ(got.red, want.red) << want.index;
        EXPECT_EQ(got.green, want.green) << want.index;
        EXPECT_EQ(got.blue, want.blue) << want.index;
    }
    ColorSet set;
    std::memcpy(&set, TheDocumentState().colorSet, sizeof set);
    ASSERT_EQ(set.count, 256);
    RGBColor first, second;
    const uint8_t* specs = static_cast<const uint8_t*>(HLock(set.colors));
    std::memcpy(&first, specs + 2, sizeof first);       // rgb at +2 of each ColorSpec
    std::memcpy(&second, specs + 16 + 2, sizeof second);
    EXPECT_EQ(first.red, 0xFFFF);
    EXPECT_EQ(second.blue, 0xCCCC);

    // 0x5A5A is neither 0 nor 0xFFFF, so the two checks after the reset can pass only if the table
    // was written again.
    std::memset(HLock(table), 0x5A, 1536);
    ASSERT_EQ(InitDocumentDefaults(kResetStorage), 0);
    table = TheDocumentState().colorTable;
    EXPECT_EQ(entry(255).red, 0);
    EXPECT_EQ(entry(0).blue, 0xFFFF);
    SetAppGlobalShort(273, 0);
}

}  // namespace
