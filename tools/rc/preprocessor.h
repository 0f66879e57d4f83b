// The preprocessor: reads a script and the files it includes into one token
// list. It honours #include, #define (names with a value; function-like macros
// are recorded but may not be used), #undef, #if, #ifdef, #ifndef, #elif,
// #else, #endif, #error, and ignores #pragma. In included files that are not
// scripts (.h and the like) only the directives count: declarations are skipped.
#pragma once

#include <string>
#include <vector>

#include "tools/rc/token.h"

struct PreprocessedScript {
    std::vector<Token> tokens;
    std::vector<std::string> includedFiles; // every file read, the script first
};

PreprocessedScript Preprocess(const std::string& scriptPath, const std::vector<std::string>& includeDirs);

// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* contents);
