// Reading a native document into the active document (the layout is in
// document/native_format.h), in either byte order.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "core/service_types.h"

// Results of ReadDocument besides 0.
constexpr int16_t kNativeReadFailed = -1;    // a read or an allocation failed
constexpr int16_t kNotNativeDocument = -2;   // not a native document, or its counts contradict it
constexpr int16_t kNativeFileTooShort = -39; // the file ended inside a section

// Location numbers of the reader's alerts.
constexpr int32_t kRecoveryLocation = -11164;
constexpr int32_t kMacOwnBlockLocation = -11165;
constexpr int32_t kMacSharedBlockLocation = -11166;
constexpr int32_t kReadHeapLocation = -11167;
constexpr uint16_t kMacFileCorruptString = 7041;
constexpr uint16_t kFileDamagedString = 7042;

// The parked tool code: the bytes "FLIP" in memory order.
constexpr uint32_t kParkedToolCode = 'F' | 'L' << 8 | 'I' << 16 | static_cast<uint32_t>('P') << 24;

// Fills the active document, freshly set to a new document's defaults, from
// the open file positioned at 0. Every count, length and object reference is
// checked against the file and the tables it names before it is used. Up to
// the layers a failure answers -1, -2 or -39 and leaves a state the caller
// disposes with DisposeDocumentData; damage in the later sections is repaired
// with defaults (RecoverDamagedDocument) and the read answers 0.
int16_t ReadDocument(int16_t file);

// Replaces what follows the layers with a new document's defaults after
// damage, saying so with string 7042 and `error`.
void RecoverDamagedDocument(int16_t error);

// Loads string `id` of the program and shows it as an alert.
void AlertWithStringId(uint16_t id, int32_t error, int32_t location);

// Parks a tool object whose tool is missing: its real code is appended to its
// data and its code becomes 'FLIP'. 1, or 0 when the data could not grow.
int16_t ParkToolObject(int16_t object);

// For a container each child in order (recursively), else the object itself.
int16_t ForEachLeafUntil(int16_t object, LeafUntilProc proc, int16_t a, int16_t b);
// ForEachLeafUntil over every listed object of every layer, in layer order.
int16_t ForEachDocumentObjectUntil(LeafUntilProc proc, int16_t a, int16_t b);
