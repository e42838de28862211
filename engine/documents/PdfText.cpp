#include "PdfText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "FileBytes.h"
#include "PdfConverter.h"
#include "TextDecoder.h"

namespace tallistro {

namespace {

std::string Converter() {
    std::string program = PdfConverterProgram();
    if (program.empty()) {
        throw ToolMissing(kPdfToolMissing);
    }
    return program;
}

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
    return PdfOutputToText(PdfFileOutput(path, control));
}

std::string PdfFileOutput(const std::string& path, const LoadControl& control) {
    const std::string program = Converter();  // a missing converter is said before the file
    const int fd = OpenRegularFile(path);
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw LoadError(DescribeSystemError(path, errno));
    }
    return ThisThreadsPdfConverter().ConvertFile(
        program, fd, static_cast<std::uint64_t>(info.st_size), control, path);
}

std::string PdfBytesText(const std::string& bytes, const LoadControl& control,
                         const std::string& label) {
    return PdfOutputToText(PdfBytesOutput(bytes, control, label));
}

std::string PdfBytesOutput(const std::string& bytes, const LoadControl& control,
                           const std::string& label) {
    const std::string program = Converter();
    return ThisThreadsPdfConverter().ConvertBytes(program, bytes, control, label);
}

}  // namespace tallistro
