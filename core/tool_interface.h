// What a tool module sees of the program: the records it is handed, its entry's
// form, the kind and capability bits it declares, and the typed service stubs
// it calls back through (ServiceCaller over the block's service entry).
//
// A tool module is a shared object (.mrt) that exports tool i as ordinal i and
// carries, for each tool, a 28-byte "TLST" resource i (a ToolDescriptor),
// string i (its name), string i * 100 (its menu text) and optionally bitmap i
// (its toolbox icon).
//
// The instance long stays 32-bit: a tool that keeps memory there keeps a
// memory Handle (core/memory.h), never a pointer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/four_char_code.h"
#include "core/service_types.h"
#include "service_stubs.h"
#include "win/types.h"

// The "TLST" resource of one tool: its code, kind bits and capability longs.
#pragma pack(push, 1)
struct ToolDescriptor {
    uint32_t code;            // unique among the registered tools
    uint32_t kind;            // kTool* kind bits below
    uint32_t capability[5];   // kCap<long>_* bits below
};
#pragma pack(pop)
static_assert(sizeof(ToolDescriptor) == 28, "ToolDescriptor is 28 bytes");

// One tool of the tool table, 256 bytes, in the layout the fast-load list
// stores. `entry` is the host's token for the tool's entry procedure (0 while
// the module is not loaded), not an address.
#pragma pack(push, 1)
struct ToolRecord {
    ToolDescriptor descriptor;
    uint16_t ordinal;         // entry ordinal = descriptor resource number
    uint32_t instance;        // the tool's private value
    uint32_t entry;           // entry token; 0 while not loaded
    char name[124];
    uint16_t fileTime;        // DOS time of the module file
    uint16_t fileDate;        // DOS date of the module file
    char menuText[32];
    uint32_t icon;            // HBITMAP in the low word, 0 when none
    uint16_t module;          // HINSTANCE; 0 while not loaded
    char fileName[52];        // 8.3 module file name in the tool directory
};
#pragma pack(pop)
static_assert(sizeof(ToolRecord) == 256, "ToolRecord is 256 bytes");
static_assert(offsetof(ToolRecord, ordinal) == 28 && offsetof(ToolRecord, instance) == 30
                  && offsetof(ToolRecord, entry) == 34 && offsetof(ToolRecord, name) == 38
                  && offsetof(ToolRecord, fileTime) == 162 && offsetof(ToolRecord, fileDate) == 164
                  && offsetof(ToolRecord, menuText) == 166 && offsetof(ToolRecord, icon) == 198
                  && offsetof(ToolRecord, module) == 202 && offsetof(ToolRecord, fileName) == 204,
              "ToolRecord layout");

// The block each message hands the tool, in the field order of the original
// 158-byte block with pointer fields pointer-sized. Built per call.
struct ToolParamBlock {
    uint32_t instance;        // the tool's instance long; written back after the call
    void* data;               // message data: the sender's, or the default tool event
    HINSTANCE module;
    char name[128];
    intptr_t argument;        // a value or a pointer, per message
    ServiceEntry service;     // the program's service entry
    void (*entry)(int32_t, ToolParamBlock*, int32_t*);
    ToolRecord* record;
    uint32_t code;
};

// A tool's entry: (message, block, result); the result starts at 0.
typedef void (*ToolEntryProc)(int32_t message, ToolParamBlock* block, int32_t* result);

// The data of message 6 and the default message data (program variable 17).
#pragma pack(push, 1)
struct ToolEvent {
    uint16_t what;
    uint32_t message;
    uint32_t time;            // milliseconds
    int16_t x;                // cursor, screen coordinates
    int16_t y;
    uint16_t modifiers;
};
#pragma pack(pop)
static_assert(sizeof(ToolEvent) == 16, "ToolEvent is 16 bytes");

// Kind bits.
constexpr uint32_t kToolExternalObjects = 0x1;   // tool mode 52
constexpr uint32_t kToolPaintMode = 0x2;         // tool mode 53
constexpr uint32_t kToolGroupBit = 0x4;
constexpr uint32_t kToolExportTypes = 0x8;
constexpr uint32_t kToolImportTypes = 0x10;
constexpr uint32_t kToolMode54 = 0x200;
constexpr uint32_t kToolMode57 = 0x400;
constexpr uint32_t kToolViewMouseDowns = 0x1000; // tool mode 58
constexpr uint32_t kToolMode60 = 0x2000;
constexpr uint32_t kToolExternalNoMode = 0x4000;
constexpr uint32_t kToolToolboxModes = 0x3603;

// Capability long 0.
constexpr uint32_t kCap0AllEvents = 0x1;
constexpr uint32_t kCap0Reshape = 0x2;
constexpr uint32_t kCap0MenuMaintenance = 0x200;
constexpr uint32_t kCap0Manager = 0x400;
constexpr uint32_t kCap0ToolChanged = 0x800;
constexpr uint32_t kCap0MouseMoves = 0x1000;
constexpr uint32_t kCap0PointOffers = 0x2000;
constexpr uint32_t kCap0InitAtStart = 0x20000;
constexpr uint32_t kCap0Quit = 0x10000000;
constexpr uint32_t kCap0InitWhenRegistered = 0x20000000;
constexpr uint32_t kCap0OwnHandles = 0x40000000;
// Capability long 1.
constexpr uint32_t kCap1InitAtStartup = 0x2;
constexpr uint32_t kCap1KeepInstance = 0x4;
constexpr uint32_t kCap1KeepInstanceHandle = 0x8; // SavePrivateDataAHandleMask
constexpr uint32_t kCap1Idle = 0x20;
constexpr uint32_t kCap1CurrentMouseMoves = 0x400;
constexpr uint32_t kCap1ViewPaint = 0x800;
constexpr uint32_t kCap1SkipObjectLookup = 0x8000000;
constexpr uint32_t kCap1Type8Events = 0x800000;
// Capability long 2.
constexpr uint32_t kCap2UngroupedBounds = 0x400;
constexpr uint32_t kCap2DocumentRead = 0x1000;
// Capability long 3.
constexpr uint32_t kCap3AttachedChanged = 0x4000;

// Messages the host itself sends.
constexpr int32_t kToolMsgEvent = 6;
constexpr int32_t kToolMsgInit = 7;
constexpr int32_t kToolMsgQuit = 8;
constexpr int32_t kToolMsgManager = 10;
constexpr int32_t kToolMsgMenuState = 18;
constexpr int32_t kToolMsgMenuCommand = 19;
constexpr int32_t kToolMsgMouseMoved = 25;
constexpr int32_t kToolMsgPointOffer = 26;
constexpr int32_t kToolMsgObjectDisposed = 30;
constexpr int32_t kToolMsgHitHandles = 56;
constexpr int32_t kToolMsgHandleDragDone = 57;
constexpr int32_t kToolMsgIdle = 68;
constexpr int32_t kToolMsgViewPaint = 70;
constexpr int32_t kToolMsgViewMouseDown = 75;
constexpr int32_t kToolMsgHitHandles2 = 76;
constexpr int32_t kToolMsgCodeObjectDisposed = 150;
constexpr int32_t kToolMsgReshape = 4;
constexpr int32_t kToolMsgScale = 3;
constexpr int32_t kToolMsgCursor = 5;
constexpr int32_t kToolMsgAttachedText = 94;
constexpr int32_t kToolMsgObjectRead = 147;
constexpr int32_t kToolMsgDocumentRead = 184;
constexpr int32_t kToolMsgAttachedChanged = 193;
constexpr int32_t kToolMsgToolDataRead = 196;
// Added to a message for the copy the paired tool receives.
constexpr int32_t kToolMsgPairedOffset = 6000;

// The tool-picker module's start and end actions (argument of its message 7).
constexpr intptr_t kPickerStart = 1;
constexpr intptr_t kPickerEnd = 2;
