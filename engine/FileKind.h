#pragma once
// Which loader a path gets, decided from the path's text alone (the file is not opened).

#include <string>
#include <string_view>

namespace tallistro {

// Everything after the last "." of the whole path (folders included); the whole path
// when there is no dot or the only dot is the first character; empty for an empty path.
std::string GetFileExtension(std::string_view path);

// True when "htm" occurs anywhere in the extension, in any letter case.
bool IsHtmlFile(std::string_view extension);

}  // namespace tallistro
