#pragma once
// The window program's command line: file and folder names for the input list, or a question
// answered on standard output without a window. Read twice: before the application object
// exists, so --help and --version need no display, and after it has taken Qt's own options
// (-platform, -style, ...), so only names and our options remain.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tallistro {

struct StartArguments {
    enum class Action { OpenWindow, ShowHelp, ShowVersion, Refuse };
    Action action = Action::OpenWindow;
    std::vector<std::string> paths;  // in the order given, as given
    std::string error;               // for Refuse
};

// Reads the arguments after the program name. --help or -h, and --version, win over
// anything else before "--"; an unknown option is refused; after "--" every argument is a
// name, and "-" alone is a name anywhere.
StartArguments ReadStartArguments(const std::vector<std::string>& args);

// The arguments after the program name, as the bytes given.
std::vector<std::string> ArgumentsAfterProgram(int argc, const char* const* argv);

// Answers --help and --version on out, and a refusal on err (once Qt has taken its own
// options, when qtOptionsTaken: before, an unknown option may be Qt's); the exit status, or
// nothing when the window is to open.
std::optional<int> AnswerWithoutWindow(const StartArguments& read, bool qtOptionsTaken,
                                       std::FILE* out, std::FILE* err);

// What --help prints.
std::string WindowUsage();
// What --version prints.
std::string WindowVersion();

}  // namespace tallistro
