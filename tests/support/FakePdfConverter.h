#pragma once
// Stands in for the PDF converter for an object's lifetime (UsePdfConverterProgram): a shell
// script that speaks the converter's frames and runs, for each PDF, a script of the test's
// own with the PDF's bytes on its standard input and its standard output taken as the text,
// to play a slow, failing or limited converter. The script runs in the converter's own
// process: its $$ is the converter's process id, its `exit` ends the converter, its `exec`
// replaces it. With an empty script, no converter at all.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "PdfConverter.h"
#include "TempDir.h"

namespace tallistro::test {

class FakePdfConverter {
public:
    explicit FakePdfConverter(const std::string& script) {
        const std::string program = MakeFolderPath() + "/tallistro-pdf";
        if (!script.empty()) {
            m_dir.Write("bin/tallistro-pdf", FramedScript(script));
            ::chmod(program.c_str(), 0755);
        }
        UsePdfConverterProgram(program);
    }
    ~FakePdfConverter() { UsePdfConverterProgram({}); }
    FakePdfConverter(const FakePdfConverter&) = delete;
    FakePdfConverter& operator=(const FakePdfConverter&) = delete;

    // Where a script may write what it wants the test to see: "$(dirname "$0")/NAME".
    std::string Bin() const { return (m_dir.path() / "bin").string(); }
    std::string Program() const { return Bin() + "/tallistro-pdf"; }
    std::string Pdf(const std::string& name = "letter.pdf") const {
        return m_dir.Write(name, "%PDF-1.4\n");
    }

    // The process id a script wrote with `echo $$ > "$(dirname "$0")/pid"`, or 0.
    pid_t ReadPid() const {
        std::ifstream in(Bin() + "/pid");
        long pid = 0;
        return in >> pid && pid > 0 ? static_cast<pid_t>(pid) : 0;
    }

    // Writes its pid, then waits for ever (until killed).
    static constexpr const char* kWaitsForEver =
        "echo $$ > \"$(dirname \"$0\")/pid.tmp\"; "
        "mv \"$(dirname \"$0\")/pid.tmp\" \"$(dirname \"$0\")/pid\"; "
        "exec sleep 30";

private:
    // The converter's loop around the test's script: a request's bytes are read exactly
    // (head -c stops at the count), and the script's output goes back framed. The frames
    // come and go on descriptors 4 and 3, which a script's `exec` keeps open as the real
    // converter's process would.
    static std::string FramedScript(const std::string& script) {
        return "#!/bin/sh\n"
               "exec 3>&1 4<&0\n"
               "while read -r kind size <&4; do\n"
               "  [ \"$kind\" = PDF ] || exit 2\n"
               "  head -c \"$size\" <&4 > \"$(dirname \"$0\")/request.$$\"\n"
               "  {\n" +
               script +
               "\n  } < \"$(dirname \"$0\")/request.$$\" > \"$(dirname \"$0\")/answer.$$\"\n"
               "  { printf 'TEXT %d\\n' \"$(wc -c < \"$(dirname \"$0\")/answer.$$\")\"\n"
               "    cat \"$(dirname \"$0\")/answer.$$\"; printf 'END\\n'; } >&3\n"
               "done\n";
    }
    std::string MakeFolderPath() { return m_dir.MakeFolder("bin"); }

    TempDir m_dir;
};

inline bool ProcessGone(pid_t pid) {
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace tallistro::test
