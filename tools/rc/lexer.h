// Splits the text of one file into tokens. Comments (// and /* */) are blanks;
// a backslash at the end of a line joins the next one.
#pragma once

#include <string>

#include "tools/rc/token.h"

class Lexer {
public:
    Lexer(const std::string& text, const std::string& file) : text_(text), file_(file) {}

    // Skips blanks and comments. With stopAtLineEnd the lexer stops before a line
    // end; otherwise it crosses line ends and answers whether it crossed one.
    bool skipBlanks(bool stopAtLineEnd);
    bool atEnd() const { return pos_ >= text_.size(); }
    bool atLineEnd() const { return atEnd() || text_[pos_] == '\n'; }
    char peekChar() const { return atEnd() ? '\0' : text_[pos_]; }
    void skipChar() { ++pos_; }

    // The token at the current position (not at a blank). Characters that the
    // script language does not use become Punct tokens, so that C declarations
    // in headers can be read past.
    Token lex();

    // The text up to the end of the line (for #include <name> and #error).
    std::string restOfLine();

    SourceLocation where() const { return SourceLocation{file_, line_}; }

    // In text that is read past (declarations in headers, branches not taken),
    // malformed numbers and strings are not errors.
    void setLenient(bool lenient) { lenient_ = lenient; }

private:
    Token lexNumberOrWord();
    Token lexString();
    Token lexCharLiteral();

    const std::string& text_;
    std::string file_;
    size_t pos_ = 0;
    int line_ = 1;
    bool lenient_ = false;
};
