#include "RecordFormats.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "Utf8Append.h"

#if defined(__SSE2__) && !defined(TALLISTRO_NO_JSON_SSE2)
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

bool NeedsFormulaGuard(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of('\0'), text.size()));  // NULs are dropped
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
            csv[c] = c != '"';
        }
        csv[static_cast<unsigned char>('\t')] = true;
    }
};
constexpr PlainBytes kPlain;

inline bool IsPlainJson(char c) {
    return kPlain.json[static_cast<unsigned char>(c)];
}

// Copies the bytes from p that a JSON string takes as they are to out, up to the first one
// that needs care or end; returns where it stopped in both. Steps are stored before they
// are checked: out has room for 16 bytes more than it receives while 3 bytes remain (a byte
// may take six). A tail shorter than a step is checked as the last step of the run, which
// overlaps bytes already copied: they are plain, so storing them again changes nothing.
struct PlainRun {
    const char* p;
    char* out;
};

#ifdef TALLISTRO_JSON_SSE2
// Makes jsonl formatting 28 % faster, 5 to 14 % of a jsonl pass by how dense the text's
// addresses are (bench/RecordBench.cpp, which builds this file without it too).
//
// Bit k set when byte k needs care: a control character, DEL, a quote, a backslash or any
// byte of a non-ASCII character (below 0x20 as signed bytes, as are the controls).
inline unsigned SpecialBytes(__m128i bytes) {
    const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
                                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F))),
                                         _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
    return static_cast<unsigned>(_mm_movemask_epi8(special));
}

// One step of `width` bytes (8 or 16) loaded from `from`, which is at or before p, with the
// bytes before p already copied to just before out.
template <int width>
PlainRun CopyStep(const char* from, const char* p, char* out) {
    __m128i bytes;
    char* const to = out - (p - from);
    if constexpr (width == 16) {
        bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
    } else {
        bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), bytes);
    }
    const unsigned mask = SpecialBytes(bytes) | (width == 16 ? 0x10000u : 0x100u);
    const int plain = __builtin_ctz(mask);  // from `from`; the bytes before p are plain
    return {from + plain, to + plain};
}
#endif

PlainRun CopyPlainJson(const char* p, const char* const end, char* out) {
#ifdef TALLISTRO_JSON_SSE2
    const char* const runStart = p;
    while (end - p >= 16) {
        const PlainRun step = CopyStep<16>(p, p, out);
        if (step.p != p + 16) {
            return step;
        }
        p = step.p;
        out = step.out;
    }
    if (p != end && end - runStart >= 16) {
        return CopyStep<16>(end - 16, p, out);
    }
    if (end - p >= 8) {
        const PlainRun step = CopyStep<8>(p, p, out);
        if (step.p != p + 8) {
            return step;
        }
        p = step.p;
        out = step.out;
    }
    if (p != end && end - runStart >= 8) {
        return CopyStep<8>(end - 8, p, out);
    }
#endif
    while (p < end && IsPlainJson(*p)) {
        *out++ = *p++;
    }
    return {p, out};
}
inline bool IsPlainCsv(char c) {
    return kPlain.csv[static_cast<unsigned char>(c)];
}

void AppendNumber(std::string& out, std::uint64_t value) {
    char digits[20];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// A text cell made of pieces joined by LF (a block's lines share one cell). Every text cell
// is quoted, so no spreadsheet's import splits it at a comma, semicolon, tab or blank it
// takes for a separator.
void AppendCsvPieces(std::string& out, const std::string_view* pieces, std::size_t count) {
    out.push_back('"');
    // The cell starts with its first piece, or with the LF (never a formula start) when that
    // piece is empty.
    if (count != 0 && NeedsFormulaGuard(pieces[0])) {
        out.push_back('\'');
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0) {
            out.push_back('\n');
        }
        const char* p = pieces[i].data();
        const char* const end = p + pieces[i].size();
        while (p < end) {
            const char* const runStart = p;
            while (p < end && IsPlainCsv(*p)) {
                ++p;
            }
            out.append(runStart, p);
            if (p == end) {
                break;
            }
            const char c = *p;
            if (c == '\0') {
                ++p;  // a spreadsheet's import would end the cell or the file there
            } else if (static_cast<unsigned char>(c) < 0x80) {
                if (c == '"') {
                    out.push_back('"');
                }
                out.push_back(c);
                ++p;
            } else {
                AppendUtf8(out, NextCodePoint(p, end));
            }
        }
    }
    out.push_back('"');
}

// A text cell whose bytes never need care: a code, ZIP digits, flag names.
void AppendQuotedPlain(std::string& out, std::string_view text) {
    out.push_back('"');
    out.append(text);
    out.push_back('"');
}

// A document's blocks share its name, so each thread makes a name's cell once and reuses it.
void AppendCsvFileName(std::string& out, std::string_view file) {
    thread_local std::string lastFile;
    thread_local std::string lastWritten;
    if (file != lastFile) {
        lastFile.assign(file);
        lastWritten.clear();
        AppendCsvPieces(lastWritten, &file, 1);
    }
    out += lastWritten;
}

char* WriteHex4(char* out, unsigned value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    *out++ = '\\';
    *out++ = 'u';
    for (int shift = 12; shift >= 0; shift -= 4) {
        *out++ = kDigits[(value >> shift) & 0xF];
    }
    return out;
}

// The most a JSON string of text takes: \uXXXX (six bytes) for any one byte, and quotes.
constexpr std::size_t JsonBound(std::size_t textSize) {
    return 6 * textSize + 2;
}

// Writes the JSON string of text at out, which has room for JsonBound(text.size()).
char* WriteJsonString(char* out, std::string_view text) {
    *out++ = '"';
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const PlainRun run = CopyPlainJson(p, end, out);
        p = run.p;
        out = run.out;
        if (p == end) {
            break;
        }
        const char32_t c = NextCodePoint(p, end);
        switch (c) {
            case '"':
            case '\\':
                *out++ = '\\';
                *out++ = static_cast<char>(c);
                break;
            case '\n':
                *out++ = '\\';
                *out++ = 'n';
                break;
            case '\r':
                *out++ = '\\';
                *out++ = 'r';
                break;
            case '\t':
                *out++ = '\\';
                *out++ = 't';
                break;
            default:
                if (c >= 0x20 && c < 0x7F) {
                    *out++ = static_cast<char>(c);
                } else if (c < 0x10000) {  // controls, DEL and the rest of the first plane
                    out = WriteHex4(out, static_cast<unsigned>(c));
                } else {
                    const char32_t v = c - 0x10000;
                    out = WriteHex4(out, static_cast<unsigned>(0xD800 + (v >> 10)));
                    out = WriteHex4(out, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
                }
        }
    }
    *out++ = '"';
    return out;
}

char* WriteText(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char* WriteNumber(char* out, std::uint64_t value) {
    return std::to_chars(out, out + 20, value).ptr;
}

// A record is written into this thread's scratch room and appended to the output at once:
// one growth check per record instead of one per piece.
char* ScratchRoom(std::size_t bytes) {
    thread_local std::vector<char> scratch;
    if (scratch.size() < bytes) {
        scratch.resize(bytes);
    }
    return scratch.data();
}

// The JSON string of a document's name, made once per document on each thread.
char* WriteFileName(char* out, std::string_view file) {
    thread_local std::string lastFile;
    thread_local std::string lastWritten;
    if (file != lastFile) {
        lastFile.assign(file);
        lastWritten.resize(JsonBound(file.size()));
        lastWritten.resize(static_cast<std::size_t>(WriteJsonString(lastWritten.data(), file) -
                                                    lastWritten.data()));
    }
    return WriteText(out, lastWritten);
}

}  // namespace

void AppendCsvCell(std::string& out, std::string_view text) {
    AppendCsvPieces(out, &text, 1);
}

void AppendJsonString(std::string& out, std::string_view text) {
    char* const room = ScratchRoom(JsonBound(text.size()));
    out.append(room, WriteJsonString(room, text));
}

void AppendCsvHeader(std::string& out, bool withDuplicates) {
    out += withDuplicates
               ? "file,line,block,name,street,city,state,zip,zip4,flags,text,count,also\r\n"
               : "file,line,block,name,street,city,state,zip,zip4,flags,text\r\n";
}

void AppendCsvRecord(std::string& out, const BlockRecordView& record, const StateLineFields& fields,
                     const DuplicatePlaces* duplicates) {
    AppendCsvFields(out, record, fields);
    AppendCsvEnd(out, duplicates);
}

void AppendJsonlRecord(std::string& out, const BlockRecordView& record,
                       const StateLineFields& fields, const DuplicatePlaces* duplicates) {
    AppendJsonlFields(out, record, fields);
    AppendJsonlEnd(out, duplicates);
}

void AppendCsvFields(std::string& out, const BlockRecordView& record,
                     const StateLineFields& fields) {
    AppendCsvFileName(out, record.file);
    out.push_back(',');
    AppendNumber(out, record.line);
    out.push_back(',');
    AppendNumber(out, record.block);
    out.push_back(',');
    AppendCsvCell(out, fields.name);
    out.push_back(',');
    AppendCsvCell(out, fields.street);
    out.push_back(',');
    AppendCsvCell(out, fields.city);
    out.push_back(',');
    AppendQuotedPlain(out, fields.state);
    out.push_back(',');
    AppendQuotedPlain(out, fields.zip);
    out.push_back(',');
    AppendQuotedPlain(out, fields.zip4);
    out.append(",\"");
    AppendFlagNames(out, fields.flags, ";", "", "");
    out.append("\",");
    AppendCsvPieces(out, record.lines.data(), record.lines.size());
}

void AppendCsvEnd(std::string& out, const DuplicatePlaces* duplicates) {
    if (duplicates != nullptr) {
        out.push_back(',');
        AppendNumber(out, duplicates->count);
        out.push_back(',');
        std::vector<std::string_view> also(duplicates->also.begin(), duplicates->also.end());
        AppendCsvPieces(out, also.data(), also.size());
    }
    out += "\r\n";
}

void AppendJsonlFields(std::string& out, const BlockRecordView& record,
                       const StateLineFields& fields) {
    std::size_t bound = 256 + JsonBound(record.file.size()) + JsonBound(fields.name.size()) +
                        JsonBound(fields.street.size()) + JsonBound(fields.city.size()) +
                        fields.state.size() + fields.zip.size() + fields.zip4.size();
    for (const std::string_view line : record.lines) {
        bound += JsonBound(line.size()) + 1;
    }
    char* const room = ScratchRoom(bound);
    char* p = room;
    p = WriteText(p, "{\"file\":");
    p = WriteFileName(p, record.file);
    p = WriteText(p, ",\"line\":");
    p = WriteNumber(p, record.line);
    p = WriteText(p, ",\"block\":");
    p = WriteNumber(p, record.block);
    p = WriteText(p, ",\"name\":");
    p = WriteJsonString(p, fields.name);
    p = WriteText(p, ",\"street\":");
    p = WriteJsonString(p, fields.street);
    p = WriteText(p, ",\"city\":");
    p = WriteJsonString(p, fields.city);
    // State codes and ZIP digits never need escaping.
    p = WriteText(p, ",\"state\":\"");
    p = WriteText(p, fields.state);
    if (fields.zip.empty()) {
        p = WriteText(p, "\",\"zip\":null");
    } else {
        p = WriteText(p, "\",\"zip\":\"");
        p = WriteText(p, fields.zip);
        *p++ = '"';
    }
    if (fields.zip4.empty()) {
        p = WriteText(p, ",\"zip4\":null");
    } else {
        p = WriteText(p, ",\"zip4\":\"");
        p = WriteText(p, fields.zip4);
        *p++ = '"';
    }
    p = WriteText(p, ",\"flags\":[");
    bool firstFlag = true;
    for (const std::uint8_t flag : kRecordFlags) {
        if ((fields.flags & flag) != 0) {
            if (!firstFlag) {
                *p++ = ',';
            }
            *p++ = '"';  // flag names never need escaping
            p = WriteText(p, FlagNameOf(flag));
            *p++ = '"';
            firstFlag = false;
        }
    }
    p = WriteText(p, "],\"lines\":[");
    for (std::size_t i = 0; i < record.lines.size(); ++i) {
        if (i != 0) {
            *p++ = ',';
        }
        p = WriteJsonString(p, record.lines[i]);
    }
    *p++ = ']';
    out.append(room, p);
}

void AppendJsonlEnd(std::string& out, const DuplicatePlaces* duplicates) {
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

void AppendJsonlPlacesOpen(std::string& out, std::uint64_t count) {
    out += ",\"count\":";
    AppendNumber(out, count);
    out += ",\"also\":[";
}

void AppendJsonlPlace(std::string& out, std::string_view fileJson, std::uint64_t line, bool first) {
    // The place's JSON string is its document's without the closing quote, then ':', the
    // digits (never escaped) and the quote: escaping goes character by character, and a cut
    // UTF-8 sequence at the name's end is replaced the same way whatever follows it.
    char digits[24];
    char* p = digits;
    *p++ = ':';
    p = WriteNumber(p, line);
    *p++ = '"';
    if (!first) {
        out.push_back(',');
    }
    out.append(fileJson.substr(0, fileJson.size() - 1)).append(digits, p);
}

void AppendJsonlPlacesClose(std::string& out) {
    out += "]}\n";
}

}  // namespace tallistro
