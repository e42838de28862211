#pragma once
// The programs that read scans: Tesseract, which reads the text of an image, and Poppler's
// pdftoppm, which renders a PDF's page as one. Both are Debian's, looked for where their
// packages install them (never through $PATH: what runs on every scan is the system's), and
// either may be missing: the messages below say which package brings it, once a run.

#include <string>

namespace tallistro {

inline constexpr char kOcrReaderMissing[] =
    "scans cannot be read: the OCR program Tesseract is not installed (install the packages "
    "tesseract-ocr tesseract-ocr-eng)";
inline constexpr char kPageRendererMissing[] =
    "scanned PDFs cannot be read: pdftoppm is not installed (install the package "
    "poppler-utils)";

struct OcrPrograms {
    std::string reader = "/usr/bin/tesseract";   // an image's text
    std::string renderer = "/usr/bin/pdftoppm";  // a PDF's page as an image
};

// The programs to run, each empty when it is missing (not an executable file).
OcrPrograms FindOcrPrograms();

// For tests: runs these instead (a path that does not exist plays a missing program); the
// default-constructed value runs the installed ones again.
void UseOcrPrograms(OcrPrograms programs);

}  // namespace tallistro
