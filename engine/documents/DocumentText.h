#pragma once
// The whole text of one input document, the way a run reads it: HTML pages rendered to
// their body text, PDFs and word-processor files converted, everything else decoded as
// plain text. Lines end in CR LF either way. Archives hold many documents: read them
// through ReadDocument (DocumentReader.h).

#include <string>

#include "LoadControl.h"

namespace tallistro {

// Reads and decodes a plain-text file. Throws LoadError naming the path and the reason.
std::string ReadTextFile(const std::string& path);

// Chooses the loader from the path's text alone, then loads. Throws LoadError; an archive,
// or a PDF without text, is a LoadError here too.
std::string LoadDocumentText(const std::string& path, const LoadControl& control = {});

}  // namespace tallistro
