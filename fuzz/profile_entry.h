// Fuzz entry of the profile calls: the input is a whole private profile (an
// .INI file made by any editor). Every query answers inside its buffer,
// terminated, with a count that agrees with what it wrote; the key list of a
// section is a run of terminated names; a value written reads back as written
// and leaves every other section readable.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "win/profile.h"

namespace fuzz {

constexpr char kProfileCanary = '\x5A';

// A query into a buffer of `size` bytes with guard bytes after it: the answer
// stays inside and is terminated within it.
inline std::string QueryProfile(const char* section, const char* key, int size, const std::string& path)
{
    std::vector<char> buffer(static_cast<size_t>(size) + 8, kProfileCanary);
    int count = GetPrivateProfileString(section, key, "d", buffer.data(), size, path.c_str());
    Check(count >= 0 && (size == 0 || count < size), "profile count past its buffer");
    for (size_t i = static_cast<size_t>(size); i < buffer.size(); ++i)
        Check(buffer[i] == kProfileCanary, "profile answer wrote past its buffer");
    if (size == 0)
        return {};
    Check(buffer[static_cast<size_t>(count)] == '\0', "profile answer not terminated at its count");
    if (key == nullptr)
        return std::string(buffer.data(), static_cast<size_t>(count));  // names, each ended by a NUL
    return std::string(buffer.data());
}

// The section names of the file as its lines give them ("[name]").
inline std::vector<std::string> ProfileSections(const uint8_t* data, size_t size)
{
    std::vector<std::string> names;
    size_t at = 0;
    while (at < size && names.size() < 16) {
        size_t end = at;
        while (end < size && data[end] != '\n')
            ++end;
        if (end > at + 1 && data[at] == '[') {
            size_t close = at + 1;
            while (close < end && data[close] != ']')
                ++close;
            if (close < end)
                names.emplace_back(reinterpret_cast<const char*>(data + at + 1), close - at - 1);
        }
        at = end + 1;
    }
    return names;
}

inline int RunProfile(const uint8_t* data, size_t size)
{
    const std::string path = WriteScratch("FUZZPROF.INI", data, size);
    std::vector<std::string> sections = ProfileSections(data, size);
    sections.push_back("windows");
    for (const std::string& section : sections) {
        if (section.find('\0') != std::string::npos)
            continue;
        std::string keys = QueryProfile(section.c_str(), nullptr, 512, path);
        QueryProfile(section.c_str(), nullptr, 3, path);
        // Every listed key answers, into a large buffer and a tiny one.
        for (size_t start = 0, n = 0; start < keys.size() && n < 16; ++n) {
            size_t end = keys.find('\0', start);
            if (end == std::string::npos)
                end = keys.size();
            std::string key = keys.substr(start, end - start);
            start = end + 1;
            if (key.empty())
                continue;
            QueryProfile(section.c_str(), key.c_str(), 256, path);
            QueryProfile(section.c_str(), key.c_str(), 1, path);
            QueryProfile(section.c_str(), key.c_str(), 2, path);
            GetPrivateProfileInt(section.c_str(), key.c_str(), 7, path.c_str());
        }
    }
    // A value written reads back as written, and the file stays readable.
    Check(WritePrivateProfileString("Fuzz Written", "Key", "Value 1", path.c_str()) != FALSE, "profile not written");
    Check(QueryProfile("fuzz written", "KEY", 64, path) == "Value 1", "written value not read back");
    // A name that would break the file's lines is refused; others are written.
    auto printable = [](const std::string& name) {
        for (unsigned char c : name) {
            if (c < ' ')
                return false;
        }
        return true;
    };
    if (!sections.empty() && printable(sections.front())) {
        Check(WritePrivateProfileString(sections.front().c_str(), "FuzzKey", "2", path.c_str()) != FALSE,
              "profile section not written");
        Check(GetPrivateProfileInt(sections.front().c_str(), "fuzzkey", 0, path.c_str()) == 2,
              "written number not read back");
    }
    return 0;
}

} // namespace fuzz
