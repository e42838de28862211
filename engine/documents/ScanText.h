#pragma once
// Scans read by OCR: an image's text by Tesseract, and a PDF's pages rendered one at a time
// by pdftoppm at 300 dpi and read the same way. Every program runs as a child process
// (ChildOutput.h) under the limits of control.pdf (its time and its address space), and a
// stopped load kills it at once. A page's image never touches the disk: pdftoppm's output
// goes to an in-memory file (MemoryFile) that is Tesseract's standard input, so nothing is
// left behind however a child or this process ends.
//
// A PDF's pages are read in parallel on control.workers, one page per worker, in an
// OrderedWork, so a long scan uses every core even when it is the only file of a run; their
// text comes out in page order.
//
// Tesseract runs with page segmentation mode 3 (automatic, with columns): mailing labels
// side by side come out one after the other, each address line a line, as the converter's
// reading order gives them for a PDF with text. Modes 4 and 6 join labels side by side into
// one line. It runs single-threaded (OMP_THREAD_LIMIT=1), since the pages already fill the
// cores and OpenMP's spinning threads only cost processor time beside them.

#include <cstddef>
#include <string>
#include <vector>

#include "LoadControl.h"
#include "OcrPrograms.h"

namespace tallistro {

// A scan to read: the file at `path`, or `bytes` (an archive's entry) when not null.
struct ScanInput {
    std::string path;
    const std::string* bytes = nullptr;
};

// What OCR made of a scan: its text as the engine holds text (CR LF line ends, valid UTF-8),
// blank when it found none, and a note for each page that could not be read.
struct ScanReading {
    std::string text;
    std::vector<LoadNote> notes;
};

// The most bytes a page's image may take at 300 dpi in gray (a page of about 36 x 48 inches
// takes 155 MB); a larger page is noted, not read.
inline constexpr std::uint64_t kLargestPageImage = std::uint64_t{256} << 20;

// The text of an image file (PNG, JPEG, TIFF: every page of a TIFF) read by programs.reader.
// Throws LoadError naming `label` when it cannot be read, LoadCancelled when the load stops.
ScanReading ImageScanText(const OcrPrograms& programs, const ScanInput& input,
                          const LoadControl& control, const std::string& label);

// The text of pages 1 to `pages` of a PDF, each rendered by programs.renderer and read by
// programs.reader. A page that cannot be read is a note naming it ("LABEL: page N: why",
// content lost) and the others are read; when none can be, the first page's failure is
// thrown as the PDF's LoadError. LoadCancelled when the load stops.
ScanReading PdfScanText(const OcrPrograms& programs, const ScanInput& input, std::size_t pages,
                        const LoadControl& control, const std::string& label);

}  // namespace tallistro
