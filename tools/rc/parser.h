// The statement parser: turns the preprocessed tokens of a script into compiled
// resources. The per-kind statements (menus, dialogs, ...) live in their own
// files and use the helpers below.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/rc/expression.h"
#include "tools/rc/resource_model.h"

class ScriptParser {
public:
    explicit ScriptParser(const std::vector<Token>& tokens);

    // Parses the whole script. Answers the resources in script order, the
    // string table blocks last.
    std::vector<CompiledResource> parseScript();
    // Files that resources were read from, for the dependency file.
    const std::vector<std::string>& resourceFiles() const { return resourceFiles_; }

    // Helpers for the statement parsers.
    TokenCursor& cursor() { return cursor_; }
    const Token& peek() { return cursor_.peek(); }
    [[noreturn]] void failHere(const std::string& message);
    void expectBegin(const char* statement);
    // True (and consumed) at END or '}'; fails at the end of the script.
    bool acceptEnd(const char* statement);
    bool acceptComma();
    void expectComma(const char* after);
    uint32_t number(const char* what);
    ExpressionValue numberWithWidth(const char* what);
    // A 16-bit value: 0..65535, or -32768..-1 stored as two's complement.
    uint16_t word(const char* what);
    std::string quoted(const char* what);     // a string literal
    // A style list: operands joined by '|', each optionally preceded by NOT,
    // which removes its bits. Starts from base.
    uint32_t style(uint32_t base);
    // A name or a number: a resource name, a menu name of a dialog, an icon.
    ResourceKey nameOrNumber(const char* what);
    // A file name (quoted or a bare word) resolved against the folder of the
    // file the statement is in; the file is read and listed as a dependency.
    std::vector<uint8_t> fileContents(std::string* pathOut);
    uint16_t memoryOptions(uint16_t flags);
    void addResource(CompiledResource resource);

    // String table entries gathered from every STRINGTABLE statement.
    struct StringEntry {
        std::string text;
        SourceLocation where;
    };
    std::map<uint16_t, StringEntry>& strings() { return strings_; }
    std::map<uint16_t, uint16_t>& stringBlockFlags() { return stringBlockFlags_; }

    // Numbers for the individual images of icon and cursor groups.
    uint16_t nextIconImageId() { return ++lastIconImage_; }
    uint16_t nextCursorImageId() { return ++lastCursorImage_; }

private:
    void parseResourceStatement();

    TokenCursor cursor_;
    NameResolver resolver_;
    std::vector<CompiledResource> resources_;
    std::vector<std::string> resourceFiles_;
    std::map<uint16_t, StringEntry> strings_;
    std::map<uint16_t, uint16_t> stringBlockFlags_;
    uint16_t lastIconImage_ = 0;
    uint16_t lastCursorImage_ = 0;
};

// The statements, each called with the cursor after the keyword (and, for
// named resources, with the resource's type and name already filled in).
void ParseStringTable(ScriptParser& parser);
void ParseMenu(ScriptParser& parser, CompiledResource& menu);
void ParseDialog(ScriptParser& parser, CompiledResource& dialog);
void ParseAccelerators(ScriptParser& parser, CompiledResource& table);
void ParseRawData(ScriptParser& parser, CompiledResource& data);
void ParseBitmap(ScriptParser& parser, CompiledResource& bitmap);
// Adds the group and its images.
void ParseIconOrCursor(ScriptParser& parser, CompiledResource& group, bool cursor);
// Builds the string table blocks from the gathered strings.
std::vector<CompiledResource> BuildStringBlocks(ScriptParser& parser);
