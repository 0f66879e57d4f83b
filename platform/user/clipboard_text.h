// Internal to USER: clipboard text between Windows-1252 with CR LF line ends
// and the desktop's UTF-8 with LF.
#pragma once

#include <string>

std::string ClipboardTextToUtf8(const std::string& ansi);
// Characters Windows-1252 lacks become '?'; malformed UTF-8 bytes too.
std::string ClipboardTextFromUtf8(const std::string& utf8);
