// The tokens of a preprocessed script.
#pragma once

#include <cstdint>
#include <string>

#include "tools/rc/diagnostics.h"

enum class TokenKind {
    End,    // end of the script
    Number, // value, isLong
    String, // bytes: the literal's contents in Windows-1252
    Word,   // text: a name, keyword or unquoted file name
    Punct,  // text: one of , | ( ) + - * / % ~ & ^ ! < > << >> { }
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    uint32_t value = 0;
    bool isLong = false;
    SourceLocation where;

    bool isWord(const char* word) const;        // a Word equal to word, ignoring case
    bool isPunct(const char* punct) const;
};
