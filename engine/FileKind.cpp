#include "FileKind.h"

#include <algorithm>
#include <cctype>

namespace tallistro {

std::string GetFileExtension(std::string_view path) {
    if (path.empty()) {
        return {};
    }
    const std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && dot >= 1) {
        return std::string(path.substr(dot + 1));
    }
    return std::string(path);
}

bool IsHtmlFile(std::string_view extension) {
    // ASCII folding is enough: "htm" is ASCII and no other character lower-cases to it.
    std::string lowered(extension);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered.find("htm") != std::string::npos;
}

}  // namespace tallistro
