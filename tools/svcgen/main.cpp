// svcgen: turns the service list (core/services.tsv) into the three files built
// from it: the program's service table, the typed call stubs the libraries, tools
// and tests call services with, and the test table builder.
//
//   svcgen services.tsv table.cpp stubs.h test_table.h
//
// The list is checked first: 999 lines numbered 0-998 in order, a name, a known
// checked mark, types only where the signature is known, and a binding only where
// the signature is settled. Any fault stops the build with the line number.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kServiceCount = 999;

struct Service {
    int number = 0;
    std::string name;
    std::string result;
    std::vector<std::string> parameters;
    char checked = '?';
    std::string header; // empty while the function is not built
};

std::string Trim(const std::string& text)
{
    size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return "";
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, separator))
        fields.push_back(field);
    if (!text.empty() && text.back() == separator)
        fields.push_back("");
    return fields;
}

bool IsIdentifier(const std::string& text)
{
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

bool Fail(int line, const std::string& message)
{
    std::cerr << "services.tsv:" << line << ": " << message << "\n";
    return false;
}

bool ReadServices(const char* path, std::vector<Service>& services)
{
    std::ifstream in(path);
    if (!in)
        return Fail(0, "cannot be read");
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (Trim(text).empty() || text[0] == '#')
            continue;
        std::vector<std::string> fields = Split(text, '\t');
        if (fields.size() != 6)
            return Fail(line, "wants 6 tab-separated fields");
        Service service;
        service.number = std::atoi(fields[0].c_str());
        if (service.number != static_cast<int>(services.size()) ||
            fields[0] != std::to_string(service.number))
            return Fail(line, "service " + std::to_string(services.size()) + " expected");
        service.name = Trim(fields[1]);
        if (!IsIdentifier(service.name))
            return Fail(line, "bad name");
        service.result = Trim(fields[2]);
        for (const std::string& parameter : Split(fields[3], ','))
            if (!Trim(parameter).empty())
                service.parameters.push_back(Trim(parameter));
        std::string checked = Trim(fields[4]);
        if (checked != "=" && checked != "~" && checked != "?")
            return Fail(line, "checked is one of = ~ ?");
        service.checked = checked[0];
        if (service.checked == '?' && (!service.result.empty() || !service.parameters.empty()))
            return Fail(line, "an unknown signature has no types");
        if (service.checked != '?' && service.result.empty())
            return Fail(line, "a known signature has a result type (void for none)");
        std::string header = Trim(fields[5]);
        if (header != "-") {
            if (service.checked != '=')
                return Fail(line, "only a settled signature is bound");
            service.header = header;
        }
        services.push_back(service);
    }
    if (services.size() != kServiceCount)
        return Fail(line, "999 services expected, found " + std::to_string(services.size()));
    return true;
}

bool HasSignature(const Service& service)
{
    return service.checked != '?';
}

std::string ParameterList(const Service& service, bool named)
{
    std::string list;
    for (size_t i = 0; i < service.parameters.size(); ++i) {
        if (i)
            list += ", ";
        list += service.parameters[i];
        if (named)
            list += " a" + std::to_string(i + 1);
    }
    return list;
}

std::string ArgumentList(const Service& service)
{
    std::string list;
    for (size_t i = 0; i < service.parameters.size(); ++i) {
        if (i)
            list += ", ";
        list += 'a';
        list += std::to_string(i + 1);
    }
    return list;
}

// Platform types that cannot be forward-declared (typedefs of records and of
// procedure pointers), with the platform header that declares each; the stubs
// include a header only when some signature uses one of its types.
const std::vector<std::pair<std::string, std::string>> kPlatformTypes = {
    {"OPENFILENAME", "win/commdlg.h"},
    {"LPOPENFILENAME", "win/commdlg.h"},
    {"LPOFNHOOKPROC", "win/commdlg.h"},
    {"WNDPROC", "win/user_window.h"},
};

// Every word of a type that can name a type.
std::vector<std::string> TypeWords(const std::string& type)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : type + " ") {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += c;
            continue;
        }
        if (!word.empty())
            words.push_back(word);
        word.clear();
    }
    return words;
}

std::set<std::string> UsedWords(const std::vector<Service>& services)
{
    std::set<std::string> used;
    for (const Service& service : services) {
        std::vector<std::string> types = service.parameters;
        types.push_back(service.result);
        for (const std::string& type : types)
            for (const std::string& word : TypeWords(type))
                used.insert(word);
    }
    return used;
}

// The platform headers the signatures need, in the order of kPlatformTypes.
std::vector<std::string> PlatformHeaders(const std::vector<Service>& services)
{
    std::set<std::string> used = UsedWords(services);
    std::vector<std::string> headers;
    for (const auto& [type, header] : kPlatformTypes) {
        bool listed = false;
        for (const std::string& have : headers)
            listed = listed || have == header;
        if (used.count(type) && !listed)
            headers.push_back(header);
    }
    return headers;
}

bool IsPlatformType(const std::string& word)
{
    for (const auto& entry : kPlatformTypes)
        if (entry.first == word)
            return true;
    return false;
}

// Type names the signatures use that no included header declares: each becomes
// a forward declaration (basalt's classes as class, everything else as struct).
std::set<std::string> UndeclaredTypes(const std::vector<Service>& services)
{
    static const std::set<std::string> known = {
        // C++ and fixed-width integers
        "void", "char", "signed", "unsigned", "const", "int", "long", "double", "float",
        "int8_t", "uint8_t", "int16_t", "uint16_t", "int32_t", "uint32_t", "int64_t",
        "uint64_t", "intptr_t", "uintptr_t",
        // the program's own records (core/fixed.h, core/long_geometry.h, core/memory.h)
        "Handle", "Fixed", "Fract", "LongRect", "LongPt", "FourCharCode",
        // the platform's types (win/types.h, win/user_message.h)
        "BYTE", "WORD", "DWORD", "BOOL", "UINT", "LONG", "SHORT", "HWND", "HDC", "HMENU",
        "HBRUSH", "HBITMAP", "HPALETTE", "HFONT", "HINSTANCE", "HPEN", "HRGN", "HGLOBAL",
        "HANDLE", "HFILE", "HCURSOR", "HICON", "COLORREF", "RECT", "POINT", "LPCSTR", "LPSTR",
        "MSG", "HOOKPROC", "HHOOK", "WPARAM", "LPARAM", "LRESULT",
        // the callback forms of core/service_types.h
        "ServiceProc", "ServiceEntry", "ClusterTestProc", "ClusterItemProc", "ChildUntilProc",
        "ChildProc", "LeafProc", "LeafUntilProc", "LayerProc", "PageTileProc", "PathMemberProc",
        "MetafileRecordProc", "SubdivideCallback", "SmoothedPieceCallback", "SearchFunction", "PrintCallback",
        "PrintDialogInitProc", "TextStyleProc", "SelectListInitProc", "SelectListOkProc"};
    std::set<std::string> undeclared;
    for (const std::string& word : UsedWords(services))
        if (!known.count(word) && !IsPlatformType(word))
            undeclared.insert(word);
    return undeclared;
}

bool IsBasaltClass(const std::string& name)
{
    // basalt's classes are declared as classes; every other record is a struct.
    static const std::set<std::string> classes = {"CObject", "DCollection", "DCluster", "CStorageObject",
                                                  "COffscrnPixMap", "ObjectIdSet"};
    return classes.count(name) != 0;
}

void WriteDeclarations(std::ostream& out, const std::vector<Service>& services)
{
    out << "#include <cstdint>\n\n"
           "#include \"core/fixed.h\"\n#include \"core/four_char_code.h\"\n#include \"core/fract.h\"\n"
           "#include \"core/long_geometry.h\"\n#include \"core/memory.h\"\n"
           "#include \"core/service_types.h\"\n#include \"win/types.h\"\n#include \"win/user_message.h\"\n";
    for (const std::string& header : PlatformHeaders(services))
        out << "#include \"" << header << "\"\n";
    out << "\n";
    for (const std::string& type : UndeclaredTypes(services))
        out << (IsBasaltClass(type) ? "class " : "struct ") << type << ";\n";
    out << "\n// One tag per service with a known signature: its number and its procedure type.\n"
           "namespace svc {\n";
    for (const Service& service : services) {
        if (!HasSignature(service))
            continue;
        out << "struct " << service.name << " {\n"
            << "    static constexpr int32_t kNumber = " << service.number << ";\n"
            << "    typedef " << service.result << " (*Proc)(" << ParameterList(service, false)
            << ");\n};\n";
    }
    out << "} // namespace svc\n";
}

// The not-built entry that suits the service's result type.
std::string NotBuiltEntry(const Service& service)
{
    std::string number = std::to_string(service.number);
    if (service.result.find('*') != std::string::npos)
        return "&NotBuiltPointerService<" + number + ">";
    if (service.result == "long double")
        return "&NotBuiltRealService<" + number + ">";
    return "&NotBuiltService<" + number + ">";
}

const char* kGeneratedNote = "// Generated by tools/svcgen from core/services.tsv: edit the list, not this file.\n";

bool WriteStubs(const char* path, const std::vector<Service>& services)
{
    std::ofstream out(path);
    out << kGeneratedNote
        << "// Typed call stubs: each calls the procedure the entry yields for its number\n"
           "// with the caller's arguments unchanged and answers its result.\n"
           "#pragma once\n\n";
    WriteDeclarations(out, services);
    out << "\nclass ServiceCaller {\npublic:\n"
           "    constexpr explicit ServiceCaller(ServiceEntry entry = nullptr) : entry_(entry) {}\n"
           "    void SetEntry(ServiceEntry entry) { entry_ = entry; }\n"
           "    ServiceEntry Entry() const { return entry_; }\n\n";
    for (const Service& service : services) {
        if (!HasSignature(service))
            continue;
        out << "    " << service.result << " " << service.name << "(" << ParameterList(service, true)
            << ") const\n    {\n        return reinterpret_cast<svc::" << service.name
            << "::Proc>(entry_(" << service.number << "))(" << ArgumentList(service) << ");\n    }\n";
    }
    out << "\nprivate:\n    ServiceEntry entry_;\n};\n";
    return static_cast<bool>(out);
}

bool WriteTable(const char* path, const std::vector<Service>& services)
{
    std::ofstream out(path);
    out << kGeneratedNote << "// The program's service table.\n";
    std::set<std::string> headers;
    for (const Service& service : services)
        if (!service.header.empty())
            headers.insert(service.header);
    out << "#include \"core/services.h\"\n#include \"service_stubs.h\"\n";
    for (const std::string& header : headers)
        out << "#include \"" << header << "\"\n";
    out << "\nconst ServiceProc kServiceTable[kServiceCount] = {\n";
    for (const Service& service : services) {
        if (service.header.empty())
            out << "    reinterpret_cast<ServiceProc>(" << NotBuiltEntry(service) << "),\n";
        else
            out << "    reinterpret_cast<ServiceProc>(static_cast<svc::" << service.name
                << "::Proc>(&::" << service.name << ")),\n";
    }
    out << "};\n\nconst bool kServiceBuilt[kServiceCount] = {\n";
    for (const Service& service : services)
        out << "    " << (service.header.empty() ? "false" : "true") << ", // " << service.number
            << " " << service.name << "\n";
    out << "};\n\nconst char* const kServiceNames[kServiceCount] = {\n";
    for (const Service& service : services)
        out << "    \"" << service.name << "\",\n";
    out << "};\n\nconst char* const kServiceResults[kServiceCount] = {\n";
    for (const Service& service : services)
        out << "    \"" << service.result << "\",\n";
    out << "};\n";
    return static_cast<bool>(out);
}

bool WriteTestTable(const char* path, const std::vector<Service>& services)
{
    std::ofstream out(path);
    out << kGeneratedNote
        << "// A service table for tests: every number starts bound to its not-built entry,\n"
           "// a test binds the services it provides (Bind<svc::Name>(function), checked\n"
           "// against the service's signature) and hands Entry() to the code under test.\n"
           "// One test table is active at a time: the one made last.\n"
           "#pragma once\n\n#include \"core/services.h\"\n#include \"service_stubs.h\"\n\n"
           "class TestServiceTable {\npublic:\n"
           "    TestServiceTable();\n    ~TestServiceTable();\n"
           "    TestServiceTable(const TestServiceTable&) = delete;\n"
           "    TestServiceTable& operator=(const TestServiceTable&) = delete;\n\n"
           "    template <typename Service>\n"
           "    void Bind(typename Service::Proc proc)\n    {\n"
           "        procs_[Service::kNumber] = reinterpret_cast<ServiceProc>(proc);\n    }\n"
           "    // How many calls the entry passed on, per number.\n"
           "    int Calls(int32_t number) const { return number >= 0 && number < kServiceCount ? calls_[number] : 0; }\n"
           "    ServiceEntry Entry() const { return &Dispatch; }\n\n"
           "private:\n    static ServiceProc Dispatch(int32_t number);\n"
           "    static inline TestServiceTable* active_ = nullptr;\n"
           "    TestServiceTable* previous_;\n"
           "    ServiceProc procs_[kServiceCount];\n    int calls_[kServiceCount] = {};\n};\n\n"
           "inline TestServiceTable::TestServiceTable() : previous_(active_)\n{\n";
    for (const Service& service : services)
        out << "    procs_[" << service.number << "] = reinterpret_cast<ServiceProc>("
            << NotBuiltEntry(service) << ");\n";
    out << "    active_ = this;\n}\n\n"
           "inline TestServiceTable::~TestServiceTable()\n{\n    active_ = previous_;\n}\n\n"
           "inline ServiceProc TestServiceTable::Dispatch(int32_t number)\n{\n"
           "    if (active_ == nullptr || number < 0 || number >= kServiceCount)\n        return nullptr;\n"
           "    ++active_->calls_[number];\n    return active_->procs_[number];\n}\n";
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::cerr << "usage: svcgen services.tsv table.cpp stubs.h test_table.h\n";
        return 2;
    }
    std::vector<Service> services;
    if (!ReadServices(argv[1], services))
        return 1;
    if (!WriteTable(argv[2], services) || !WriteStubs(argv[3], services) ||
        !WriteTestTable(argv[4], services)) {
        std::cerr << "svcgen: cannot write the output\n";
        return 1;
    }
    return 0;
}
