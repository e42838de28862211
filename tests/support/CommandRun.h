#pragma once
// Runs tallistro-extract in-process with its standard output and error captured, for the
// command's tests.

#include <cstdio>
#include <string>
#include <vector>

#include "DrainFile.h"
#include "ExtractCommand.h"

namespace tallistro::test {

struct CommandOutcome {
    int status;
    std::string out;
    std::string err;
};

inline CommandOutcome RunCommand(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = RunExtractCommand(args, out, err);
    return {status, DrainAndClose(out), DrainAndClose(err)};
}

}  // namespace tallistro::test
