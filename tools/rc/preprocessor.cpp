#include "tools/rc/preprocessor.h"

#include <strings.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tools/rc/expression.h"
#include "tools/rc/lexer.h"

namespace {

const int kMaxIncludeDepth = 32;
// Macros that expand into macros can multiply a script's tokens: one use may
// give this many at most, and a whole script this many, rather than exhausting
// memory.
const size_t kMaxExpansion = 4096;
const size_t kMaxTokens = 4u << 20;

struct Macro {
    std::vector<Token> body;
    bool functionLike = false;
};

// One level of #if nesting.
struct Conditional {
    bool parentActive; // whether the enclosing text is compiled
    bool taken;        // whether a branch of this #if was already compiled
    bool active;       // whether the current branch is compiled
    bool sawElse;
    SourceLocation where;
};

std::string DirectoryOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsScriptFile(const std::string& path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    return strcasecmp(extension.c_str(), "rc") == 0 || strcasecmp(extension.c_str(), "rc2") == 0
        || strcasecmp(extension.c_str(), "dlg") == 0;
}

class Preprocessor {
public:
    explicit Preprocessor(const std::vector<std::string>& includeDirs) : includeDirs_(includeDirs) {}

    void processFile(const std::string& path, const SourceLocation& includedFrom, int depth);
    PreprocessedScript& result() { return result_; }

private:
    bool active() const { return conditionals_.empty() || conditionals_.back().active; }
    void directive(Lexer& lexer, const SourceLocation& hash);
    void include(Lexer& lexer, const SourceLocation& where);
    void define(Lexer& lexer, const SourceLocation& where);
    std::vector<Token> restOfLineTokens(Lexer& lexer);
    bool evaluateCondition(const std::vector<Token>& tokens, const SourceLocation& where);
    void expand(const Token& token, std::vector<Token>* out, std::set<std::string>* expanding, int depth);

    std::vector<std::string> includeDirs_;
    std::map<std::string, Macro> macros_;
    std::vector<Conditional> conditionals_;
    std::vector<std::string> fileStack_;
    size_t expansionLimit_ = 0;
    PreprocessedScript result_;
};

void Preprocessor::processFile(const std::string& path, const SourceLocation& includedFrom, int depth)
{
    if (depth > kMaxIncludeDepth)
        Fail(includedFrom, "#include nested too deeply");
    std::string text;
    if (!ReadWholeFile(path, &text))
        Fail(includedFrom, "cannot read '" + path + "'");
    result_.includedFiles.push_back(path);
    fileStack_.push_back(path);
    size_t conditionalDepth = conditionals_.size();
    bool directivesOnly = depth > 0 && !IsScriptFile(path);

    Lexer lexer(text, path);
    bool atLineStart = true;
    while (true) {
        if (lexer.skipBlanks(false))
            atLineStart = true;
        if (lexer.atEnd())
            break;
        if (atLineStart && lexer.peekChar() == '#') {
            SourceLocation hash = lexer.where();
            lexer.skipChar();
            lexer.setLenient(!active());
            directive(lexer, hash);
            continue;
        }
        atLineStart = false;
        lexer.setLenient(!active() || directivesOnly);
        Token token = lexer.lex();
        if (!active() || directivesOnly)
            continue;
        std::set<std::string> expanding;
        expand(token, &result_.tokens, &expanding, 0);
    }
    if (conditionals_.size() != conditionalDepth)
        Fail(conditionals_.back().where, "#if without #endif");
    fileStack_.pop_back();
}

void Preprocessor::expand(const Token& token, std::vector<Token>* out, std::set<std::string>* expanding, int depth)
{
    if (depth == 0)
        expansionLimit_ = out->size() + kMaxExpansion;
    if (out->size() >= kMaxTokens || out->size() >= expansionLimit_)
        Fail(token.where, "script too large after macro expansion");
    if (token.kind != TokenKind::Word) {
        out->push_back(token);
        return;
    }
    auto found = macros_.find(token.text);
    if (found == macros_.end() || expanding->count(token.text) || depth > 64) {
        out->push_back(token);
        return;
    }
    if (found->second.functionLike)
        Fail(token.where, "macro '" + token.text + "' takes arguments, which scripts cannot pass");
    expanding->insert(token.text);
    for (Token part : found->second.body) {
        part.where = token.where;
        expand(part, out, expanding, depth + 1);
    }
    expanding->erase(token.text);
}

std::vector<Token> Preprocessor::restOfLineTokens(Lexer& lexer)
{
    std::vector<Token> tokens;
    while (true) {
        lexer.skipBlanks(true);
        if (lexer.atLineEnd())
            return tokens;
        tokens.push_back(lexer.lex());
    }
}

void Preprocessor::directive(Lexer& lexer, const SourceLocation& hash)
{
    lexer.skipBlanks(true);
    if (lexer.atLineEnd())
        return; // a lone '#' is allowed
    Token name = lexer.lex();
    if (name.kind != TokenKind::Word) {
        if (active())
            Fail(hash, "bad preprocessor directive");
        restOfLineTokens(lexer);
        return;
    }
    const std::string& word = name.text;
    if (word == "ifdef" || word == "ifndef" || word == "if") {
        std::vector<Token> tokens = restOfLineTokens(lexer);
        bool parentActive = active();
        bool value = false;
        if (parentActive) {
            if (word == "if") {
                value = evaluateCondition(tokens, hash);
            } else {
                if (tokens.size() != 1 || tokens[0].kind != TokenKind::Word)
                    Fail(hash, "#" + word + " needs one name");
                value = macros_.count(tokens[0].text) != 0;
                if (word == "ifndef")
                    value = !value;
            }
        }
        conditionals_.push_back(Conditional{parentActive, value, parentActive && value, false, hash});
        return;
    }
    if (word == "elif" || word == "else" || word == "endif") {
        std::vector<Token> tokens = restOfLineTokens(lexer);
        if (conditionals_.empty())
            Fail(hash, "#" + word + " without #if");
        Conditional& top = conditionals_.back();
        if (word == "endif") {
            conditionals_.pop_back();
            return;
        }
        if (top.sawElse)
            Fail(hash, "#" + word + " after #else");
        if (word == "else") {
            top.sawElse = true;
            top.active = top.parentActive && !top.taken;
            top.taken = true;
            return;
        }
        bool value = top.parentActive && !top.taken && evaluateCondition(tokens, hash);
        top.active = value;
        top.taken = top.taken || value;
        return;
    }
    if (!active()) {
        restOfLineTokens(lexer);
        return;
    }
    if (word == "include") {
        include(lexer, hash);
    } else if (word == "define") {
        define(lexer, hash);
    } else if (word == "undef") {
        std::vector<Token> tokens = restOfLineTokens(lexer);
        if (tokens.size() != 1 || tokens[0].kind != TokenKind::Word)
            Fail(hash, "#undef needs one name");
        macros_.erase(tokens[0].text);
    } else if (word == "pragma") {
        lexer.restOfLine();
    } else if (word == "error") {
        lexer.skipBlanks(true);
        Fail(hash, "#error " + lexer.restOfLine());
    } else {
        Fail(hash, "unknown preprocessor directive #" + word);
    }
}

void Preprocessor::include(Lexer& lexer, const SourceLocation& where)
{
    lexer.skipBlanks(true);
    std::string line = lexer.restOfLine();
    char open = line.empty() ? '\0' : line[0];
    char close = open == '"' ? '"' : open == '<' ? '>' : '\0';
    size_t end = close ? line.find(close, 1) : std::string::npos;
    if (end == std::string::npos || end == 1)
        Fail(where, "#include needs \"file\" or <file>");
    std::string name = line.substr(1, end - 1);

    std::vector<std::string> candidates;
    if (!name.empty() && name[0] == '/') {
        candidates.push_back(name);
    } else {
        if (open == '"')
            candidates.push_back(DirectoryOf(fileStack_.back()) + "/" + name);
        for (const std::string& dir : includeDirs_)
            candidates.push_back(dir + "/" + name);
    }
    for (const std::string& candidate : candidates) {
        if (FileExists(candidate)) {
            processFile(candidate, where, static_cast<int>(fileStack_.size()));
            return;
        }
    }
    // System headers (<cstddef> and the like, included by our own headers)
    // hold nothing a script uses: a header may include one that is not found.
    if (open == '<' && !IsScriptFile(fileStack_.back()))
        return;
    Fail(where, "cannot find include file '" + name + "'");
}

void Preprocessor::define(Lexer& lexer, const SourceLocation& where)
{
    lexer.skipBlanks(true);
    if (lexer.atLineEnd())
        Fail(where, "#define needs a name");
    Token name = lexer.lex();
    if (name.kind != TokenKind::Word)
        Fail(where, "#define needs a name");
    Macro macro;
    // A parenthesis right after the name, with no blank between, makes a
    // function-like macro.
    if (lexer.peekChar() == '(')
        macro.functionLike = true;
    // A body is checked where the name is used: headers define values (floats,
    // say) that no script uses.
    lexer.setLenient(true);
    macro.body = restOfLineTokens(lexer);
    macros_[name.text] = std::move(macro);
}

bool Preprocessor::evaluateCondition(const std::vector<Token>& tokens, const SourceLocation& where)
{
    if (tokens.empty())
        Fail(where, "#if needs an expression");
    std::vector<Token> expanded;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.isWord("defined")) {
            bool parenthesised = i + 1 < tokens.size() && tokens[i + 1].isPunct("(");
            size_t nameIndex = i + (parenthesised ? 2 : 1);
            if (nameIndex >= tokens.size() || tokens[nameIndex].kind != TokenKind::Word
                || (parenthesised && (nameIndex + 1 >= tokens.size() || !tokens[nameIndex + 1].isPunct(")"))))
                Fail(where, "bad use of defined");
            Token value;
            value.kind = TokenKind::Number;
            value.value = macros_.count(tokens[nameIndex].text) ? 1 : 0;
            value.where = token.where;
            expanded.push_back(value);
            i = nameIndex + (parenthesised ? 1 : 0);
            continue;
        }
        std::set<std::string> expanding;
        expand(token, &expanded, &expanding, 0);
    }
    TokenCursor cursor(expanded);
    // As in C, a name that is no macro counts as 0.
    ExpressionValue value = ParseExpression(cursor, [](const Token&, uint32_t* result) {
        *result = 0;
        return true;
    });
    if (!cursor.atEnd())
        Fail(where, "extra text after the #if expression");
    return value.value != 0;
}

} // namespace

bool ReadWholeFile(const std::string& path, std::string* contents)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return false;
    *contents = buffer.str();
    return true;
}

PreprocessedScript Preprocess(const std::string& scriptPath, const std::vector<std::string>& includeDirs)
{
    Preprocessor preprocessor(includeDirs);
    preprocessor.processFile(scriptPath, SourceLocation{scriptPath, 0}, 0);
    return std::move(preprocessor.result());
}
