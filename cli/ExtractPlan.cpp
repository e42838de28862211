/*
 * Turns the command's arguments into an ExtractPlan in two stages. First, each argument is either
 * a path or is matched against the kOptionRules table, which sets a flag or passes the value to
 * the rule's apply function on a GivenOptions. Then Conflict checks the options that depend on
 * each other, and Resolve maps what was given onto the plan's inputs, window, record settings,
 * files and print target. InputShard::Holds chooses a shard's paths by a hash of each path.
 */
#include "ExtractPlan.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "FolderTree.h"
#include "StateCodes.h"

namespace tallistro {

namespace {

// The options as given, before they are resolved into a plan.
struct GivenOptions {
    // Index into kExtractionModes; --mode keeps it within 0 to 9, which Resolve relies on.
    int modeIndex = 0;
    // The lines above and below, 1 each unless given; Resolve passes them to WindowFor.
    std::int32_t above = 1;
    std::int32_t below = 1;
    std::vector<std::string> extensionPatterns;  // every --ext, in order, each pattern once
    std::optional<std::string> output;  // --output: the aligned text file, or the csv/jsonl file
    std::optional<std::string> workbook;
    RecordFormat format = RecordFormat::Text;
    bool unique = false;
    bool strict = false;
    bool military = false;
    bool wide = false;
    bool stats = false;
    // --stats=json; it wins over --stats when both are given.
    bool statsJson = false;
    bool noOcr = false;
    bool progress = false;
    bool noProgress = false;
    std::optional<std::string> filesFrom;
    InputShard shard;
    bool nulSeparated = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> paths;
};

bool ParseInt32(std::string_view text, std::int32_t& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be a number: "12x" stops early at x and is refused, as is a value out of
    // the int32 range. A leading minus is accepted.
    return ec == std::errc() && ptr == end && !text.empty();
}

// "K/N" with 1 <= K <= N, both plain decimal numbers.
bool ParseShard(std::string_view text, InputShard& shard) {
    // Only the first slash splits the text, so "1/2/3" leaves "2/3" as the count, which fails to
    // parse.
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        return false;
    }
    auto number = [](std::string_view digits, std::uint32_t& value) {
        const char* end = digits.data() + digits.size();
        auto [ptr, ec] = std::from_chars(digits.data(), end, value);
        return ec == std::errc() && ptr == end && !digits.empty() && digits[0] != '+';
    };
    InputShard parsed;
    // The count must be at least the number, so 0/N, 3/2 and 1/0 are all refused.
    if (!number(text.substr(0, slash), parsed.number) ||
        !number(text.substr(slash + 1), parsed.count) || parsed.number < 1 ||
        parsed.number > parsed.count) {
        return false;
    }
    shard = parsed;
    return true;
}

// Adds the patterns of one --ext value to those of the earlier ones: they all read together.
bool AddExtensions(std::vector<std::string>& patterns, const std::string& value) {
    // A value that ExtensionListPatterns refuses fails the whole --ext.
    const std::optional<std::vector<std::string>> added = ExtensionListPatterns(value);
    if (!added) {
        return false;
    }
    for (const std::string& pattern : *added) {
        // Patterns that an earlier --ext already gave are skipped, so the list keeps first-seen
        // order with no duplicates.
        if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) {
            patterns.push_back(pattern);
        }
    }
    return true;
}

// Sets a file name, which may not be empty.
bool SetNonEmpty(std::optional<std::string>& target, const std::string& value) {
    // The value is stored even when empty, but the false result makes ApplyOption report the
    // rule's refusal.
    target = value;
    return !value.empty();
}

// One option: a flag, set by its exact name, or an option that takes a value, given as
// "--name VALUE" or "--name=VALUE", which apply sets; `refused` is the error when apply
// refuses the value.
struct OptionRule {
    std::string_view name;
    // Set for flags: the GivenOptions member that is turned on.
    bool GivenOptions::*flag = nullptr;
    std::string_view refused = {};
    // Set for value options; whether it is set is what makes a rule take a value.
    bool (*apply)(GivenOptions& options, const std::string& value) = nullptr;

    bool TakesValue() const { return apply != nullptr; }
};

// Rules are tried in table order and the first match wins. Flags match only their exact spelling,
// so "--stats=json" is its own flag, not --stats with a value.
constexpr OptionRule kOptionRules[] = {
    {"--help", &GivenOptions::help},
    {"-h", &GivenOptions::help},
    {"--version", &GivenOptions::version},
    {"--unique", &GivenOptions::unique},
    {"--strict", &GivenOptions::strict},
    {"--military", &GivenOptions::military},
    {"--wide", &GivenOptions::wide},
    {"--stats", &GivenOptions::stats},
    {"--stats=text", &GivenOptions::stats},
    {"--stats=json", &GivenOptions::statsJson},
    {"--no-ocr", &GivenOptions::noOcr},
    {"--progress", &GivenOptions::progress},
    {"--no-progress", &GivenOptions::noProgress},
    {"-0", &GivenOptions::nulSeparated},
    {"--mode", nullptr, "--mode must be a number from 0 to 9",
     [](GivenOptions& o, const std::string& v) {
         std::int32_t mode = -1;
         if (!ParseInt32(v, mode) || mode < 0 || mode > 9) {
             return false;
         }
         o.modeIndex = mode;
         return true;
     }},
    {"--above", nullptr, "--above must be a whole number",
     [](GivenOptions& o, const std::string& v) { return ParseInt32(v, o.above); }},
    {"--below", nullptr, "--below must be a whole number",
     [](GivenOptions& o, const std::string& v) { return ParseInt32(v, o.below); }},
    {"--output", nullptr, "--output needs a file name",
     [](GivenOptions& o, const std::string& v) { return SetNonEmpty(o.output, v); }},
    {"--xlsx", nullptr, "--xlsx needs a file name",
     [](GivenOptions& o, const std::string& v) { return SetNonEmpty(o.workbook, v); }},
    {"--format", nullptr, "--format must be text, csv or jsonl",
     [](GivenOptions& o, const std::string& v) {
         const bool known = v == "text" || v == "csv" || v == "jsonl";
         o.format = v == "csv"     ? RecordFormat::Csv
                    : v == "jsonl" ? RecordFormat::Jsonl
                                   : RecordFormat::Text;
         return known;
     }},
    {"--files-from", nullptr, "--files-from needs a file name (- for standard input)",
     [](GivenOptions& o, const std::string& v) { return SetNonEmpty(o.filesFrom, v); }},
    {"--shard", nullptr, "--shard must be K/N with 1 <= K <= N",
     [](GivenOptions& o, const std::string& v) { return ParseShard(v, o.shard); }},
    {"--ext", nullptr, "--ext needs an extension",
     [](GivenOptions& o, const std::string& v) { return AddExtensions(o.extensionPatterns, v); }},
};

// Applies the option at args[i], advancing i past a value it takes. False, with the error,
// when the option is unknown, lacks its value or refuses it.
bool ApplyOption(const std::vector<std::string>& args, std::size_t& i, GivenOptions& options,
                 std::string& error) {
    const std::string& arg = args[i];
    for (const OptionRule& rule : kOptionRules) {
        const bool exact = arg == rule.name;
        // A value rule also matches "--name=VALUE", with the '=' right after the name, so
        // "--modes" and "--mode3" match no rule.
        const bool withValue = rule.TakesValue() && arg.size() > rule.name.size() &&
                               arg.compare(0, rule.name.size(), rule.name) == 0 &&
                               arg[rule.name.size()] == '=';
        if (!exact && !withValue) {
            continue;
        }
        if (!rule.TakesValue()) {
            options.*rule.flag = true;
            return true;
        }
        // With "--name VALUE" the next argument is taken as it is, even when it starts with '-',
        // so "--above -2" gives -2.
        if (exact && i + 1 >= args.size()) {
            error = std::string(rule.name) + " needs a value";
            return false;
        }
        // "--output=" gives an empty value, which SetNonEmpty then refuses.
        const std::string value = exact ? args[++i] : arg.substr(rule.name.size() + 1);
        if (!rule.apply(options, value)) {
            error = rule.refused;
            return false;
        }
        return true;
    }
    error = "unknown option " + arg;
    return false;
}

// The checks that look at more than one option; empty when the options go together.
std::string Conflict(const GivenOptions& options) {
    // --help and --version need no PATH, and a --files-from list stands in for PATHs.
    if (!options.help && !options.version && options.paths.empty() && !options.filesFrom) {
        return "no PATH given";
    }
    if (options.progress && options.noProgress) {
        return "--progress and --no-progress go against each other";
    }
    if (options.nulSeparated && !options.filesFrom) {
        return "-0 goes with --files-from";
    }
    // Both would read standard input to its end.
    if (options.filesFrom == "-" &&
        std::find(options.paths.begin(), options.paths.end(), "-") != options.paths.end()) {
        return "standard input cannot be both the --files-from list and a PATH";
    }
    return {};
}

ExtractPlan Resolve(GivenOptions&& options) {
    ExtractPlan plan;
    // --help wins over --version, and either one wins over extracting, whatever order they were
    // given in.
    plan.action = options.help      ? CommandAction::ShowHelp
                  : options.version ? CommandAction::ShowVersion
                                    : CommandAction::Extract;
    plan.inputs.paths = std::move(options.paths);
    plan.inputs.listFile = std::move(options.filesFrom);
    plan.inputs.nulSeparated = options.nulSeparated;
    plan.inputs.shard = options.shard;
    if (!options.extensionPatterns.empty()) {
        plan.inputs.folderPatterns = std::move(options.extensionPatterns);
    }
    // The index is in range because --mode accepts only 0 to 9, and the default is 0.
    const ExtractionMode& mode = kExtractionModes[static_cast<std::size_t>(options.modeIndex)];
    plan.window = WindowFor(mode, options.above, options.below);
    // --military chooses the code table, and --wide goes with it into the state-line rule.
    plan.records = {options.format, options.unique, options.strict,
                    StateLineRule{&CodeTableFor(options.military), options.wide}};
    // --output is the aligned text file in the text format, the records' file otherwise;
    // csv and jsonl are printed even beside a workbook, the text format only without a file.
    const bool text = options.format == RecordFormat::Text;
    if (text) {
        plan.alignedTextFile = std::move(options.output);
    }
    plan.workbookFile = std::move(options.workbook);
    plan.stats = options.statsJson ? StatsFormat::Json
                 : options.stats   ? StatsFormat::Text
                                   : StatsFormat::None;
    plan.ocr = !options.noOcr;
    plan.progress = options.progress     ? ProgressChoice::Shown
                    : options.noProgress ? ProgressChoice::Hidden
                                         : ProgressChoice::Auto;
    // In text format with rows kept, nothing is printed. csv or jsonl with --output print to that
    // file. Otherwise printTarget keeps the plan's default.
    if (text && plan.KeepsRows()) {
        plan.printTarget = PrintTarget::None;
    } else if (!text && options.output) {
        plan.printTarget = PrintTarget::File;
        plan.printFile = std::move(*options.output);
    }
    return plan;
}

}  // namespace

// --shard 2/3 holds the paths whose hash modulo 3 is 1. Since a parsed shard has 1 <= K <= N, each
// path falls in exactly one of the N shards.
bool InputShard::Holds(std::string_view path) const {
    // FNV-1a over the path's bytes: stable across machines, builds and runs.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : path) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash % count == number - 1;
}

std::optional<ExtractPlan> ParseExtractArguments(const std::vector<std::string>& args,
                                                 std::string& error) {
    GivenOptions options;
    // After "--", every argument is a path, even one that starts with '-'.
    bool onlyPaths = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument and a lone "-" are paths. Options may come before, after or between
        // paths.
        if (onlyPaths || arg.empty() || arg[0] != '-' || arg == "-") {
            options.paths.push_back(arg);
        } else if (arg == "--") {
            onlyPaths = true;
        } else if (!ApplyOption(args, i, options, error)) {
            return std::nullopt;
        }
    }
    error = Conflict(options);
    if (!error.empty()) {
        return std::nullopt;
    }
    return Resolve(std::move(options));
}

}  // namespace tallistro
