// The whole contents of a file as text (empty when it cannot be read), and
// a procset resource's source file as the program copies it.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string ProcsetText(const std::string& name)
{
    return FileText(std::string(MARDEL_FIXTURE_SOURCE_DIR) + "/../../resources/procsets/" + name + ".ps");
}
