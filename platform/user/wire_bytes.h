// Internal to the platform: little-endian writing and checked reading of the
// bytes instances exchange. A reader never reads past its end: a short or
// oversized field fails the reader for good, and every later read answers
// zero or empty, so a decoder checks ok() once at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class WireWriter {
public:
    void U8(uint8_t value) { bytes_.push_back(value); }
    void U16(uint16_t value)
    {
        U8(static_cast<uint8_t>(value));
        U8(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value)
    {
        U16(static_cast<uint16_t>(value));
        U16(static_cast<uint16_t>(value >> 16));
    }
    void I16(int16_t value) { U16(static_cast<uint16_t>(value)); }
    // A length (u32) and the bytes.
    void Bytes(const void* data, size_t size)
    {
        U32(static_cast<uint32_t>(size));
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    }
    void Bytes(const std::vector<uint8_t>& data) { Bytes(data.data(), data.size()); }
    // A length (u16) and the characters, without terminator.
    void Text(const std::string& text)
    {
        size_t size = text.size() > 0xFFFF ? 0xFFFF : text.size();
        U16(static_cast<uint16_t>(size));
        bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(size));
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t>& bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class WireReader {
public:
    WireReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit WireReader(const std::vector<uint8_t>& data) : data_(data.data()), size_(data.size()) {}

    uint8_t U8()
    {
        if (!Have(1))
            return 0;
        return data_[at_++];
    }
    uint16_t U16()
    {
        if (!Have(2))
            return 0;
        uint16_t value = static_cast<uint16_t>(data_[at_] | data_[at_ + 1] << 8);
        at_ += 2;
        return value;
    }
    uint32_t U32()
    {
        uint32_t low = U16();
        uint32_t high = U16();
        return ok_ ? (low | high << 16) : 0;
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    // At most `limit` bytes; a longer field fails the reader.
    std::vector<uint8_t> Bytes(size_t limit)
    {
        uint32_t size = U32();
        if (!ok_ || size > limit || !Have(size)) {
            ok_ = false;
            return {};
        }
        std::vector<uint8_t> out(data_ + at_, data_ + at_ + size);
        at_ += size;
        return out;
    }
    // At most `limit` characters, none of them NUL.
    std::string Text(size_t limit)
    {
        uint16_t size = U16();
        if (!ok_ || size > limit || !Have(size)) {
            ok_ = false;
            return {};
        }
        std::string out(reinterpret_cast<const char*>(data_ + at_), size);
        at_ += size;
        if (out.find('\0') != std::string::npos) {
            ok_ = false;
            return {};
        }
        return out;
    }
    bool ok() const { return ok_; }
    bool AtEnd() const { return ok_ && at_ == size_; }
    void Fail() { ok_ = false; }

private:
    bool Have(size_t count)
    {
        if (!ok_ || size_ - at_ < count) {
            ok_ = false;
            return false;
        }
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool ok_ = true;
};
