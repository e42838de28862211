/*
 * Parses one JSON line into a ShardRecord and accepts only the exact key order and compact spacing
 * that the jsonl writer produces. A JsonCursor walks the line: each step matches a literal, number
 * or string and advances, or it fails and the whole parse fails. ParseFields reads the fixed keys.
 * ParseShardRecord then reads the optional count and also pair and requires the closing brace at
 * the very end. ViewShardRecord and FieldsOfShardRecord pass the parsed record on in the shapes
 * the writers take.
 */
#include "ShardRecord.h"

#include <bit>
#include <charconv>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "StateLineFields.h"
#include "Utf8Append.h"

namespace tallistro {

namespace {

// A cursor over one line; every step either matches and advances or fails.
class JsonCursor {
public:
    explicit JsonCursor(std::string_view text) : m_text(text) {}

    // substr clamps at the end of the line, so a short tail simply compares unequal and nothing is
    // read past the end.
    bool Literal(std::string_view expected) {
        if (m_text.substr(m_at, expected.size()) != expected) {
            return false;
        }
        m_at += expected.size();
        return true;
    }

    bool Peek(char c) const { return m_at < m_text.size() && m_text[m_at] == c; }
    bool AtEnd() const { return m_at == m_text.size(); }

    // Accepts only JSON's unsigned integer form: a leading digit, with no zero before another
    // digit, so "0" and "10" pass but "01" fails. from_chars rejects values beyond uint64_t. A
    // fraction such as "1.5" reads as 1, and the next Literal then fails.
    bool Number(std::uint64_t& value) {
        const char* begin = m_text.data() + m_at;
        const char* end = m_text.data() + m_text.size();
        if (begin == end || *begin < '0' || *begin > '9' ||
            (*begin == '0' && end - begin > 1 && begin[1] >= '0' && begin[1] <= '9')) {
            return false;
        }
        const auto [ptr, ec] = std::from_chars(begin, end, value);
        if (ec != std::errc()) {
            return false;
        }
        m_at += static_cast<std::size_t>(ptr - begin);
        return true;
    }

    // out is cleared first. A raw control byte, an unknown escape or a missing closing quote fails
    // the whole string.
    bool String(std::string& out) {
        out.clear();
        if (!Literal("\"")) {
            return false;
        }
        while (m_at < m_text.size()) {
            // Plain bytes are copied a run at a time; most strings are one run.
            const std::size_t runStart = m_at;
            m_at = PlainRunEnd(m_at);
            out.append(m_text, runStart, m_at - runStart);
            // The run reached the end of the line without a quote, so the string is unterminated.
            if (m_at == m_text.size()) {
                return false;
            }
            const char c = m_text[m_at++];
            if (c == '"') {
                return true;
            }
            if (c != '\\' || !Escape(out)) {
                return false;  // a control character, or a bad escape
            }
        }
        return false;
    }

    // A string or null (left empty).
    bool StringOrNull(std::string& out) {
        out.clear();
        // A failed Literal does not advance, so String starts at the same place. Null and "" both
        // leave out empty and cannot be told apart.
        return Literal("null") || String(out);
    }

    // "[" strings "]"; each string goes through add.
    template <typename Add>
    bool StringArray(std::string& scratch, Add&& add) {
        // scratch holds each element in turn, and add returning false rejects the array. "[]" is
        // accepted, but a trailing comma fails because String then meets "]".
        if (!Literal("[")) {
            return false;
        }
        if (Literal("]")) {
            return true;
        }
        do {
            if (!String(scratch) || !add(scratch)) {
                return false;
            }
        } while (Literal(","));
        return Literal("]");
    }

private:
    // Every byte from 0x20 up is plain, UTF-8 lead and continuation bytes included, so multibyte
    // text is copied unchanged.
    static bool IsPlain(char c) {
        return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20;
    }

    // Where the run of plain bytes from `at` ends: 16 bytes at a time while they are plain
    // ASCII (all the writer leaves unescaped), then byte by byte.
    std::size_t PlainRunEnd(std::size_t at) const {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i space = _mm_set1_epi8(0x20);
        // Only whole 16-byte windows are loaded, so no load reaches past the line. A tail shorter
        // than 16 bytes goes to the scalar loop.
        while (at + 16 <= m_text.size()) {
            const __m128i bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_text.data() + at));
            // Below a space as signed bytes: the controls and every non-ASCII byte.
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                _mm_cmplt_epi8(bytes, space));
            // The lowest set bit is the first flagged byte. The scalar loop resumes there and
            // skips non-ASCII bytes one by one, because it counts them as plain even though the
            // signed compare flagged them.
            if (const int mask = _mm_movemask_epi8(special); mask != 0) {
                at += static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
                break;
            }
            at += 16;
        }
#endif
        while (at < m_text.size() && IsPlain(m_text[at])) {
            ++at;
        }
        return at;
    }

    bool Hex4(unsigned& value) {
        // m_at never passes the line's size, so this subtraction cannot wrap. Fewer than four
        // bytes left fails before any is read.
        if (m_text.size() - m_at < 4) {
            return false;
        }
        value = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = m_text[m_at++];
            // Either case of hex digit is accepted, and 16 marks a non-digit. Example: "00e9"
            // builds 0, 0, 14, then 14*16+9 = 233.
            const unsigned digit = c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
                                   : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
                                   : c >= 'A' && c <= 'F' ? static_cast<unsigned>(c - 'A' + 10)
                                                          : 16u;
            if (digit == 16) {
                return false;
            }
            value = value * 16 + digit;
        }
        return true;
    }

    bool Escape(std::string& out) {
        // A backslash that ends the line has nothing to escape.
        if (m_at == m_text.size()) {
            return false;
        }
        switch (m_text[m_at++]) {
            case '"':
                out.push_back('"');
                return true;
            case '\\':
                out.push_back('\\');
                return true;
            case '/':
                out.push_back('/');
                return true;
            case 'b':
                out.push_back('\b');
                return true;
            case 'f':
                out.push_back('\f');
                return true;
            case 'n':
                out.push_back('\n');
                return true;
            case 'r':
                out.push_back('\r');
                return true;
            case 't':
                out.push_back('\t');
                return true;
            case 'u':
                return CodePoint(out);
            default:
                return false;
        }
    }

    bool CodePoint(std::string& out) {
        unsigned value = 0;
        if (!Hex4(value)) {
            return false;
        }
        char32_t c = value;
        if (value >= 0xD800 && value <= 0xDBFF) {
            unsigned low = 0;
            if (!Literal("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) {
                return false;
            }
            c = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
        } else if (value >= 0xDC00 && value <= 0xDFFF) {
            return false;
        }
        AppendUtf8(out, c);
        return true;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

// The flag of a name the writer uses, or 0.
std::uint8_t FlagNamed(std::string_view name) {
    // A linear search over the writer's flags. An unknown name gives 0, which the flags callback
    // treats as a failure.
    for (const std::uint8_t flag : kRecordFlags) {
        if (FlagNameOf(flag) == name) {
            return flag;
        }
    }
    return 0;
}

bool ParseFields(JsonCursor& json, ShardRecord& record, std::string& scratch) {
    // The flags are rebuilt by OR-ing each name's bit, so they must start from zero. A repeated
    // name sets the same bit again and is accepted.
    record.flags = 0;
    std::size_t lines = 0;
    // && stops at the first mismatch, so on failure the later fields keep whatever a previous
    // parse left in them.
    const bool fields =
        json.Literal("{\"file\":") && json.String(record.file) && json.Literal(",\"line\":") &&
        json.Number(record.line) && json.Literal(",\"block\":") && json.Number(record.block) &&
        json.Literal(",\"name\":") && json.String(record.name) && json.Literal(",\"street\":") &&
        json.String(record.street) && json.Literal(",\"city\":") && json.String(record.city) &&
        json.Literal(",\"state\":") && json.String(record.state) && json.Literal(",\"zip\":") &&
        json.StringOrNull(record.zip) && json.Literal(",\"zip4\":") &&
        json.StringOrNull(record.zip4) && json.Literal(",\"flags\":") &&
        json.StringArray(scratch,
                         [&](const std::string& name) {
                             const std::uint8_t flag = FlagNamed(name);
                             record.flags |= flag;
                             return flag != 0;
                         }) &&
        json.Literal(",\"lines\":") && json.StringArray(scratch, [&](const std::string& line) {
            // The strings already in record.lines are reused to keep their capacity. A new slot is
            // added only when this record has more lines than the vector holds.
            if (lines == record.lines.size()) {
                record.lines.emplace_back();
            }
            record.lines[lines++].assign(line);
            return true;
        });
    // Drops strings left over from a longer earlier record, even when parsing failed partway.
    record.lines.resize(lines);
    // A record needs at least one line, and both its line and block numbers must be 1 or more.
    return fields && lines > 0 && record.line > 0 && record.block > 0;
}

}  // namespace

bool ParseShardRecord(std::string_view text, ShardRecord& record) {
    JsonCursor json(text);
    // Per thread, so array elements parse without a fresh allocation on each call and threads
    // never share it.
    thread_local std::string scratch;
    if (!ParseFields(json, record, scratch)) {
        return false;
    }
    // After lines, a comma can only start the count and also pair. Without one, the closing brace
    // must follow.
    record.hasDuplicates = json.Peek(',');
    record.count = 1;
    record.also.clear();
    // count must be positive and equal also's size plus one. Example: count 3 needs exactly two
    // places.
    if (record.hasDuplicates && !(json.Literal(",\"count\":") && json.Number(record.count) &&
                                  record.count > 0 && json.Literal(",\"also\":") &&
                                  json.StringArray(scratch,
                                                   [&](const std::string& place) {
                                                       record.also.push_back(place);
                                                       return true;
                                                   }) &&
                                  record.also.size() + 1 == record.count)) {
        return false;
    }
    // Any byte after the closing brace means the line is not a record.
    return json.Literal("}") && json.AtEnd();
}

// The view takes file and each line from record, so it is valid only while record is unchanged.
// assign reuses the view's vector storage.
void ViewShardRecord(const ShardRecord& record, BlockRecordView& view) {
    view.file = record.file;
    view.line = record.line;
    view.block = record.block;
    view.lines.assign(record.lines.begin(), record.lines.end());
    view.stateIndex = 0;  // not in the record; its fields are
}

// The arguments follow StateLineFields' order: city, state, zip, zip4, flags, street, name. A null
// zip or zip4 arrives as an empty string.
StateLineFields FieldsOfShardRecord(const ShardRecord& record) {
    return StateLineFields{record.city,  record.state,  record.zip, record.zip4,
                           record.flags, record.street, record.name};
}

}  // namespace tallistro
