/*
 * Builds, resets and frees the handles, registries and starting values that make up the active
 * document. InitDocumentDefaults drives the set-up: it writes the plain values, has
 * NewDocumentStorage make the handles or ResetDocumentStorage shrink the existing ones, then adds
 * the objects, font table, text record, registries and draw port on top. DisposeDocumentData takes
 * all that down again and ends in ClearDocumentGlobals, which zeroes slots without freeing what
 * they name. Handles lie in the document state at byte offsets and are reached through
 * LoadStateHandle and StoreStateHandle. Values come before storage, because the first layer record
 * is filled from them.
 */
#include "document/document_state.h"
#include "text/text_edit.h"
#include "text/text_layout.h"
#include "text/text_record.h"
#include "shell/palettes/tool_selection.h"
#include "shapes/pointedit/point_edit_list.h"

#include <cstring>
#include <initializer_list>

#include "core/active_document.h"
#include "core/app_globals.h"
#include "core/basalt_services.h"
#include "core/extended.h"
#include "core/memory.h"
#include "core/record_store.h"
#include "document/font_table.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/undo_record.h"
#include "paint/brush_shapes.h"
#include "paint/screen_palette.h"
#include "render/bit_cache.h"
#include "render/draw_port.h"
#include "render/state_procs.h"
#include "shapes/kinds/style_registry.h"
#include "shell/palettes/color_sets.h"
#include "shell/document/ruler_units.h"
#include "shell/document/rulers.h"
#include "win/global_memory.h"
#include "win/resource.h"
#include "win/system.h"
#include "win/user_window.h"

namespace {

// A handle slot of the record and the size a new document gives it.
struct StorageSlot {
    // Byte offset of the slot within DocumentState. The table drives making, shrinking and
    // clearing, so a new row gets those three by itself; DisposeDocumentData names its handles one
    // by one and needs its own line for a new slot.
    size_t offset;
    int32_t initialSize;
};

// In the order NewDocumentStorage makes them.
constexpr StorageSlot kStorageSlots[] = {
    {offsetof(DocumentState, objectTable), 172}, // two object records
    {offsetof(DocumentState, objectDataBlockTable), 0},
    {offsetof(DocumentState, fillPatternList), 0},
    {offsetof(DocumentState, viewTable), 10},
    {offsetof(DocumentState, undoBuffers) + 0, 10},
    {offsetof(DocumentState, undoBuffers) + 4, 10},
    {offsetof(DocumentState, undoBuffers) + 8, 10},
    {offsetof(DocumentState, hiddenContainerTable), 0},
    {offsetof(DocumentState, textPasteScratch), 10},
    {offsetof(DocumentState, objectDataScratch), 10},
    {offsetof(DocumentState, handle2574), 82},
    {offsetof(DocumentState, colorTable), 1536}, // 256 colours, three words each
    {offsetof(DocumentState, documentBlock), 96},
};

constexpr int32_t kPointEditElementSize = kPointEditRecordBytes;
// The colour set's colour and name handles.
constexpr size_t kColorSetHandles = offsetof(DocumentState, colorSet) + offsetof(ColorSet, colors);
// DocumentDrawPort views the raw bytes in the state as a DrawPort, so the two sizes have to agree.
static_assert(sizeof(DrawPort) == kDrawPortBytes);
// The colour set is copied whole to and from the state, and ClearDocumentGlobals clears two handle
// slots in a row from the colours on, which works only while names directly follows colors.
static_assert(sizeof(ColorSet) == kColorSetBytes
              && offsetof(ColorSet, names) == offsetof(ColorSet, colors) + sizeof(Handle));
constexpr uint16_t kLayerNameString = 7063;
constexpr int16_t kResourceInstanceVariable = 273;

void DisposeSlots(size_t offset, int count)
{
    for (int i = 0; i < count; ++i)
        DisposeStateHandle(offset + sizeof(Handle) * static_cast<size_t>(i));
}

// Forgets the handles without freeing them, for slots whose contents are not owned or are already
// gone; DisposeSlots is the one that frees.
void ClearSlots(size_t offset, int count)
{
    for (int i = 0; i < count; ++i)
        StoreStateHandle(offset + sizeof(Handle) * static_cast<size_t>(i), 0);
}

// Takes the slot by reference and leaves it null, so a second call on the same slot does nothing.
void DisposeCluster(void*& slot)
{
    if (slot != nullptr)
        ClusterDispose(static_cast<DCluster*>(slot));
    slot = nullptr;
}

// The point-edit list owns a set per record: they go with it.
void DisposePointEditSets(void*& slot)
{
    DisposeSavedPointSets(static_cast<DCluster*>(slot));
    slot = nullptr;
}

// Zeroes both the working store and its copy in the state, and frees neither handle. A caller that
// means to free them must take its own copy first, as DisposeDocumentData does.
void EmptyDocRecordStore()
{
    TheDocRecordStore() = DocRecordStore{};
    DocumentState& doc = TheDocumentState();
    doc.recordStore[0] = 0;
    doc.recordStore[1] = 0;
    doc.recordStoreLong = 0;
}

// The colour set lies at a 2-byte boundary of the record; its handle fields
// are worked on in an aligned copy.
int16_t MakeDocumentColorSet()
{
    ColorSet set{};
    int16_t made = InitDefaultColorSet(&set);
    // Copied back whatever the result, so the state holds what the call left in the set even when
    // it reports failure.
    std::memcpy(TheDocumentState().colorSet, &set, sizeof set);
    return made;
}

void DisposeDocumentColorSet()
{
    ColorSet set;
    std::memcpy(&set, TheDocumentState().colorSet, sizeof set);
    DisposeColorSet(&set);
    // Writing the set back replaces the old handle values in the state with whatever
    // DisposeColorSet left in its copy.
    std::memcpy(TheDocumentState().colorSet, &set, sizeof set);
}

DrawPort* DocumentDrawPort()
{
    return reinterpret_cast<DrawPort*>(TheDocumentState().drawPort);
}

void StoreExtended(StoredExtended& field, long double value)
{
    StoreExtended80(value, field.bytes);
}

// The current layer's record as a new document starts, its object-id list
// handle aside.
void InitCurrentLayerRecord(Handle objectList)
{
    DocumentState& doc = TheDocumentState();
    uint8_t* record = doc.currentLayerRecord;
    // This also wipes the list handle at the start of the record, so a caller that reuses the old
    // list must read it out beforehand and pass it in.
    std::memset(record, 0, kLayerRecordBytes);
    std::memcpy(record + 0, &objectList, sizeof objectList);
    // The count comes from the state, where WriteNewDocumentDefaults has put 1; the defaults must
    // therefore be written before the storage is made.
    std::memcpy(record + 4, &doc.layerListEntries, sizeof doc.layerListEntries);
    record[7] = 1;  // active
    record[8] = 17; // a drawing layer
    char name[21] = {0};
    HINSTANCE instance = static_cast<HINSTANCE>(GetAppGlobalShort(kResourceInstanceVariable));
    int length = LoadString(instance, kLayerNameString, name, sizeof name);
    // LoadString answers 0 when the string is not in the resources; the layer then takes the
    // built-in name, so it is not left nameless.
    if (length <= 0) {
        std::strcpy(name, "Layer #1");
        length = static_cast<int>(std::strlen(name));
    }
    // The name is stored as a length byte at 22 and up to 19 characters from 23 on, with no
    // terminator. LoadString can deliver 20 characters into the 21-byte buffer, and such a name
    // loses its last one. "Layer #1" gives a length of 8 and fills bytes 23 to 30.
    if (length > 19)
        length = 19;
    record[22] = static_cast<uint8_t>(length);
    std::memcpy(record + 23, name, static_cast<size_t>(length));
}

// Frees a fresh object that could not be set up: out of its layer, its data
// released, its record back on the free chain.
void FreeFreshObject(int16_t id)
{
    RemoveObjectFromLayer(id);
    ReleaseObjectData(id);
    GetObjectRecord(id)->kind = kKindFree;
    SetFreeObjectCount(static_cast<int16_t>(FreeObjectCount() + 1));
    ReleaseObjectId(id);
}

// The hidden container: an object outside every layer whose parent is the
// selection container. +150 stays -1 when it cannot be made.
void MakeHiddenContainer()
{
    DocumentState& doc = TheDocumentState();
    int16_t id = NewObjectId();
    // hiddenContainer still holds the -1 that WriteNewDocumentDefaults gave it, so nothing has to
    // be undone here. The function reports no failure: a document without a hidden container is
    // still set up.
    if (id < 0)
        return;
    if (InitObjectRecord(kKindContainer, id) != 0) {
        FreeFreshObject(id);
        doc.hiddenContainer = -1;
        return;
    }
    // Once out of its layer, the object is tied to the document through its parent and the
    // hiddenContainer field.
    RemoveObjectFromLayer(id);
    GetObjectRecord(id)->parent = kSelectionObject;
    doc.hiddenContainer = id;
}

// Object 1 holds the selection: a container with no children.
int16_t MakeSelectionContainer()
{
    if (InitObjectRecord(kKindContainer, kSelectionObject) != 0)
        return 1;
    // Success is 1 here, while InitObjectRecord just above answers 0 for success; the two tests
    // are not interchangeable.
    if (AllocObjectData(kSelectionObject, 10) != 1)
        return 1;
    uint8_t* data = static_cast<uint8_t*>(GetObjectDataPtr(kSelectionObject));
    if (data == nullptr)
        return 1;
    // Two zero bytes at the start of the data stand for no children. The other eight bytes are not
    // set here.
    data[0] = 0;
    data[1] = 0;
    return 0;
}

// The text attributes a new document starts with; the font is the first of
// Arial, Helv and Roman that is installed.
void InitTextAttributes()
{
    uint8_t* attributes = TheDocumentState().textAttributes;
    std::memset(attributes, 0, kTextAttributesBytes);
    char fontName[32];
    GetDefaultFontName(reinterpret_cast<unsigned char*>(fontName));
    // Starting from 0 gives the attribute a defined font number even if the lookup leaves the
    // variable alone.
    int16_t font = 0;
    GetFontNumber(fontName, &font);
    std::memcpy(attributes, &font, sizeof font);
    const int16_t size = 12;
    const Fixed one = kFixedOne;
    std::memcpy(attributes + 4, &size, sizeof size);
    std::memcpy(attributes + 12, &one, sizeof one);
    // Offset 26 is not a multiple of four, so the value is copied in as bytes, like the other
    // fields, and not stored through a Fixed pointer.
    std::memcpy(attributes + 26, &one, sizeof one);
}

// Layer 0 of the layer table becomes a copy of the current-layer record.
int16_t CopyCurrentLayerToTable()
{
    DocumentState& doc = TheDocumentState();
    uint8_t* table = static_cast<uint8_t*>(HLock(doc.layerTable));
    if (table == nullptr || GetHandleSize(doc.layerTable) < kLayerRecordBytes)
        return 1;
    // From here on the table entry and the current-layer record name the same object list.
    // FreeLayerLists has to allow for this so that the list is not freed twice.
    std::memcpy(table, doc.currentLayerRecord, kLayerRecordBytes);
    return 0;
}

void EmptyShapeSlots()
{
    ClearSlots(offsetof(DocumentState, brushShapes), kBrushShapeSlots);
    ClearSlots(offsetof(DocumentState, sprayShapes), kSprayShapeSlots);
}

void DisposeShapes()
{
    DisposeSlots(offsetof(DocumentState, brushShapes), kBrushShapeSlots);
    DisposeSlots(offsetof(DocumentState, sprayShapes), kSprayShapeSlots);
}

// Sets values only and allocates nothing. It overwrites the layer and data-block counts, so
// whatever has to be released by those counts must be released before the call.
void WriteNewDocumentDefaults()
{
    DocumentState& doc = TheDocumentState();
    static constexpr int16_t kSizeSteps[10] = {32, 64, 96, 128, 192, 320, 384, 448, 576, 640};

    doc.objectDataBlockCount = 0;
    doc.resolution = 72 * kFixedOne;
    StoreExtended(doc.layoutSpacing, 9.0L);
    doc.gridOriginH = 0;
    doc.gridOriginV = 0;
    doc.gridShown = 0;
    doc.redrawFlag = 0;
    doc.rulersShown = 0;
    doc.displayFlag238 = 1;
    doc.pageLayoutFlags = 1;
    doc.bitmapDisplayFlag = 0;
    doc.var233 = 3;
    doc.viewOptions = 0;
    std::memcpy(doc.var120Values, kSizeSteps, sizeof kSizeSteps);
    doc.duplicateState = 0;
    doc.freeObjectHead = 0;
    doc.pointEditWord = 1;
    doc.dashScaling = 0;
    doc.rulerWord82 = 1;
    doc.rulerWord84 = 16;
    doc.rulerWord86 = 0;
    doc.rulerUnit = 1;
    doc.rulerWord90 = 3;
    InitRulerUnitDefaults();
    StoreExtended(doc.gridFraction, 0.125L);
    doc.var199 = 7;
    doc.pageColumns = 1;
    doc.pageRows = 1;
    doc.arrowheadIndex = 0;
    doc.zoomWord = -8;
    doc.var124 = 0;
    doc.fillPatternCount = 120;
    doc.dashIndex = 0;
    StoreExtended(doc.gridSpacing, 0.0L);
    doc.flag134 = 0;
    doc.searchAllLayers = 0;
    doc.foreColor = {0, 0, 0};
    doc.backColor = {65535, 65535, 65535};
    // Object ids count from 0, so -1 stands for no object here and in the other object fields
    // below.
    doc.hiddenContainer = -1;
    doc.undoCopyObject = -1;
    doc.textEditState = 0;
    doc.fillIndex = 20;
    doc.penWidth = 1;
    doc.penHeight = 1;
    doc.penHeightFraction = 0;
    doc.penWidthFraction = 0;
    doc.penPatternIndex = 1;
    doc.penMode = 8;
    // The two records are the scratch object and the selection container, which exist in every new
    // document. They fill the 172-byte object table, 86 bytes each, so capacity and count have to
    // change together with that size.
    doc.objectCapacity = 2;
    doc.objectCount = 2;
    doc.layerListEntries = 1;
    doc.freeObjectCount = 0;
    doc.toolNumber = 1;
    doc.mode = 29;
    doc.toolCursor = 1;
    doc.selectionState = -1;
    doc.paintObject = -1;
    doc.documentListWord = 14;
    doc.colorPairIndex = 0;
    doc.paintSelection = 1;
    doc.var138 = 0;
    doc.effectWord190 = -1;
    doc.effectWord168 = 1;
    doc.effectWord170 = 0;
    doc.currentLayer = 0;
    doc.layerCount = 1;
    doc.redrawFromLayer = 0;
    doc.viewCount = 0;
    doc.rulerOriginH = -3000;
    doc.rulerOriginV = -3000;
    doc.word928 = -1;
    doc.gridSnapAxes = 3;
    std::memset(doc.gridFractionText, 0, sizeof doc.gridFractionText);
    // A counted string: length 3, then "1/8", the text of the 0.125 set in gridFraction. The
    // literal is split because a hex escape takes every hex digit that follows; joined up, it
    // would read the 1 as part of the length byte.
    std::memcpy(doc.gridFractionText, "\x03" "1/8", 4);
    std::memset(doc.verticalGuides, 0, sizeof doc.verticalGuides);
    std::memset(doc.horizontalGuides, 0, sizeof doc.horizontalGuides);
    doc.guidesOn = 1;
    doc.var126 = 0;
    doc.var127 = 1;
    doc.var128 = 1;
    doc.duplicateOffsetH = 10 * kFixedOne;
    doc.duplicateOffsetV = 10 * kFixedOne;
    doc.measurementPrecision = 100;
    doc.var132 = 1;
    doc.var125 = 2;
    doc.layerFlagsCopy = 17;
    doc.recordStoreLong = 0;
    doc.fileCommandLong = -1;
    doc.words2092[0] = 0;
    doc.words2092[1] = 0;
    doc.var133 = 10;
    doc.var134 = 50;
    doc.measurementFormat = 1;
    doc.hitTestOption = 0;
    doc.var135 = 0;
    doc.changeCount = 0;
    doc.sprayShapeIndex = 2;
    std::memset(doc.var201Words, 0, sizeof doc.var201Words);
    doc.textState = 1;
    doc.word2152 = 3;

    std::memset(doc.filePath, 0, sizeof doc.filePath);
    doc.effectState = 0;
    doc.wireFrame = 0;
    doc.displayFlag53 = 0;
    doc.var333 = 0;
    static constexpr int16_t kTextEditWords[5] = {0, 0, 1, 0, 0};
    std::memcpy(doc.textEditWords, kTextEditWords, sizeof kTextEditWords);
    doc.paintSelectionFlag = 0;
    std::memset(doc.floatingSelection, 0, sizeof doc.floatingSelection);
    doc.editedTextObject = -1;
    doc.word7228 = -6;
    doc.word7230 = 1;
    doc.undoRefusedKind = 0;
    doc.undoObjects[0] = -1;
    doc.undoObjects[1] = -1;
    doc.undoRect = {0, 0, 0, 0};
    doc.undoKind = -1;
    // Milliseconds since Windows started, not a calendar time; the count wraps round after about
    // 49.7 days.
    doc.creationTime = GetTickCount();
    doc.var70 = 0;
    doc.var103 = 0;
    doc.snapFlag = 0;
    doc.toolModuleCode = 0;
    doc.var175 = 0;
    doc.var174 = 0;
    doc.undoAllLayersFlag = 0;
    doc.arrowheadTable = 0;
    doc.arrowheadCount = 0;
    doc.viewBackingStore = 0;
    doc.var244 = -1;
    doc.undoNewGroup = 0;
    doc.undoDissolvedGroup = 0;
    doc.recordStore[0] = 0;
    doc.recordStore[1] = 0;
}

// Frees the object-id lists of the layer table's first `layers` records (as
// many as the table holds), each once; the current layer's record may hold
// the same handle as its table entry. With keepCurrent the current layer's
// list stays.
void FreeLayerLists(int32_t layers, bool keepCurrent)
{
    DocumentState& doc = TheDocumentState();
    Handle current = 0;
    std::memcpy(&current, doc.currentLayerRecord, sizeof current);
    int32_t tableSize = doc.layerTable != 0 ? GetHandleSize(doc.layerTable) : 0;
    uint8_t* table = doc.layerTable != 0 ? static_cast<uint8_t*>(HLock(doc.layerTable)) : nullptr;
    // The layer count may claim more than the table holds, so the loop is bounded by the whole
    // records that fit in the handle. With no table this is 0, and just the current record's list
    // is left to deal with.
    int32_t inside = table != nullptr ? tableSize / kLayerRecordBytes : 0;
    if (layers > inside)
        layers = inside;
    for (int32_t i = 0; i < layers; ++i) {
        Handle list;
        std::memcpy(&list, table + i * kLayerRecordBytes, sizeof list);
        if (list == 0 || (keepCurrent && list == current))
            continue;
        // The current record shares this list, so it is forgotten here and the call after the loop
        // does not free it again. With lists A, B and C in the table and B current, keepCurrent
        // frees A and C; without it all three go, B once.
        if (list == current)
            current = 0;
        DisposeHandle(list);
        std::memset(table + i * kLayerRecordBytes, 0, sizeof list);
    }
    if (keepCurrent)
        return;
    // Reached with a handle only when the current layer's list was not among the table entries
    // just freed, for instance when there is no table.
    if (current != 0)
        DisposeHandle(current);
    std::memset(doc.currentLayerRecord, 0, sizeof current);
}

// Frees the data blocks of the block table's first `count` entries (as many
// as the table holds) and empties the entries.
void FreeDataBlocks(int32_t count)
{
    DocumentState& doc = TheDocumentState();
    constexpr int32_t kEntryBytes = 16;
    if (doc.objectDataBlockTable == 0)
        return;
    // Whole entries only: a 40-byte table holds two, so a count of 5 is cut to 2.
    int32_t inside = GetHandleSize(doc.objectDataBlockTable) / kEntryBytes;
    if (count > inside)
        count = inside;
    uint8_t* table = static_cast<uint8_t*>(HLock(doc.objectDataBlockTable));
    for (int32_t i = 0; table != nullptr && i < count; ++i) {
        uint32_t block;
        std::memcpy(&block, table + i * kEntryBytes, sizeof block);
        if (block != 0)
            DisposeHandle(block);
        // Clears the handle at the front of the entry, so a second pass skips it; the other 12
        // bytes stay as they were.
        std::memset(table + i * kEntryBytes, 0, sizeof block);
    }
}

// What a reset document gives up before its handles shrink back: the data
// blocks and the other layers' lists would otherwise be lost with the table
// entries that name them.
void ReleaseResetContents()
{
    DocumentState& doc = TheDocumentState();
    FreeDataBlocks(doc.objectDataBlockCount);
    // The current layer's list is kept because ResetDocumentStorage empties that same handle and
    // uses it again.
    FreeLayerLists(doc.layerCount, true);
}

} // namespace

// Copies the bytes because a slot need not be aligned; the colour set's handles, for one, lie on a
// 2-byte boundary.
Handle LoadStateHandle(size_t offset)
{
    Handle value;
    std::memcpy(&value, ActiveDocumentState() + offset, sizeof value);
    return value;
}

void StoreStateHandle(size_t offset, Handle value)
{
    std::memcpy(ActiveDocumentState() + offset, &value, sizeof value);
}

// An empty slot is passed over and the slot ends at 0, so disposing it twice is harmless.
void DisposeStateHandle(size_t offset)
{
    Handle handle = LoadStateHandle(offset);
    if (handle != 0)
        DisposeHandle(handle);
    StoreStateHandle(offset, 0);
}

int16_t ResizeStateHandle(size_t offset, int32_t newSize)
{
    // Answers 1, with nothing touched, for a slot that would run past the end of the record.
    if (offset + sizeof(Handle) > static_cast<size_t>(kDocumentStateBytes))
        return 1;
    Handle handle = LoadStateHandle(offset);
    // An empty slot counts as holding 0 bytes, so everything it gains is cleared. Growing from 100
    // to 160 clears the 60 bytes from 100 on; shrinking clears nothing.
    const int32_t held = handle ? GetHandleSize(handle) : 0;
    const int16_t result = SetHandleSizeByRef(&handle, newSize);
    // The resize works on the handle by reference and may change it, so the slot is rewritten
    // whether or not the call succeeded.
    StoreStateHandle(offset, handle);
    // The bytes it grew by start as zeros: a table read from a short or
    // damaged file holds nothing of earlier memory, and nothing of it is
    // written out again.
    auto* bytes = result == 0 && newSize > held && held >= 0 ? static_cast<uint8_t*>(HLock(handle)) : nullptr;
    if (bytes)
        std::memset(bytes + held, 0, static_cast<size_t>(newSize - held));
    return result;
}

// Copies the handle values, not the memory behind them: afterwards the state and the working store
// name the same blocks, which must be freed through one of them only.
void SaveDocRecordStoreToState()
{
    DocumentState& doc = TheDocumentState();
    const DocRecordStore& store = TheDocRecordStore();
    doc.recordStore[0] = store.index;
    doc.recordStore[1] = store.heap;
    // The live count goes in the low half and the allocated count in the high half: 3 live and 5
    // allocated give 0x00050003. Going through uint16_t keeps a negative live count from spreading
    // its sign bits over the upper half.
    uint32_t counts = static_cast<uint16_t>(store.live)
                      | static_cast<uint32_t>(static_cast<uint16_t>(store.allocated)) << 16;
    doc.recordStoreLong = static_cast<int32_t>(counts);
}

void LoadDocRecordStoreFromState()
{
    DocumentState& doc = TheDocumentState();
    DocRecordStore& store = TheDocRecordStore();
    // Unsigned, so that the shift below brings in zeros; the casts to int16_t then give back the
    // counts as saved, negative ones included.
    uint32_t counts = static_cast<uint32_t>(doc.recordStoreLong);
    store.index = doc.recordStore[0];
    store.heap = doc.recordStore[1];
    store.live = static_cast<int16_t>(counts & 0xFFFF);
    store.allocated = static_cast<int16_t>(counts >> 16);
}

// Answers 0 on success and 1 on failure. Slots are overwritten without freeing what they held, so
// they must not own anything on entry. After a failure, the handles already made stay in the
// state, where DisposeDocumentData can find them.
int16_t NewDocumentStorage()
{
    for (const StorageSlot& slot : kStorageSlots) {
        Handle handle = NewHandle(slot.initialSize, GMEM_MOVEABLE | GMEM_ZEROINIT);
        if (handle == 0)
            return 1;
        StoreStateHandle(slot.offset, handle);
    }
    // The "Default" colour set is made from the table.
    LoadDefaultColorTable();
    // Here 0 means failure, the reverse of the other results tested in this function.
    if (MakeDocumentColorSet() == 0)
        return 1;
    DocumentState& doc = TheDocumentState();
    EmptyDocRecordStore();
    Handle objectList = NewHandle(0, GMEM_MOVEABLE);
    if (objectList == 0)
        return 1;
    InitCurrentLayerRecord(objectList);
    doc.layerTable = NewHandle(kLayerRecordBytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (doc.layerTable == 0)
        return 1;
    if (CopyCurrentLayerToTable() != 0)
        return 1;
    SaveLayerObjectList(doc.currentLayer);
    // A new document owns no shapes yet, so the slots are zeroed, not disposed; what they hold at
    // this point need not be a handle.
    EmptyShapeSlots();
    LoadBrushShapes();
    LoadSprayShapes();
    return 0;
}

// Keeps the existing handles and brings them back to the sizes of a new document. The resize has
// no result of its own, so MemError is asked after each one, before another memory call can
// replace the answer.
int16_t ResetDocumentStorage()
{
    for (const StorageSlot& slot : kStorageSlots) {
        SetHandleSize(LoadStateHandle(slot.offset), slot.initialSize);
        if (MemError() != 0)
            return 1;
    }
    LoadDefaultColorTable();
    DocumentState& doc = TheDocumentState();
    Handle objectList = 0;
    // Must come before InitCurrentLayerRecord, which zeroes the record and would lose the list
    // handle.
    std::memcpy(&objectList, doc.currentLayerRecord, sizeof objectList);
    SetHandleSize(objectList, 0);
    if (MemError() != 0)
        return 1;
    InitCurrentLayerRecord(objectList);
    SetHandleSize(doc.layerTable, kLayerRecordBytes);
    if (MemError() != 0)
        return 1;
    if (CopyCurrentLayerToTable() != 0)
        return 1;
    // Frees the shapes and empties their slots, so that loading does not overwrite handles still
    // in use.
    DisposeShapes();
    LoadBrushShapes();
    LoadSprayShapes();
    return 0;
}

// Frees nothing. On a document that still owns its storage, this would lose every handle and
// pointer it zeroes; DisposeDocumentData calls it last, once they have been released.
void ClearDocumentGlobals()
{
    DocumentState& doc = TheDocumentState();
    for (const StorageSlot& slot : kStorageSlots)
        StoreStateHandle(slot.offset, 0);
    std::memset(doc.currentLayerRecord, 0, sizeof(Handle));
    doc.layerTable = 0;
    doc.textEditRecord = 0;
    doc.effectState = 0;
    doc.flattenedObjectData = 0;
    doc.arrowheadTable = 0;
    doc.viewBackingStore = 0;
    doc.recordStore[0] = 0;
    doc.recordStore[1] = 0;
    EmptyShapeSlots();
    ClearSlots(kColorSetHandles, 2);
    // The port owns GDI objects and handles; a new port is built over it.
    std::memset(doc.drawPort, 0, sizeof doc.drawPort);
    doc.dashRegistrySlot = 0;
    doc.namedColorSlot = 0;
    doc.pointEditSlot = 0;
    doc.colorPairSlot = 0;
    doc.fontTableSlot = 0;
    doc.placeSlot = 0;
    ActiveDocumentBlock& block = ActiveDocument();
    block.colorPairRegistry = nullptr;
    block.namedColorRegistry = nullptr;
    block.fontTable = nullptr;
    block.dashRegistry = nullptr;
    block.pointEditList = nullptr;
    block.placePointer = nullptr;
    block.undoPointSets = nullptr;
    block.editedPaintMap = nullptr;
    block.floatingSelection = nullptr;
    EmptyDocRecordStore();
    // The object table's working address goes with its handle.
    MakeCurrentObjectTable();
}

void DisposeDocumentData(HWND window)
{
    ActiveDocumentBlock& block = ActiveDocument();
    // Clearing the undo step looks objects up: a table that moved since its
    // working address was taken (a read that failed part way) is found again.
    MakeCurrentObjectTable();
    // Text editing and undo are closed while the objects, their data and the undo buffers still
    // exist; both come before the first table is freed.
    EndTextEdit();
    ClearUndo();

    DisposeCluster(block.fontTable);
    TEDispose(TEGlobalRecord());
    // The zero is what makes InitDocumentDefaults create a new edit record next time; a stale
    // handle would be taken for a usable one.
    TESetGlobalRecord(0);
    DisposePointEditSets(block.pointEditList);
    DisposeCluster(block.dashRegistry);
    DisposeCluster(block.namedColorRegistry);
    DisposeCluster(block.colorPairRegistry);
    DropViewBackingStore();

    DisposeStateHandle(offsetof(DocumentState, objectTable));
    // The block table is the only place here that names the data blocks, so they go before its
    // handle does.
    FreeDataBlocks(block.state.objectDataBlockCount);
    DisposeStateHandle(offsetof(DocumentState, objectDataBlockTable));
    DisposeStateHandle(offsetof(DocumentState, fillPatternList));
    DisposeStateHandle(offsetof(DocumentState, viewTable));
    DisposeSlots(offsetof(DocumentState, undoBuffers), kUndoBufferSlots);
    DisposeStateHandle(offsetof(DocumentState, objectDataScratch));
    DisposeStateHandle(offsetof(DocumentState, textPasteScratch));
    DisposeStateHandle(offsetof(DocumentState, handle2574));
    DisposeStateHandle(offsetof(DocumentState, colorTable));
    DisposeStateHandle(offsetof(DocumentState, documentBlock));
    DisposeStateHandle(offsetof(DocumentState, arrowheadTable));

    FlushDocRecordHandles();
    DocRecordStore store = TheDocRecordStore();
    if (store.index != 0)
        DisposeHandle(store.index);
    // Index and heap may be one and the same handle, which must be freed once.
    if (store.heap != 0 && store.heap != store.index)
        DisposeHandle(store.heap);
    EmptyDocRecordStore();
    DisposeStateHandle(offsetof(DocumentState, hiddenContainerTable));
    DisposeStateHandle(offsetof(DocumentState, effectState));

    CloseDrawPort(DocumentDrawPort());
    DisposeDocumentColorSet();

    // The lists are found through the layer table, so they are freed before it. False also frees
    // the current layer's list, whether or not the table names it.
    FreeLayerLists(block.state.layerCount, false);
    DisposeStateHandle(offsetof(DocumentState, layerTable));

    DisposeShapes();

    if (window != 0) {
        // The window's first extra long holds a handle that goes with the document; it is set to 0
        // afterwards so that the window does not keep a freed one.
        Handle copy = static_cast<Handle>(GetWindowLong(window, 0));
        if (copy != 0)
            DisposeHandle(copy);
        SetWindowLong(window, 0, 0);
    }
    if (block.placePointer != nullptr)
        DisposePtr(block.placePointer);
    ClearDocumentGlobals();
}

// Answers 0 when the document is ready and 1 as soon as a step fails, leaving the steps already
// done in place. Any mode other than kMakeNewStorage resets a document that already has its
// storage.
int16_t InitDocumentDefaults(int16_t mode)
{
    // Has to run before the defaults, which set the layer count to 1 and the data-block count to
    // 0. For a document with three layers and 40 blocks, the later order would find one layer and
    // no blocks, and the rest would be lost.
    if (mode != kMakeNewStorage)
        ReleaseResetContents();
    WriteNewDocumentDefaults();
    int16_t result = mode == kMakeNewStorage ? NewDocumentStorage() : ResetDocumentStorage();
    if (result != 0)
        return 1;
    DocumentState& doc = TheDocumentState();
    if (MakeCurrentObjectTable() == nullptr)
        return 1;
    // These two records outlast a reset, when the object table is resized but not cleared here;
    // zeroing the fields keeps them from pointing at data blocks already released.
    for (int16_t id : {kScratchObject, kSelectionObject}) {
        GetObjectRecord(id)->dataOffset = 0;
        GetObjectRecord(id)->dataSize = 0;
    }
    doc.undoRect = {0, 0, 0, 0};
    MakeHiddenContainer();
    DisposeDocFontTable();
    if (CreateDocFontTable() != 0)
        return 1;
    InitTextAttributes();
    // The one edit record every text edit of the document goes through.
    if (TEGlobalRecord() == 0) {
        RECT none = {0, 0, 0, 0};
        Handle record = TEStyleNew(&none, &none);
        if (record == 0)
            return 1;
        // The record outlives a reset: it is made only when there is none, and DisposeDocumentData
        // is what gives it up.
        TESetGlobalRecord(record);
    }
    SetToolboxDefaults();
    if (MakeSelectionContainer() != 0)
        return 1;

    // A reset document gets fresh registries: the old ones go first.
    ActiveDocumentBlock& block = ActiveDocument();
    DisposeCluster(block.dashRegistry);
    DisposeCluster(block.namedColorRegistry);
    DisposeCluster(block.colorPairRegistry);
    DisposePointEditSets(block.pointEditList);
    if (NewDashRegistry() != 0 || NewColorRegistries() != 0)
        return 1;
    DCluster* pointEdits = NewCluster(kPointEditElementSize, 1);
    if (pointEdits == nullptr)
        return 1;
    // Stored only once it exists; the disposal above left the pointer null, so a failed allocation
    // leaves no freed list behind.
    block.pointEditList = pointEdits;

    OpenDrawPort(DocumentDrawPort(), 0);
    PortSetScale(kFixedOne, kFixedOne);

    // The unit the rulers measure in, as Copy Rulers hands it on.
    static_assert(sizeof doc.measurementUnit == sizeof(RulerUnitRecord), "one unit record");
    // rulerUnitWord counts records from 0, so a value of 2 copies the third one. It must lie
    // within rulerUnitRecords, as nothing here checks it.
    std::memcpy(doc.measurementUnit, doc.rulerUnitRecords + doc.rulerUnitWord * sizeof(RulerUnitRecord),
                sizeof doc.measurementUnit);
    // Zeroed a second time, at the very end, so that nothing done during set-up is counted as a
    // change to the new document.
    doc.changeCount = 0;
    return 0;
}
