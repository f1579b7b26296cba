// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// Our side of each XML benchmark operation, shared by the benchmark and by the small probe program in
// which its peak memory is measured. Each returns 0 on success, as the tools do.
namespace XmlOperations
{
int Load(const std::vector<std::string>& args);
// Load whose result is 0 whether the document loads or is refused: a refusal's peak memory is measured too.
int LoadEither(const std::vector<std::string>& args);
int SchemaValidation(const std::vector<std::string>& args);
int Xslt(const std::vector<std::string>& args);
int Hash(const std::vector<std::string>& args);
// The operation of that name ("load", "load-either", "schema", "xslt", "c14n-hash"); 2 for an unknown name.
int Run(const std::string& name, const std::vector<std::string>& args);
} // namespace XmlOperations
