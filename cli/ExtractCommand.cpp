#include "ExtractCommand.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <thread>

#include <unistd.h>

#include <cerrno>

#include "AlignedTextExport.h"
#include "AtomicFile.h"
#include "CheckedOutput.h"
#include "ExternalContract.h"
#include "ExtractionMode.h"
#include "FileBytes.h"
#include "FileRows.h"
#include "FolderTree.h"
#include "OrderedWork.h"
#include "PreparedBlocks.h"
#include "PrintableText.h"
#include "ProgramVersion.h"
#include "RecordOutput.h"
#include "RecordsListSource.h"
#include "ResultRows.h"
#include "RowScanner.h"
#include "RowsListSource.h"
#include "TextDecoder.h"
#include "UniqueRecordOutput.h"
#include "WorkbookExport.h"

namespace tallistro {

namespace {

// Rows of one document, each followed by a line feed, gathered on a worker up to a limit.
// A few lines in can give gigabytes out with a wide window; such a document is scanned again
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

// Records repeat the file name and escape their text, so they may take four times as much.
constexpr std::size_t kRecordBytesPerTextByte = 4;

// What one document gives for stdout (or the csv/jsonl file), made on a worker: its rows or
// records, each followed by LF; or, for --unique, its prepared blocks; or, when they
// outgrew what a worker gathers, the document itself, scanned again on delivery straight to
// the output. Kept apart per document: one string for a whole archive would be copied at
// every growth.
struct DocumentOutput {
    std::string lines;
    std::optional<PreparedBlocks> blocks;
    bool streamed = false;  // name and text are kept for delivery
    std::string name;
    std::string text;
};

// Writes a document's output at once, on the delivering thread, when the file it comes from is
// read in its turn (see OrderedParallelMap): an archive's rows then stream out as its entries
// are read, rather than wait in memory for the whole archive.
using LiveOutput = std::function<void(DocumentOutput&)>;

// What a worker hands the delivering thread for one file: the reading's outcome (the rows
// kept for the file outputs, the error, the notes) and what its documents give, in order.
struct ExtractedFile {
    FileOutcome outcome;
    std::vector<DocumentOutput> documents;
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
    if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
        arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return true;
    }
    return false;
}

// How the worker treats each document's blocks.
struct ScanPlan {
    BlockWindow window;
    bool keepRows = false;  // rows kept for --output (text) and --xlsx
    bool streamOut = true;  // rows or records written to stdout or the csv/jsonl file
    bool records = false;   // blocks filtered or formatted (--format, --strict, --unique)
    RecordSettings settings;
    const UniqueRecordOutput* unique = nullptr;  // --unique: the blocks delivered so far
};

// Scans each document of a file (an archive holds many) on its own, as it is read; the
// documents of a zip read ahead on worker threads are scanned there (Prepare).
class DocumentScanner {
public:
    // live: where each document's output goes at once, or null to gather it in the file.
    DocumentScanner(const ScanPlan& plan, ExtractedFile& file, RowArena& kept,
                    const LiveOutput* live)
        : m_window(plan.window),
          m_keepRows(plan.keepRows),
          m_plan(plan),
          m_file(file),
          m_kept(kept),
          m_live(live) {}

    void Scan(const std::string& name, std::string text) {
        Add(ScanDocument(name, text, m_keepRows ? &m_kept : nullptr));
        ReuseForNextRead(std::move(text));
    }

    // Safe on several threads at once: touches only the document and the plan. Kept rows
    // go to the file's one arena, in order, so they are scanned at the document's turn.
    std::function<void()> Prepare(const std::string& name, std::string& text) const {
        if (m_keepRows) {
            return {};
        }
        // shared: a std::function's target must be copyable
        auto output = std::make_shared<DocumentOutput>(ScanDocument(name, text, nullptr));
        ReuseForNextRead(std::move(text));
        return [this, output] { Add(std::move(*output)); };
    }

private:
    void Add(DocumentOutput output) const {
        if (output.lines.empty() && !output.blocks && !output.streamed) {
            return;
        }
        if (m_live != nullptr) {
            (*m_live)(output);
        } else {
            m_file.documents.push_back(std::move(output));
        }
    }

    // kept: the arena of the rows kept for the file outputs, or null. Takes the text when
    // the document's output is its whole text (streamed); otherwise leaves it to the caller.
    DocumentOutput ScanDocument(const std::string& name, std::string& text, RowArena* kept) const {
        DocumentOutput output;
        const auto streamed = [&] {
            DocumentOutput whole;
            whole.streamed = true;
            whole.name = name;
            whole.text = std::move(text);
            return whole;
        };
        if (m_plan.records) {
            // Kept rows are held whole anyway, so only streamed output has a limit.
            const std::size_t limit =
                kept != nullptr
                    ? SIZE_MAX
                    : std::max(kRecordBytesPerTextByte * text.size(), kMinimumGatheredBytes);
            try {
                if (m_plan.settings.unique) {
                    PreparedBlocks& blocks = output.blocks.emplace(name, m_keepRows);
                    PreparingSink sink(m_plan.settings, blocks, limit);
                    ScanRows(text, m_window, sink, *m_plan.settings.codes);
                    m_plan.unique->FindDelivered(blocks);
                    blocks.Complete(m_plan.settings);
                    if (blocks.Bytes() > limit) {
                        throw GatheredLimitReached{};
                    }
                } else {
                    RecordFormattingSink sink(
                        m_plan.settings, m_plan.streamOut ? &output.lines : nullptr, limit, kept);
                    sink.BeginDocument(name);
                    ScanRows(text, m_window, sink, *m_plan.settings.codes);
                }
            } catch (const GatheredLimitReached&) {
                return streamed();
            }
            return output;
        }
        if (kept != nullptr) {
            kept->BeginDocument(name);
            ScanRows(text, m_window, *kept, *m_plan.settings.codes);
            return output;
        }
        CappedLineBuffer buffer(std::max(text.size(), kMinimumGatheredBytes));
        try {
            ScanRows(text, m_window, buffer, *m_plan.settings.codes);
        } catch (const CappedLineBuffer::LimitReached&) {
            return streamed();
        }
        output.lines = std::move(buffer.text());
        return output;
    }

    BlockWindow m_window;
    bool m_keepRows;
    const ScanPlan& m_plan;
    ExtractedFile& m_file;
    RowArena& m_kept;
    const LiveOutput* m_live;
};

// Standard input, read to its end.
std::string ReadStandardInput() {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw LoadError(DescribeSystemError("standard input", errno));
        }
        if (got == 0) {
            return bytes;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

// The paths of a --files-from list: one a line (a CR before the LF is dropped, as lists
// written on Windows have it) or NUL-separated with -0; empty entries are skipped.
std::vector<std::string> SplitPathList(std::string_view list, bool nulSeparated) {
    std::vector<std::string> paths;
    const char separator = nulSeparated ? '\0' : '\n';
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(separator, start);
        if (end == std::string_view::npos) {
            end = list.size();
        }
        std::string_view entry = list.substr(start, end - start);
        if (!nulSeparated && !entry.empty() && entry.back() == '\r') {
            entry.remove_suffix(1);
        }
        if (!entry.empty()) {
            paths.emplace_back(entry);
        }
        start = end + 1;
    }
    return paths;
}

// live: see LiveOutput; null when the file's output is delivered whole.
ExtractedFile ExtractFile(const std::string& path, const ScanPlan& plan, const LiveOutput* live) {
    ExtractedFile file;
    RowArena kept;
    DocumentScanner scanner(plan, file, kept, live);
    const DocumentTexts texts = [&](const std::string& name, std::string text) {
        scanner.Scan(name, std::move(text));
    };
    const DocumentPreparer prepare = [&](const std::string& name, std::string& text) {
        return scanner.Prepare(name, text);
    };
    if (path == "-") {
        std::string bytes;
        try {
            bytes = ReadStandardInput();
        } catch (const LoadError& error) {
            file.outcome.error = error.what();
            return file;
        } catch (const std::bad_alloc&) {
            file.outcome.error = DescribeOutOfMemory(path);
            return file;
        }
        file.outcome = ReadInputBytes(path, std::move(bytes), texts, LoadControl{}, prepare);
    } else {
        file.outcome = ReadInputFile(path, texts, LoadControl{}, prepare);
    }
    if (!file.outcome.error.empty()) {
        ExtractedFile failed;  // nothing of a file that failed is written
        failed.outcome = std::move(file.outcome);
        return failed;
    }
    kept.ShrinkToFit();
    file.outcome.rows = std::move(kept);
    return file;
}

void PrintError(std::FILE* err, std::string_view message) {
    std::fprintf(err, "tallistro-extract: %s\n", PrintableText(message).c_str());
}

}  // namespace

std::string ExtractUsage() {
    std::string usage =
        "Usage: tallistro-extract [OPTION]... PATH...\n"
        "       tallistro-extract [OPTION]... --files-from LIST [-0] [PATH]...\n"
        "\n"
        "Prints every state line of the given files with the lines around it, one line of\n"
        "output per line taken and an empty line after each block, in input order, as UTF-8.\n"
        "A state line holds a US state or territory code between two spaces, such as \" NH \".\n"
        "\n"
        "PATH     a file, or a folder whose whole tree is read (breadth first, names sorted\n"
        "         case-insensitively; symbolic links to folders are not followed; hidden\n"
        "         files and names starting with ~ are skipped; system folders such as /proc\n"
        "         and /sys are not entered). Only regular files are read. Files ending in\n"
        "         .pdf are converted by pdftotext (package poppler-utils); .docx and .odt give\n"
        "         their body text; archives (.zip .tar .tgz .tar.gz .tar.xz .tar.bz2 .tar.zst\n"
        "         .7z) are read entry by entry, each by its own name, as ARCHIVE!/ENTRY. Other\n"
        "         files whose extension holds \"htm\" are read as HTML pages, all others as\n"
        "         text. A PATH of - reads standard input as one text file.\n"
        "--mode N the extraction mode, 0 to 9 (default 0):\n";
    for (std::size_t i = 0; i < kExtractionModes.size(); ++i) {
        usage += "           " + std::to_string(i) + "  " +
                 std::string(kExtractionModes[i].caption) + "\n";
    }
    usage +=
        "--above X lines above each state line for mode 0 (default 1; below 1 means none)\n"
        "--below Y lines below each state line for mode 0 (default 1; below 1 means none)\n"
        "--ext EXT in folders, read only files matching *.EXT (default: all files)\n"
        "--output FILE  write the rows to FILE as column-aligned text (a \"Results\" header,\n"
        "         cells padded and followed by a tab, CR LF line ends, UTF-8) instead of stdout\n"
        "--xlsx FILE    write the rows to FILE as a spreadsheet workbook instead of stdout,\n"
        "         with a second sheet \"Records\": one row per block with the csv columns\n"
        "         (both may be given; files are replaced only once completely written)\n"
        "--format text|csv|jsonl  what is written (default text: the rows as above).\n"
        "         jsonl: one JSON object per block with file, line (of the state line),\n"
        "         block (its number in the file), city, state, zip, zip4 (null when\n"
        "         absent), flags and lines; non-ASCII characters are escaped.\n"
        "         csv: RFC 4180, UTF-8, one row per block with the header\n"
        "         file,line,block,city,state,zip,zip4,flags,text; flags joined by ';', the\n"
        "         block's lines joined by LF in one quoted cell. A cell that begins with =,\n"
        "         +, -, @, tab or CR gets a leading ' so a spreadsheet shows it as text\n"
        "         and never runs it as a formula.\n"
        "         Flags: no_zip (no ZIP after the code), zip_state_mismatch (the ZIP's\n"
        "         first three digits are not the code's), capitals (no ZIP and mostly\n"
        "         words in capitals: likely prose).\n"
        "--unique leave out a block whose lines equal an earlier block's, ignoring case,\n"
        "         runs of blanks and the characters . , #; in csv and jsonl the first copy\n"
        "         carries count and also (the file:line of the other copies)\n"
        "--strict only blocks whose state line has a ZIP that matches its state\n"
        "--military  AA, AE and AP (APO/FPO/DPO addresses) count as codes too\n"
        "--files-from LIST  read the paths from the file LIST, one a line (- reads them\n"
        "         from standard input); they come after the PATHs given\n"
        "-0       the LIST is separated by NUL bytes (as find -print0 writes)\n"
        "--output FILE  with --format csv or jsonl, writes that format to FILE\n"
        "--help   show this text\n"
        "--version  show the program's name and version\n"
        "\n"
        "Errors and notes (a PDF without text, an archive cut short) name the file and the\n"
        "reason on stderr; the other files are still read.\n"
        "Exit status: 0 all files read, 1 some file or folder (or archive entry) could not\n"
        "be read, was cut short or was left out for another reason than the rules above,\n"
        "or an output could not be written; 2 usage error.\n";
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
        if (arg == "--unique" || arg == "--strict" || arg == "--military" || arg == "-0") {
            (arg == "--unique"     ? options.unique
             : arg == "--strict"   ? options.strict
             : arg == "--military" ? options.military
                                   : options.nulSeparated) = true;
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
        } else if (TakeValue(args, i, "--format", value, error)) {
            if (error.empty() &&
                (!value || (*value != "text" && *value != "csv" && *value != "jsonl"))) {
                error = "--format must be text, csv or jsonl";
            }
            options.format = value.value_or("text");
        } else if (TakeValue(args, i, "--files-from", value, error)) {
            if (error.empty() && (!value || value->empty())) {
                error = "--files-from needs a file name (- for standard input)";
            }
            options.filesFrom = value;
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
    if (!options.help && !options.version && options.paths.empty() && !options.filesFrom) {
        error = "no PATH given";
        return std::nullopt;
    }
    if (options.nulSeparated && !options.filesFrom) {
        error = "-0 goes with --files-from";
        return std::nullopt;
    }
    if (options.filesFrom == "-" &&
        std::find(options.paths.begin(), options.paths.end(), "-") != options.paths.end()) {
        error = "standard input cannot be both the --files-from list and a PATH";
        return std::nullopt;
    }
    return options;
}

int RunExtractCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    std::string error;
    const std::optional<ExtractOptions> options = ParseExtractArguments(args, error);
    if (!options) {
        std::fprintf(err, "tallistro-extract: %s\nTry 'tallistro-extract --help'.\n",
                     PrintableText(error).c_str());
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
        if (!output.Write(std::string("tallistro-extract ") + kProgramVersion + "\n") ||
            !output.Finish()) {
            PrintError(err, output.FailureMessage());
            return 1;
        }
        return 0;
    }

    const ExtractionMode& mode = kExtractionModes[static_cast<std::size_t>(options->modeIndex)];
    const BlockWindow window = WindowFor(mode, options->above, options->below);
    const std::string pattern = options->extension ? "*." + *options->extension : "*.*";

    std::vector<std::string> paths = options->paths;
    if (options->filesFrom) {
        try {
            const std::string list = *options->filesFrom == "-"
                                         ? ReadStandardInput()
                                         : ReadFileBytes(*options->filesFrom);
            std::vector<std::string> listed = SplitPathList(list, options->nulSeparated);
            paths.insert(paths.end(), std::make_move_iterator(listed.begin()),
                         std::make_move_iterator(listed.end()));
        } catch (const LoadError& failure) {
            PrintError(err, failure.what());
            return 1;
        }
    }

    // The work in argument order: files to read, and what a walk left out, reported in turn
    // (a folder's left-out entries come before its files).
    struct InputFile {
        std::string path;
        std::string leftOut;  // the message when the walk left this out
    };
    PosixFileSystem fileSystem;
    std::vector<InputFile> files;
    for (const std::string& path : paths) {
        if (path != "-" && fileSystem.IsFolderPath(path)) {
            // Names are bytes here: every name is read, whatever it holds.
            std::vector<LeftOutEntry> leftOut;
            std::vector<std::string> tree =
                ListFolderTree(path, pattern, fileSystem, {}, WalkOptions{true, &leftOut, {}});
            for (const LeftOutEntry& entry : leftOut) {
                files.push_back({entry.path, DescribeLeftOut(entry)});
            }
            for (std::string& file : tree) {
                files.push_back({std::move(file), {}});
            }
        } else {
            files.push_back({path, {}});  // a missing file is reported when it is read
        }
    }

    ScanPlan plan;
    plan.window = window;
    plan.settings.format = options->format == "csv"     ? RecordFormat::Csv
                           : options->format == "jsonl" ? RecordFormat::Jsonl
                                                        : RecordFormat::Text;
    plan.settings.unique = options->unique;
    plan.settings.strict = options->strict;
    plan.settings.codes = &CodeTableFor(options->military);
    const bool textFormat = plan.settings.format == RecordFormat::Text;
    plan.records = !textFormat || options->unique || options->strict;
    // Rows are kept for the aligned text file and the workbook; csv and jsonl still stream.
    const bool keepRows = options->workbookOutput || (textFormat && options->textOutput);
    plan.keepRows = keepRows;
    const bool streamOut = !textFormat || !keepRows;
    plan.streamOut = streamOut;

    // csv and jsonl with --output go to that file, whole or not at all.
    AtomicFile recordFile;
    std::string recordFileError;
    const bool toRecordFile = !textFormat && options->textOutput;
    if (toRecordFile && !recordFile.Open(*options->textOutput, recordFileError)) {
        PrintError(err, recordFileError);
        return 1;
    }
    CheckedOutput output(out);
    bool recordFileFailed = false;
    const auto write = [&](std::string_view bytes) {
        if (!toRecordFile) {
            return output.Write(bytes);
        }
        recordFileFailed = recordFileFailed || !recordFile.Write(bytes, recordFileError);
        return !recordFileFailed;
    };
    // For sinks that write as they scan: a failed output ends the scan.
    const FlushOutput flush = [&](std::string& bytes) {
        if (!write(bytes)) {
            throw OutputWriteError("output failed");
        }
        bytes.clear();
    };
    UniqueRecordOutput unique(plan.settings);
    plan.unique = &unique;
    if (streamOut && !write(RecordHeader(plan.settings))) {
        PrintError(err, toRecordFile ? recordFileError : output.FailureMessage());
        return 1;
    }

    // Writes one document's output, flushing `pending` as it grows; throws OutputWriteError
    // when the output failed. keptRows: where --unique keeps the rows of the first copies for
    // the file outputs, or null.
    const auto writeDocument = [&](DocumentOutput& document, std::string& pending,
                                   RowArena* keptRows) {
        if (plan.records && plan.settings.unique) {
            std::string* const written = streamOut ? &pending : nullptr;
            if (document.blocks) {
                unique.Add(*document.blocks, written, keptRows);
                if (pending.size() >= kFlushBytes) {
                    flush(pending);
                }
            } else if (document.streamed) {
                UniqueDeliverySink sink(plan.settings, unique, written, keptRows, flush);
                sink.BeginDocument(document.name);
                ScanRows(document.text, window, sink, *plan.settings.codes);
            }
            return;
        }
        if (!document.streamed) {
            flush(document.lines);
        } else if (plan.records) {
            RecordFormattingSink sink(plan.settings, &pending, SIZE_MAX, nullptr, flush);
            sink.BeginDocument(document.name);
            ScanRows(document.text, window, sink, *plan.settings.codes);
            flush(pending);
        } else {
            OutputRowSink sink(output);
            ScanRows(document.text, window, sink, *plan.settings.codes);
        }
    };
    // Only with nothing kept for the file outputs, which take each file's rows whole.
    bool liveFailed = false;  // touched by the delivering thread only
    const LiveOutput live = [&](DocumentOutput& document) {
        std::string pending;
        try {
            writeDocument(document, pending, nullptr);
            flush(pending);
        } catch (const OutputWriteError&) {
            liveFailed = true;
            throw LoadCancelled("the output failed");  // stops the reading of the file
        }
    };

    bool allRead = true;
    std::set<std::string> saidOnce;  // notes that are the same for every file (a missing tool)
    ResultRows kept;
    WorkerPool& workers = WorkerPool::Shared();
    OrderedWork<ExtractedFile>::Run(
        &workers, files.size(), {4 * (static_cast<std::size_t>(workers.Threads()) + 1)},
        [&](std::size_t i, bool inTurn) {
            if (!files[i].leftOut.empty()) {
                ExtractedFile file;
                file.outcome.error = files[i].leftOut;
                return file;
            }
            return ExtractFile(files[i].path, plan, inTurn && !keepRows ? &live : nullptr);
        },
        [&](std::size_t i, ExtractedFile& file) {
            FileOutcome& outcome = file.outcome;
            for (const LoadNote& note : outcome.notes) {
                allRead = allRead && !note.contentLost;
                if (!note.once || saidOnce.insert(note.message).second) {
                    PrintError(err, note.message);
                }
            }
            if (liveFailed) {
                return false;
            }
            if (!outcome.error.empty()) {
                allRead = false;
                PrintError(err, outcome.error);
                return true;
            }
            try {
                std::string pending;  // what is written next, flushed as it grows
                if (plan.records && plan.settings.unique) {
                    RowArena rows;
                    for (DocumentOutput& document : file.documents) {
                        writeDocument(document, pending, keepRows ? &rows : nullptr);
                    }
                    flush(pending);
                    kept.Append(std::move(rows));
                    return true;
                }
                if (keepRows) {
                    kept.Append(std::move(outcome.rows));
                    if (!streamOut) {
                        return true;
                    }
                }
                for (DocumentOutput& document : file.documents) {
                    writeDocument(document, pending, nullptr);
                }
            } catch (const OutputWriteError&) {
                return false;
            } catch (const std::bad_alloc&) {
                allRead = false;
                PrintError(err, DescribeOutOfMemory(files[i].path));
            }
            return true;
        });
    bool allWritten = true;
    if (!output.failed() && !recordFileFailed && plan.settings.unique && streamOut && !textFormat) {
        try {
            std::string finished;
            unique.Finish(finished, flush);
            flush(finished);
        } catch (const OutputWriteError&) {
            allWritten = false;
        }
    }
    if (streamOut) {
        if (toRecordFile) {
            if (recordFileFailed || !allWritten || !recordFile.Commit(recordFileError)) {
                PrintError(err, recordFileError);
                return 1;
            }
        } else if (!output.Finish()) {
            PrintError(err, output.FailureMessage());
            return 1;
        }
    }
    if (!keepRows) {
        return allRead ? 0 : 1;
    }

    const RowsListSource list(kept, contract::kResultsTitle);
    const RecordsListSource records(kept, *plan.settings.codes);
    std::string writeError;
    if (textFormat && options->textOutput &&
        !SaveAlignedText(list, *options->textOutput, nullptr, writeError)) {
        PrintError(err, writeError);
        allWritten = false;
    }
    WorkbookReport report;
    if (options->workbookOutput &&
        !WriteWorkbook(list, *options->workbookOutput, nullptr, report, writeError, &records)) {
        PrintError(err, writeError);
        allWritten = false;
    }
    if (report.splitCells > 0) {
        std::fprintf(err,
                     "tallistro-extract: %zu row(s) longer than a spreadsheet cell continue in the "
                     "next column\n",
                     report.splitCells);
    }
    return allRead && allWritten ? 0 : 1;
}

}  // namespace tallistro
