// Select All.
#include "document/select_all.h"

#include <cstring>

#include "core/app_globals.h"
#include "core/cursors.h"
#include "core/input_state.h"
#include "core/memory.h"
#include "core/tool_table.h"
#include "document/document_state.h"
#include "document/groups.h"
#include "document/layer_lists.h"
#include "document/object_bookkeeping.h"
#include "document/object_data.h"
#include "document/object_table.h"
#include "document/object_tree.h"
#include "document/selection.h"
#include "document/selection_handles.h"
#include "document/undo_record.h"
#include "paint/paint_mode.h"
#include "render/document_draw.h"
#include "shapes/pointedit/point_edit_mode.h"
#include "paint/paint_object_data.h"
#include "text/text_layout.h"
#include "text/text_selection.h"
#include "win/system.h"

namespace {

constexpr int32_t kVarCurrentTool = 6;
constexpr int32_t kVarDrawingDeadline = 31;
constexpr int32_t kVarEditedText = 46;
constexpr int32_t kVarChangeCount = 58;
constexpr int32_t kVarClickCount = 197;
constexpr int32_t kVarEditFlags = 230;
constexpr uint8_t kEditFlagAllLayers = 0x01;
constexpr uint8_t kEditFlagPointEditMode = 0x08;

constexpr int32_t kWholeText = 32000;
constexpr int16_t kToolSelection = 1;
constexpr int16_t kToolFreehand = 8;
constexpr int16_t kToolText = 2;
constexpr int16_t kToolMonoPaint = 18;
constexpr int16_t kToolPaint = 54;
constexpr int16_t kToolExternal = 52;
constexpr uint32_t kCap0SelectAllOwnKind = 0x80000000u;

// The depth of a paint object's map, 0 for anything else.
int PaintDepth(int16_t id)
{
    const ObjectRecord* r = GetObjectRecord(id);
    if (r->kind != kKindPaint || r->dataSize < sizeof(PaintObjectData))
        return 0;
    const auto* data = static_cast<const uint8_t*>(GetObjectDataPtr(id));
    if (!data)
        return 0;
    PaintObjectData header;
    std::memcpy(&header, data, sizeof header);
    return header.info.biBitCount;
}

// The current external tool asks Select All for its own objects only
// (capability long 0, bit 0x80000000).
bool ExternalToolFiltersSelectAll()
{
    int16_t index = FindToolIndex(TheDocumentState().toolModuleCode);
    const ToolRecord* record = index >= 0 ? ToolRecordAt(index) : nullptr;
    return record != nullptr && (record->descriptor.capability[0] & kCap0SelectAllOwnKind) != 0;
}

bool KindFilterApplies(int16_t tool)
{
    if (tool < 11 && tool != kToolSelection && tool != kToolFreehand)
        return true;
    if (tool == kToolExternal)
        return ExternalToolFiltersSelectAll();
    return tool == kToolMonoPaint || tool == kToolPaint;
}

// A 1-bit paint object counts for the text tool when it carries bound,
// rotated text.
bool MonoPaintCountsAsText(int16_t id)
{
    const ObjectRecord* r = GetObjectRecord(id);
    int16_t linked = r->linked;
    return linked > 0 && IsObjectIdInUse(linked) && GetObjectRecord(linked)->kind == kKindText
           && r->attachFlag == 0 && r->rotation != 0;
}

bool MatchesTool(int16_t id, int16_t tool)
{
    int depth = PaintDepth(id);
    if (depth == 1)
        return tool == kToolMonoPaint || (tool == kToolText && MonoPaintCountsAsText(id));
    if (depth > 1)
        return tool == kToolPaint;
    const ObjectRecord* r = GetObjectRecord(id);
    if (tool == kToolExternal)
        return r->kind == kKindExternal && r->toolCode == TheDocumentState().toolModuleCode;
    return r->kind == tool;
}

void SelectKindInLayers(int16_t tool, int16_t first, int16_t last)
{
    int16_t start = CurrentLayer();
    SaveLayerObjectList(start);
    SelectionBatch batch;
    for (int16_t layer = first; layer <= last; ++layer) {
        SelectLayer(layer);
        LayerRecord* record = GetLayerRecord(layer);
        if (!record || !record->objectList)
            continue;
        int32_t live = CurrentLayerLiveEntries();
        if (GetHandleSize(record->objectList) < live * 2)
            continue;
        for (int32_t slot = 1; slot < live; ++slot) {
            // Adding to the selection may move the list: read the slot afresh.
            const auto* slots = static_cast<const uint16_t*>(LockDocumentHandle(GetLayerRecord(layer)->objectList));
            int16_t id = static_cast<int16_t>(slots[slot]);
            if (id > 1 && IsObjectIdInUse(id) && MatchesTool(id, tool))
                AddObjectToContainer(kSelectionObject, id);
        }
        SaveLayerObjectList(layer);
    }
    SelectLayer(start);
}

// The ids of one layer's list appended to the selection's list; false when
// the selection's data could not grow.
bool AppendLayerIds(int16_t layer)
{
    LayerRecord* record = GetLayerRecord(layer);
    if (!record || !record->objectList || record->entries < 2)
        return true;
    int32_t ids = record->entries - 1;
    if (GetHandleSize(record->objectList) < record->entries * 2)
        return true;
    int32_t count = GetChildObject(kSelectionObject, -1);
    if (ResizeObjectData(kSelectionObject, 2 * (count + ids + 1) + 10) != 1)
        return false;
    const auto* slots = static_cast<const uint16_t*>(LockDocumentHandle(GetLayerRecord(layer)->objectList));
    auto* list = static_cast<uint8_t*>(GetObjectDataPtr(kSelectionObject));
    std::memcpy(list + 2 + 2 * count, slots + 1, static_cast<size_t>(ids) * 2);
    WriteListWord(list, 0, static_cast<int16_t>(count + ids));
    return true;
}

void SelectEverything(bool allLayers)
{
    int16_t current = CurrentLayer();
    SaveLayerObjectList(current);
    if (ResizeObjectData(kSelectionObject, 10) != 1)
        return;
    WriteListWord(GetObjectDataPtr(kSelectionObject), 0, 0);
    int16_t layers = 0;
    for (int16_t layer = allLayers ? 0 : current; layer <= (allLayers ? LayerCount() - 1 : current); ++layer) {
        LayerRecord* record = GetLayerRecord(layer);
        if (!record || (allLayers && !record->active))
            continue;
        if (!AppendLayerIds(layer))
            break;
        ++layers;
    }
    if (layers > 1)
        SetMultiLayerSelection(true);
}

} // namespace

void SelectAll()
{
    if (GetAppGlobalShort(kVarEditedText) != -1) {
        Handle record = TEGlobalRecord();
        TESetSelection(0, kWholeText, &record);
        return;
    }
    SetAppGlobalShort(kVarClickCount, 0);
    int32_t deadline = static_cast<int32_t>(GetTickCount() + 20);
    std::memcpy(AppGlobalAddress(kVarDrawingDeadline), &deadline, 4);
    if (TheDocumentState().mode == kPaintEditingMode) {
        BeginUndo(kUndoPaint);
        LeavePaintMode();
    }
    int16_t tool = GetAppGlobalShort(kVarCurrentTool);
    SetAppGlobalShort(kVarCurrentTool, kToolSelection);
    DeselectAll();
    SpinBusyCursor();

    int16_t tabAndControl = (ControlKeyDown() && TabKeyDown()) ? 1 : 0;
    bool allLayers = (GetAppGlobalByte(kVarEditFlags) & kEditFlagAllLayers) != tabAndControl;
    // Selecting does not change the document.
    int16_t changes = GetAppGlobalShort(kVarChangeCount);
    if (KindFilterApplies(tool)) {
        int16_t current = CurrentLayer();
        SelectKindInLayers(tool, allLayers ? 0 : current, allLayers ? LayerCount() - 1 : current);
    } else {
        SelectEverything(allLayers);
        RecalcGroupBounds(kSelectionObject);
    }
    SetAppGlobalShort(kVarChangeCount, changes);
    if (CountSelected() > 0) {
        SetSelectionState(kSelectionObjects);
        if (GetAppGlobalByte(kVarEditFlags) & kEditFlagPointEditMode) {
            EnterPointEditAll();
            RedrawObject(kSelectionObject);
        }
        RedrawSelectionHandles();
    }
    TellToolsSelectionChanged();
    InitCursor();
}
