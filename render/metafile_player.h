// The metafile player: metafile objects (kind 19) and the metafiles tools and
// the OLE library hand over are played record by record into the current
// port's DC, mapped into a window rectangle, with the program's own table of
// the GDI objects the metafile creates. Everything the metafile changes in the
// DC is undone afterwards.
//
// Metafiles come from documents and the clipboard, so every record size is
// checked against the metafile before the record is copied or played.
#pragma once

#include <cstdint>

#include "core/service_types.h"
#include "win/gdi.h"

constexpr uint32_t kPlaceableMetafileKey = 0x9AC6CDD7;
constexpr uint32_t kPlaceableHeaderSize = 22;

// PlayMetafileRecords' answers besides the callback's own nonzero values.
constexpr uint8_t kMetafilePlayed = 0;
constexpr uint8_t kMetafileNoRecordBuffer = 0xFF;
// A record that is shorter than a record header, runs past the end of the
// metafile or is longer than the header's largest record.
constexpr uint8_t kMetafileDamaged = 0xFE;

// MetafileRecordProc (core/service_types.h) is called for each record with
// the handle table (number of objects slots), the object counter and the
// caller's data; a nonzero answer stops playing.

// Plays bits (optionally preceded by the placeable header) on the current
// port's DC, the picture's viewport mapped to dest. The metafile's length is
// its header's; callers that know how many bytes they hold use
// PlayMetafileBytes, which never reads past them.
uint8_t PlayMetafileRecords(const void* bits, RECT* dest, MetafileRecordProc callback, int32_t data);
uint8_t PlayMetafileBytes(const void* bits, uint32_t size, RECT* dest, MetafileRecordProc callback,
                          int32_t data);

// The program's per-record player; always answers 0.
int16_t PlayOneMetafileRecord(METARECORD* record, HANDLETABLE* table, int16_t* counter, int16_t objects,
                              int32_t data);

// Plays a metafile on the port's DC into dest with PlayOneMetafileRecord,
// leaving the DC's window origin and extent, pen, brush, font and palette as
// they were.
void DrawMetafileInRect(const void* bits, RECT* dest);
void DrawMetafileBytesInRect(const void* bits, uint32_t size, RECT* dest);

// The fill of a metafile object.
void DrawMetafileObject(int16_t object);

// The metafile object turned into a temporary object by the metafile import
// tool ('wmft'); its id, or -1 when the tool is absent or memory fails.
int16_t ConvertMetafileThroughTool(int16_t object);

// The text and background colours of the last SETTEXTCOLOR and SETBKCOLOR
// records played; they persist between metafiles.
COLORREF RememberedMetafileTextColor();
COLORREF RememberedMetafileBkColor();
