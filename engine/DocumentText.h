#pragma once
// The whole text of one input file, the way a run reads it: HTML pages rendered to their
// body text, everything else decoded as plain text. Lines end in CR LF either way.

#include <string>

namespace tallistro {

// Reads and decodes a plain-text file. Throws LoadError naming the path and the reason.
std::string ReadTextFile(const std::string& path);

// Chooses the loader from the path's text alone, then loads. Throws LoadError.
std::string LoadDocumentText(const std::string& path);

}  // namespace tallistro
