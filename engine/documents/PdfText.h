#pragma once
// The text of a PDF in reading order, one line per text line, as Poppler's text output gives
// it (not its layout mode, which would put side-by-side mailing labels on one line). The
// conversion runs in the calling thread's converter process (PdfConverter.h).

#include <string>

#include "LoadControl.h"

namespace tallistro {

inline constexpr char kPdfToolMissing[] =
    "PDF files cannot be read: the converter tallistro-pdf is missing from the program's "
    "folder (install the program again)";

// What the converter wrote, as the engine's text: page breaks (form feeds) dropped, invalid
// UTF-8 replaced, lines ending in CR LF.
std::string PdfOutputToText(std::string output);

// True when the text holds nothing but white space: a PDF without a text layer.
bool IsBlankText(const std::string& text);

// Converts the PDF at path. Throws ToolMissing, LoadCancelled or LoadError naming the path.
std::string PdfFileText(const std::string& path, const LoadControl& control);

// What the converter wrote for the PDF at path, before PdfOutputToText: each page's text ends
// in a form feed, so a caller can count the pages. Same errors.
std::string PdfFileOutput(const std::string& path, const LoadControl& control);

// Converts a PDF held in memory (an archive entry). Same errors.
std::string PdfBytesText(const std::string& bytes, const LoadControl& control,
                         const std::string& label);
std::string PdfBytesOutput(const std::string& bytes, const LoadControl& control,
                           const std::string& label);

}  // namespace tallistro
