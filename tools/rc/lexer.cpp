#include "tools/rc/lexer.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "tools/rc/text.h"

namespace {

bool IsWordStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '\\';
}

// A bare file name may hold '/', so '/' between names needs blanks to divide.
bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '\\' || c == '/';
}

// Parses a C number with optional U and L suffixes. Answers false when the text
// is not one or does not fit 32 bits.
bool ParseNumber(const std::string& text, uint32_t* value, bool* isLong)
{
    size_t end = text.size();
    *isLong = false;
    while (end > 0 && (text[end - 1] == 'L' || text[end - 1] == 'l' || text[end - 1] == 'U'
                       || text[end - 1] == 'u')) {
        if (text[end - 1] == 'L' || text[end - 1] == 'l')
            *isLong = true;
        --end;
    }
    std::string digits = text.substr(0, end);
    if (digits.empty())
        return false;
    int base = 10;
    size_t start = 0;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        start = 2;
    } else if (digits.size() > 1 && digits[0] == '0') {
        base = 8;
        start = 1;
    }
    unsigned long long result = 0;
    for (size_t i = start; i < digits.size(); ++i) {
        char c = digits[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        if (digit >= base)
            return false;
        result = result * base + digit;
        if (result > 0xFFFFFFFFULL)
            return false;
    }
    *value = static_cast<uint32_t>(result);
    return true;
}

} // namespace

bool Lexer::skipBlanks(bool stopAtLineEnd)
{
    bool crossed = false;
    while (!atEnd()) {
        char c = text_[pos_];
        if (c == '\n') {
            if (stopAtLineEnd)
                return crossed;
            crossed = true;
            ++line_;
            ++pos_;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++pos_;
        } else if (c == '\\' && pos_ + 1 < text_.size()
                   && (text_[pos_ + 1] == '\n'
                       || (text_[pos_ + 1] == '\r' && pos_ + 2 < text_.size() && text_[pos_ + 2] == '\n'))) {
            pos_ += text_[pos_ + 1] == '\n' ? 2 : 3;
            ++line_;
        } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
            while (!atEnd() && text_[pos_] != '\n')
                ++pos_;
        } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
            SourceLocation start = where();
            pos_ += 2;
            while (true) {
                if (atEnd())
                    Fail(start, "comment is not closed");
                if (text_[pos_] == '*' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                    pos_ += 2;
                    break;
                }
                if (text_[pos_] == '\n') {
                    ++line_;
                    crossed = true;
                }
                ++pos_;
            }
        } else {
            return crossed;
        }
    }
    return crossed;
}

Token Lexer::lex()
{
    char c = text_[pos_];
    if ((c == 'L' || c == 'l') && pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
        ++pos_;
        return lexString();
    }
    if (c == '"')
        return lexString();
    if (c == '\'')
        return lexCharLiteral();
    if (std::isdigit(static_cast<unsigned char>(c)) || IsWordStart(c))
        return lexNumberOrWord();

    Token token;
    token.kind = TokenKind::Punct;
    token.where = where();
    static const char* const kPairs[] = {"<<", ">>", "<=", ">=", "==", "!=", "&&", "||"};
    for (const char* pair : kPairs) {
        if (text_.compare(pos_, 2, pair) == 0) {
            token.text = pair;
            pos_ += 2;
            return token;
        }
    }
    token.text = std::string(1, c);
    ++pos_;
    return token;
}

Token Lexer::lexNumberOrWord()
{
    Token token;
    token.where = where();
    size_t start = pos_;
    bool number = std::isdigit(static_cast<unsigned char>(text_[pos_]));
    while (!atEnd()) {
        char c = text_[pos_];
        if (number ? !std::isalnum(static_cast<unsigned char>(c)) : !IsWordChar(c))
            break;
        ++pos_;
    }
    token.text = text_.substr(start, pos_ - start);
    if (!number) {
        token.kind = TokenKind::Word;
        return token;
    }
    token.kind = TokenKind::Number;
    if (!ParseNumber(token.text, &token.value, &token.isLong)) {
        if (lenient_) {
            token.kind = TokenKind::Word;
            return token;
        }
        Fail(token.where, "bad number '" + token.text + "'");
    }
    return token;
}

Token Lexer::lexString()
{
    Token token;
    token.kind = TokenKind::String;
    token.where = where();
    ++pos_; // the opening quote
    std::string body;
    while (true) {
        if (atEnd() || text_[pos_] == '\n') {
            if (lenient_)
                break;
            Fail(token.where, "string is not closed");
        }
        char c = text_[pos_];
        if (c == '\\' && pos_ + 1 < text_.size() && text_[pos_ + 1] != '\n') {
            body.append(text_, pos_, 2);
            pos_ += 2;
            continue;
        }
        if (c == '"') {
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
                body.append("\"\"");
                pos_ += 2;
                continue;
            }
            ++pos_;
            break;
        }
        body.push_back(c);
        ++pos_;
    }
    token.text = lenient_ ? body : DecodeStringLiteral(body, token.where);
    return token;
}

Token Lexer::lexCharLiteral()
{
    // Only C headers have these; the script language has no use for them.
    Token token;
    token.kind = TokenKind::Punct;
    token.text.assign(1, '\'');
    token.where = where();
    ++pos_;
    while (!atEnd() && text_[pos_] != '\n' && text_[pos_] != '\'') {
        if (text_[pos_] == '\\' && pos_ + 1 < text_.size())
            ++pos_;
        ++pos_;
    }
    if (!atEnd() && text_[pos_] == '\'')
        ++pos_;
    return token;
}

std::string Lexer::restOfLine()
{
    size_t start = pos_;
    while (!atEnd() && text_[pos_] != '\n')
        ++pos_;
    std::string line = text_.substr(start, pos_ - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}
