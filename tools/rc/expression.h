// Constant expressions over tokens, with C's operators and precedence. Values
// are 32-bit and wrap; a value is long when any of its numbers had an L suffix.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "tools/rc/token.h"

// A read position in a token list; past the end it answers an End token whose
// location is that of the last token.
class TokenCursor {
public:
    explicit TokenCursor(const std::vector<Token>& tokens) : tokens_(tokens) {}

    const Token& peek(size_t ahead = 0) const;
    const Token& next();
    bool atEnd() const { return pos_ >= tokens_.size(); }
    SourceLocation where() const { return peek().where; }

private:
    const std::vector<Token>& tokens_;
    size_t pos_ = 0;
    mutable Token end_;
};

struct ExpressionValue {
    uint32_t value = 0;
    bool isLong = false;
};

// Answers the value of a name in an expression, or false when the name has none
// (the evaluator then reports it).
using NameResolver = std::function<bool(const Token& word, uint32_t* value)>;

// A whole expression.
ExpressionValue ParseExpression(TokenCursor& cursor, const NameResolver& resolve);

// An expression of the operators that bind tighter than '|' (for style lists,
// where '|' and NOT combine such operands).
ExpressionValue ParseExpressionAbovePipe(TokenCursor& cursor, const NameResolver& resolve);

// True when the token can begin an expression.
bool StartsExpression(const Token& token);
