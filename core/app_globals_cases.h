// The constant table behind AccessAppGlobal: one case per numbered program
// variable.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kAppGlobalCount = 349;
constexpr uint16_t kPointerSize = sizeof(void*);

enum class AppGlobalKind : uint8_t {
    value,   // the variable's bytes are copied
    address, // the variable's address is written
    pointer, // a value case that holds an address: pointer-sized
};

enum class AppGlobalPlace : uint8_t {
    program,  // program-wide storage
    document, // an offset into the active document block
};

struct AppGlobalCase {
    AppGlobalKind kind;
    AppGlobalPlace place;
    uint16_t size;       // bytes of a value case
    size_t offset;       // place document: offset into ActiveDocumentBlock
    uint8_t* program;    // place program: the variable's bytes
};

struct AppGlobalLocation {
    AppGlobalPlace place;
    size_t offset;
    uint8_t* program;
};

constexpr AppGlobalLocation DocumentPlace(size_t offset)
{
    return {AppGlobalPlace::document, offset, nullptr};
}

constexpr AppGlobalLocation ProgramPlace(uint8_t* bytes)
{
    return {AppGlobalPlace::program, 0, bytes};
}

constexpr AppGlobalCase ValueCase(uint16_t size, AppGlobalLocation at)
{
    return {AppGlobalKind::value, at.place, size, at.offset, at.program};
}

constexpr AppGlobalCase PointerCase(AppGlobalLocation at)
{
    return {AppGlobalKind::pointer, at.place, kPointerSize, at.offset, at.program};
}

constexpr AppGlobalCase AddressCase(AppGlobalLocation at)
{
    return {AppGlobalKind::address, at.place, kPointerSize, at.offset, at.program};
}

extern const AppGlobalCase kAppGlobalCases[kAppGlobalCount];
