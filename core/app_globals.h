// The numbered program variables (0-348): outside code reads and changes
// program state by number through AccessAppGlobal (service 5) and its typed
// wrappers. A value case copies the variable's bytes; an address case writes
// the variable's address (pointer-sized). Variables that hold pointers are
// pointer-sized too.
#pragma once

#include <cstdint>

constexpr int16_t kAppGlobalGet = 0;
constexpr int16_t kAppGlobalSet = 1;

// Program variables named elsewhere in the program.
constexpr int32_t kAppGlobalToolCount = 27;
constexpr int32_t kAppGlobalTextAttributes = 8;
constexpr int32_t kAppGlobalArrowStyleTable = 173;
constexpr int32_t kAppGlobalFrameWindow = 257;
constexpr int32_t kAppGlobalDrawPort = 259;
constexpr int32_t kAppGlobalPortProcs = 260;
constexpr int32_t kAppGlobalDocumentState = 262;
constexpr int32_t kAppGlobalMemoryResult = 266;

// Direction 0 copies the variable into buffer, nonzero copies buffer into it;
// an address case writes the address whatever the direction. An index outside
// 0-348 or a null buffer copies nothing.
void AccessAppGlobal(int32_t index, void* buffer, int16_t direction);

// Typed wrappers, each moving exactly its own width (the long ones a pointer's
// width for a variable that holds an address). A variable narrower than the
// wrapper is refused: nothing moves and the answer is 0.
uint8_t GetAppGlobalByte(int32_t index);
uint8_t SetAppGlobalByte(int32_t index, uint8_t value);
int16_t GetAppGlobalShort(int32_t index);
int16_t SetAppGlobalShort(int32_t index, int16_t value);
intptr_t GetAppGlobalLong(int32_t index);
intptr_t SetAppGlobalLong(int32_t index, intptr_t value);

// The bytes of a variable (a value case's bytes, an address case's target) and
// its size, null and 0 for a bad index. For the program's own modules.
uint8_t* AppGlobalAddress(int32_t index);
uint16_t AppGlobalSize(int32_t index);
bool IsAppGlobalAddressCase(int32_t index);
