/*
 * Merges shards' jsonl outputs. It parses the arguments into a MergePlan, reads each shard line by
 * line into ShardRecords, and passes every record to ShardMerge, which formats it as csv or jsonl
 * into a CheckedOutput. Without --unique each record is formatted as it arrives and written in
 * chunks. With --unique each record is keyed: the first copy of a key has its fields held, and
 * later copies add their count and places to it. Finish writes the held copies with their ends.
 * When not --unique, RunMergeCommand reads every shard once beforehand, so a bad line is reported
 * before anything is written; the workbook, when asked for, is written last.
 */
#include "MergeCommand.h"

#include <optional>
#include <string_view>

#include "CheckedOutput.h"
#include "CommandMessages.h"
#include "MergedWorkbook.h"
#include "PrintableText.h"
#include "RecordFormats.h"
#include "RecordOutput.h"
#include "ShardLines.h"
#include "ShardRecord.h"
#include "UniqueBlocks.h"

namespace tallistro {

namespace {

// m_text is written once it reaches this many bytes (1 MiB).
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

struct MergePlan {
    bool help = false;
    bool unique = false;
    bool strict = false;
    RecordFormat format = RecordFormat::Jsonl;
    std::optional<std::string> workbook;  // --xlsx
    std::vector<std::string> shards;
};

std::optional<MergePlan> ParseMergeArguments(const std::vector<std::string>& args,
                                             std::string& error) {
    MergePlan plan;
    bool onlyPaths = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument, one not starting with '-', and everything after "--" are shard paths.
        // A lone "-" falls through to unknown option.
        if (onlyPaths || arg.empty() || arg[0] != '-') {
            plan.shards.push_back(arg);
        } else if (arg == "--") {
            onlyPaths = true;
        } else if (arg == "--help" || arg == "-h") {
            plan.help = true;
        } else if (arg == "--unique") {
            plan.unique = true;
        } else if (arg == "--strict") {
            plan.strict = true;
        } else if (arg == "--xlsx" || arg.starts_with("--xlsx=")) {
            // Both "--xlsx FILE" and "--xlsx=FILE" are taken, and substr(7) drops the "--xlsx="
            // prefix. An empty name, as in "--xlsx=", is refused in either form.
            const bool separate = arg == "--xlsx";
            if (separate && i + 1 >= args.size()) {
                error = "--xlsx needs a value";
                return std::nullopt;
            }
            plan.workbook = separate ? args[++i] : arg.substr(7);
            if (plan.workbook->empty()) {
                error = "--xlsx needs a file name";
                return std::nullopt;
            }
        } else if (arg == "--format" || arg.starts_with("--format=")) {
            const bool separate = arg == "--format";
            if (separate && i + 1 >= args.size()) {
                error = "--format needs a value";
                return std::nullopt;
            }
            // substr(9) drops "--format=". Text is refused: merge writes only csv or jsonl.
            const std::string value = separate ? args[++i] : arg.substr(9);
            if (value != "csv" && value != "jsonl") {
                error = "merge writes --format csv or jsonl";
                return std::nullopt;
            }
            plan.format = value == "csv" ? RecordFormat::Csv : RecordFormat::Jsonl;
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    // --help needs no shards; any other run without one is a usage error.
    if (!plan.help && plan.shards.empty()) {
        error = "merge needs the shards' jsonl files";
        return std::nullopt;
    }
    return plan;
}

// Reads every record of one shard, handing each to use (when given). False, with the error
// naming the shard and the line, at the first line that is not a record.
template <typename Use>
bool ReadShard(const std::string& path, std::string& error, Use&& use) {
    ShardLines lines;
    if (!lines.Open(path, error)) {
        return false;
    }
    // One record object is filled for every line, so the record handed to use holds only until the
    // next line is read.
    thread_local ShardRecord record;
    std::string_view line;
    for (;;) {
        switch (lines.Next(line, error)) {
            case ShardLines::Step::End:
                return true;
            case ShardLines::Step::Failed:
                return false;
            case ShardLines::Step::CutShort:
                // number() already counts the unfinished line, so the message names it.
                error = path + ":" + std::to_string(lines.number()) +
                        ": the last record is cut short (no line end)";
                return false;
            case ShardLines::Step::Line:
                if (!ParseShardRecord(line, record)) {
                    error = path + ":" + std::to_string(lines.number()) +
                            ": not a record of tallistro-extract --format jsonl";
                    return false;
                }
                use(record);
                break;
        }
    }
}

// The records of the shards, in order, filtered and with duplicates merged as the plan says.
class ShardMerge {
public:
    ShardMerge(const MergePlan& plan, CheckedOutput& output, MergedWorkbook* workbook)
        : m_plan(plan), m_output(output), m_workbook(workbook) {
        if (m_plan.format == RecordFormat::Csv) {
            AppendCsvHeader(m_text, m_plan.unique);
        }
    }

    void Add(const ShardRecord& record) {
        // --strict drops a record with no ZIP or one flagged as a ZIP and state mismatch, before
        // either the workbook or the output sees it.
        if (m_plan.strict && (record.zip.empty() || (record.flags & kFlagZipStateMismatch) != 0)) {
            return;
        }
        // m_view is the record's lines seen as a block and is used both for the key and for
        // formatting.
        ViewShardRecord(record, m_view);
        const StateLineFields fields = FieldsOfShardRecord(record);
        // Without --unique the whole record, with null places, goes straight to m_text.
        if (!m_plan.unique) {
            Keep(record);
            AppendRecord(m_text, fields, nullptr);
            Flush(false);
            return;
        }
        m_key.clear();
        // The key is built from the block's lines. seen.first is true for a key met for the first
        // time, and seen.index picks that key's entry in m_places.
        AppendUniqueBlockKey(m_key, m_view.lines);
        const UniqueBlocks::Seen seen = m_seen.Add(m_key, UniqueKeyHash(m_key));
        if (seen.first) {
            Keep(record);
            AppendFields(m_held, fields);
            m_heldEnds.push_back(m_held.size());
            // The held entry starts from the record's own count and also, so a shard's own
            // --unique counts carry into the merge.
            m_places.push_back({record.count, record.also});
            return;
        }
        // A later copy adds its count and lists its own file:line, then its also. For example, a
        // first copy with count 2 and a copy at f:7 with count 3 and one also give count 5 and two
        // more places.
        DuplicatePlaces& places = m_places[seen.index];
        places.count += record.count;
        places.also.push_back(record.file + ":" + std::to_string(record.line));
        places.also.insert(places.also.end(), record.also.begin(), record.also.end());
    }

    // Writes what only the end knows (--unique's first copies) and flushes.
    bool Finish() {
        // Copy i's held fields lie from m_heldEnds[i-1] (0 for the first) to m_heldEnds[i]; ends
        // 40 and 95, for example, give 0–40 and 40–95. Each copy gets its end with m_places[i],
        // which was pushed in the same order.
        for (std::size_t i = 0; i < m_heldEnds.size(); ++i) {
            const std::size_t begin = i == 0 ? 0 : m_heldEnds[i - 1];
            m_text.append(m_held, begin, m_heldEnds[i] - begin);
            if (m_plan.format == RecordFormat::Csv) {
                AppendCsvEnd(m_text, &m_places[i]);
            } else {
                AppendJsonlEnd(m_text, &m_places[i]);
            }
            Flush(false);
        }
        // The forced flush writes what is left, the CSV header included when no record came.
        Flush(true);
        // The workbook gets the places only under --unique and only after every record is added,
        // as AddPlaces expects.
        if (m_workbook != nullptr && m_plan.unique) {
            m_workbook->AddPlaces(m_places);
        }
        // A write failure is read here from the output, not from Write's results along the way.
        return !m_output.failed();
    }

private:
    void Keep(const ShardRecord& record) {
        // The workbook is given records in output order; under --unique that is the first copies
        // only.
        if (m_workbook != nullptr) {
            m_workbook->Add(record);
        }
    }
    void AppendFields(std::string& out, const StateLineFields& fields) {
        if (m_plan.format == RecordFormat::Csv) {
            AppendCsvFields(out, m_view, fields);
        } else {
            AppendJsonlFields(out, m_view, fields);
        }
    }
    void AppendRecord(std::string& out, const StateLineFields& fields,
                      const DuplicatePlaces* places) {
        if (m_plan.format == RecordFormat::Csv) {
            AppendCsvRecord(out, m_view, fields, places);
        } else {
            AppendJsonlRecord(out, m_view, fields, places);
        }
    }
    void Flush(bool always) {
        // Without always, m_text is written only from kWriteChunk bytes on.
        if (always || m_text.size() >= kWriteChunk) {
            m_output.Write(m_text);
            m_text.clear();
        }
    }

    const MergePlan& m_plan;
    CheckedOutput& m_output;
    MergedWorkbook* m_workbook;  // null without --xlsx
    std::string m_text;          // written in chunks
    BlockRecordView m_view;
    std::string m_key;
    UniqueBlocks m_seen;
    std::string m_held;  // the first copies' fields back to back
    // m_heldEnds[i] is where copy i's fields end in m_held.
    std::vector<std::uint64_t> m_heldEnds;
    std::vector<DuplicatePlaces> m_places;  // the first copies' counts and other places
};

int ShowUsage(std::FILE* out, std::FILE* err) {
    CheckedOutput output(out);
    // Exit status 1 when the usage text cannot be written.
    if (!output.Write(MergeUsage()) || !output.Finish()) {
        PrintError(err, output.FailureMessage());
        return 1;
    }
    return 0;
}

}  // namespace

int RunMergeCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    std::string error;
    const std::optional<MergePlan> plan = ParseMergeArguments(args, error);
    // A parse error is a usage error with exit status 2. The message goes through PrintableText.
    if (!plan) {
        std::fprintf(err, "tallistro-extract: %s\nTry 'tallistro-extract merge --help'.\n",
                     PrintableText(error).c_str());
        return 2;
    }
    if (plan->help) {
        return ShowUsage(out, err);
    }
    // Every line is checked before the first is written: under --unique nothing is written
    // before the end anyway; otherwise the shards are read through once first.
    for (const std::string& shard : plan->shards) {
        // The first pass hands each record to a use that does nothing, so it only checks the
        // lines. Under --unique it is skipped, since nothing is written before Finish and the one
        // pass checks as it reads.
        if (!plan->unique && !ReadShard(shard, error, [](const ShardRecord&) {})) {
            PrintError(err, error);
            return 1;
        }
    }
    CheckedOutput output(out);
    MergedWorkbook workbook;
    ShardMerge merge(*plan, output, plan->workbook ? &workbook : nullptr);
    for (const std::string& shard : plan->shards) {
        if (!ReadShard(shard, error, [&](const ShardRecord& record) { merge.Add(record); })) {
            PrintError(err, error);  // under --unique, or a shard changed since it was checked
            return 1;
        }
    }
    // merge.Finish writes the held text before output.Finish ends the output; either failing gives
    // exit status 1.
    if (!merge.Finish() || !output.Finish()) {
        PrintError(err, output.FailureMessage());
        return 1;
    }
    WorkbookReport report;
    // The workbook is written only after the text output has finished without failure.
    if (plan->workbook && !workbook.Write(*plan->workbook, report, error)) {
        PrintError(err, error);
        return 1;
    }
    PrintWorkbookNotes(err, report);
    return 0;
}

std::string MergeUsage() {
    return "Usage: tallistro-extract merge [--unique] [--strict] [--format csv|jsonl]\n"
           "                               [--xlsx FILE] SHARD.jsonl...\n"
           "Merges the jsonl outputs of shards (tallistro-extract --shard K/N --format jsonl,\n"
           "with or without --unique) into the result one run over all inputs gives:\n"
           "records in shard order, then in each shard's order.\n"
           "\n"
           "--unique  keep the first copy of each block across all shards, with count and\n"
           "          also (the file:line of the other copies) summed over the shards\n"
           "--strict  only records whose ZIP matches their state\n"
           "--format csv|jsonl  what is written (default jsonl), as tallistro-extract writes it\n"
           "--xlsx FILE  also write the merged records to FILE as a workbook, as\n"
           "          tallistro-extract --xlsx does (sheets \"Results\" and \"Records\", and\n"
           "          with --unique \"Copies\")\n"
           "--help    show this text\n"
           "\n"
           "Every shard is checked first: a line that is not a record, or a last line cut\n"
           "short, is an error naming the shard and the line, and nothing is written.\n"
           "Exit status: 0 merged, 1 a shard could not be read or the output written,\n"
           "2 usage error.\n";
}

}  // namespace tallistro
