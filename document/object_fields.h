// Per-field accessors of object records, the form in which tool modules and the
// shared libraries reach single fields. Each takes the ObjectId first; setters
// store and answer the value. An id outside the table reads as 0 and is never
// written.
#pragma once

#include <cstdint>

#include "win/types.h"

void GetObjectRect(int16_t id, RECT* out);
uint8_t GetObjectKind(int16_t id);
uint8_t SetObjectKind(int16_t id, uint8_t kind);
uint16_t GetObjectFlags(int16_t id);
uint16_t SetObjectFlags(int16_t id, uint16_t flags);
uint32_t GetObjectDataSize(int16_t id);
int16_t GetObjectWord26(int16_t id);
int16_t GetObjectWord28(int16_t id);
int16_t SetObjectWord30(int16_t id, int16_t value);
int16_t GetObjectParent(int16_t id);
int16_t GetObjectZIndex(int16_t id);
int16_t GetNextAttached(int16_t id);
int16_t SetNextAttached(int16_t id, int16_t next);
int16_t GetLinkedObject(int16_t id);
int16_t GetObjectRotation(int16_t id);
int32_t GetLinkOffsetA(int16_t id);
int32_t SetLinkOffsetA(int16_t id, int32_t value);
uint32_t GetObjectToolCode(int16_t id);
uint32_t SetObjectToolCode(int16_t id, uint32_t code);
// The three channels of an RGBColor.
void SetObjectForeRGB(int16_t id, const uint16_t* rgb);
void SetObjectBackRGB(int16_t id, const uint16_t* rgb);
