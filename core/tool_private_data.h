// Tool private data: a block of bytes a tool keeps in the active document, in
// a hidden object of kind 59 that carries the tool's code and belongs to no
// layer (never drawn, selected or hit), so that it is saved, read and undone
// with the document. One such object per tool code and document.
#pragma once

#include <cstdint>

#include "core/memory.h"

// Service 423: the tool's data object (the highest id first, down to 2); -1
// when there is none or no document is open.
int16_t FindToolDataObject(uint32_t code);
// The tool's data object, made on first use; -1 without a document or when no
// object number is free.
int16_t GetOrCreateToolDataObject(uint32_t code);
// Service 755: copies the first `size` stored bytes (size 0: all of them,
// after resizing *handle to hold them) into *handle. 0 copied, 1 failed.
int16_t GetToolDataHandle(uint32_t code, Handle* handle, int32_t size);
// Service 420: stores `size` bytes. Data already longer keeps its length (only
// the first bytes change); identical bytes leave the document unmodified.
// 0 stored, 1 failed (the stored data is then unchanged).
int16_t SetToolDataPtr(uint32_t code, const void* source, int32_t size);
// Service 754: as SetToolDataPtr with a handle's bytes (size 0: all of them).
int16_t SetToolDataHandle(uint32_t code, Handle handle, int32_t size);
