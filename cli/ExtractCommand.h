#pragma once
// tallistro-extract: the extraction engine for scripts and batch work. Prints the rows a
// run in the window appends to its result list, for every file in input order.

#include <cstdio>
#include <string>
#include <vector>

namespace tallistro {

// Runs the command; returns the exit status (0 all well, 1 some file failed, 2 usage).
// Rows go to out, errors to err.
int RunExtractCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace tallistro
