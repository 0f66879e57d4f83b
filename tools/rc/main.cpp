// mrc, the resource compiler: compiles a resource script into a C++ source that
// defines the module's resource directory.
//
//   mrc -o OUT.cpp [--depfile OUT.d] [-I DIR]... SCRIPT.rc
//
// A fault in the script is reported as "file:line: message" and the status is 1;
// no output is written then.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/rc/output.h"
#include "tools/rc/parser.h"
#include "tools/rc/preprocessor.h"

namespace {

struct Options {
    std::string output;
    std::string depfile;
    std::string script;
    std::vector<std::string> includeDirs;
};

int Usage()
{
    fprintf(stderr, "usage: mrc -o OUT.cpp [--depfile OUT.d] [-I DIR]... SCRIPT.rc\n");
    return 2;
}

bool ParseOptions(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool hasValue = i + 1 < argc;
        if (argument == "-o" && hasValue) {
            options->output = argv[++i];
        } else if (argument == "--depfile" && hasValue) {
            options->depfile = argv[++i];
        } else if (argument == "-I" && hasValue) {
            options->includeDirs.push_back(argv[++i]);
        } else if (argument.size() > 2 && argument.compare(0, 2, "-I") == 0) {
            options->includeDirs.push_back(argument.substr(2));
        } else if (!argument.empty() && argument[0] != '-' && options->script.empty()) {
            options->script = argument;
        } else {
            return false;
        }
    }
    return !options->output.empty() && !options->script.empty();
}

bool WriteFile(const std::string& path, const std::string& contents)
{
    std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << contents;
        if (!out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::string BaseName(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options))
        return Usage();

    std::string source;
    std::vector<std::string> dependencies;
    try {
        PreprocessedScript script = Preprocess(options.script, options.includeDirs);
        ScriptParser parser(script.tokens);
        std::vector<CompiledResource> resources = parser.parseScript();
        source = ResourceDirectorySource(BaseName(options.script), resources);
        dependencies = script.includedFiles;
        for (const std::string& file : parser.resourceFiles()) {
            if (std::find(dependencies.begin(), dependencies.end(), file) == dependencies.end())
                dependencies.push_back(file);
        }
    } catch (const CompileError& error) {
        if (error.where.line > 0)
            fprintf(stderr, "%s:%d: %s\n", error.where.file.c_str(), error.where.line, error.message.c_str());
        else
            fprintf(stderr, "%s: %s\n", error.where.file.c_str(), error.message.c_str());
        return 1;
    }

    if (!WriteFile(options.output, source)) {
        fprintf(stderr, "mrc: cannot write '%s': %s\n", options.output.c_str(), strerror(errno));
        return 1;
    }
    if (!options.depfile.empty() && !WriteFile(options.depfile, DependencyRule(options.output, dependencies))) {
        fprintf(stderr, "mrc: cannot write '%s': %s\n", options.depfile.c_str(), strerror(errno));
        return 1;
    }
    return 0;
}
