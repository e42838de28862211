#include "TextCase.h"

#include "Utf8Append.h"

namespace tallistro {

namespace {

// Decodes one code point of UTF-8 at `at`, advancing it. The parser's output is valid
// UTF-8; a stray byte comes back as itself and is copied through unchanged by the caller.
char32_t Decode(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t extra = lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    if (extra == 0 || at + extra >= text.size()) {
        ++at;
        return lead;
    }
    char32_t cp = lead & (0x3Fu >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3Fu);
    }
    at += extra + 1;
    return cp;
}

// Latin Extended-A pairs upper/lower as even/odd code points in two runs, and odd/even in one.
bool IsExtendedALower(char32_t cp) {
    if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) {
        return (cp & 1) != 0;
    }
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) {
        return (cp & 1) == 0;
    }
    return false;
}

bool IsExtendedAUpper(char32_t cp) {
    if ((cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177)) {
        return (cp & 1) == 0;
    }
    if ((cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E)) {
        return (cp & 1) != 0;
    }
    return false;
}

char32_t ToUpper(char32_t cp) {
    if (cp >= 'a' && cp <= 'z')
        return cp - 0x20;
    if (cp < 0x80)
        return cp;
    if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)
        return cp - 0x20;
    if (cp == 0xFF)
        return 0x178;
    if (cp == 0xB5)
        return 0x39C;
    if (cp == 0x131)
        return 'I';
    if (cp == 0x17F)
        return 'S';
    if (IsExtendedALower(cp))
        return cp - 1;
    if (cp >= 0x3B1 && cp <= 0x3C9)
        return cp == 0x3C2 ? 0x3A3 : cp - 0x20;
    if (cp >= 0x430 && cp <= 0x44F)
        return cp - 0x20;
    if (cp >= 0x450 && cp <= 0x45F)
        return cp - 0x50;
    return cp;
}

char32_t ToLower(char32_t cp) {
    if (cp >= 'A' && cp <= 'Z')
        return cp + 0x20;
    if (cp < 0x80)
        return cp;
    if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)
        return cp + 0x20;
    if (cp == 0x178)
        return 0xFF;
    if (cp == 0x130)
        return 'i';  // a browser adds a combining dot above; a plain i is what a search wants
    if (IsExtendedAUpper(cp))
        return cp + 1;
    if (cp >= 0x391 && cp <= 0x3A9 && cp != 0x3A2)
        return cp + 0x20;
    if (cp >= 0x410 && cp <= 0x42F)
        return cp + 0x20;
    if (cp >= 0x400 && cp <= 0x40F)
        return cp + 0x50;
    return cp;
}

bool IsWordCharacter(char32_t cp) {
    if (cp < 0x80) {
        return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
               cp == '\'' || cp == '_';
    }
    if (cp < 0xC0) {
        return cp == 0xAA || cp == 0xB5 || cp == 0xBA;  // the Latin-1 letters among its signs
    }
    if (cp == 0xD7 || cp == 0xF7) {
        return false;
    }
    if (cp >= 0x2000 && cp <= 0x206F) {
        return cp == 0x2019;  // general punctuation: only the typographic apostrophe joins
    }
    return true;
}

}  // namespace

void AppendTransformed(std::string& out, std::string_view piece, TextTransform transform,
                       bool& afterWordCharacter) {
    std::size_t at = 0;
    while (at < piece.size()) {
        const std::size_t start = at;
        const char32_t cp = Decode(piece, at);
        const bool startsWord = !afterWordCharacter;
        afterWordCharacter = IsWordCharacter(cp);
        const bool upper = transform == TextTransform::Uppercase ||
                           (transform == TextTransform::Capitalize && startsWord);
        const char32_t mapped = upper                                   ? ToUpper(cp)
                                : transform == TextTransform::Lowercase ? ToLower(cp)
                                                                        : cp;
        if (upper && cp == 0xDF) {
            out += transform == TextTransform::Uppercase ? "SS" : "Ss";
        } else if (upper && cp == 0x149) {
            out += "\u02BCN";  // the apostrophe stays a letter of its own
        } else if (mapped == cp) {
            out.append(piece.substr(start, at - start));
        } else {
            AppendUtf8(out, mapped);
        }
    }
}

bool EndsWithWordCharacter(std::string_view piece) {
    std::size_t start = piece.size();
    while (start > 0) {
        --start;
        if ((static_cast<unsigned char>(piece[start]) & 0xC0) != 0x80) {
            break;
        }
    }
    if (start == piece.size()) {
        return false;
    }
    std::size_t at = start;
    return IsWordCharacter(Decode(piece, at));
}

}  // namespace tallistro
