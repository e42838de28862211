#pragma once
// Runs tallistro-extract in-process with its standard output and error captured, for the
// command's tests.

#include <cstdio>
#include <string>
#include <vector>

#include "ExtractCommand.h"

namespace tallistro::test {

struct CommandOutcome {
    int status;
    std::string out;
    std::string err;
};

// Everything written to a temporary file; closes it.
inline std::string DrainAndClose(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    std::fclose(file);
    return text;
}

inline CommandOutcome RunCommand(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = RunExtractCommand(args, out, err);
    return {status, DrainAndClose(out), DrainAndClose(err)};
}

}  // namespace tallistro::test
