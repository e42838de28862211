#pragma once
// Standard output that remembers its first failure: a full disk, /dev/full or a closed
// pipe must end the command with an error, never with rows silently lost.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "RowSink.h"

namespace tallistro {

// Thrown by OutputRowSink to stop a scan once the output has failed.
class OutputWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CheckedOutput {
public:
    explicit CheckedOutput(std::FILE* file) : m_file(file) {}

    // False once any write has failed; later writes are skipped.
    bool Write(std::string_view bytes);
    // Flushes and checks the stream's error flag.
    bool Finish();

    bool failed() const { return m_errorNumber != 0; }
    // "cannot write the output: REASON".
    std::string FailureMessage() const;

private:
    void Fail(int errorNumber);

    std::FILE* m_file;
    int m_errorNumber = 0;
};

// Rows each followed by LF, straight to the output. Throws OutputWriteError on failure.
class OutputRowSink final : public RowSink {
public:
    explicit OutputRowSink(CheckedOutput& output) : m_output(output) {}
    void AppendRow(std::string_view row) override;

private:
    CheckedOutput& m_output;
};

}  // namespace tallistro
