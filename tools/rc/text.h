// Text of scripts: string literals decoded to Windows-1252 bytes.
#pragma once

#include <string>

#include "tools/rc/diagnostics.h"

// Decodes the inside of a string literal (between the quotes): "" stands for one
// quote, backslash escapes as in C (\n \t \r \a \\ \" \0oo \xhh). Scripts may be
// written in UTF-8 or in Windows-1252: a valid UTF-8 sequence becomes its
// Windows-1252 byte (an error when there is none), any other byte stays as it is.
std::string DecodeStringLiteral(const std::string& body, const SourceLocation& where);
