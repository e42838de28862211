/*
 * Turns the window program's arguments into an action and a list of names, and answers the actions
 * that need no window. ReadStartArguments reads the list from ArgumentsAfterProgram.
 * AnswerWithoutWindow then either prints and returns an exit status, or returns nothing so the
 * window opens.
 */
#include "StartArguments.h"

#include "ProgramVersion.h"

namespace tallistro {

StartArguments ReadStartArguments(const std::vector<std::string>& args) {
    StartArguments read;
    bool onlyNames = false;
    for (const std::string& arg : args) {
        if (onlyNames || arg.empty() || arg[0] != '-' || arg == "-") {
            read.paths.push_back(arg);
        } else if (arg == "--") {
            onlyNames = true;
        } else if (arg == "--help" || arg == "-h") {
            read.action = StartArguments::Action::ShowHelp;
            // Returning at once leaves later arguments unread and skips the Refuse step. So
            // ["--bogus", "--help"] still shows help, and the earlier error is dropped.
            return read;
        } else if (arg == "--version") {
            read.action = StartArguments::Action::ShowVersion;
            return read;
        } else if (read.error.empty()) {
            read.error = "unknown option " + arg;
        }
    }
    if (!read.error.empty()) {
        read.action = StartArguments::Action::Refuse;
    }
    return read;
}

std::vector<std::string> ArgumentsAfterProgram(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    return args;
}

std::optional<int> AnswerWithoutWindow(const StartArguments& read, bool qtOptionsTaken,
                                       std::FILE* out, std::FILE* err) {
    switch (read.action) {
        case StartArguments::Action::ShowHelp:
            std::fputs(WindowUsage().c_str(), out);
            // A failed flush, such as on a closed standard output, makes the exit status 1 instead
            // of 0.
            return std::fflush(out) == 0 ? 0 : 1;
        case StartArguments::Action::ShowVersion:
            std::fputs(WindowVersion().c_str(), out);
            return std::fflush(out) == 0 ? 0 : 1;
        case StartArguments::Action::Refuse:
            // Before Qt has taken its options, an unknown option may be one of Qt's, so the
            // refusal waits for the second reading.
            if (!qtOptionsTaken) {
                return std::nullopt;
            }
            std::fputs(("tallistro: " + read.error + "\nTry 'tallistro --help'.\n").c_str(), err);
            return 2;
        case StartArguments::Action::OpenWindow:
            break;
    }
    return std::nullopt;
}

std::string WindowUsage() {
    return "Usage: tallistro [FILE|FOLDER]...\n"
           "\n"
           "Opens the Tallistro window, which pulls US postal addresses out of text, HTML,\n"
           "PDF, Word (.docx .doc), RTF, OpenDocument (.odt .odp), PowerPoint (.pptx), EPUB\n"
           "files, mail and archives. Each FILE or FOLDER given is added to the input list\n"
           "as a drop on it would add it: a file as it is, a folder with every file of its\n"
           "tree. Press \"Start Extracting\" to read them.\n"
           "\n"
           "--help     show this text and exit\n"
           "--version  show the program's name and version and exit\n"
           "--         every argument after it is a FILE or FOLDER\n"
           "\n"
           "Qt's own options (such as -platform or -style) are taken too.\n"
           "The same work without a window: tallistro-extract (see tallistro-extract --help).\n";
}

std::string WindowVersion() {
    return std::string("tallistro ") + kProgramVersion + "\n";
}

}  // namespace tallistro
