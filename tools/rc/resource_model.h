// What a script compiles to: a list of resources, each in its Win16 binary form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/rc/diagnostics.h"

// Predefined resource types, as numbered in Win16 resource tables.
enum : uint16_t {
    kTypeCursor = 1,
    kTypeBitmap = 2,
    kTypeIcon = 3,
    kTypeMenu = 4,
    kTypeDialog = 5,
    kTypeString = 6,
    kTypeAccelerator = 9,
    kTypeRcData = 10,
    kTypeGroupCursor = 12,
    kTypeGroupIcon = 14,
};

// Memory options as Win16 stores them in a resource's flags.
enum : uint16_t {
    kMemoryMoveable = 0x0010,
    kMemoryPure = 0x0020,
    kMemoryPreload = 0x0040,
    kMemoryDiscardable = 0x1000,
    kMemoryDefault = kMemoryMoveable | kMemoryPure | kMemoryDiscardable,
};

// A type or name: a number (id != 0) or a string (id == 0).
struct ResourceKey {
    uint16_t id = 0;
    std::string text;

    static ResourceKey Number(uint16_t id) { return ResourceKey{id, {}}; }
    static ResourceKey Text(std::string text) { return ResourceKey{0, std::move(text)}; }
    bool sameAs(const ResourceKey& other) const; // strings compared without regard to case
    std::string describe() const;
};

struct CompiledResource {
    ResourceKey type;
    ResourceKey name;
    uint16_t memoryFlags = kMemoryDefault;
    std::vector<uint8_t> data;
    SourceLocation where;
};

// Little-endian writing into a resource's bytes.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>* out) : out_(out) {}

    void byte(uint32_t value) { out_->push_back(static_cast<uint8_t>(value)); }
    void word(uint32_t value)
    {
        byte(value);
        byte(value >> 8);
    }
    void dword(uint32_t value)
    {
        word(value);
        word(value >> 16);
    }
    void bytes(const std::string& text) { out_->insert(out_->end(), text.begin(), text.end()); }
    void bytes(const uint8_t* data, size_t size) { out_->insert(out_->end(), data, data + size); }
    // The text and its terminating NUL.
    void cString(const std::string& text)
    {
        bytes(text);
        byte(0);
    }
    size_t size() const { return out_->size(); }
    // ORs bits into the byte already written at offset.
    void setBits(size_t offset, uint8_t bits) { (*out_)[offset] |= bits; }

private:
    std::vector<uint8_t>* out_;
};
