#include "core/number_parse.h"

#include <cmath>

#include "core/unit_settings.h"

namespace {

// A cursor over the characters of a counted string; never reads past the count.
struct TextCursor {
    const unsigned char* chars;
    int length;
    int pos;

    bool AtEnd() const { return pos >= length; }
    char Peek() const { return AtEnd() ? '\0' : static_cast<char>(chars[pos]); }
    char PeekAt(int offset) const
    {
        int at = pos + offset;
        return at < length ? static_cast<char>(chars[at]) : '\0';
    }
};

TextCursor CursorOf(const unsigned char* text)
{
    return TextCursor{text + 1, text[0], 0};
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

void SkipBlanks(TextCursor* t)
{
    while (!t->AtEnd() && t->Peek() == ' ')
        ++t->pos;
}

// Reads a leading sign; answers true for "-".
bool ReadSign(TextCursor* t)
{
    char c = t->Peek();
    if (c != '-' && c != '+')
        return false;
    ++t->pos;
    return c == '-';
}

// True when what is left holds no digit and no sign: a unit label such as
// " pt." or an inch mark may follow the number, a second number may not.
bool OnlyTrailingText(TextCursor t)
{
    for (; !t.AtEnd(); ++t.pos) {
        char c = t.Peek();
        if (IsDigit(c) || c == '-' || c == '+')
            return false;
    }
    return true;
}

// The parts of a decimal text.
struct DecimalParts {
    bool negative = false;
    bool empty = false;        // no characters but blanks
    uint64_t integer = 0;      // saturates just above the 32-bit range
    uint32_t fraction = 0;     // the first 6 fraction digits
    uint32_t divisor = 1;      // 10 to the number of those digits
};

constexpr uint64_t kIntegerCeiling = 0x100000000ull;

// Takes a decimal text apart: sign, integer digits, the first 6 fraction digits
// and their divisor. False when the text is malformed.
bool ParseDecimalString(const unsigned char* text, DecimalParts* parts)
{
    char separator = CurrentUnitSettings().decimalSeparator;
    char group = separator == ',' ? '.' : ',';
    TextCursor t = CursorOf(text);
    SkipBlanks(&t);
    if (t.AtEnd()) {
        parts->empty = true;
        return true;
    }
    parts->negative = ReadSign(&t);
    int digits = 0;
    while (!t.AtEnd()) {
        char c = t.Peek();
        if (IsDigit(c)) {
            if (parts->integer < kIntegerCeiling)
                parts->integer = parts->integer * 10 + static_cast<uint64_t>(c - '0');
            ++digits;
        } else if (!(c == group && digits > 0 && IsDigit(t.PeekAt(1)))) {
            break;
        }
        ++t.pos;
    }
    if (t.Peek() == separator) {
        ++t.pos;
        int fractionDigits = 0;
        while (IsDigit(t.Peek())) {
            if (fractionDigits < 6) {
                parts->fraction = parts->fraction * 10 + static_cast<uint32_t>(t.Peek() - '0');
                parts->divisor *= 10;
                ++fractionDigits;
            }
            ++digits;
            ++t.pos;
        }
    }
    return digits > 0 && OnlyTrailingText(t);
}

} // namespace

int16_t StringToFixed(const unsigned char* text, Fixed* out)
{
    if (!out)
        return kBadNumberText;
    *out = 0;
    DecimalParts parts;
    if (!text || !ParseDecimalString(text, &parts))
        return kBadNumberText;
    if (parts.empty)
        return 0;
    uint32_t fraction = parts.fraction;
    uint32_t divisor = parts.divisor;
    while (divisor > 10000) {
        divisor /= 10;
        fraction /= 10;
    }
    // fraction < divisor <= 10,000, so both products fit FixDiv's arguments.
    Fixed part = FixDiv(static_cast<Fixed>(fraction * 65536), static_cast<Fixed>(divisor * 65536));
    uint64_t magnitude = (parts.integer << 16) + static_cast<uint64_t>(part);
    uint64_t limit = parts.negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (parts.integer >= kIntegerCeiling || magnitude > limit)
        return kBadNumberText;
    uint32_t bits = static_cast<uint32_t>(magnitude);
    *out = static_cast<Fixed>(parts.negative ? 0u - bits : bits);
    return 0;
}

int16_t StringToReal(const unsigned char* text, long double* out)
{
    if (!out)
        return kBadNumberText;
    *out = 0.0L;
    DecimalParts parts;
    if (!text || !ParseDecimalString(text, &parts))
        return kBadNumberText;
    if (parts.empty)
        return 0;
    if (parts.integer > 0x7FFFFFFF)
        return kBadNumberText;
    long double value = static_cast<long double>(parts.integer)
        + static_cast<long double>(parts.fraction) / static_cast<long double>(parts.divisor);
    *out = parts.negative ? -value : value;
    return 0;
}

namespace {

constexpr int kMaxSignificantDigits = 9;

bool IsExponentMark(char c)
{
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

} // namespace

int16_t StringToExtended(const unsigned char* text, long double* out)
{
    if (!out)
        return kBadNumberText;
    *out = 0.0L;
    if (!text)
        return kBadNumberText;
    char separator = CurrentUnitSettings().decimalSeparator;
    TextCursor t = CursorOf(text);
    SkipBlanks(&t);
    if (t.AtEnd())
        return 0;
    bool negative = ReadSign(&t);
    int digits = 0;
    int significant = 0;
    long double integer = 0.0L;
    for (; IsDigit(t.Peek()); ++t.pos, ++digits) {
        int d = t.Peek() - '0';
        if (significant == 0 && d == 0)
            continue;
        if (++significant > kMaxSignificantDigits)
            return kBadNumberText;
        integer = integer * 10.0L + d;
    }
    long double fraction = 0.0L;
    if (t.Peek() == separator) {
        ++t.pos;
        long double scale = 1.0L;
        for (int read = 0; IsDigit(t.Peek()); ++t.pos, ++digits) {
            if (read++ < kMaxSignificantDigits) {
                scale /= 10.0L;
                fraction += (t.Peek() - '0') * scale;
            }
        }
    }
    if (digits == 0)
        return kBadNumberText;
    int exponent = 0;
    if (IsExponentMark(t.Peek())) {
        ++t.pos;
        bool exponentNegative = ReadSign(&t);
        int exponentDigits = 0;
        for (; IsDigit(t.Peek()); ++t.pos) {
            exponent = exponent * 10 + (t.Peek() - '0');
            if (++exponentDigits > 4)
                return kBadNumberText;
        }
        if (exponentDigits == 0)
            return kBadNumberText;
        if (exponentNegative)
            exponent = -exponent;
    }
    if (!OnlyTrailingText(t))
        return kBadNumberText;
    long double value = integer + fraction;
    for (int i = 0; i < exponent && std::isfinite(value) && value != 0.0L; ++i)
        value *= 10.0L;
    for (int i = 0; i > exponent && value != 0.0L; --i)
        value /= 10.0L;
    if (!std::isfinite(value))
        return kBadNumberText;
    *out = negative ? -value : value;
    return 0;
}
