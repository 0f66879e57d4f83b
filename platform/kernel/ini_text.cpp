#include "platform/kernel/ini_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/kernel/dos_path.h"

namespace {

struct Range {
    size_t header; // the "[section]" line
    size_t end;    // the next section's header, or the line count
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& text, size_t begin, size_t end)
{
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The name of a "[name]" line (a missing ']' ends the name at the line's end).
bool SectionNameOf(const std::string& line, std::string* name)
{
    size_t start = 0;
    while (start < line.size() && IsBlank(line[start]))
        ++start;
    if (start == line.size() || line[start] != '[')
        return false;
    size_t close = line.find(']', start + 1);
    *name = Trim(line, start + 1, close == std::string::npos ? line.size() : close);
    return true;
}

// The key and value of a "key=value" line; comments and lines without '=' are
// not entries.
bool EntryOf(const std::string& line, std::string* key, std::string* value)
{
    size_t start = 0;
    while (start < line.size() && IsBlank(line[start]))
        ++start;
    if (start == line.size() || line[start] == ';' || line[start] == '[')
        return false;
    size_t equals = line.find('=', start);
    if (equals == std::string::npos)
        return false;
    *key = Trim(line, start, equals);
    if (value)
        *value = Trim(line, equals + 1, line.size());
    return !key->empty();
}

// Names in the file lose their surrounding blanks, so the caller's do too:
// a value written under " name " is found again under the same name.
std::string TrimmedName(const char* name)
{
    std::string text(name);
    return Trim(text, 0, text.size());
}

bool FindSection(const IniText& ini, const char* section, Range* range)
{
    std::string name;
    const std::string wanted = TrimmedName(section);
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        if (!SectionNameOf(ini.lines[i], &name) || !DosNamesEqual(name.c_str(), wanted.c_str()))
            continue;
        size_t end = i + 1;
        while (end < ini.lines.size() && !SectionNameOf(ini.lines[end], &name))
            ++end;
        *range = Range{i, end};
        return true;
    }
    return false;
}

bool FindKey(const IniText& ini, const Range& range, const char* key, size_t* line,
             std::string* spelt, std::string* value)
{
    const std::string wanted = TrimmedName(key);
    for (size_t i = range.header + 1; i < range.end; ++i) {
        if (EntryOf(ini.lines[i], spelt, value) && DosNamesEqual(spelt->c_str(), wanted.c_str())) {
            *line = i;
            return true;
        }
    }
    return false;
}

bool ReadAll(int descriptor, std::string* text)
{
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INI_MAX_BYTES)
        return false;
    text->resize(size_t(info.st_size));
    size_t done = 0;
    while (done < text->size()) {
        ssize_t got = read(descriptor, text->data() + done, text->size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += size_t(got);
    }
    // The file may have shrunk since fstat; what was read is what it holds.
    text->resize(done);
    return true;
}

bool WriteAll(int descriptor, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t put = write(descriptor, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += size_t(put);
    }
    return true;
}

} // namespace

bool IniRead(const std::string& hostPath, IniText* ini)
{
    ini->lines.clear();
    ini->crlf = true;
    int descriptor = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT;
    std::string text;
    bool read = ReadAll(descriptor, &text);
    close(descriptor);
    if (!read)
        return false;
    size_t firstEnd = text.find('\n');
    if (firstEnd != std::string::npos)
        ini->crlf = firstEnd > 0 && text[firstEnd - 1] == '\r';
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        size_t cut = end;
        if (cut > start && text[cut - 1] == '\r')
            --cut;
        ini->lines.push_back(text.substr(start, cut - start));
        start = end + 1;
    }
    return true;
}

bool IniWrite(const std::string& hostPath, const IniText& ini)
{
    std::string text;
    for (const std::string& line : ini.lines) {
        text += line;
        text += ini.crlf ? "\r\n" : "\n";
    }
    // A read-only profile stays as it is; a writable one keeps its permissions.
    mode_t permissions = 0644;
    struct stat existing;
    if (stat(hostPath.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode) || !(existing.st_mode & S_IWUSR))
            return false;
        permissions = existing.st_mode & 07777;
    }
    std::string temporary = hostPath + ".XXXXXX";
    int descriptor = mkstemp(temporary.data());
    if (descriptor < 0)
        return false;
    bool written = WriteAll(descriptor, text);
    written = fchmod(descriptor, permissions) == 0 && written;
    written = close(descriptor) == 0 && written;
    if (!written || rename(temporary.c_str(), hostPath.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool IniFindValue(const IniText& ini, const char* section, const char* key, std::string* value)
{
    Range range;
    size_t line;
    std::string spelt;
    return FindSection(ini, section, &range) && FindKey(ini, range, key, &line, &spelt, value);
}

bool IniListKeys(const IniText& ini, const char* section, std::vector<std::string>* keys)
{
    Range range;
    if (!FindSection(ini, section, &range))
        return false;
    keys->clear();
    std::string key;
    for (size_t i = range.header + 1; i < range.end; ++i) {
        if (EntryOf(ini.lines[i], &key, nullptr))
            keys->push_back(key);
    }
    return true;
}

bool IniSetValue(IniText* ini, const char* section, const char* key, const char* value)
{
    Range range;
    if (!FindSection(*ini, section, &range)) {
        if (!ini->lines.empty() && !ini->lines.back().empty())
            ini->lines.push_back("");
        ini->lines.push_back(std::string("[") + section + "]");
        ini->lines.push_back(std::string(key) + "=" + value);
        return true;
    }
    size_t line;
    std::string spelt, old;
    if (FindKey(*ini, range, key, &line, &spelt, &old)) {
        if (old == value)
            return false;
        ini->lines[line] = spelt + "=" + value;
        return true;
    }
    // A new key goes after the section's last non-blank line.
    size_t at = range.end;
    while (at > range.header + 1 && Trim(ini->lines[at - 1], 0, ini->lines[at - 1].size()).empty())
        --at;
    ini->lines.insert(ini->lines.begin() + long(at), std::string(key) + "=" + value);
    return true;
}

bool IniDeleteKey(IniText* ini, const char* section, const char* key)
{
    Range range;
    size_t line;
    std::string spelt, value;
    if (!FindSection(*ini, section, &range) || !FindKey(*ini, range, key, &line, &spelt, &value))
        return false;
    ini->lines.erase(ini->lines.begin() + long(line));
    return true;
}

bool IniDeleteSection(IniText* ini, const char* section)
{
    Range range;
    if (!FindSection(*ini, section, &range))
        return false;
    ini->lines.erase(ini->lines.begin() + long(range.header), ini->lines.begin() + long(range.end));
    return true;
}
