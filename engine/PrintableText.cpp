#include "PrintableText.h"

#include <cstdint>

namespace tallistro {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendByteEscape(std::string& out, unsigned char byte) {
    out += "\\x";
    // High nibble then low nibble in upper case: 0x7F gives "\x7F".
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0xF]);
}

// The length of the valid UTF-8 sequence at text[i], or 0 when the byte there starts none.
std::size_t ValidSequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    // These bounds apply to the second byte only; every later byte must lie in 80..BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 are excluded because they could only start overlong two-byte forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // A second byte from 90 after F0 rules out overlong four-byte forms; at most 8F after F4
        // caps the value at U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off at the end yields 0, so its lead byte is escaped and the bytes after it
    // are examined one by one.
    if (i + length > text.size()) {
        return 0;
    }
    if (byte(i + 1) < low || byte(i + 1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string PrintableText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // 0x20..0x7E are the printable ASCII characters.
        if (byte >= 0x20 && byte < 0x7F) {
            if (byte == '\\') {
                out.push_back('\\');
            }
            out.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        if (byte < 0x80) {
            switch (byte) {
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case 0x1B:
                    out += "\\e";
                    break;
                default:
                    // Every other C0 control and DEL falls here: NUL gives "\x00", DEL gives
                    // "\x7F".
                    AppendByteEscape(out, byte);
                    break;
            }
            ++i;
            continue;
        }
        const std::size_t length = ValidSequenceLength(bytes, i);
        if (length == 0) {
            // A bad lead or stray continuation byte is escaped alone: C3 28 gives "\xC3(".
            AppendByteEscape(out, byte);
            ++i;
            continue;
        }
        // U+0080..U+009F, the C1 controls, are C2 80..C2 9F.
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (byte == 0xC2 && second < 0xA0) {
            out += "\\u00";
            out.push_back(kHexDigits[second >> 4]);
            out.push_back(kHexDigits[second & 0xF]);
        } else {
            out.append(bytes.substr(i, length));
        }
        i += length;
    }
    return out;
}

}  // namespace tallistro
