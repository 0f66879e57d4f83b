#include "tools/rc/expression.h"

namespace {

class Evaluator {
public:
    Evaluator(TokenCursor& cursor, const NameResolver& resolve) : cursor_(cursor), resolve_(resolve) {}

    ExpressionValue logicalOr() { return binary(&Evaluator::logicalAnd, {"||"}); }
    ExpressionValue bitXor() { return binary(&Evaluator::bitAnd, {"^"}); }

private:
    using Level = ExpressionValue (Evaluator::*)();

    ExpressionValue logicalAnd() { return binary(&Evaluator::bitOr, {"&&"}); }
    ExpressionValue bitOr() { return binary(&Evaluator::bitXor, {"|"}); }
    ExpressionValue bitAnd() { return binary(&Evaluator::equality, {"&"}); }
    ExpressionValue equality() { return binary(&Evaluator::relational, {"==", "!="}); }
    ExpressionValue relational() { return binary(&Evaluator::shift, {"<", ">", "<=", ">="}); }
    ExpressionValue shift() { return binary(&Evaluator::additive, {"<<", ">>"}); }
    ExpressionValue additive() { return binary(&Evaluator::multiplicative, {"+", "-"}); }
    ExpressionValue multiplicative() { return binary(&Evaluator::unary, {"*", "/", "%"}); }

    ExpressionValue binary(Level operand, std::initializer_list<const char*> operators)
    {
        ExpressionValue left = (this->*operand)();
        while (true) {
            const Token& token = cursor_.peek();
            const char* op = nullptr;
            for (const char* candidate : operators) {
                if (token.isPunct(candidate))
                    op = candidate;
            }
            if (!op)
                return left;
            SourceLocation where = token.where;
            cursor_.next();
            ExpressionValue right = (this->*operand)();
            left.value = apply(op, left.value, right.value, where);
            left.isLong = left.isLong || right.isLong;
        }
    }

    static uint32_t apply(const std::string& op, uint32_t a, uint32_t b, const SourceLocation& where)
    {
        if (op == "||") return (a || b) ? 1 : 0;
        if (op == "&&") return (a && b) ? 1 : 0;
        if (op == "|") return a | b;
        if (op == "^") return a ^ b;
        if (op == "&") return a & b;
        if (op == "==") return a == b;
        if (op == "!=") return a != b;
        if (op == "<") return static_cast<int32_t>(a) < static_cast<int32_t>(b);
        if (op == ">") return static_cast<int32_t>(a) > static_cast<int32_t>(b);
        if (op == "<=") return static_cast<int32_t>(a) <= static_cast<int32_t>(b);
        if (op == ">=") return static_cast<int32_t>(a) >= static_cast<int32_t>(b);
        if (op == "<<") return b >= 32 ? 0 : a << b;
        if (op == ">>") return b >= 32 ? 0 : a >> b;
        if (op == "+") return a + b;
        if (op == "-") return a - b;
        if (op == "*") return a * b;
        if (b == 0)
            Fail(where, "division by zero");
        if (op == "/") return a / b;
        return a % b;
    }

    ExpressionValue unary()
    {
        const Token& token = cursor_.peek();
        DepthGuard guard(this, token.where);
        if (token.isPunct("-") || token.isPunct("~") || token.isPunct("!") || token.isPunct("+")) {
            std::string op = token.text;
            cursor_.next();
            ExpressionValue value = unary();
            if (op == "-")
                value.value = 0u - value.value;
            else if (op == "~")
                value.value = ~value.value;
            else if (op == "!")
                value.value = value.value == 0;
            return value;
        }
        return primary();
    }

    ExpressionValue primary()
    {
        const Token& token = cursor_.next();
        if (token.kind == TokenKind::Number)
            return ExpressionValue{token.value, token.isLong};
        if (token.isPunct("(")) {
            ExpressionValue value = logicalOr();
            if (!cursor_.next().isPunct(")"))
                Fail(token.where, "missing ')'");
            return value;
        }
        if (token.kind == TokenKind::Word) {
            uint32_t value = 0;
            if (!resolve_(token, &value))
                Fail(token.where, "undefined name '" + token.text + "'");
            return ExpressionValue{value, false};
        }
        if (token.kind == TokenKind::End)
            Fail(token.where, "expected a number at the end of the script");
        Fail(token.where, "expected a number");
    }

    // Bounds the nesting of parentheses and unary operators, so that no script
    // can exhaust the stack.
    struct DepthGuard {
        DepthGuard(Evaluator* evaluator, const SourceLocation& where) : evaluator_(evaluator)
        {
            if (++evaluator_->depth_ > kMaxDepth)
                Fail(where, "expression nested too deeply");
        }
        ~DepthGuard() { --evaluator_->depth_; }
        Evaluator* evaluator_;
    };

    static const int kMaxDepth = 256;

    TokenCursor& cursor_;
    const NameResolver& resolve_;
    int depth_ = 0;
};

} // namespace

const Token& TokenCursor::peek(size_t ahead) const
{
    if (pos_ + ahead < tokens_.size())
        return tokens_[pos_ + ahead];
    end_.where = tokens_.empty() ? SourceLocation{} : tokens_.back().where;
    return end_;
}

const Token& TokenCursor::next()
{
    const Token& token = peek();
    if (pos_ < tokens_.size())
        ++pos_;
    return token;
}

ExpressionValue ParseExpression(TokenCursor& cursor, const NameResolver& resolve)
{
    Evaluator evaluator(cursor, resolve);
    return evaluator.logicalOr();
}

ExpressionValue ParseExpressionAbovePipe(TokenCursor& cursor, const NameResolver& resolve)
{
    Evaluator evaluator(cursor, resolve);
    return evaluator.bitXor();
}

bool StartsExpression(const Token& token)
{
    return token.kind == TokenKind::Number || token.isPunct("(") || token.isPunct("-")
        || token.isPunct("~") || token.isPunct("!") || token.isPunct("+");
}
