#pragma once
// tallistro-extract: the extraction engine for scripts and batch work. Prints the rows a
// run in the window appends to its result list, for every file in input order.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tallistro {

struct ExtractOptions {
    int modeIndex = 0;
    std::int32_t above = 1;
    std::int32_t below = 1;
    std::optional<std::string> extension;       // folders: only "*.EXT" files
    std::optional<std::string> textOutput;      // --output: the aligned text file instead of stdout
    std::optional<std::string> workbookOutput;  // --xlsx: the workbook instead of stdout
    std::vector<std::string> paths;             // "-" reads standard input as one text file
    std::string format = "text";                // --format: text, csv or jsonl
    bool unique = false;                        // --unique: repeated blocks left out
    bool strict = false;                   // --strict: only blocks whose ZIP matches their code
    bool military = false;                 // --military: AA, AE and AP count as codes
    std::optional<std::string> filesFrom;  // --files-from: a list of paths, "-" = stdin
    bool nulSeparated = false;             // -0: that list is NUL-separated
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program name. Returns nothing and writes the reason to
// `error` on a usage error.
std::optional<ExtractOptions> ParseExtractArguments(const std::vector<std::string>& args,
                                                    std::string& error);

std::string ExtractUsage();

// Runs the command; returns the exit status (0 all well, 1 some file failed, 2 usage).
// Rows go to out, errors to err.
int RunExtractCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace tallistro
