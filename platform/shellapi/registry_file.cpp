// The registration database file: a header line, then one line per key in
// tree order, "K path" or "V path<TAB>value", names joined by '\'. In a value
// '\' is written "\\", a line break "\n", a tab "\t" and a carriage return "\r".
// The file is read as outside bytes: a line that does not parse is skipped.
#include <strings.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/kernel/windows_directory.h"
#include "platform/shellapi/registry_tree.h"

static constexpr const char* kFileName = "REGDB.TXT";
static constexpr const char* kHeader = "winplat registration database 1";
static constexpr size_t kMaxFileBytes = 16u << 20;

static std::unique_ptr<RegistryKey> root;
static std::string rootFile;  // the file the tree was read from

static std::string FilePath()
{
    std::string directory;
    if (!WindowsDirectoryPath(&directory))
        return {};
    return directory + "/" + kFileName;
}

static std::string Escape(const std::string& value)
{
    std::string out;
    for (char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c; break;
        }
    }
    return out;
}

static bool Unescape(const std::string& text, std::string* value)
{
    value->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0')
            return false;
        if (text[i] != '\\') {
            *value += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\': *value += '\\'; break;
        case 'n': *value += '\n'; break;
        case 'r': *value += '\r'; break;
        case 't': *value += '\t'; break;
        default: return false;
        }
    }
    return true;
}

static bool IsValidName(const std::string& name)
{
    if (name.empty())
        return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == '\\')
            return false;
    }
    return true;
}

static RegistryKey* FindOrAddChild(RegistryKey* key, const std::string& name)
{
    for (auto& child : key->children) {
        if (strcasecmp(child->name.c_str(), name.c_str()) == 0)
            return child.get();
    }
    key->children.push_back(std::make_unique<RegistryKey>());
    key->children.back()->name = name;
    return key->children.back().get();
}

// A path of valid names gives its key, made as needed; anything else nullptr
// and nothing made.
static RegistryKey* KeyForPath(RegistryKey* rootKey, const std::string& path)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        names.push_back(path.substr(start, end - start));
        if (!IsValidName(names.back()))
            return nullptr;
        start = end + 1;
    }
    RegistryKey* key = rootKey;
    for (const std::string& name : names)
        key = FindOrAddChild(key, name);
    return key;
}

void RegistryParse(const std::string& text, RegistryKey* rootKey)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader)
        return;
    while (std::getline(in, line)) {
        if (line.size() < 3 || line[1] != ' ')
            continue;
        std::string rest = line.substr(2);
        if (line[0] == 'K') {
            KeyForPath(rootKey, rest);
        } else if (line[0] == 'V') {
            size_t tab = rest.find('\t');
            std::string value;
            if (tab == std::string::npos || !Unescape(rest.substr(tab + 1), &value))
                continue;
            if (RegistryKey* key = KeyForPath(rootKey, rest.substr(0, tab)))
                key->value = value;
        }
    }
}

static void FormatKey(const RegistryKey& key, const std::string& path, std::string* out)
{
    if (key.value.empty())
        *out += "K " + path + "\n";
    else
        *out += "V " + path + "\t" + Escape(key.value) + "\n";
    for (const auto& child : key.children)
        FormatKey(*child, path + "\\" + child->name, out);
}

std::string RegistryFormat(const RegistryKey& rootKey)
{
    std::string out = std::string(kHeader) + "\n";
    for (const auto& child : rootKey.children)
        FormatKey(*child, child->name, &out);
    return out;
}

static std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string text;
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        if (text.size() > kMaxFileBytes)
            return {};
    }
    return text;
}

RegistryKey* RegistryRoot()
{
    std::string path = FilePath();
    if (path.empty())
        return nullptr;
    if (root && path == rootFile)
        return root.get();
    root = std::make_unique<RegistryKey>();
    rootFile = path;
    RegistryParse(ReadFile(path), root.get());
    return root.get();
}

bool RegistrySave()
{
    if (!root || rootFile.empty())
        return false;
    std::string temporary = rootFile + ".tmp";
    std::string text = RegistryFormat(*root);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            out.close();
            unlink(temporary.c_str());
            return false;
        }
    }
    if (rename(temporary.c_str(), rootFile.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

void RegistryForget()
{
    root.reset();
    rootFile.clear();
}
