#pragma once
// Where the command prints: standard output, or the file of --output for csv and jsonl, which
// replaces the file only once it is complete (AtomicFile). Either way the first failed write
// is remembered and every later write skipped, so a printer writes on and checks once: a
// failure ends the command with one message, never with rows silently lost.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "AtomicFile.h"
#include "CheckedOutput.h"

namespace tallistro {

class PrintOutput {
public:
    explicit PrintOutput(std::FILE* standardOutput) : m_standardOutput(standardOutput) {}

    // Prints to the file at path instead of standard output. False, with the error naming
    // the file, when it cannot be opened.
    bool OpenFile(const std::string& path, std::string& error);

    // False once any write has failed.
    bool Write(std::string_view bytes);
    bool failed() const { return m_file ? !m_fileError.empty() : m_standardOutput.failed(); }
    // Flushes standard output, or replaces the file with what was written. False when the
    // output failed then or before.
    bool Finish();
    // Standard output's "cannot write the output: REASON", or the file's "PATH: REASON".
    std::string FailureMessage() const;

private:
    CheckedOutput m_standardOutput;
    std::unique_ptr<AtomicFile> m_file;  // set by OpenFile
    std::string m_fileError;             // the file's first failure
};

}  // namespace tallistro
