#pragma once
// Puts a shell script named pdftotext first in PATH for an object's lifetime, to play a
// slow, failing or limited converter; or, with an empty script, an empty PATH (no
// converter at all).

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "TempDir.h"

namespace tallistro::test {

class FakePdfConverter {
public:
    explicit FakePdfConverter(const std::string& script) {
        const char* old = std::getenv("PATH");
        m_oldPath = old != nullptr ? old : "";
        const std::string bin = MakeFolderPath();
        if (!script.empty()) {
            const std::string path = m_dir.Write("bin/pdftotext", "#!/bin/sh\n" + script + "\n");
            ::chmod(path.c_str(), 0755);
            ::setenv("PATH", (bin + ":" + m_oldPath).c_str(), 1);
        } else {
            ::setenv("PATH", bin.c_str(), 1);
        }
    }
    ~FakePdfConverter() { ::setenv("PATH", m_oldPath.c_str(), 1); }
    FakePdfConverter(const FakePdfConverter&) = delete;
    FakePdfConverter& operator=(const FakePdfConverter&) = delete;

    // Where a script may write what it wants the test to see: "$(dirname "$0")/NAME".
    std::string Bin() const { return (m_dir.path() / "bin").string(); }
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
    std::string MakeFolderPath() { return m_dir.MakeFolder("bin"); }

    TempDir m_dir;
    std::string m_oldPath;
};

inline bool ProcessGone(pid_t pid) {
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace tallistro::test
