#include "RecordFormats.h"

#include <charconv>

#if defined(__SSE2__)
#define TALLISTRO_JSON_SSE2 1
#include <emmintrin.h>
#endif

namespace tallistro {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at p (p < end) and advances p; an invalid or overlong
// sequence, a surrogate or a value above U+10FFFF yields U+FFFD and skips one byte.
char32_t NextCodePoint(const char*& p, const char* end) {
    const auto lead = static_cast<unsigned char>(*p);
    if (lead < 0x80) {
        ++p;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1Fu;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0Fu;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07u;
        minimum = 0x10000;
    } else {
        ++p;
        return kReplacement;
    }
    if (static_cast<std::size_t>(end - p) < length) {
        ++p;
        return kReplacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(p[k]);
        if ((next & 0xC0) != 0x80) {
            ++p;
            return kReplacement;
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++p;
        return kReplacement;
    }
    p += length;
    return value;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void AppendHex4(std::string& out, unsigned value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out.push_back(kDigits[(value >> shift) & 0xF]);
    }
}

bool NeedsFormulaGuard(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    switch (text.front()) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r':
            return true;
        default:
            return false;
    }
}

// Bytes a JSON string or a CSV cell copies as they are; the rest take the careful path.
struct PlainBytes {
    bool json[256] = {};
    bool csv[256] = {};
    constexpr PlainBytes() {
        for (int c = 0x20; c < 0x7F; ++c) {
            json[c] = c != '"' && c != '\\';
            csv[c] = c != '"' && c != ',';
        }
        csv[static_cast<unsigned char>('\t')] = true;
    }
};
constexpr PlainBytes kPlain;

inline bool IsPlainJson(char c) {
    return kPlain.json[static_cast<unsigned char>(c)];
}

// The first byte at or after p that a JSON string cannot copy as it is, or end.
const char* SkipPlainJson(const char* p, const char* const end) {
#ifdef TALLISTRO_JSON_SSE2
    // Signed bytes: below 0x20 holds the control characters and every byte >= 0x80.
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i special = _mm_or_si128(
            _mm_or_si128(_mm_cmplt_epi8(bytes, space), _mm_cmpeq_epi8(bytes, del)),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)));
        const int mask = _mm_movemask_epi8(special);
        if (mask != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
        p += 16;
    }
#endif
    while (p < end && IsPlainJson(*p)) {
        ++p;
    }
    return p;
}
inline bool IsPlainCsv(char c) {
    return kPlain.csv[static_cast<unsigned char>(c)];
}

void AppendNumber(std::string& out, std::uint64_t value) {
    char digits[20];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// A CSV cell made of pieces joined by separator (a block's lines share one cell).
void AppendCsvPieces(std::string& out, const std::string_view* pieces, std::size_t count,
                     char separator) {
    // The cell starts with its first piece, or with the separator (never a formula start)
    // when that piece is empty.
    const bool guard = count != 0 && NeedsFormulaGuard(pieces[0]);
    bool plain = separator != '\n' || count <= 1;
    for (std::size_t i = 0; i < count && plain; ++i) {
        for (const char c : pieces[i]) {
            if (!IsPlainCsv(c)) {
                plain = false;
                break;
            }
        }
    }
    if (plain) {  // the common case: nothing to quote, replace or double
        if (guard) {
            out.push_back('\'');
        }
        for (std::size_t i = 0; i < count; ++i) {
            if (i != 0) {
                out.push_back(separator);
            }
            out.append(pieces[i]);
        }
        return;
    }
    std::string cell;
    if (guard) {
        cell.push_back('\'');
    }
    bool quote = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) {
            quote = quote || separator == ',' || separator == '"' || separator == '\r' ||
                    separator == '\n';
            cell.push_back(separator);
        }
        const char* p = pieces[i].data();
        const char* const end = p + pieces[i].size();
        while (p < end) {
            const char c = *p;
            if (static_cast<unsigned char>(c) < 0x80) {
                quote = quote || c == ',' || c == '"' || c == '\r' || c == '\n';
                if (c == '"') {
                    cell.push_back('"');
                }
                cell.push_back(c);
                ++p;
            } else {
                AppendUtf8(cell, NextCodePoint(p, end));
            }
        }
    }
    if (quote) {
        out.push_back('"');
        out += cell;
        out.push_back('"');
    } else {
        out += cell;
    }
}

}  // namespace

void AppendCsvCell(std::string& out, std::string_view text) {
    AppendCsvPieces(out, &text, 1, '\n');
}

void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* run = p;
        p = SkipPlainJson(p, end);
        out.append(run, p);
        if (p == end) {
            break;
        }
        const char32_t c = NextCodePoint(p, end);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    AppendHex4(out, static_cast<unsigned>(c));
                } else if (c < 0x80) {
                    out.push_back(static_cast<char>(c));
                } else if (c < 0x10000) {
                    AppendHex4(out, static_cast<unsigned>(c));
                } else {
                    const char32_t v = c - 0x10000;
                    AppendHex4(out, static_cast<unsigned>(0xD800 + (v >> 10)));
                    AppendHex4(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
                }
        }
    }
    out.push_back('"');
}

void AppendCsvHeader(std::string& out, bool withDuplicates) {
    out += withDuplicates ? "file,line,block,city,state,zip,zip4,flags,text,count,also\r\n"
                          : "file,line,block,city,state,zip,zip4,flags,text\r\n";
}

void AppendCsvRecord(std::string& out, const BlockRecordView& record, const StateLineFields& fields,
                     const DuplicatePlaces* duplicates) {
    AppendCsvCell(out, record.file);
    out.push_back(',');
    AppendNumber(out, record.line);
    out.push_back(',');
    AppendNumber(out, record.block);
    out.push_back(',');
    AppendCsvCell(out, fields.city);
    out.push_back(',');
    out.append(fields.state).push_back(',');
    out.append(fields.zip).push_back(',');
    out.append(fields.zip4).push_back(',');
    AppendFlagNames(out, fields.flags, ";", "", "");
    out.push_back(',');
    AppendCsvPieces(out, record.lines.data(), record.lines.size(), '\n');
    if (duplicates != nullptr) {
        out.push_back(',');
        AppendNumber(out, duplicates->count);
        out.push_back(',');
        std::vector<std::string_view> also(duplicates->also.begin(), duplicates->also.end());
        AppendCsvPieces(out, also.data(), also.size(), '\n');
    }
    out += "\r\n";
}

void AppendJsonlRecord(std::string& out, const BlockRecordView& record,
                       const StateLineFields& fields, const DuplicatePlaces* duplicates) {
    out += "{\"file\":";
    AppendJsonString(out, record.file);
    out += ",\"line\":";
    AppendNumber(out, record.line);
    out += ",\"block\":";
    AppendNumber(out, record.block);
    out += ",\"city\":";
    AppendJsonString(out, fields.city);
    out += ",\"state\":";
    AppendJsonString(out, fields.state);
    out += ",\"zip\":";
    if (fields.zip.empty()) {
        out += "null";
    } else {
        AppendJsonString(out, fields.zip);
    }
    out += ",\"zip4\":";
    if (fields.zip4.empty()) {
        out += "null";
    } else {
        AppendJsonString(out, fields.zip4);
    }
    out += ",\"flags\":[";
    AppendFlagNames(out, fields.flags, ",", "\"", "\"");
    out += "],\"lines\":[";
    for (std::size_t i = 0; i < record.lines.size(); ++i) {
        if (i != 0) {
            out.push_back(',');
        }
        AppendJsonString(out, record.lines[i]);
    }
    out += ']';
    if (duplicates != nullptr) {
        out += ",\"count\":";
        AppendNumber(out, duplicates->count);
        out += ",\"also\":[";
        for (std::size_t i = 0; i < duplicates->also.size(); ++i) {
            if (i != 0) {
                out.push_back(',');
            }
            AppendJsonString(out, duplicates->also[i]);
        }
        out += ']';
    }
    out += "}\n";
}

}  // namespace tallistro
