#include "tools/rc/output.h"

#include <cstdio>

namespace {

std::string CStringLiteral(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c >= 0x20 && c < 0x7F && c != '?') {
            out.push_back(static_cast<char>(c));
        } else {
            char escape[8];
            snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
        }
    }
    return out + "\"";
}

std::string KeyInitializer(const ResourceKey& key)
{
    if (key.id != 0)
        return "{ " + std::to_string(key.id) + ", nullptr }";
    return "{ 0, " + CStringLiteral(key.text) + " }";
}

void AppendBytes(std::string& out, const std::string& name, const std::vector<uint8_t>& data)
{
    out += "const BYTE " + name + "[] = {";
    for (size_t i = 0; i < data.size(); ++i) {
        if (i % 16 == 0)
            out += "\n   ";
        char byte[8];
        snprintf(byte, sizeof byte, " 0x%02X,", data[i]);
        out += byte;
    }
    out += "\n};\n\n";
}

std::string EscapeForMake(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\')
            out.push_back('\\');
        if (c == '$')
            out.push_back('$');
        out.push_back(c);
    }
    return out;
}

} // namespace

std::string ResourceDirectorySource(const std::string& scriptName, const std::vector<CompiledResource>& resources)
{
    std::string out;
    out += "// Made by mrc from " + scriptName + ": the module's resource directory. Do not edit.\n";
    out += "#include \"win/module.h\"\n\nnamespace {\n\n";
    for (size_t i = 0; i < resources.size(); ++i) {
        if (!resources[i].data.empty())
            AppendBytes(out, "kData" + std::to_string(i), resources[i].data);
    }
    if (!resources.empty()) {
        out += "const WinplatResource kResources[] = {\n";
        for (size_t i = 0; i < resources.size(); ++i) {
            const CompiledResource& resource = resources[i];
            char flags[16];
            snprintf(flags, sizeof flags, "0x%04X", resource.memoryFlags);
            std::string data = resource.data.empty() ? "nullptr" : "kData" + std::to_string(i);
            out += "    { " + KeyInitializer(resource.type) + ", " + KeyInitializer(resource.name) + ", " + flags
                + ", 0, " + data + ", " + std::to_string(resource.data.size()) + " },\n";
        }
        out += "};\n\n";
    }
    out += "const WinplatResourceDirectory kDirectory = {\n";
    out += "    WINPLAT_RESOURCE_DIRECTORY_MAGIC, WINPLAT_MODULE_ABI, " + std::to_string(resources.size()) + ", "
        + (resources.empty() ? "nullptr" : "kResources") + ",\n};\n\n";
    out += "} // namespace\n\n";
    out += "extern \"C\" WINPLAT_MODULE_VISIBLE const WinplatResourceDirectory* winplat_resource_directory()\n";
    out += "{\n    return &kDirectory;\n}\n";
    return out;
}

std::string DependencyRule(const std::string& target, const std::vector<std::string>& files)
{
    std::string out = EscapeForMake(target) + ":";
    for (const std::string& file : files)
        out += " \\\n  " + EscapeForMake(file);
    return out + "\n";
}
