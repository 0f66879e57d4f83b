// RCDATA and user-defined types: the bytes as written. In a BEGIN..END block a
// number is a little-endian WORD, or a DWORD when it has an L suffix; a string
// contributes its bytes without a terminating NUL (write "\0" for one). Without
// a block, the named file's bytes are the resource.
#include "tools/rc/parser.h"

void ParseRawData(ScriptParser& parser, CompiledResource& data)
{
    const Token& next = parser.peek();
    if (!next.isWord("BEGIN") && !next.isPunct("{")) {
        data.data = parser.fileContents(nullptr);
        return;
    }
    parser.expectBegin("RCDATA");
    ByteWriter out(&data.data);
    while (!parser.acceptEnd("resource data")) {
        if (parser.peek().kind == TokenKind::String) {
            out.bytes(parser.quoted("string"));
        } else {
            SourceLocation where = parser.cursor().where();
            ExpressionValue value = parser.numberWithWidth("a number or a string");
            if (value.isLong) {
                out.dword(value.value);
            } else {
                if (value.value > 0xFFFF && value.value < 0xFFFF8000u)
                    Fail(where, "value does not fit in 16 bits; add an L suffix for 32 bits");
                out.word(value.value);
            }
        }
        if (!parser.acceptComma()) {
            const Token& after = parser.peek();
            if (!after.isWord("END") && !after.isPunct("}") && after.kind != TokenKind::String
                && !StartsExpression(after))
                Fail(after.where, "expected ',' or END in resource data");
        }
    }
}
