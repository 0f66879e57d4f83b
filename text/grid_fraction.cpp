#include "text/grid_fraction.h"

#include <cstdint>

#include "core/extended.h"
#include "document/document_state.h"

namespace {

bool IsDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

// The decimal number at the start of text[0 .. length): optional blanks, an
// optional sign, digits with an optional point, an optional exponent. Reading
// stops at the first character that does not fit; no number reads as 0.
long double DecimalPrefix(const uint8_t* text, int length)
{
    int i = 0;
    while (i < length && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long double value = 0.0L;
    int digits = 0;
    for (; i < length && IsDigit(text[i]); ++i, ++digits)
        value = value * 10.0L + (text[i] - '0');
    if (i < length && text[i] == '.') {
        long double scale = 1.0L;
        for (++i; i < length && IsDigit(text[i]); ++i, ++digits) {
            scale /= 10.0L;
            value += (text[i] - '0') * scale;
        }
    }
    if (digits == 0)
        return 0.0L;
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        int j = i + 1;
        bool exponentNegative = false;
        if (j < length && (text[j] == '+' || text[j] == '-'))
            exponentNegative = text[j++] == '-';
        int exponent = 0;
        bool any = false;
        for (; j < length && IsDigit(text[j]); ++j, any = true)
            if (exponent < 10000)
                exponent = exponent * 10 + (text[j] - '0');
        if (any) {
            for (int k = 0; k < exponent && value != 0.0L; ++k)
                value = exponentNegative ? value / 10.0L : value * 10.0L;
        }
    }
    return negative ? -value : value;
}

// The end of the field that starts at `from`: the next '/' or the end.
int FieldEnd(const uint8_t* text, int from, int length)
{
    while (from < length && text[from] != '/')
        ++from;
    return from;
}

} // namespace

void SetGridFraction(const unsigned char* text)
{
    if (!text)
        return;
    const uint8_t* chars = text + 1;
    int length = text[0];
    int end = FieldEnd(chars, 0, length);
    long double first = DecimalPrefix(chars, end);
    long double second = 0.0L;
    if (end < length) {
        int start = end + 1;
        int secondEnd = FieldEnd(chars, start, length);
        second = DecimalPrefix(chars + start, secondEnd - start);
    }
    long double fraction = second != 0.0L ? first / second : first;
    StoreExtended80(fraction, TheDocumentState().gridFraction.bytes);
}

void RecalcGridSpacing()
{
    DocumentState& doc = TheDocumentState();
    long double unit = Fix2X(doc.resolution);
    long double fraction = LoadExtended80(doc.gridFraction.bytes);
    StoreExtended80(unit * fraction, doc.layoutSpacing.bytes);
}
