#pragma once
// Standard output that remembers its first failure: a full disk, /dev/full or a closed
// pipe must end the command with an error, never with rows silently lost.

#include <cstdio>
#include <string>
#include <string_view>

namespace tallistro {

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

}  // namespace tallistro
