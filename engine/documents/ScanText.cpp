#include "ScanText.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "ChildOutput.h"
#include "FileBytes.h"
#include "FileDescriptor.h"
#include "OrderedWork.h"
#include "PdfText.h"

namespace tallistro {

namespace {

const std::vector<std::string> kReaderEnvironment = {"OMP_THREAD_LIMIT=1"};

// The scan as a file each child reads from its start on a descriptor of its own: children
// rendering pages of one PDF side by side must not share a file offset. Bytes go to an
// in-memory file once, reopened through /proc for each child.
class ScanFile {
public:
    ScanFile(const ScanInput& input, const std::string& label) : m_input(input) {
        if (input.bytes != nullptr) {
            m_memoryPath = "/proc/self/fd/" + std::to_string(m_memory.Write(*input.bytes, label));
        }
    }
    int Open(const std::string& label) const {
        if (m_input.bytes == nullptr) {
            return OpenRegularFile(m_input.path);
        }
        const int fd = ::open(m_memoryPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            throw LoadError(DescribeSystemError(label, errno));
        }
        return fd;
    }

private:
    const ScanInput& m_input;
    MemoryFile m_memory;
    std::string m_memoryPath;
};

// Tesseract's text of the image on `imageFd` (its standard input), each page ending in a form
// feed. dpi: the image's resolution when known (a rendered page), else 0 for Tesseract to find.
std::string ReadImage(const std::string& reader, int imageFd, int dpi, const LoadControl& control,
                      const std::string& label) {
    std::vector<std::string> args = {"stdin", "stdout", "-l", "eng", "--psm", "3"};
    if (dpi > 0) {
        args.insert(args.end(), {"--dpi", std::to_string(dpi)});
    }
    std::string output;
    RunChildStreaming(
        reader, args, imageFd, control.pdf, control, label,
        [&](std::string_view bytes) { output.append(bytes); }, {}, kReaderEnvironment);
    return output;
}

// Page `page` of the PDF rendered at 300 dpi in gray (PGM: no compression to spend time on)
// into `image`.
void RenderPage(const std::string& renderer, const ScanFile& pdf, std::size_t page,
                const LoadControl& control, const std::string& label, MemoryFile& image) {
    const FileDescriptor input(pdf.Open(label));
    const std::string number = std::to_string(page);
    RunChildStreaming(
        renderer, {"-r", "300", "-gray", "-f", number, "-l", number, "-singlefile", "-"},
        input.get(), control.pdf, control, label,
        [&](std::string_view bytes) {
            if (image.Size() + bytes.size() > kLargestPageImage) {
                throw LoadError(label + ": the page is too large to read by OCR (more than " +
                                std::to_string(kLargestPageImage >> 20) + " MB at 300 dpi)");
            }
            image.Append(bytes, label);
        },
        {});
}

// One page's text, or why it could not be read.
struct PageReading {
    std::string output;
    std::optional<std::string> failure;
};

PageReading ReadPage(const OcrPrograms& programs, const ScanFile& pdf, std::size_t page,
                     const LoadControl& control, const std::string& label) {
    const std::string pageLabel = label + ": page " + std::to_string(page);
    try {
        MemoryFile image;
        RenderPage(programs.renderer, pdf, page, control, pageLabel, image);
        return {ReadImage(programs.reader, image.Start(pageLabel), 300, control, pageLabel), {}};
    } catch (const LoadError& error) {
        return {{}, error.what()};
    }
}

}  // namespace

ScanReading ImageScanText(const OcrPrograms& programs, const ScanInput& input,
                          const LoadControl& control, const std::string& label) {
    const ScanFile image(input, label);
    const FileDescriptor fd(image.Open(label));
    return {PdfOutputToText(ReadImage(programs.reader, fd.get(), 0, control, label)), {}};
}

ScanReading PdfScanText(const OcrPrograms& programs, const ScanInput& input, std::size_t pages,
                        const LoadControl& control, const std::string& label) {
    const ScanFile pdf(input, label);
    std::string output;
    ScanReading reading;
    std::optional<std::string> firstFailure;
    const std::size_t inFlight = control.workers != nullptr ? control.workers->Threads() + 1 : 1;
    OrderedWork<PageReading>::Run(
        control.workers, pages, {inFlight},
        [&](std::size_t index, bool) { return ReadPage(programs, pdf, index + 1, control, label); },
        [&](std::size_t, PageReading& page) {
            if (page.failure) {
                reading.notes.push_back(LoadNote{*page.failure, true, false});
                firstFailure = firstFailure.value_or(*page.failure);
            }
            output += page.output;
            return true;
        });
    if (pages > 0 && reading.notes.size() == pages) {
        throw LoadError(*firstFailure);
    }
    reading.text = PdfOutputToText(std::move(output));
    return reading;
}

}  // namespace tallistro
