// A compile error: the first fault in a script ends the compilation with
// "file:line: message". Thrown inside mrc only and caught in main().
#pragma once

#include <string>

struct SourceLocation {
    std::string file;
    int line = 0;
};

struct CompileError {
    SourceLocation where;
    std::string message;
};

[[noreturn]] inline void Fail(const SourceLocation& where, std::string message)
{
    throw CompileError{where, std::move(message)};
}
