// STRINGTABLE: strings are stored in blocks of sixteen. Block n (named n, type
// RT_STRING) holds strings (n - 1) * 16 .. n * 16 - 1, each as a length byte
// followed by its Windows-1252 bytes; an absent string has length 0.
#include "tools/rc/parser.h"

namespace {

const size_t kMaxStringLength = 255;

} // namespace

void ParseStringTable(ScriptParser& parser)
{
    uint16_t flags = parser.memoryOptions(kMemoryDefault);
    parser.expectBegin("STRINGTABLE");
    while (!parser.acceptEnd("STRINGTABLE")) {
        SourceLocation where = parser.cursor().where();
        uint16_t id = parser.word("string id");
        parser.acceptComma();
        std::string text = parser.quoted("string");
        if (text.size() > kMaxStringLength)
            Fail(where, "string " + std::to_string(id) + " is longer than 255 bytes");
        auto& strings = parser.strings();
        auto existing = strings.find(id);
        if (existing != strings.end())
            Fail(where, "string " + std::to_string(id) + " is already defined at line "
                     + std::to_string(existing->second.where.line));
        strings[id] = ScriptParser::StringEntry{text, where};
        parser.stringBlockFlags().emplace(static_cast<uint16_t>(id >> 4), flags);
    }
}

std::vector<CompiledResource> BuildStringBlocks(ScriptParser& parser)
{
    std::vector<CompiledResource> blocks;
    const auto& strings = parser.strings();
    for (const auto& [block, flags] : parser.stringBlockFlags()) {
        CompiledResource resource;
        resource.type = ResourceKey::Number(kTypeString);
        resource.name = ResourceKey::Number(static_cast<uint16_t>(block + 1));
        resource.memoryFlags = flags;
        ByteWriter out(&resource.data);
        for (uint32_t slot = 0; slot < 16; ++slot) {
            auto found = strings.find(static_cast<uint16_t>(block * 16 + slot));
            if (found == strings.end()) {
                out.byte(0);
                continue;
            }
            if (resource.where.line == 0)
                resource.where = found->second.where;
            out.byte(static_cast<uint32_t>(found->second.text.size()));
            out.bytes(found->second.text);
        }
        blocks.push_back(std::move(resource));
    }
    return blocks;
}
