#include "ExtractCommand.h"

#include <charconv>
#include <algorithm>
#include <exception>
#include <new>
#include <set>
#include <thread>

#include "AlignedTextExport.h"
#include "CheckedOutput.h"
#include "DocumentReader.h"
#include "FileBytes.h"
#include "ExtractionMode.h"
#include "FolderTree.h"
#include "OrderedParallelMap.h"
#include "PrintableText.h"
#include "ProgramVersion.h"
#include "ResultRows.h"
#include "RowScanner.h"
#include "RowsListSource.h"
#include "WorkbookExport.h"

namespace tallistro {

namespace {

// Rows of one file, each followed by a line feed, gathered on a worker up to a limit.
// A few lines in can give gigabytes out with a wide window; such a file is scanned again
// when its turn comes, straight to the output, so memory stays bounded by the input.
class CappedLineBuffer final : public RowSink {
public:
    struct LimitReached {};

    explicit CappedLineBuffer(std::size_t limit) : m_limit(limit) {}
    void AppendRow(std::string_view row) override {
        if (m_text.size() + row.size() + 1 > m_limit) {
            throw LimitReached{};
        }
        m_text.append(row);
        m_text.push_back('\n');
    }
    std::string& text() { return m_text; }

private:
    std::size_t m_limit;
    std::string m_text;
};

// Gathered rows of a file may take as much room as its text, and at least this much.
constexpr std::size_t kMinimumGatheredBytes = std::size_t{1} << 20;

struct FileOutcome {
    std::string lines;        // rows each followed by LF, for stdout
    // Documents (an archive holds many) whose rows are streamed on delivery, after `lines`.
    std::vector<std::string> streamedTexts;
    RowArena rows;            // rows kept for the file outputs
    std::string error;        // empty when the file was read
    std::vector<LoadNote> notes;  // said on stderr; the rows read still count
};

bool ParseInt32(std::string_view text, std::int32_t& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Accepts "--name value" and "--name=value"; advances i past what it used.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name,
               std::optional<std::string>& value, std::string& error) {
    const std::string& arg = args[i];
    if (arg == name) {
        if (i + 1 >= args.size()) {
            error = std::string(name) + " needs a value";
            return true;
        }
        value = args[++i];
        return true;
    }
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return true;
    }
    return false;
}

// Scans each document of a file (an archive holds many) on its own, as it is read.
class ScanningSink final : public DocumentSink {
public:
    ScanningSink(BlockWindow window, bool keepRows, FileOutcome& outcome)
        : m_window(window), m_keepRows(keepRows), m_outcome(outcome) {}
    void Text(const std::string&, std::string text) override {
        if (m_keepRows) {
            ScanRows(text, m_window, m_outcome.rows);
            return;
        }
        if (!m_outcome.streamedTexts.empty()) {
            m_outcome.streamedTexts.push_back(std::move(text));  // keeps the documents' order
            return;
        }
        CappedLineBuffer buffer(std::max(text.size(), kMinimumGatheredBytes));
        try {
            ScanRows(text, m_window, buffer);
            m_outcome.lines += buffer.text();
        } catch (const CappedLineBuffer::LimitReached&) {
            m_outcome.streamedTexts.push_back(std::move(text));
        }
    }
    void Note(LoadNote note) override { m_outcome.notes.push_back(std::move(note)); }

private:
    BlockWindow m_window;
    bool m_keepRows;
    FileOutcome& m_outcome;
};

FileOutcome ExtractFile(const std::string& path, BlockWindow window, bool keepRows) {
    FileOutcome outcome;
    try {
        ScanningSink sink(window, keepRows, outcome);
        ReadDocument(path, sink, LoadControl{});
        outcome.rows.ShrinkToFit();
    } catch (const ToolMissing& missing) {
        outcome = FileOutcome();
        outcome.notes.push_back(LoadNote{missing.what(), true, true});
    } catch (const LoadError& error) {
        outcome = FileOutcome();
        outcome.error = error.what();
    } catch (const std::bad_alloc&) {
        outcome = FileOutcome();
        outcome.error = DescribeOutOfMemory(path);
    } catch (const std::exception& error) {
        outcome = FileOutcome();
        outcome.error = path + ": " + error.what();
    }
    return outcome;
}

void PrintError(std::FILE* err, std::string_view message) {
    std::fprintf(err, "tallistro-extract: %s\n", PrintableText(message).c_str());
}

}  // namespace

std::string ExtractUsage() {
    std::string usage =
        "Usage: tallistro-extract [--mode N] [--above X] [--below Y] [--ext EXT] PATH...\n"
        "\n"
        "Prints every state line of the given files with the lines around it, one line of\n"
        "output per line taken and an empty line after each block, in input order, as UTF-8.\n"
        "A state line holds a US state or territory code between two spaces, such as \" NH \".\n"
        "\n"
        "PATH     a file, or a folder whose whole tree is read (breadth first, names sorted\n"
        "         case-insensitively; symbolic links to folders are not followed; hidden\n"
        "         files and names starting with ~ are skipped). Files ending in .pdf are\n"
        "         converted by pdftotext (package poppler-utils); .docx and .odt give their\n"
        "         body text; archives (.zip .tar .tgz .tar.gz .tar.xz .tar.bz2 .tar.zst .7z)\n"
        "         are read entry by entry, each by its own name, as ARCHIVE!/ENTRY. Other\n"
        "         files whose extension holds \"htm\" are read as HTML pages, all others as\n"
        "         text.\n"
        "--mode N the extraction mode, 0 to 9 (default 0):\n";
    for (std::size_t i = 0; i < kExtractionModes.size(); ++i) {
        usage += "           " + std::to_string(i) + "  " + std::string(kExtractionModes[i].caption) + "\n";
    }
    usage +=
        "--above X lines above each state line for mode 0 (default 1; below 1 means none)\n"
        "--below Y lines below each state line for mode 0 (default 1; below 1 means none)\n"
        "--ext EXT in folders, read only files matching *.EXT (default: all files)\n"
        "--output FILE  write the rows to FILE as column-aligned text (a \"Results\" header,\n"
        "         cells padded and followed by a tab, CR LF line ends, UTF-8) instead of stdout\n"
        "--xlsx FILE    write the rows to FILE as a spreadsheet workbook instead of stdout\n"
        "         (both may be given; files are replaced only once completely written)\n"
        "--help   show this text\n"
        "--version  show the program's name and version\n"
        "\n"
        "Errors and notes (a PDF without text, an archive cut short) name the file and the\n"
        "reason on stderr; the other files are still read.\n"
        "Exit status: 0 all files read, 1 some file (or archive entry) could not be read or\n"
        "was cut short, 2 usage error.\n";
    return usage;
}

std::optional<ExtractOptions> ParseExtractArguments(const std::vector<std::string>& args,
                                                    std::string& error) {
    ExtractOptions options;
    bool onlyPaths = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (onlyPaths || arg.empty() || arg[0] != '-' || arg == "-") {
            options.paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyPaths = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        std::optional<std::string> value;
        if (TakeValue(args, i, "--mode", value, error)) {
            std::int32_t mode = -1;
            if (error.empty() && (!value || !ParseInt32(*value, mode) || mode < 0 || mode > 9)) {
                error = "--mode must be a number from 0 to 9";
            }
            options.modeIndex = mode;
        } else if (TakeValue(args, i, "--above", value, error)) {
            if (error.empty() && (!value || !ParseInt32(*value, options.above))) {
                error = "--above must be a whole number";
            }
        } else if (TakeValue(args, i, "--below", value, error)) {
            if (error.empty() && (!value || !ParseInt32(*value, options.below))) {
                error = "--below must be a whole number";
            }
        } else if (TakeValue(args, i, "--output", value, error)) {
            if (error.empty() && (!value || value->empty())) {
                error = "--output needs a file name";
            }
            options.textOutput = value;
        } else if (TakeValue(args, i, "--xlsx", value, error)) {
            if (error.empty() && (!value || value->empty())) {
                error = "--xlsx needs a file name";
            }
            options.workbookOutput = value;
        } else if (TakeValue(args, i, "--ext", value, error)) {
            if (error.empty() && (!value || value->empty())) {
                error = "--ext needs an extension";
            }
            options.extension = value;
        } else {
            error = "unknown option " + arg;
        }
        if (!error.empty()) {
            return std::nullopt;
        }
    }
    if (!options.help && !options.version && options.paths.empty()) {
        error = "no PATH given";
        return std::nullopt;
    }
    return options;
}

int RunExtractCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    std::string error;
    const std::optional<ExtractOptions> options = ParseExtractArguments(args, error);
    if (!options) {
        std::fprintf(err, "tallistro-extract: %s\nTry 'tallistro-extract --help'.\n", PrintableText(error).c_str());
        return 2;
    }
    if (options->help) {
        CheckedOutput output(out);
        if (!output.Write(ExtractUsage()) || !output.Finish()) {
            PrintError(err, output.FailureMessage());
            return 1;
        }
        return 0;
    }
    if (options->version) {
        CheckedOutput output(out);
        if (!output.Write(std::string("tallistro-extract ") + kProgramVersion + "\n") || !output.Finish()) {
            PrintError(err, output.FailureMessage());
            return 1;
        }
        return 0;
    }

    const ExtractionMode& mode = kExtractionModes[static_cast<std::size_t>(options->modeIndex)];
    const BlockWindow window = WindowFor(mode, options->above, options->below);
    const std::string pattern = options->extension ? "*." + *options->extension : "*.*";

    PosixFileSystem fileSystem;
    std::vector<std::string> files;
    for (const std::string& path : options->paths) {
        if (fileSystem.IsFolderPath(path)) {
            std::vector<std::string> tree = ListFolderTree(path, pattern, fileSystem);
            files.insert(files.end(), std::make_move_iterator(tree.begin()),
                         std::make_move_iterator(tree.end()));
        } else {
            files.push_back(path);  // a missing file is reported when it is read
        }
    }

    bool allRead = true;
    std::set<std::string> saidOnce;  // notes that are the same for every file (a missing tool)
    const bool keepRows = options->textOutput || options->workbookOutput;
    ResultRows kept;
    CheckedOutput output(out);
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    OrderedParallelMap<FileOutcome>::Run(
        files.size(), threads, 4 * static_cast<std::size_t>(threads),
        [&](std::size_t i) { return ExtractFile(files[i], window, keepRows); },
        [&](std::size_t i, FileOutcome& outcome) {
            for (const LoadNote& note : outcome.notes) {
                allRead = allRead && !note.contentLost;
                if (!note.once || saidOnce.insert(note.message).second) {
                    PrintError(err, note.message);
                }
            }
            if (!outcome.error.empty()) {
                allRead = false;
                PrintError(err, outcome.error);
                return true;
            }
            if (keepRows) {
                kept.Append(std::move(outcome.rows));
                return true;
            }
            if (!output.Write(outcome.lines)) {
                return false;
            }
            try {
                OutputRowSink sink(output);
                for (const std::string& text : outcome.streamedTexts) {
                    ScanRows(text, window, sink);
                }
            } catch (const OutputWriteError&) {
                return false;
            } catch (const std::bad_alloc&) {
                allRead = false;
                PrintError(err, DescribeOutOfMemory(files[i]));
            }
            return true;
        });
    if (!keepRows) {
        if (!output.Finish()) {
            PrintError(err, output.FailureMessage());
            return 1;
        }
        return allRead ? 0 : 1;
    }

    const RowsListSource list(kept, "Results");
    bool allWritten = true;
    std::string writeError;
    if (options->textOutput && !SaveListviewProperlySpaced(list, *options->textOutput, nullptr, writeError)) {
        PrintError(err, writeError);
        allWritten = false;
    }
    WorkbookReport report;
    if (options->workbookOutput && !WriteWorkbook(list, *options->workbookOutput, nullptr, report, writeError)) {
        PrintError(err, writeError);
        allWritten = false;
    }
    if (report.splitCells > 0) {
        std::fprintf(err, "tallistro-extract: %zu row(s) longer than a spreadsheet cell continue in the next column\n",
                     report.splitCells);
    }
    return allRead && allWritten ? 0 : 1;
}

}  // namespace tallistro
