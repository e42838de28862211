#pragma once
// Every string that something outside the code reads, in one place.
//
// Users' stored settings, their style sheets (x/o.cjs), the screenshots of error reports they
// send, and the files the program writes depend on these exact values. They stay as they are
// while the code's own names move on: the window class is MainWindow, yet its object name and
// the module in its reports are still "Form1". The tests compare with literal copies on
// purpose, so that a change here fails a test instead of passing unnoticed.
//
// Plain character arrays, so the libraries without Qt can use them too.

namespace tallistro::contract {

// ---- The settings file: <XDG_CONFIG_HOME, or ~/.config>/Marrowfen/Tallistro.conf, every key
// in the group "Tallistro".
inline constexpr char kSettingsFile[] = "Marrowfen/Tallistro.conf";
inline constexpr char kSettingsGroup[] = "Tallistro";
inline constexpr char kModeKey[] = "Combo1";
inline constexpr char kLinesAboveKey[] = "Combo2";
inline constexpr char kLinesBelowKey[] = "Combo3";
inline constexpr char kFolderExtensionKey[] = "Extension";  // the folder prompt's last answer
inline constexpr char kLastFolderKey[] = "LastFolder";
// "Also Find Addresses Written Other Ways": "1" on, anything else off (the default).
inline constexpr char kWiderFormsKey[] = "WiderForms";
// "Read Scans by OCR": "0" off, anything else on (the default).
inline constexpr char kReadScansKey[] = "ReadScans";
inline constexpr char kSampleFilesKey[] = "Snapshot";  // the sample files' paths, scrambled

// ---- The window's old name: its object name, and the module of the reports of its commands.
inline constexpr char kWindowName[] = "Form1";

// ---- Object names of the window's controls, which a style sheet may select (#PushButton3).
// A list view's frame, drawn behind it, is named after it with "Frame" added (ListView1Frame).
namespace ObjectName {
inline constexpr char kHelp[] = "PushButton4";
inline constexpr char kInputList[] = "ListView1";
inline constexpr char kAddFiles[] = "PushButton6";
inline constexpr char kAddFolder[] = "PushButton1";
inline constexpr char kClearInputs[] = "PushButton7";
inline constexpr char kLoadSamples[] = "PushButton8";
inline constexpr char kOptions[] = "Frame1";
inline constexpr char kMode[] = "Combo1";
inline constexpr char kAboveGroup[] = "Frame3";
inline constexpr char kLinesAbove[] = "Combo2";
inline constexpr char kBelowGroup[] = "Frame4";
inline constexpr char kLinesBelow[] = "Combo3";
inline constexpr char kStart[] = "PushButton3";
inline constexpr char kProgress[] = "ProgressBar1";
inline constexpr char kResultList[] = "ListView2";
inline constexpr char kSaveText[] = "PushButton2";
inline constexpr char kSaveSpreadsheet[] = "PushButton12";
inline constexpr char kCopyToClipboard[] = "PushButton18";
inline constexpr char kClearResults[] = "PushButton9";
inline constexpr char kFrameSuffix[] = "Frame";
}  // namespace ObjectName

// ---- What the outputs write: the aligned text file's header and the result list's, and the
// workbook's first sheet (later sheets are "Results (2)", "Results (3)", ...).
inline constexpr char kResultsTitle[] = "Results";

// ---- Error reports: "<description> CR LF <prefix><module>.<procedure> at line <step>".
// Each command's report place, then the numbered steps that can report, under their numbers.
struct ReportPlace {
    const char* prefix;
    const char* module;
    const char* procedure;
};
inline constexpr char kProjectPrefix[] = "in Quorvant2021/08/31.";
inline constexpr char kFolderExpanderPrefix[] = "in Kestrune2021/08/31.";

namespace StartUp {
inline constexpr ReportPlace kPlace{kProjectPrefix, kWindowName, "Form_Load"};
inline constexpr int kApplySkin = 100;
inline constexpr int kFindHandPointer = 104;
inline constexpr int kLoadHandPointer = 106;
inline constexpr int kRecordSampleFiles = 108;
inline constexpr int kTitleAndIcon = 126;
inline constexpr int kInputListHeader = 128;
inline constexpr int kResultListHeader = 130;  // and both lists' column widths
inline constexpr int kFirstMode = 132;         // mode k (0 to 9) is added at step 132 + 2 k
inline constexpr int kRestoreMode = 152;
inline constexpr int kRestoreLinesAbove = 154;
inline constexpr int kRestoreLinesBelow = 156;
}  // namespace StartUp

// The buttons whose only step is the command itself (step 100).
inline constexpr int kCommandStep = 100;
inline constexpr ReportPlace kHelpPlace{kProjectPrefix, kWindowName, "PushButton4_Click"};
inline constexpr ReportPlace kAddFilesPlace{kProjectPrefix, kWindowName, "PushButton6_Click"};
inline constexpr ReportPlace kAddFolderPlace{kProjectPrefix, kWindowName, "PushButton1_Click"};
inline constexpr ReportPlace kClearInputsPlace{kProjectPrefix, kWindowName, "PushButton7_Click"};
inline constexpr ReportPlace kClearResultsPlace{kProjectPrefix, kWindowName, "PushButton9_Click"};

namespace LoadSamples {
inline constexpr ReportPlace kPlace{kProjectPrefix, kWindowName, "PushButton8_Click"};
inline constexpr int kLoad = 100;
inline constexpr int kLinesAbove = 110;
inline constexpr int kLinesBelow = 112;
}  // namespace LoadSamples

// The folder walk behind "Add All File(s) In Folder" and drops reports as a module of its own.
namespace FolderWalk {
inline constexpr ReportPlace kPlace{kFolderExpanderPrefix, "AddFolder", "GetSubDirectories2016"};
inline constexpr int kWalk = 100;
}  // namespace FolderWalk

// "Start Extracting". Its other numbered steps cannot fail and so never appear in a report.
namespace StartExtracting {
inline constexpr ReportPlace kPlace{kProjectPrefix, kWindowName, "PushButton3_Click"};
inline constexpr int kReadInputRow = 110;  // the row was removed during the run
inline constexpr int kProgressValue = 112;
inline constexpr int kProgressText = 114;
inline constexpr int kTakeBusyPointer = 118;
inline constexpr int kKindOfFile = 124;
inline constexpr int kPatienceText = 138;  // a slow file is not ready at the first turn
inline constexpr int kPageUnreadable = 142;
inline constexpr int kFileUnreadable = 144;
inline constexpr int kCountNotANumber = 184;  // X or Y is not a number
inline constexpr int kAppendRows = 186;
inline constexpr int kResetProgressValue = 202;
inline constexpr int kReleaseBusyPointer = 204;
inline constexpr int kIdleProgressText = 206;
inline constexpr int kNotes = 207;
inline constexpr int kDone = 208;
inline constexpr int kNoFiles = 210;
}  // namespace StartExtracting

// The outputs' commands. The save dialog is step 100 of each; a failed write is reported by
// the writer's own procedure at step 108.
inline constexpr int kSaveDialogStep = 100;
inline constexpr int kWriteStep = 108;
inline constexpr ReportPlace kSaveTextPlace{kProjectPrefix, kWindowName, "PushButton2_Click"};
inline constexpr ReportPlace kSaveCsvPlace{kProjectPrefix, kWindowName, "SaveResultsAsCsvFile"};
inline constexpr ReportPlace kWriteTextPlace{kProjectPrefix, "Main", "SaveListviewProperlySpaced"};
inline constexpr ReportPlace kWriteCsvPlace{kProjectPrefix, "Main", "SaveRecordsCsv"};

namespace OpenSpreadsheet {
inline constexpr ReportPlace kPlace{kProjectPrefix, kWindowName, "PushButton12_Click"};
inline constexpr int kWriteWorkbook = 104;  // naming the workbook, then writing it
inline constexpr int kLaunch = 106;
}  // namespace OpenSpreadsheet

namespace CopyToClipboard {
inline constexpr ReportPlace kPlace{kProjectPrefix, kWindowName, "PushButton18_Click"};
inline constexpr int kCopy = 104;
}  // namespace CopyToClipboard

}  // namespace tallistro::contract
