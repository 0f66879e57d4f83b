// The text of an .INI file as lines, read and edited the way Windows reads and
// edits profiles: "[section]" lines open sections, "key=value" lines inside them
// hold entries, and lines beginning with ';' are comments. Names compare
// without regard to case; keys and values lose their surrounding blanks. The
// first of two same-named sections, or keys, is the one found. Edits touch only
// the lines they change, so comments, blank lines and order survive.
#pragma once

#include <string>
#include <vector>

// Files larger than this are refused: Windows 3.1 kept profiles far smaller,
// and reading further would only hold garbage in memory.
#define INI_MAX_BYTES (1 << 20)

struct IniText {
    std::vector<std::string> lines; // without their line ends
    bool crlf = true;               // the line end written back
};

// A missing file reads as empty. false when the file cannot be read or is too
// large.
bool IniRead(const std::string& hostPath, IniText* ini);
// Replaces the file through a temporary one beside it, keeping its
// permissions; a file without write permission is refused.
bool IniWrite(const std::string& hostPath, const IniText& ini);

// The value of key in section.
bool IniFindValue(const IniText& ini, const char* section, const char* key, std::string* value);
// The keys of section, in file order; false when there is no such section.
bool IniListKeys(const IniText& ini, const char* section, std::vector<std::string>* keys);

// Edits: each answers whether the text changed.
bool IniSetValue(IniText* ini, const char* section, const char* key, const char* value);
bool IniDeleteKey(IniText* ini, const char* section, const char* key);
bool IniDeleteSection(IniText* ini, const char* section);
