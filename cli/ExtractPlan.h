#pragma once
// The command line of tallistro-extract, resolved into what the command does: the action,
// where the inputs come from, the window and rule blocks are found with, the format,
// and where the output goes. Every choice that depends on two options at once (csv with
// --output writes the file; text with --output or --xlsx prints nothing) is made here, once,
// so the run only follows the plan.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommandProgress.h"
#include "ExtractionMode.h"
#include "RecordOutput.h"

namespace tallistro {

enum class CommandAction { Extract, ShowHelp, ShowVersion };

// --shard K/N: the inputs whose path falls in shard K of N (InputShardOf). Every input falls
// in exactly one shard, and the same path in the same one on any machine.
struct InputShard {
    std::uint32_t number = 1;  // K, from 1
    std::uint32_t count = 1;   // N
    bool Holds(std::string_view path) const;
    friend bool operator==(const InputShard&, const InputShard&) = default;
};

// Where the inputs come from, in order: the PATHs given, then those of the --files-from list.
struct InputSources {
    std::vector<std::string> paths;       // "-" reads standard input as one text file
    std::optional<std::string> listFile;  // --files-from: a list of paths, "-" = stdin
    bool nulSeparated = false;            // -0: that list is NUL-separated
    // What a folder's walk reads: names matching any of these (--ext: "*.EXT" for each EXT).
    std::vector<std::string> folderPatterns = {"*.*"};
    InputShard shard;  // which inputs this run reads
};

// Where the printed rows or records go.
enum class PrintTarget {
    None,            // nowhere: the rows go only to the kept-rows outputs
    StandardOutput,  // standard output
    File,            // the file of --output (csv, jsonl), replaced once complete
};

// --stats: how the run's summary is said on stderr at the end.
enum class StatsFormat { None, Text, Json };

struct ExtractPlan {
    CommandAction action = CommandAction::Extract;
    InputSources inputs;
    BlockWindow window;
    RecordSettings records;  // the format, --unique, --strict and the rule (--military, --wide)
    PrintTarget printTarget = PrintTarget::StandardOutput;
    std::string printFile;  // for PrintTarget::File
    // The kept-rows outputs, written at the end from the rows of every file.
    std::optional<std::string> alignedTextFile;  // --output with the text format
    std::optional<std::string> workbookFile;     // --xlsx
    StatsFormat stats = StatsFormat::None;
    bool ocr = true;  // scans read by OCR when Tesseract is installed; --no-ocr turns it off
    ProgressChoice progress = ProgressChoice::Auto;  // --progress, --no-progress

    bool KeepsRows() const { return alignedTextFile || workbookFile; }
};

// Parses the arguments after the program name. Returns nothing and writes the reason to
// `error` on a usage error.
std::optional<ExtractPlan> ParseExtractArguments(const std::vector<std::string>& args,
                                                 std::string& error);

std::string ExtractUsage();

}  // namespace tallistro
