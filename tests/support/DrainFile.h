#pragma once
// What a test's temporary FILE* (an stdout or stderr stand-in) was given.

#include <cstdio>
#include <string>

namespace tallistro::test {

// Everything written to a temporary file so far, read from its start; leaves the file
// position at the end.
inline std::string ReadFromStart(std::FILE* file) {
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    return text;
}

// Everything written to a temporary file; closes it.
inline std::string DrainAndClose(std::FILE* file) {
    std::string text = ReadFromStart(file);
    std::fclose(file);
    return text;
}

}  // namespace tallistro::test
