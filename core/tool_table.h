// The tool table: one 256-byte ToolRecord per registered tool, in one memory
// handle (program variable 47 holds the handle), grouped as the loader orders
// them; the tool count (variable 27), the OR of every tool's capability longs
// (ToolCapabilityMask, variable 68) and the group ends (variables 72 and 73 for
// the second and third). A tool's index is its 0-based position, its number
// index + 1.
//
// Record pointers are short-lived: anything that can grow the table or call a
// tool can move it.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "core/tool_interface.h"

constexpr int32_t kAppGlobalDefaultToolData = 17;
constexpr int32_t kAppGlobalToolTable = 47;
constexpr int32_t kAppGlobalCapabilityMask = 68;
constexpr int32_t kAppGlobalToolGroup2End = 72;
constexpr int32_t kAppGlobalToolGroup3End = 73;
constexpr int32_t kAppGlobalFastLoaded = 158;
constexpr int32_t kAppGlobalEditedToolCode = 175;
constexpr int32_t kAppGlobalFileToolCode = 191;
constexpr int32_t kAppGlobalCurrentToolCode = 252;
constexpr int32_t kAppGlobalPairedSource = 341;
constexpr int32_t kAppGlobalPairedTarget = 342;

// The table's handle, 0 when there is none.
Handle ToolTableHandle();
int16_t ToolCount();
// Makes an empty table when none exists; FALSE when memory fails.
BOOL CreateToolTable();
// Frees the table and zeroes the count, the mask and the group ends. Leaves
// modules, icons and instance data alone (UnloadTools frees those first).
void DisposeToolTable();
// Replaces the table with `handle` (taken over) of `count` records.
void AdoptToolTable(Handle handle, int16_t count);

// Service 905: the first record, null without a table.
ToolRecord* LockToolTable();
// The record at `index`, null outside the table.
ToolRecord* ToolRecordAt(int16_t index);
// Capability long `which` (0-4) of the tool at index; 0 for no such tool.
uint32_t ToolCapabilityLong(int16_t index, int which);

// Service 133: the index of the first record with `code`, -1 when absent.
int16_t FindToolIndex(uint32_t code);
// Service 135: the tool number (index + 1), 0 when absent.
int16_t FindTool(uint32_t code);
// Tool numbers of the modules are already indexes.
int16_t ToolIndexFromNumber(int16_t number);

// Services 530 and 758.
int32_t GetToolInstanceData(uint32_t code);
void SetToolInstanceData(uint32_t code, int32_t value);
// Loads the module of a registered tool that is not loaded yet.
void EnsureToolLoaded(uint32_t code);

// ToolCapabilityMask long 0-4 (0 outside).
uint32_t ToolCapabilityMaskLong(int16_t which);
void SetToolCapabilityMaskLong(int16_t which, uint32_t value);
void ClearToolCapabilityMask();

// Group ends: the first record after group 1, 2 and 3.
struct ToolGroupEnds {
    int16_t group1;
    int16_t group2;
    int16_t group3;
};
ToolGroupEnds GetToolGroupEnds();
void SetToolGroupEnds(ToolGroupEnds ends);

// The group (1-4) a descriptor's kind bits put a tool in.
int ToolGroupOfKind(uint32_t kind);

// Inserts `record` at the end of its group, moving later records up and
// advancing the group ends; answers its index, -1 when memory fails.
int16_t InsertToolRecord(const ToolRecord& record);
// Removes the record at `index`, moving later ones down and pulling the group
// ends back.
void RemoveToolRecord(int16_t index);

// Entry tokens: the 32-bit value a record keeps for its entry procedure.
uint32_t TakeEntryToken(ToolEntryProc entry);
ToolEntryProc EntryOfToken(uint32_t token);
void ReleaseEntryToken(uint32_t token);

// Flags of the tool host.
BOOL ToolboxToolLoaded();
void SetToolboxToolLoaded(BOOL loaded);
BOOL ToolsInitialised();
void SetToolsInitialised(BOOL initialised);
BOOL ToolListFastLoaded();
void SetToolListFastLoaded(BOOL fastLoaded);
// The index of the current tool module (ActivateToolModule), -1 when none.
int16_t CurrentToolModuleIndex();
void SetCurrentToolModuleIndex(int16_t index);

// Copies at most size - 1 bytes of text and terminates dest.
void CopyToolText(char* dest, const char* text, size_t size);
