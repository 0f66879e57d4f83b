// Writing the active document as a native document, in Intel order (the
// layout is in document/native_format.h).
#pragma once

#include <cstdint>

#include "win/types.h"

// The location of the alert of a document whose object data the consistency
// check finds damaged when it is to be written.
constexpr int32_t kWriteHeapLocation = -11168;

// Writes the active document at the file's current position (callers pass a
// new or emptied file at 0): 0, or -1 as soon as a write or an allocation
// fails (the file is then incomplete). A document whose object data fail the
// consistency check is not written at all: -1 after the damage alert, with
// nothing written to the file. `scratch` is 80 bytes of the caller's
// for the 20 spray-shape handles while their slots hold sizes; whatever the
// result, the handles are back in the state and every layer keeps its list.
// Holding Ctrl writes no thumbnail; holding Alt turns compression off for
// this and every later save.
int16_t WriteDocument(int16_t file, void* scratch);

// Writes the u32 length and the bytes of a thumbnail block (a packed DIB in
// global memory, or 0 for none) and frees the block in every case: its
// length, or -1 when a write failed.
int32_t WriteThumbnailBlock(int16_t file, HGLOBAL thumbnail);

// Where WriteDocument takes its thumbnail from: the procedure answers a packed
// DIB of at most 110 pixels on its longer side in global memory (the writer
// frees it), or 0. Until one is set documents are written without.
typedef HGLOBAL (*DocumentThumbnailProc)();
void SetDocumentThumbnailProc(DocumentThumbnailProc proc);

// The program-wide compression switch (on at start-up).
bool NativeCompressionOn();
// Tests start each case with the switch as the program starts.
void ResetNativeCompression();
