// ACCELERATORS: Win16 accelerator entries of five bytes, BYTE flags, WORD key,
// WORD command; the last entry's flags carry 0x80.
//
//   "a", id            the character a
//   "^C", id           Ctrl+C as a character (code 3)
//   65, id, ASCII      a character code
//   VK_F1, id, VIRTKEY [, SHIFT] [, CONTROL] [, ALT] [, NOINVERT]
//   "a", id, VIRTKEY   the key A (letters are taken upper case)
#include <cctype>

#include "tools/rc/parser.h"

namespace {

enum : uint8_t {
    kAccelVirtKey = 0x01,
    kAccelNoInvert = 0x02,
    kAccelShift = 0x04,
    kAccelControl = 0x08,
    kAccelAlt = 0x10,
    kAccelEnd = 0x80,
};

struct AcceleratorKey {
    bool fromString = false;
    bool caret = false;
    uint8_t character = 0; // for strings: the character (after '^')
    uint16_t value = 0;    // for numbers
};

AcceleratorKey ParseKey(ScriptParser& parser)
{
    AcceleratorKey key;
    if (parser.peek().kind != TokenKind::String) {
        key.value = parser.word("accelerator key");
        return key;
    }
    SourceLocation where = parser.cursor().where();
    std::string text = parser.quoted("accelerator key");
    key.fromString = true;
    if (text.size() == 2 && text[0] == '^') {
        key.caret = true;
        key.character = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(text[1])));
        if (key.character < '@' || key.character > '_')
            Fail(where, "\"^" + text.substr(1) + "\" is not a control character");
        return key;
    }
    if (text.size() != 1)
        Fail(where, "an accelerator key is one character or ^ and a letter");
    key.character = static_cast<uint8_t>(text[0]);
    return key;
}

bool IsOption(const Token& token)
{
    return token.isWord("VIRTKEY") || token.isWord("ASCII") || token.isWord("NOINVERT") || token.isWord("SHIFT")
        || token.isWord("CONTROL") || token.isWord("ALT");
}

} // namespace

void ParseAccelerators(ScriptParser& parser, CompiledResource& table)
{
    ByteWriter out(&table.data);
    size_t lastFlags = SIZE_MAX;
    parser.expectBegin("ACCELERATORS");
    while (!parser.acceptEnd("ACCELERATORS")) {
        SourceLocation where = parser.cursor().where();
        AcceleratorKey key = ParseKey(parser);
        parser.expectComma("the accelerator key");
        uint16_t id = parser.word("accelerator command");
        uint8_t flags = 0;
        bool ascii = false;
        while (parser.acceptComma() || IsOption(parser.peek())) {
            const Token& option = parser.cursor().next();
            if (option.isWord("VIRTKEY"))
                flags |= kAccelVirtKey;
            else if (option.isWord("ASCII"))
                ascii = true;
            else if (option.isWord("NOINVERT"))
                flags |= kAccelNoInvert;
            else if (option.isWord("SHIFT"))
                flags |= kAccelShift;
            else if (option.isWord("CONTROL"))
                flags |= kAccelControl;
            else if (option.isWord("ALT"))
                flags |= kAccelAlt;
            else
                Fail(option.where, "unknown accelerator option '" + option.text + "'");
        }
        if (ascii && (flags & kAccelVirtKey))
            Fail(where, "an accelerator is ASCII or VIRTKEY, not both");
        bool virtualKey = flags & kAccelVirtKey;
        if (!virtualKey && (flags & (kAccelShift | kAccelControl)))
            Fail(where, "SHIFT and CONTROL apply only to VIRTKEY accelerators");
        uint16_t value = key.value;
        if (key.fromString) {
            if (key.caret && virtualKey)
                Fail(where, "a \"^\" key cannot be a VIRTKEY");
            if (key.caret)
                value = static_cast<uint16_t>(key.character - '@');
            else if (virtualKey)
                value = static_cast<uint16_t>(std::toupper(key.character));
            else
                value = key.character;
        }
        lastFlags = out.size();
        out.byte(flags);
        out.word(value);
        out.word(id);
    }
    if (lastFlags == SIZE_MAX)
        parser.failHere("an accelerator table needs at least one entry");
    out.setBits(lastFlags, kAccelEnd);
}
