// DIALOG: the Win16 dialog template.
//
//   header: DWORD style, BYTE item count, WORD x, y, cx, cy, then the menu name,
//   the class name and the caption, each a NUL-terminated string (a lone 0 byte
//   when absent; the menu may be 0xFF and a WORD number instead); with
//   DS_SETFONT a WORD point size and the face name follow.
//   item: WORD x, y, cx, cy, id, DWORD style, the class (one byte 0x80..0x85 for
//   the predefined classes, else a NUL-terminated name), the text (a string, or
//   0xFF and a WORD number, as for an icon's resource), and a BYTE count of
//   creation data, always 0 here.
#include <strings.h>

#include "tools/rc/parser.h"

namespace {

enum : uint32_t {
    kWsPopup = 0x80000000,
    kWsChild = 0x40000000,
    kWsVisible = 0x10000000,
    kWsCaption = 0x00C00000,
    kWsBorder = 0x00800000,
    kWsVScroll = 0x00200000,
    kWsSysMenu = 0x00080000,
    kWsGroup = 0x00020000,
    kWsTabStop = 0x00010000,
    kDsSetFont = 0x40,
};

enum : uint8_t {
    kClassButton = 0x80,
    kClassEdit = 0x81,
    kClassStatic = 0x82,
    kClassListBox = 0x83,
    kClassScrollBar = 0x84,
    kClassComboBox = 0x85,
};

const size_t kMaxItems = 255;

// A control's class: a predefined class byte, or a registered class name.
struct ControlClass {
    uint8_t predefined = 0;
    std::string name;
};

struct ControlKind {
    const char* keyword;
    uint8_t predefinedClass;
    uint32_t defaultStyle; // besides WS_CHILD | WS_VISIBLE
    bool hasText;
};

const ControlKind kControls[] = {
    {"LTEXT", kClassStatic, 0x0000 | kWsGroup, true},
    {"RTEXT", kClassStatic, 0x0002 | kWsGroup, true},
    {"CTEXT", kClassStatic, 0x0001 | kWsGroup, true},
    {"PUSHBUTTON", kClassButton, 0x0000 | kWsTabStop, true},
    {"DEFPUSHBUTTON", kClassButton, 0x0001 | kWsTabStop, true},
    {"CHECKBOX", kClassButton, 0x0002 | kWsTabStop, true},
    {"RADIOBUTTON", kClassButton, 0x0004 | kWsTabStop, true},
    {"GROUPBOX", kClassButton, 0x0007, true},
    {"EDITTEXT", kClassEdit, 0x0000 | kWsBorder | kWsTabStop, false},
    {"LISTBOX", kClassListBox, 0x0001 | kWsBorder | kWsVScroll, false},
    {"COMBOBOX", kClassComboBox, 0x0001 | kWsTabStop, false},
    {"SCROLLBAR", kClassScrollBar, 0x0000, false},
};

struct ControlText {
    bool isNumber = false;
    uint16_t number = 0;
    std::string text;
};

void WriteText(ByteWriter& out, const ControlText& text)
{
    if (text.isNumber) {
        out.byte(0xFF);
        out.word(text.number);
    } else {
        out.cString(text.text);
    }
}

ControlText ParseControlText(ScriptParser& parser)
{
    ControlText text;
    if (parser.peek().kind == TokenKind::String) {
        text.text = parser.quoted("control text");
        return text;
    }
    text.isNumber = true;
    text.number = parser.word("control text");
    return text;
}

ControlClass ParseClassName(ScriptParser& parser)
{
    static const struct {
        const char* name;
        uint8_t value;
    } kNames[] = {
        {"BUTTON", kClassButton}, {"EDIT", kClassEdit}, {"STATIC", kClassStatic},
        {"LISTBOX", kClassListBox}, {"SCROLLBAR", kClassScrollBar}, {"COMBOBOX", kClassComboBox},
    };
    const Token& token = parser.cursor().next();
    if (token.kind != TokenKind::String && token.kind != TokenKind::Word)
        Fail(token.where, "expected a control class");
    if (token.text.empty())
        Fail(token.where, "empty control class");
    ControlClass result;
    for (const auto& entry : kNames) {
        if (strcasecmp(token.text.c_str(), entry.name) == 0)
            result.predefined = entry.value;
    }
    if (!result.predefined)
        result.name = token.text;
    return result;
}

struct Rect {
    uint16_t x, y, cx, cy;
};

Rect ParseRect(ScriptParser& parser, bool sizeOptional, bool* hadSize)
{
    Rect rect{};
    rect.x = parser.word("x");
    parser.expectComma("x");
    rect.y = parser.word("y");
    if (sizeOptional && !parser.peek().isPunct(",")) {
        *hadSize = false;
        return rect;
    }
    parser.expectComma("y");
    rect.cx = parser.word("width");
    parser.expectComma("width");
    rect.cy = parser.word("height");
    if (hadSize)
        *hadSize = true;
    return rect;
}

void WriteItem(ByteWriter& out, const Rect& rect, uint16_t id, uint32_t style, const ControlClass& cls,
               const ControlText& text)
{
    out.word(rect.x);
    out.word(rect.y);
    out.word(rect.cx);
    out.word(rect.cy);
    out.word(id);
    out.dword(style);
    if (cls.predefined)
        out.byte(cls.predefined);
    else
        out.cString(cls.name);
    WriteText(out, text);
    out.byte(0); // no creation data
}

// One control statement, whose keyword has been read.
void ParseControl(ScriptParser& parser, const Token& keyword, ByteWriter& out)
{
    const uint32_t base = kWsChild | kWsVisible;
    if (keyword.isWord("CONTROL")) {
        // CONTROL text, id, class, style, x, y, cx, cy
        ControlText text = ParseControlText(parser);
        parser.expectComma("the control text");
        uint16_t id = parser.word("control id");
        parser.expectComma("the control id");
        ControlClass cls = ParseClassName(parser);
        parser.expectComma("the control class");
        uint32_t style = parser.style(base);
        parser.expectComma("the control style");
        Rect rect = ParseRect(parser, false, nullptr);
        WriteItem(out, rect, id, style, cls, text);
        return;
    }
    if (keyword.isWord("ICON")) {
        // ICON name, id, x, y [, cx, cy [, style]]
        ControlText text = ParseControlText(parser);
        parser.expectComma("the icon name");
        uint16_t id = parser.word("control id");
        parser.expectComma("the control id");
        bool hadSize = false;
        Rect rect = ParseRect(parser, true, &hadSize);
        uint32_t style = base | 0x0003; // SS_ICON
        if (hadSize && parser.acceptComma())
            style = parser.style(style);
        WriteItem(out, rect, id, style, ControlClass{kClassStatic, {}}, text);
        return;
    }
    for (const ControlKind& kind : kControls) {
        if (!keyword.isWord(kind.keyword))
            continue;
        ControlText text;
        if (kind.hasText) {
            text.text = parser.quoted("control text");
            parser.expectComma("the control text");
        }
        uint16_t id = parser.word("control id");
        parser.expectComma("the control id");
        Rect rect = ParseRect(parser, false, nullptr);
        uint32_t style = base | kind.defaultStyle;
        if (parser.acceptComma())
            style = parser.style(style);
        WriteItem(out, rect, id, style, ControlClass{kind.predefinedClass, {}}, text);
        return;
    }
    Fail(keyword.where, "unknown dialog control '" + keyword.text + "'");
}

} // namespace

void ParseDialog(ScriptParser& parser, CompiledResource& dialog)
{
    Rect rect = ParseRect(parser, false, nullptr);

    bool hasStyle = false;
    uint32_t style = 0;
    bool hasCaption = false;
    std::string caption;
    std::string className;
    ResourceKey menu;
    bool hasMenu = false;
    bool hasFont = false;
    uint16_t pointSize = 0;
    std::string face;
    while (true) {
        const Token& token = parser.peek();
        if (token.isWord("BEGIN") || token.isPunct("{"))
            break;
        parser.cursor().next();
        if (token.isWord("STYLE")) {
            style = parser.style(0);
            hasStyle = true;
        } else if (token.isWord("CAPTION")) {
            caption = parser.quoted("caption");
            hasCaption = true;
        } else if (token.isWord("CLASS")) {
            className = parser.quoted("class name");
            if (className.empty())
                Fail(token.where, "empty class name");
        } else if (token.isWord("MENU")) {
            menu = parser.nameOrNumber("menu name");
            hasMenu = true;
        } else if (token.isWord("FONT")) {
            pointSize = parser.word("point size");
            parser.expectComma("the point size");
            face = parser.quoted("face name");
            hasFont = true;
        } else {
            Fail(token.where, "expected STYLE, CAPTION, CLASS, MENU, FONT or BEGIN in a dialog");
        }
    }
    if (!hasStyle)
        style = kWsPopup | kWsBorder | kWsSysMenu;
    if (hasCaption)
        style |= kWsCaption;
    if (hasFont)
        style |= kDsSetFont;
    else if (style & kDsSetFont)
        parser.failHere("DS_SETFONT needs a FONT statement");

    std::vector<uint8_t> items;
    ByteWriter itemOut(&items);
    size_t count = 0;
    parser.expectBegin("DIALOG");
    while (!parser.acceptEnd("DIALOG")) {
        const Token& keyword = parser.cursor().next();
        if (keyword.kind != TokenKind::Word)
            Fail(keyword.where, "expected a dialog control");
        if (++count > kMaxItems)
            Fail(keyword.where, "a dialog holds at most 255 controls");
        ParseControl(parser, keyword, itemOut);
    }

    ByteWriter out(&dialog.data);
    out.dword(style);
    out.byte(static_cast<uint32_t>(count));
    out.word(rect.x);
    out.word(rect.y);
    out.word(rect.cx);
    out.word(rect.cy);
    if (!hasMenu) {
        out.byte(0);
    } else if (menu.id != 0) {
        out.byte(0xFF);
        out.word(menu.id);
    } else {
        out.cString(menu.text);
    }
    out.cString(className);
    out.cString(caption);
    if (hasFont) {
        out.word(pointSize);
        out.cString(face);
    }
    out.bytes(items.data(), items.size());
}
