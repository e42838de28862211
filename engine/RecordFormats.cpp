#include "RecordFormats.h"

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
    // Lead patterns 110xxxxx, 1110xxxx and 11110xxx give lengths 2, 3 and 4. The minimum rejects
    // overlong forms: C0 80 decodes to 0, below 0x80, so it yields U+FFFD.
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
        // A continuation byte (80..BF) or F8..FF as a lead yields U+FFFD.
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
            // Only the lead byte is skipped, so the byte after it is decoded on its own: E2 41
            // gives U+FFFD then 'A'.
            ++p;
            return kReplacement;
        }
        value = (value << 6) | (next & 0x3Fu);
    }
    // Leads F5..F7 pass the pattern test, but their values exceed 0x10FFFF and are rejected here.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        ++p;
        return kReplacement;
    }
    p += length;
    return value;
}

// Expects c no greater than 0x10FFFF, which NextCodePoint ensures: U+00E9 gives C3 A9.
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
    // A cell starting with one of these gets a leading apostrophe in AppendCsvCell.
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

// The separator goes only between lines; an empty list gives an empty string.
std::string JoinLines(const std::vector<std::string_view>& lines, char separator) {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) {
            joined.push_back(separator);
        }
        joined.append(lines[i]);
    }
    return joined;
}

// Unlike AppendCsvCell, this writes its own trailing comma, so callers add commas only after
// cells.
void AppendCsvNumber(std::string& out, std::uint64_t value) {
    out += std::to_string(value);
    out.push_back(',');
}

}  // namespace

void AppendCsvCell(std::string& out, std::string_view text) {
    std::string cell;
    cell.reserve(text.size() + 1);
    // The guard is judged on the raw text, and when the cell is quoted the apostrophe lands inside
    // the quotes.
    if (NeedsFormulaGuard(text)) {
        cell.push_back('\'');
    }
    bool quote = false;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char c = *p;
        if (static_cast<unsigned char>(c) < 0x80) {
            // Only a comma, quote, CR or LF forces quoting, and each quote is doubled: a"b gives
            // "a""b".
            quote = quote || c == ',' || c == '"' || c == '\r' || c == '\n';
            if (c == '"') {
                cell.push_back('"');
            }
            cell.push_back(c);
            ++p;
        } else {
            // Non-ASCII is decoded and re-encoded, so an invalid byte is written as EF BF BD.
            AppendUtf8(cell, NextCodePoint(p, end));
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

void AppendJsonString(std::string& out, std::string_view text) {
    out.push_back('"');
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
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
    // These column lists must match the write order in AppendCsvRecord.
    out += withDuplicates ? "file,line,block,city,state,zip,zip4,flags,text,count,also\r\n"
                          : "file,line,block,city,state,zip,zip4,flags,text\r\n";
}

void AppendCsvRecord(std::string& out, const BlockRecordView& record, const StateLineFields& fields,
                     const DuplicatePlaces* duplicates) {
    AppendCsvCell(out, record.file);
    out.push_back(',');
    // Line and block go through AppendCsvNumber, which adds the comma after each.
    AppendCsvNumber(out, record.line);
    AppendCsvNumber(out, record.block);
    AppendCsvCell(out, fields.city);
    out.push_back(',');
    out.append(fields.state).push_back(',');
    out.append(fields.zip).push_back(',');
    out.append(fields.zip4).push_back(',');
    // All set flags share one column, their names separated by ';'.
    out.append(FlagNames(fields.flags, ";")).push_back(',');
    // The block's lines become one cell joined by LF; AppendCsvCell then quotes it.
    AppendCsvCell(out, JoinLines(record.lines, '\n'));
    if (duplicates != nullptr) {
        out.push_back(',');
        out += std::to_string(duplicates->count);
        out.push_back(',');
        // The other places are joined by LF into a single cell.
        std::string also;
        for (std::size_t i = 0; i < duplicates->also.size(); ++i) {
            if (i != 0) {
                also.push_back('\n');
            }
            also += duplicates->also[i];
        }
        AppendCsvCell(out, also);
    }
    out += "\r\n";
}

void AppendJsonlRecord(std::string& out, const BlockRecordView& record,
                       const StateLineFields& fields, const DuplicatePlaces* duplicates) {
    out += "{\"file\":";
    AppendJsonString(out, record.file);
    out += ",\"line\":" + std::to_string(record.line);
    out += ",\"block\":" + std::to_string(record.block);
    out += ",\"city\":";
    AppendJsonString(out, fields.city);
    out += ",\"state\":";
    AppendJsonString(out, fields.state);
    out += ",\"zip\":";
    // An empty zip or zip4 is written as null, not as an empty string.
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
    bool firstFlag = true;
    // Flags are listed as names in this fixed order, whatever order the bits were set in.
    for (const auto& [flag, name] :
         {std::pair{kFlagNoZip, "no_zip"}, std::pair{kFlagZipStateMismatch, "zip_state_mismatch"},
          std::pair{kFlagCapitals, "capitals"}}) {
        if ((fields.flags & flag) != 0) {
            out += firstFlag ? "\"" : ",\"";
            out += name;
            out += '"';
            firstFlag = false;
        }
    }
    out += "],\"lines\":[";
    for (std::size_t i = 0; i < record.lines.size(); ++i) {
        if (i != 0) {
            out.push_back(',');
        }
        AppendJsonString(out, record.lines[i]);
    }
    out += ']';
    if (duplicates != nullptr) {
        out += ",\"count\":" + std::to_string(duplicates->count);
        out += ",\"also\":[";
        for (std::size_t i = 0; i < duplicates->also.size(); ++i) {
            if (i != 0) {
                out.push_back(',');
            }
            AppendJsonString(out, duplicates->also[i]);
        }
        out += ']';
    }
    // One object per line, ending in LF rather than CR LF.
    out += "}\n";
}

}  // namespace tallistro
