#include "UniqueBlocks.h"

namespace tallistro {

std::string UniqueBlockKey(const std::vector<std::string_view>& lines) {
    std::string key;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) {
            key.push_back('\n');
        }
        const std::string_view line = lines[i];
        bool pendingSpace = false;
        bool anyText = false;
        for (std::size_t k = 0; k < line.size(); ++k) {
            const char c = line[k];
            if (c == '.' || c == ',' || c == '#') {
                continue;
            }
            if (c == ' ' || c == '\t') {
                pendingSpace = true;
                continue;
            }
            if (c == '\xC2' && k + 1 < line.size() && line[k + 1] == '\xA0') {
                pendingSpace = true;
                ++k;
                continue;
            }
            if (pendingSpace && anyText) {
                key.push_back(' ');
            }
            pendingSpace = false;
            anyText = true;
            key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
    }
    return key;
}

UniqueBlocks::Seen UniqueBlocks::Add(const std::vector<std::string_view>& lines) {
    const auto [where, inserted] =
        m_indexOfKey.try_emplace(UniqueBlockKey(lines), m_indexOfKey.size());
    return {inserted, where->second};
}

}  // namespace tallistro
