#include "core/app_globals.h"

#include <cstring>

#include "core/active_document.h"
#include "core/app_globals_cases.h"
#include "win/user.h"

namespace {

const AppGlobalCase* FindCase(int32_t index)
{
    if (index < 0 || index >= kAppGlobalCount)
        return nullptr;
    return &kAppGlobalCases[index];
}

uint8_t* CaseBytes(const AppGlobalCase& entry)
{
    if (entry.place == AppGlobalPlace::document)
        return reinterpret_cast<uint8_t*>(&ActiveDocument()) + entry.offset;
    return entry.program;
}

// The width a long wrapper moves for this case: 4 bytes, or a pointer's width
// for a variable that holds an address.
uint16_t LongWidth(const AppGlobalCase& entry)
{
    return entry.kind == AppGlobalKind::pointer ? kPointerSize : 4;
}

// Moves `width` bytes between the variable and value (the low bytes of a
// little-endian integer); false when the variable cannot take that width.
bool MoveWidth(int32_t index, void* value, uint16_t width, int16_t direction)
{
    const AppGlobalCase* entry = FindCase(index);
    if (entry == nullptr)
        return false;
    if (entry->kind == AppGlobalKind::address) {
        if (direction != kAppGlobalGet || width != kPointerSize)
            return false;
        uint8_t* address = CaseBytes(*entry);
        std::memcpy(value, &address, sizeof address);
        return true;
    }
    if (entry->size < width)
        return false;
    if (direction == kAppGlobalGet)
        std::memcpy(value, CaseBytes(*entry), width);
    else
        std::memcpy(CaseBytes(*entry), value, width);
    return true;
}

} // namespace

void AccessAppGlobal(int32_t index, void* buffer, int16_t direction)
{
    const AppGlobalCase* entry = FindCase(index);
    if (entry == nullptr) {
        MessageBeep(10);
        return;
    }
    if (buffer == nullptr)
        return;
    if (entry->kind == AppGlobalKind::address) {
        uint8_t* address = CaseBytes(*entry);
        std::memcpy(buffer, &address, sizeof address);
        return;
    }
    if (direction == kAppGlobalGet)
        std::memcpy(buffer, CaseBytes(*entry), entry->size);
    else
        std::memcpy(CaseBytes(*entry), buffer, entry->size);
}

uint8_t GetAppGlobalByte(int32_t index)
{
    uint8_t value = 0;
    MoveWidth(index, &value, 1, kAppGlobalGet);
    return value;
}

uint8_t SetAppGlobalByte(int32_t index, uint8_t value)
{
    return MoveWidth(index, &value, 1, kAppGlobalSet) ? value : 0;
}

int16_t GetAppGlobalShort(int32_t index)
{
    int16_t value = 0;
    MoveWidth(index, &value, 2, kAppGlobalGet);
    return value;
}

int16_t SetAppGlobalShort(int32_t index, int16_t value)
{
    return MoveWidth(index, &value, 2, kAppGlobalSet) ? value : 0;
}

intptr_t GetAppGlobalLong(int32_t index)
{
    const AppGlobalCase* entry = FindCase(index);
    if (entry == nullptr)
        return 0;
    if (entry->kind == AppGlobalKind::address || LongWidth(*entry) == kPointerSize) {
        intptr_t value = 0;
        MoveWidth(index, &value, kPointerSize, kAppGlobalGet);
        return value;
    }
    int32_t value = 0;
    MoveWidth(index, &value, 4, kAppGlobalGet);
    return value;
}

intptr_t SetAppGlobalLong(int32_t index, intptr_t value)
{
    const AppGlobalCase* entry = FindCase(index);
    if (entry == nullptr || entry->kind == AppGlobalKind::address)
        return 0;
    if (LongWidth(*entry) == kPointerSize)
        return MoveWidth(index, &value, kPointerSize, kAppGlobalSet) ? value : 0;
    int32_t narrow = static_cast<int32_t>(value);
    return MoveWidth(index, &narrow, 4, kAppGlobalSet) ? narrow : 0;
}

uint8_t* AppGlobalAddress(int32_t index)
{
    const AppGlobalCase* entry = FindCase(index);
    return entry != nullptr ? CaseBytes(*entry) : nullptr;
}

uint16_t AppGlobalSize(int32_t index)
{
    const AppGlobalCase* entry = FindCase(index);
    return entry != nullptr ? entry->size : 0;
}

bool IsAppGlobalAddressCase(int32_t index)
{
    const AppGlobalCase* entry = FindCase(index);
    return entry != nullptr && entry->kind == AppGlobalKind::address;
}
