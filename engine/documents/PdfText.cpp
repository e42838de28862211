#include "PdfText.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ChildOutput.h"
#include "FileBytes.h"
#include "TextDecoder.h"

namespace tallistro {

namespace {

std::string Converter() {
    std::string program = FindProgramInPath("pdftotext");
    if (program.empty()) {
        throw ToolMissing(kPdfToolMissing);
    }
    return program;
}

// The child reads the PDF from its standard input, a seekable file: no path of ours ever
// becomes an argument. Reading order, UTF-8, LF line ends, text to standard output.
std::string ConvertOpenFile(int fd, const LoadControl& control, const std::string& label) {
    const std::string program = Converter();
    const std::vector<std::string> args = {"-enc", "UTF-8", "-eol", "unix", "-", "-"};
    return PdfOutputToText(RunChildForOutput(program, args, fd, control.pdf, control, label));
}

struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
};

}  // namespace

std::string PdfOutputToText(std::string output) {
    // Every page ends in a form feed, which sits at the start of the next page's first line.
    // A form feed after a line end is dropped; one inside a line ends that line.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < output.size(); ++i) {
        char c = output[i];
        if (c == '\f') {
            if (kept == 0 || output[kept - 1] == '\n') {
                continue;
            }
            c = '\n';
        }
        output[kept++] = c;
    }
    output.resize(kept);
    std::string text;
    if (IsValidUtf8(output)) {
        AppendWithCrLf(output, text);
    } else {
        AppendWithCrLf(SanitizeUtf8(output), text);
    }
    return text;
}

bool IsBlankText(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    });
}

std::string PdfFileText(const std::string& path, const LoadControl& control) {
    Converter();  // a missing tool is said before the file is looked at
    const int fd = OpenRegularFile(path);
    const Closer closer{fd};
    return ConvertOpenFile(fd, control, path);
}

std::string PdfBytesText(const std::string& bytes, const LoadControl& control,
                         const std::string& label) {
    Converter();
    // An in-memory file: no temporary file to clean up, nothing left behind by a killed child.
    const int fd = ::memfd_create("tallistro-pdf", MFD_CLOEXEC);
    if (fd < 0) {
        throw LoadError(label + ": " + std::strerror(errno));
    }
    const Closer closer{fd};
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t got = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw LoadError(label + ": " + std::strerror(errno));
        }
        written += static_cast<std::size_t>(got);
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        throw LoadError(label + ": " + std::strerror(errno));
    }
    return ConvertOpenFile(fd, control, label);
}

}  // namespace tallistro
