// What the file command files share among themselves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

constexpr unsigned kProgramNameString = 7003;

// The record tools get with the file messages (74 bytes).
#pragma pack(push, 1)
struct FileIoRecord {
    uint16_t unused;
    uint32_t typeCode;    // the file type's code (import and export only)
    int16_t file;
    int16_t sameFile;     // the same handle (export only)
    char path[64];        // cut to 63 characters
};
#pragma pack(pop)
static_assert(sizeof(FileIoRecord) == 74, "FileIoRecord is 74 bytes");

// Tool messages around file reads and writes, to the tool of variable 191.
constexpr int32_t kToolMsgAfterWrite = 86;
constexpr int32_t kToolMsgBeforeRead = 87;
constexpr int32_t kToolMsgAfterRead = 89;
constexpr int32_t kToolMsgBeforeWrite = 110;

int16_t LoadProgramString(unsigned id, char* out, int size);
// Builds the file-type lists when nothing has built them yet.
void EnsureFileTypeLists();
void FillFileIoRecord(FileIoRecord* record, const char* path, int16_t file);
void SendFileToolMessage(int32_t message, void* data, FileIoRecord* record);
// The window's index in the document-window table, -1 when absent.
int16_t FindDocumentEntry(HWND window);
// Takes the window's entry out (later ones move down) and lowers the count.
void RemoveDocumentEntry(HWND window);
void FormatDocumentTitle(char* out, size_t size, const char* name, int16_t copy, const char* typeName);
void SetLastOpenType(int32_t type);
