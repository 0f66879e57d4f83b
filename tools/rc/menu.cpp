// MENU: the Win16 menu template. A header of two zero words, then the items:
// an item is a word of flags, a word id (not for pop-ups) and its NUL-terminated
// text; a pop-up's items follow it; the last item of each level carries MF_END.
// MENUITEM SEPARATOR is written as flags 0, id 0 and an empty text.
#include "tools/rc/parser.h"

namespace {

enum : uint16_t {
    kMenuGrayed = 0x0001,
    kMenuInactive = 0x0002,
    kMenuChecked = 0x0008,
    kMenuPopup = 0x0010,
    kMenuBarBreak = 0x0020,
    kMenuBreak = 0x0040,
    kMenuEnd = 0x0080,
    kMenuHelp = 0x4000,
};

const int kMaxMenuDepth = 16;

uint16_t ItemOptions(ScriptParser& parser)
{
    uint16_t flags = 0;
    while (true) {
        parser.acceptComma();
        const Token& token = parser.peek();
        if (token.isWord("CHECKED"))
            flags |= kMenuChecked;
        else if (token.isWord("GRAYED"))
            flags |= kMenuGrayed;
        else if (token.isWord("INACTIVE"))
            flags |= kMenuInactive;
        else if (token.isWord("MENUBREAK"))
            flags |= kMenuBreak;
        else if (token.isWord("MENUBARBREAK"))
            flags |= kMenuBarBreak;
        else if (token.isWord("HELP"))
            flags |= kMenuHelp;
        else
            return flags;
        parser.cursor().next();
    }
}

// Parses the items of one level, up to and including its END.
void ParseItems(ScriptParser& parser, ByteWriter& out, int depth)
{
    if (depth > kMaxMenuDepth)
        parser.failHere("menu nested too deeply");
    parser.expectBegin("MENU");
    size_t lastFlags = SIZE_MAX; // offset of the flags of this level's last item
    while (!parser.acceptEnd("MENU")) {
        const Token& keyword = parser.cursor().next();
        if (keyword.isWord("MENUITEM")) {
            lastFlags = out.size();
            if (parser.peek().isWord("SEPARATOR")) {
                parser.cursor().next();
                out.word(0);
                out.word(0);
                out.byte(0);
                continue;
            }
            std::string text = parser.quoted("menu item text");
            parser.expectComma("the menu item text");
            uint16_t id = parser.word("menu item id");
            out.word(ItemOptions(parser));
            out.word(id);
            out.cString(text);
        } else if (keyword.isWord("POPUP")) {
            lastFlags = out.size();
            std::string text = parser.quoted("pop-up text");
            out.word(kMenuPopup | ItemOptions(parser));
            out.cString(text);
            ParseItems(parser, out, depth + 1);
        } else {
            Fail(keyword.where, "expected MENUITEM, POPUP or END in a menu");
        }
    }
    if (lastFlags == SIZE_MAX)
        parser.failHere("a menu or pop-up needs at least one item");
    out.setBits(lastFlags, kMenuEnd);
}

} // namespace

void ParseMenu(ScriptParser& parser, CompiledResource& menu)
{
    ByteWriter out(&menu.data);
    out.word(0); // version
    out.word(0); // header size
    ParseItems(parser, out, 0);
}
