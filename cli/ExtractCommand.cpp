#include "ExtractCommand.h"

#include <functional>
#include <memory>
#include <optional>

#include "AlignedTextExport.h"
#include "CheckedOutput.h"
#include "CommandInputs.h"
#include "CommandMessages.h"
#include "ExternalContract.h"
#include "ExtractPlan.h"
#include "FilePrinting.h"
#include "MergeCommand.h"
#include "PrintableText.h"
#include "ProgramVersion.h"
#include "RecordPrinter.h"
#include "RecordsWorkbook.h"
#include "RowPrinter.h"
#include "RowsListSource.h"
#include "SummaryCounter.h"
#include "SummaryFormats.h"
#include "UniqueRecordPrinter.h"

namespace tallistro {

namespace {

int UsageError(std::FILE* err, const std::string& error) {
    std::fprintf(err, "tallistro-extract: %s\nTry 'tallistro-extract --help'.\n",
                 PrintableText(error).c_str());
    return 2;
}

// --help and --version.
int ShowText(CommandAction action, std::FILE* out, std::FILE* err) {
    CheckedOutput output(out);
    const std::string text = action == CommandAction::ShowHelp
                                 ? ExtractUsage()
                                 : std::string("tallistro-extract ") + kProgramVersion + "\n";
    if (!output.Write(text) || !output.Finish()) {
        PrintError(err, output.FailureMessage());
        return 1;
    }
    return 0;
}

// The printer of the plan's format and filters; output is null when nothing is printed.
std::unique_ptr<Printer> MakePrinter(const ExtractPlan& plan, PrintOutput* output) {
    if (plan.records.unique) {
        return std::make_unique<UniqueRecordPrinter>(plan.window, plan.records, output,
                                                     plan.KeepsRows());
    }
    if (plan.records.strict || plan.records.format != RecordFormat::Text) {
        return std::make_unique<RecordPrinter>(plan.window, plan.records, output);
    }
    return std::make_unique<RowPrinter>(plan.window, plan.records.rule, output);
}

// Opens the printed output and starts it (the csv header). False, said through progress, on
// failure.
bool OpenOutput(const ExtractPlan& plan, PrintOutput& output, Printer& printer,
                CommandProgress& progress) {
    std::string error;
    if (plan.printTarget == PrintTarget::File && !output.OpenFile(plan.printFile, error)) {
        progress.Say(error);
        return false;
    }
    if (!printer.Start()) {
        progress.Say(output.FailureMessage());
        return false;
    }
    return true;
}

// Ends the printed output: what only the end knows (--unique's counts), then the flush of
// standard output or the file's replacement. False, said through progress, when the output
// failed.
bool FinishOutput(PrintOutput& output, Printer& printer, CommandProgress& progress) {
    if (output.failed() || !printer.Finish() || !output.Finish()) {
        progress.Say(output.FailureMessage());
        return false;
    }
    return true;
}

// Writes the aligned text file and the workbook from the kept rows, with the places of the
// copies the printer left out (--unique). False, said on err, when one could not be written.
bool WriteKeptRows(const ExtractPlan& plan, ResultRows kept, Printer& printer,
                   CommandProgress& progress, std::FILE* err) {
    progress.Writing(plan.workbookFile ? "the workbook" : "the text file");
    kept.SetCopies(printer.KeptCopies());
    const RowsListSource list(kept, contract::kResultsTitle);
    std::string writeError;
    bool written = true;
    if (plan.alignedTextFile &&
        !SaveAlignedText(list, *plan.alignedTextFile, nullptr, writeError)) {
        progress.Say(writeError);
        written = false;
    }
    WorkbookReport report;
    if (plan.workbookFile &&
        !WriteRecordsWorkbook(list, kept, plan.records.rule, *plan.workbookFile, nullptr, report,
                              writeError)) {
        progress.Say(writeError);
        written = false;
    }
    progress.Finish();
    PrintWorkbookNotes(err, report);
    return written;
}

}  // namespace

int RunExtractCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    if (!args.empty() && args[0] == "merge") {
        return RunMergeCommand(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
    }
    std::string error;
    const std::optional<ExtractPlan> plan = ParseExtractArguments(args, error);
    if (!plan) {
        return UsageError(err, error);
    }
    if (plan->action != CommandAction::Extract) {
        return ShowText(plan->action, out, err);
    }
    // From here on everything said on err goes through the line, which the ticker redraws.
    CommandProgress progress(err, ProgressShown(plan->progress, err, IsTerminal));
    progress.StartTicker();
    std::vector<InputFile> files;
    if (!ListInputs(plan->inputs, files, error,
                    progress.shown() ? [&](std::size_t found) { progress.Listed(found); }
                                     : std::function<void(std::size_t)>())) {
        progress.Say(error);
        return 1;
    }
    progress.SetTotal(files.size());
    PrintOutput output(out);
    const bool prints = plan->printTarget != PrintTarget::None;
    const std::unique_ptr<Printer> printer = MakePrinter(*plan, prints ? &output : nullptr);
    if (prints && !OpenOutput(*plan, output, *printer, progress)) {
        return 1;
    }
    std::optional<SummaryCounter> counter;
    if (plan->stats != StatsFormat::None) {
        printer->CountInto(&counter.emplace(plan->records.rule));
    }
    FilePrinting printing(*plan, *printer, err, counter ? &*counter : nullptr, &progress);
    printing.Run(files);
    if (plan->records.unique && plan->records.format != RecordFormat::Text && prints) {
        progress.Writing("the records with their count and also");
    }
    if (prints && !FinishOutput(output, *printer, progress)) {
        progress.Finish();
        return 1;
    }
    const bool written =
        !plan->KeepsRows() || WriteKeptRows(*plan, printing.kept(), *printer, progress, err);
    progress.Finish();
    if (counter) {
        PrintStats(err, plan->stats, counter->summary());
    }
    return printing.allRead() && written ? 0 : 1;
}

}  // namespace tallistro
