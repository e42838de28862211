#pragma once
// The PDF converter (tallistro-pdf, converters/pdf) kept running from a thread's first PDF to
// the thread's end, and sent one PDF after another, so a PDF costs its conversion rather than
// a program's start. It keeps what a child per PDF bought: the converter runs under the
// address-space limit of control.pdf.memoryBytes; a PDF gets control.pdf.time, past which
// the converter is killed and the PDF fails with a LoadError naming it; a stopped load kills
// it at once; one that dies (a crash, memory run out) fails its PDF the same way. The next
// PDF starts a fresh converter. A PDF goes to it as bytes over its standard input (the frames
// of PdfFrames.h), never as a path.
//
// One converter per thread (ThisThreadsPdfConverter), never shared, so nothing here is locked:
// the readers run on the shared WorkerPool's threads, the window's workers and the calling
// thread, each with its own converter. A converter dies with the thread that started it
// (ChildProcess.h), and so is ended when its thread ends.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "LoadControl.h"

namespace tallistro {

class ChildProcess;

class PdfConverter {
public:
    PdfConverter();
    ~PdfConverter();  // kills the converter
    PdfConverter(const PdfConverter&) = delete;
    PdfConverter& operator=(const PdfConverter&) = delete;

    // The converter's text of a PDF (its pages' lines, each page ending in a form feed), run
    // by `program`, the converter to use (another than the one running, or another memory
    // limit, starts a fresh one). The PDF is the `size` bytes of the open file `fd` from its
    // current offset, streamed as they are read, or `bytes`. Throws LoadError("LABEL: reason")
    // when it cannot be read or runs out of time, LoadCancelled when the load is stopped.
    std::string ConvertFile(const std::string& program, int fd, std::uint64_t size,
                            const LoadControl& control, const std::string& label);
    std::string ConvertBytes(const std::string& program, std::string_view bytes,
                             const LoadControl& control, const std::string& label);

    // The running converter's process id, 0 when none runs.
    pid_t Pid() const;

    class Request;  // the bytes of one request as they are sent

private:
    std::string Convert(const std::string& program, Request& request, const LoadControl& control,
                        const std::string& label);
    void StartIfNeeded(const std::string& program, const ChildLimits& limits,
                       const std::string& label);
    [[noreturn]] void FailAfterItEnds(std::string& errors, const std::string& label);
    void Kill();

    std::unique_ptr<ChildProcess> m_child;
    int m_requests = -1;  // this side of the socket that is the converter's standard input
    std::string m_program;
    std::uint64_t m_memoryBytes = 0;
};

// The calling thread's converter.
PdfConverter& ThisThreadsPdfConverter();

// The converter program to run: tallistro-pdf beside this program (FindCompanionProgram), or
// the one a test named; empty when it is missing.
std::string PdfConverterProgram();

// For tests: runs `program` instead of tallistro-pdf (a path that does not exist plays a
// missing converter); empty runs tallistro-pdf again.
void UsePdfConverterProgram(std::string program);

}  // namespace tallistro
