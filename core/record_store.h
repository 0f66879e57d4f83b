// The keyed record store: small named blocks of data keyed by a creator code, a
// type code and a 16-bit id, kept as an index of 64-byte entries and one data
// heap holding every record's bytes back to back.
//
// Two stores exist. Set A holds the program's settings (saved as the settings
// file); set B holds the private records of the active document (saved inside
// the native document and swapped with the document's state). Every operation
// has an App form on set A and a Doc form on set B, which run the same code.
//
// Records of one (creator, type) form a circular doubly linked chain through
// their entries, with positions 1, 2, 3 ... along it. A record's data are handed
// out through a cached handle that belongs to the store: a Get hands the same
// handle out again, until the caller detaches it (keeps it), releases it (the
// store disposes it) or removes the record through it. Changing the bytes of a
// cached handle does not change the stored record.
#pragma once

#include <cstdint>

#include "core/four_char_code.h"
#include "core/memory.h"

constexpr int32_t kRecordStoreEntrySize = 64;
constexpr int kRecordNameSize = 28; // NUL included: names keep at most 27 characters

// One index entry, as stored (little-endian, 64 bytes):
//   +0 creator (0 in a free entry)   +4 type ('ZEPH' in a free entry)
//   +8 id (s16)   +10 name[28]   +38 heap offset   +42 length
//   +46 cached handle (meaningless on disk)   +50 next   +54 previous
//   +58 position from 1 (0 in a free entry)   +60 four reserved bytes (zero)
struct RecordStoreEntry {
    FourCharCode creator;
    FourCharCode type;
    int16_t id;
    char name[kRecordNameSize];
    uint32_t offset;
    uint32_t length;
    Handle cachedHandle;
    uint32_t next;
    uint32_t previous;
    uint16_t position;
};

void ReadRecordStoreEntry(const uint8_t* bytes, RecordStoreEntry* entry);
void WriteRecordStoreEntry(const RecordStoreEntry& entry, uint8_t* bytes);

// Set A: the program's settings store.
struct AppRecordStore {
    Handle index;       // 0: the store is empty
    Handle heap;
    uint32_t live;      // records
    uint32_t allocated; // entries of the index, free ones included
};

// Set B: the active document's store, with the 16-bit counts the document
// keeps. The document layer loads and saves these four values when it makes a
// document active, and sets them to 0 when there is none.
struct DocRecordStore {
    Handle index;
    Handle heap;
    int16_t live;
    int16_t allocated;
};

AppRecordStore& TheAppRecordStore();
DocRecordStore& TheDocRecordStore();

// TRUE when an index of `allocated` entries with `live` records and a heap of
// `heapLength` bytes form a sound store: every record's bytes lie inside the
// heap, no two entries' bytes overlap, every name is terminated, and the records
// of each (creator, type) form exactly one chain with positions 1, 2, 3 ...
// Cached-handle fields are not looked at. Stores read from files are checked
// with this before use.
BOOL RecordStoreIsSound(const uint8_t* index, uint32_t allocated, uint32_t live, uint32_t heapLength);

// Record-store errors, as RecordStoreError answers them.
constexpr int16_t kRecordStoreOk = 0;
constexpr int16_t kRecordStoreNotFound = 1; // empty store, no such record, missing argument
constexpr int16_t kRecordStoreNoMemory = 2;

// The error of the last operation.
int16_t RecordStoreError();

// Adds a copy of the handle's bytes; the handle becomes the record's cached
// handle. id 0 picks one with UniqueRecordId. A name longer than 27 characters
// is cut. 1 added, 0 failed (the store is then unchanged).
int16_t AddAppRecord(FourCharCode creator, FourCharCode type, Handle data, int16_t id, const char* name);
int16_t AddDocRecord(FourCharCode creator, FourCharCode type, Handle data, int16_t id, const char* name);

// The record with the id (when id is not 0) or the exact name; exactly one of
// the two is given. Answers its cached handle (made when there is none), or 0.
Handle GetAppRecord(FourCharCode creator, FourCharCode type, int16_t id, const char* name);
Handle GetDocRecord(FourCharCode creator, FourCharCode type, int16_t id, const char* name);

// The record at a position of its type, from 1.
Handle GetIndAppRecord(FourCharCode creator, FourCharCode type, int16_t position);
Handle GetIndDocRecord(FourCharCode creator, FourCharCode type, int16_t position);

int32_t CountAppRecords(FourCharCode creator, FourCharCode type);
int32_t CountDocRecords(FourCharCode creator, FourCharCode type);

// The id of the first record with the name; 0 when none.
int16_t GetAppRecordId(FourCharCode creator, FourCharCode type, const char* name);
int16_t GetDocRecordId(FourCharCode creator, FourCharCode type, const char* name);

// Copies the name of the record with the id into name (28 bytes); 1 when the
// record was found with a non-empty name (the buffer is left alone otherwise).
int16_t GetAppRecordName(FourCharCode creator, FourCharCode type, int16_t id, char* name);
int16_t GetDocRecordName(FourCharCode creator, FourCharCode type, int16_t id, char* name);

// The name of the record at a position, or "" when there is none.
void GetIndAppRecordName(FourCharCode creator, FourCharCode type, int16_t position, char* name);
void GetIndDocRecordName(FourCharCode creator, FourCharCode type, int16_t position, char* name);

// The length of the record with the id; 0 when none.
int32_t GetDocRecordSize(FourCharCode creator, FourCharCode type, int16_t id);

// The identity of the record whose cached handle this is; any output may be
// null. 1 found, 0 not.
int16_t GetAppRecordInfo(Handle data, FourCharCode* creator, FourCharCode* type, int16_t* id, char* name);
int16_t GetDocRecordInfo(Handle data, FourCharCode* creator, FourCharCode* type, int16_t* id, char* name);

// Sets the id and the name (cut to 27 characters; null is "") of the record
// whose cached handle this is. 1 found, 0 not.
int16_t SetDocRecordInfo(Handle data, int16_t id, const char* name);

// Removes the record whose cached handle this is; the caller keeps the handle.
// The store is compacted afterwards. 1 removed, 0 not.
int16_t RemoveAppRecord(Handle data);
int16_t RemoveDocRecord(Handle data);

// Removes every record of the type. 0, or the error of the last failure.
int16_t RemoveAllAppRecords(FourCharCode creator, FourCharCode type);
int16_t RemoveAllDocRecords(FourCharCode creator, FourCharCode type);

// Adds a copy of every record of (creator, type) under (newCreator, newType)
// with the same id and name. The source records, and any cached handles they
// have, stay as they were. 0, or the error of the last failure.
int16_t CopyAppRecordsAsType(FourCharCode creator, FourCharCode type, FourCharCode newCreator,
                             FourCharCode newType);
int16_t CopyDocRecordsAsType(FourCharCode creator, FourCharCode type, FourCharCode newCreator,
                             FourCharCode newType);

// Forgets the handle as a cached handle and disposes it in any case; 1 when it
// was a cached handle.
int16_t ReleaseAppRecord(Handle data);
int16_t ReleaseDocRecord(Handle data);

// Forgets the handle as a cached handle (the caller keeps it); 1 when it was one.
int16_t DetachAppRecord(Handle data);
int16_t DetachDocRecord(Handle data);

// Disposes and forgets every cached handle of the store.
void FlushAppRecordHandles();
void FlushDocRecordHandles();

// An id for a new record of (creator, type) in the store used last, drawn at
// random from 0 to 32,766 until no record of the type has it. A store without
// records accepts the first draw; a store without records of the type answers
// -1 (error 1).
int16_t UniqueRecordId(FourCharCode creator, FourCharCode type);

// Tests only: restarts the id generator from a known seed. The generator is
// otherwise seeded once from the clock at its first draw.
void SeedRecordIdGenerator(uint32_t seed);
