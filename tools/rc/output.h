// Writes the compiled resources as a C++ source that defines the module's
// resource directory (win/module.h), and the dependency file for the build.
#pragma once

#include <string>
#include <vector>

#include "tools/rc/resource_model.h"

std::string ResourceDirectorySource(const std::string& scriptName, const std::vector<CompiledResource>& resources);

// A Makefile rule: target: every file the output was made from.
std::string DependencyRule(const std::string& target, const std::vector<std::string>& files);
