#include "tools/rc/parser.h"

#include <strings.h>

#include "tools/rc/predefined_names.h"
#include "tools/rc/preprocessor.h"

namespace {

// Keywords of the full resource language that this compiler does not take.
const char* const kUnsupported[] = {
    "DIALOGEX", "MENUEX", "VERSIONINFO", "FONT", "FONTDIR", "MESSAGETABLE",
    "LANGUAGE", "VERSION", "CHARACTERISTICS", "TEXTINCLUDE", "DLGINCLUDE",
};

const size_t kMaxResourceFile = 64u << 20;

std::string DirectoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

// Names left after preprocessing are the predefined ones, or undefined.
ScriptParser::ScriptParser(const std::vector<Token>& tokens)
    : cursor_(tokens),
      resolver_([](const Token& word, uint32_t* value) { return LookUpPredefinedName(word.text, value); })
{
}

void ScriptParser::failHere(const std::string& message)
{
    Fail(cursor_.where(), message);
}

void ScriptParser::expectBegin(const char* statement)
{
    const Token& token = cursor_.next();
    if (!token.isWord("BEGIN") && !token.isPunct("{"))
        Fail(token.where, std::string("expected BEGIN in ") + statement);
}

bool ScriptParser::acceptEnd(const char* statement)
{
    const Token& token = cursor_.peek();
    if (token.kind == TokenKind::End)
        Fail(token.where, std::string("missing END of ") + statement);
    if (token.isWord("END") || token.isPunct("}")) {
        cursor_.next();
        return true;
    }
    return false;
}

bool ScriptParser::acceptComma()
{
    if (!cursor_.peek().isPunct(","))
        return false;
    cursor_.next();
    return true;
}

void ScriptParser::expectComma(const char* after)
{
    if (!acceptComma())
        failHere(std::string("expected ',' after ") + after);
}

ExpressionValue ScriptParser::numberWithWidth(const char* what)
{
    const Token& token = cursor_.peek();
    if (!StartsExpression(token) && token.kind != TokenKind::Word)
        failHere(std::string("expected ") + what);
    return ParseExpression(cursor_, resolver_);
}

uint32_t ScriptParser::number(const char* what)
{
    return numberWithWidth(what).value;
}

uint16_t ScriptParser::word(const char* what)
{
    SourceLocation where = cursor_.where();
    uint32_t value = number(what);
    if (value > 0xFFFF && value < 0xFFFF8000u)
        Fail(where, std::string(what) + " does not fit in 16 bits");
    return static_cast<uint16_t>(value);
}

std::string ScriptParser::quoted(const char* what)
{
    const Token& token = cursor_.next();
    if (token.kind != TokenKind::String)
        Fail(token.where, std::string("expected a quoted ") + what);
    return token.text;
}

uint32_t ScriptParser::style(uint32_t base)
{
    uint32_t value = base;
    while (true) {
        bool remove = false;
        if (cursor_.peek().isWord("NOT")) {
            cursor_.next();
            remove = true;
        }
        const Token& token = cursor_.peek();
        if (!StartsExpression(token) && token.kind != TokenKind::Word)
            failHere("expected a style");
        uint32_t operand = ParseExpressionAbovePipe(cursor_, resolver_).value;
        value = remove ? value & ~operand : value | operand;
        if (!cursor_.peek().isPunct("|"))
            return value;
        cursor_.next();
    }
}

ResourceKey ScriptParser::nameOrNumber(const char* what)
{
    const Token& token = cursor_.peek();
    if (token.kind == TokenKind::String) {
        cursor_.next();
        if (token.text.empty())
            Fail(token.where, std::string("empty ") + what);
        return ResourceKey::Text(token.text);
    }
    if (token.kind == TokenKind::Word) {
        uint32_t value = 0;
        if (!LookUpPredefinedName(token.text, &value)) {
            cursor_.next();
            return ResourceKey::Text(token.text);
        }
    }
    SourceLocation where = token.where;
    uint32_t value = number(what);
    if (value == 0 || value > 0xFFFF)
        Fail(where, std::string(what) + " must be a number in 1..65535 or a name");
    return ResourceKey::Number(static_cast<uint16_t>(value));
}

std::vector<uint8_t> ScriptParser::fileContents(std::string* pathOut)
{
    const Token& token = cursor_.next();
    if (token.kind != TokenKind::String && token.kind != TokenKind::Word)
        Fail(token.where, "expected a file name");
    if (token.text.empty())
        Fail(token.where, "empty file name");
    std::string name = token.text;
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    std::string path = name[0] == '/' ? name : DirectoryOf(token.where.file) + "/" + name;
    std::string contents;
    if (!ReadWholeFile(path, &contents))
        Fail(token.where, "cannot read '" + name + "'");
    if (contents.size() > kMaxResourceFile)
        Fail(token.where, "'" + name + "' is too large for a resource");
    resourceFiles_.push_back(path);
    if (pathOut)
        *pathOut = name;
    return std::vector<uint8_t>(contents.begin(), contents.end());
}

uint16_t ScriptParser::memoryOptions(uint16_t flags)
{
    while (true) {
        const Token& token = cursor_.peek();
        if (token.isWord("MOVEABLE"))
            flags |= kMemoryMoveable;
        else if (token.isWord("FIXED"))
            flags &= ~(kMemoryMoveable | kMemoryDiscardable);
        else if (token.isWord("PURE"))
            flags |= kMemoryPure;
        else if (token.isWord("IMPURE"))
            flags &= ~kMemoryPure;
        else if (token.isWord("PRELOAD"))
            flags |= kMemoryPreload;
        else if (token.isWord("LOADONCALL"))
            flags &= ~kMemoryPreload;
        else if (token.isWord("DISCARDABLE"))
            flags |= kMemoryDiscardable | kMemoryMoveable;
        else
            return flags;
        cursor_.next();
    }
}

void ScriptParser::addResource(CompiledResource resource)
{
    for (const CompiledResource& existing : resources_) {
        if (existing.type.sameAs(resource.type) && existing.name.sameAs(resource.name)) {
            Fail(resource.where, "resource " + resource.name.describe() + " of type " + resource.type.describe()
                     + " is already defined at line " + std::to_string(existing.where.line));
        }
    }
    resources_.push_back(std::move(resource));
}

void ScriptParser::parseResourceStatement()
{
    const Token& first = cursor_.peek();
    for (const char* keyword : kUnsupported) {
        if (first.isWord(keyword))
            Fail(first.where, std::string(keyword) + " statements are not supported");
    }
    CompiledResource resource;
    resource.where = first.where;
    resource.name = nameOrNumber("resource name");

    const Token& type = cursor_.next();
    for (const char* keyword : kUnsupported) {
        if (type.isWord(keyword))
            Fail(type.where, std::string(keyword) + " resources are not supported");
    }
    if (type.kind == TokenKind::End)
        Fail(type.where, "expected a resource type after " + resource.name.describe());
    resource.memoryFlags = memoryOptions(kMemoryDefault);

    if (type.isWord("MENU")) {
        resource.type = ResourceKey::Number(kTypeMenu);
        ParseMenu(*this, resource);
    } else if (type.isWord("DIALOG")) {
        resource.type = ResourceKey::Number(kTypeDialog);
        ParseDialog(*this, resource);
    } else if (type.isWord("ACCELERATORS")) {
        resource.type = ResourceKey::Number(kTypeAccelerator);
        ParseAccelerators(*this, resource);
    } else if (type.isWord("BITMAP")) {
        resource.type = ResourceKey::Number(kTypeBitmap);
        ParseBitmap(*this, resource);
    } else if (type.isWord("ICON")) {
        resource.type = ResourceKey::Number(kTypeGroupIcon);
        ParseIconOrCursor(*this, resource, false);
        return;
    } else if (type.isWord("CURSOR")) {
        resource.type = ResourceKey::Number(kTypeGroupCursor);
        ParseIconOrCursor(*this, resource, true);
        return;
    } else if (type.isWord("RCDATA")) {
        resource.type = ResourceKey::Number(kTypeRcData);
        ParseRawData(*this, resource);
    } else if (type.kind == TokenKind::Word || type.kind == TokenKind::String) {
        resource.type = ResourceKey::Text(type.text);
        ParseRawData(*this, resource);
    } else if (type.kind == TokenKind::Number) {
        if (type.value == 0 || type.value > 0xFFFF)
            Fail(type.where, "a resource type number must lie in 1..65535");
        resource.type = ResourceKey::Number(static_cast<uint16_t>(type.value));
        ParseRawData(*this, resource);
    } else {
        Fail(type.where, "expected a resource type after " + resource.name.describe());
    }
    addResource(std::move(resource));
}

std::vector<CompiledResource> ScriptParser::parseScript()
{
    while (!cursor_.atEnd()) {
        if (cursor_.peek().isWord("STRINGTABLE")) {
            cursor_.next();
            ParseStringTable(*this);
            continue;
        }
        parseResourceStatement();
    }
    for (CompiledResource& block : BuildStringBlocks(*this))
        addResource(std::move(block));
    return std::move(resources_);
}
