/*
 * Converts RTF bytes to plain UTF-8 text in a single forward pass with no recursion. RtfReader
 * dispatches each brace, backslash or plain byte. Group state is kept on a stack capped at
 * kRtfSavedDepth; groups nested deeper only adjust a counter. Control words are looked up in one
 * static table, and each one either changes the destination or writes text. Raw code page bytes
 * collect in m_pendingBytes and are decoded by CodePageDecoder on every Flush, before any other
 * text is written. Body text and header/footer text are gathered apart, and the distinct headers
 * and footers are appended after the body at the end.
 */
#include "RtfText.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Utf8Append.h"

namespace tallistro {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD
// Read() keeps at most 33 letters of a word, so any longer word matches no table entry and is
// ignored.
constexpr std::size_t kLongestControlWord = 32;  // longer ones are no word RTF defines
// Digits beyond the tenth are still consumed but no longer change the value, so the value stays at
// most 9,999,999,999, which fits in int64 before clamping.
constexpr std::size_t kLongestParameter = 10;    // digits read into a parameter

// iconv's name of a Windows or DOS code page number.
std::string CodePageName(int codePage) {
    // Any other number becomes "CP" followed by the number, for example 1251 gives "CP1251"; a
    // name iconv cannot open makes SetCodePage fall back to CP1252.
    switch (codePage) {
        case 10000:
            return "MACINTOSH";
        case 936:
            return "GBK";
        case 950:
            return "BIG5";
        default:
            return "CP" + std::to_string(codePage);
    }
}

// Turns runs of a code page's bytes into UTF-8 through iconv; a byte the code page does not
// define becomes U+FFFD. A code page iconv does not know is read as 1252.
class CodePageDecoder {
public:
    // m_codePage starts at 0, so this first call is never skipped by the same-page check.
    CodePageDecoder() { SetCodePage(1252); }
    ~CodePageDecoder() { Close(); }
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    // m_codePage records the number that was asked for even when the fallback was opened, so
    // asking for it again does not reopen anything. If even CP1252 fails to open, m_iconv stays
    // null and Decode writes one U+FFFD per byte.
    void SetCodePage(int codePage) {
        if (codePage == m_codePage) {
            return;
        }
        Close();
        m_codePage = codePage;
        m_iconv = Open(CodePageName(codePage));
        if (m_iconv == nullptr) {
            m_iconv = Open("CP1252");
        }
    }

    // Consumes `bytes` and leaves it empty. Output goes through a 256-byte buffer: E2BIG only
    // means the buffer filled, so the loop appends it and goes on. Any other failure replaces one
    // byte and resumes after it; for example, a double-byte lead byte that ends the run gives
    // EINVAL and becomes U+FFFD.
    void Decode(std::string& bytes, std::string& out) {
        if (m_iconv == nullptr) {
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                out += kReplacement;
            }
            return;
        }
        ::iconv(m_iconv, nullptr, nullptr, nullptr, nullptr);  // a run starts in the first state
        char* in = bytes.data();
        std::size_t inLeft = bytes.size();
        char buffer[256];
        while (inLeft > 0) {
            char* to = buffer;
            std::size_t toLeft = sizeof buffer;
            const std::size_t done = ::iconv(m_iconv, &in, &inLeft, &to, &toLeft);
            out.append(buffer, static_cast<std::size_t>(to - buffer));
            if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
                out += kReplacement;  // EILSEQ, or EINVAL: a sequence cut short at the run's end
                ++in;
                --inLeft;
            }
        }
        bytes.clear();
    }

private:
    // A converter to UTF-8, or null when iconv does not know the code page.
    static iconv_t Open(const std::string& from) {
        iconv_t opened = ::iconv_open("UTF-8", from.c_str());
        // iconv_open signals failure with (iconv_t)-1; it is mapped to null so that callers test a
        // single value.
        return reinterpret_cast<std::intptr_t>(opened) == -1 ? nullptr : opened;
    }

    void Close() {
        if (m_iconv != nullptr) {
            ::iconv_close(m_iconv);
            m_iconv = nullptr;
        }
    }

    iconv_t m_iconv = nullptr;
    int m_codePage = 0;
};

// Skipped text has no target: Target() returns null and the text is dropped.
enum class Destination : std::uint8_t { Body, HeaderOrFooter, Skipped };

// What a group holds; restored when the group closes.
struct GroupState {
    Destination destination = Destination::Body;
    bool opensHeaderOrFooter = false;  // this group began a header or footer
    int unicodeSkip = 1;               // \ucN: characters that stand in for each \uN
};

enum class Action : std::uint8_t {
    SkipGroup,
    HeaderOrFooter,
    LineEnd,
    Tab,
    CellEnd,
    RowEnd,
    Unicode,
    UnicodeSkip,
    CodePage,
    Ansi,
    Mac,
    Pc,
    Pca,
    Binary,
    Literal,
};

struct WordMeaning {
    Action action;
    const char* literal = "";  // for Literal
};

// Built once, on first use. The keys point at string literals, so lookups with views into the
// document need no copies.
const std::unordered_map<std::string_view, WordMeaning>& ControlWords() {
    static const std::unordered_map<std::string_view, WordMeaning> words = {
        // Destinations that hold no body text, written without \* by older writers too.
        {"fonttbl", {Action::SkipGroup}},
        {"colortbl", {Action::SkipGroup}},
        {"stylesheet", {Action::SkipGroup}},
        {"info", {Action::SkipGroup}},
        {"pict", {Action::SkipGroup}},
        {"nonshppict", {Action::SkipGroup}},
        {"listtable", {Action::SkipGroup}},
        {"listoverridetable", {Action::SkipGroup}},
        {"revtbl", {Action::SkipGroup}},
        {"rsidtbl", {Action::SkipGroup}},
        {"filetbl", {Action::SkipGroup}},
        {"pgdsctbl", {Action::SkipGroup}},
        {"fldinst", {Action::SkipGroup}},
        {"footnote", {Action::SkipGroup}},
        {"annotation", {Action::SkipGroup}},
        {"objdata", {Action::SkipGroup}},
        {"objclass", {Action::SkipGroup}},
        {"template", {Action::SkipGroup}},
        {"xe", {Action::SkipGroup}},
        {"tc", {Action::SkipGroup}},
        {"txe", {Action::SkipGroup}},
        {"header", {Action::HeaderOrFooter}},
        {"headerl", {Action::HeaderOrFooter}},
        {"headerr", {Action::HeaderOrFooter}},
        {"headerf", {Action::HeaderOrFooter}},
        {"footer", {Action::HeaderOrFooter}},
        {"footerl", {Action::HeaderOrFooter}},
        {"footerr", {Action::HeaderOrFooter}},
        {"footerf", {Action::HeaderOrFooter}},
        {"par", {Action::LineEnd}},
        {"line", {Action::LineEnd}},
        {"sect", {Action::LineEnd}},
        {"page", {Action::LineEnd}},
        {"tab", {Action::Tab}},
        {"cell", {Action::CellEnd}},
        {"nestcell", {Action::CellEnd}},
        {"row", {Action::RowEnd}},
        {"nestrow", {Action::RowEnd}},
        {"u", {Action::Unicode}},
        {"uc", {Action::UnicodeSkip}},
        {"ansicpg", {Action::CodePage}},
        {"ansi", {Action::Ansi}},
        {"mac", {Action::Mac}},
        {"pc", {Action::Pc}},
        {"pca", {Action::Pca}},
        {"bin", {Action::Binary}},
        {"emdash", {Action::Literal, "\xE2\x80\x94"}},
        {"endash", {Action::Literal, "\xE2\x80\x93"}},
        {"bullet", {Action::Literal, "\xE2\x80\xA2"}},
        {"lquote", {Action::Literal, "\xE2\x80\x98"}},
        {"rquote", {Action::Literal, "\xE2\x80\x99"}},
        {"ldblquote", {Action::Literal, "\xE2\x80\x9C"}},
        {"rdblquote", {Action::Literal, "\xE2\x80\x9D"}},
        {"emspace", {Action::Literal, " "}},
        {"enspace", {Action::Literal, " "}},
        {"qmspace", {Action::Literal, " "}},
    };
    return words;
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns -1 for a character that is not a hex digit, and HexByte then reads nothing.
int HexValue(char c) {
    if (IsDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Empty text stays empty, and text that already ends a line gets no second line end.
void EndLine(std::string& text) {
    if (!text.empty() && text.back() != '\n') {
        text.push_back('\n');
    }
}

class RtfReader {
public:
    explicit RtfReader(std::string_view rtf) : m_rtf(rtf) {}

    // After the last byte, an unclosed header or footer is finished and pending bytes are decoded
    // before the body gets its last line end. The headers and footers follow in the order they
    // were first finished.
    std::string Read() {
        while (m_at < m_rtf.size()) {
            const char c = m_rtf[m_at++];
            if (c == '{') {
                OpenGroup();
            } else if (c == '}') {
                CloseGroup();
            } else if (c == '\\') {
                Control();
            } else {
                Character(c);
            }
        }
        FinishHeaderOrFooter();
        Flush();
        EndLine(m_body);
        for (std::string& part : m_headersAndFooters) {
            m_body += part;
        }
        return std::move(m_body);
    }

private:
    void OpenGroup() {
        // Bytes gathered so far belong to the enclosing group, so they are decoded into its target
        // before the new group can change it.
        Flush();
        m_skip = 0;  // the stand-ins of a \uN end with its group
        if (m_saved.size() < kRtfSavedDepth && m_unsavedDepth == 0) {
            m_saved.push_back(m_state);
            // Only the group that turned on a header or footer finishes it; its inner groups start
            // with the flag cleared.
            m_state.opensHeaderOrFooter = false;
        } else {
            ++m_unsavedDepth;  // deeper groups share the deepest saved state
        }
        m_groupStart = true;
        m_starred = false;
    }

    void CloseGroup() {
        Flush();
        m_skip = 0;
        m_groupStart = false;
        // An unsaved level is closed first, because the deepest opens are the ones that pushed
        // nothing.
        if (m_unsavedDepth > 0) {
            --m_unsavedDepth;
            return;
        }
        if (m_saved.empty()) {
            return;  // more closing braces than opening ones
        }
        if (m_state.opensHeaderOrFooter) {
            FinishHeaderOrFooter();
        }
        m_state = m_saved.back();
        m_saved.pop_back();
    }

    void Control() {
        // A backslash as the last byte is ignored.
        if (m_at >= m_rtf.size()) {
            return;
        }
        const char c = m_rtf[m_at];
        if (IsLetter(c)) {
            ReadControlWord();
            return;
        }
        ++m_at;
        if (c == '\'') {
            HexByte();
            return;
        }
        // The flag is taken so that only the first thing after a brace sees it. After \* it is put
        // back, so the word following {\* still opens the group.
        const bool groupStart = std::exchange(m_groupStart, false);
        if (c == '*') {
            m_starred = groupStart;  // {\* marks a destination that may be skipped unknown
            m_groupStart = groupStart;
            return;
        }
        if (Skipping()) {
            return;
        }
        if (c == '\\' || c == '{' || c == '}') {
            Emit(std::string_view(&c, 1));
        } else if (c == '~') {
            Emit("\xC2\xA0");  // a no-break space
        } else if (c == '_') {
            Emit("-");  // a no-break hyphen
        } else if (c == '\n' || c == '\r') {
            LineEnd();  // a backslash before a line end is \par
        }
        // \- (an optional hyphen), \: and \| give nothing
    }

    void ReadControlWord() {
        const std::size_t start = m_at;
        while (m_at < m_rtf.size() && IsLetter(m_rtf[m_at])) {
            ++m_at;
        }
        const std::string_view word =
            m_rtf.substr(start, std::min(m_at - start, kLongestControlWord + 1));
        bool negative = false;
        if (m_at < m_rtf.size() && m_rtf[m_at] == '-') {
            negative = true;
            ++m_at;
        }
        const std::size_t digits = m_at;
        std::int64_t value = 0;
        while (m_at < m_rtf.size() && IsDigit(m_rtf[m_at])) {
            if (m_at - digits < kLongestParameter) {
                value = value * 10 + (m_rtf[m_at] - '0');
            }
            ++m_at;
        }
        const bool hasParameter = m_at > digits;
        value = std::clamp<std::int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX);
        if (m_at < m_rtf.size() && m_rtf[m_at] == ' ') {
            ++m_at;  // the space that ends a control word is part of it
        }
        ControlWord(word, hasParameter, static_cast<std::int32_t>(value));
    }

    void ControlWord(std::string_view word, bool hasParameter, std::int32_t parameter) {
        // Both flags apply only to the word read straight after the brace (and \*), so both are
        // cleared here whatever the word is.
        const bool groupStart = std::exchange(m_groupStart, false);
        const bool starred = std::exchange(m_starred, false);
        const auto& words = ControlWords();
        const auto found = words.find(word);
        if (found == words.end()) {
            if (starred) {
                SetDestination(Destination::Skipped);  // an optional destination not known here
            }
            return;
        }
        const WordMeaning meaning = found->second;
        if (meaning.action == Action::Binary) {
            // Its bytes are data, braces and backslashes included, skipped in any group.
            const auto count = static_cast<std::size_t>(std::max(parameter, std::int32_t{0}));
            m_at += std::min(count, m_rtf.size() - m_at);
            return;
        }
        if (meaning.action == Action::SkipGroup) {
            // A table word such as \info skips only when it opens its group; used anywhere else,
            // it is ignored.
            if (groupStart) {
                SetDestination(Destination::Skipped);
            }
            return;
        }
        if (meaning.action == Action::HeaderOrFooter) {
            // A header or footer starts only from body text that is within the saved depth, never
            // inside another header or a skipped group. Pending body bytes are flushed first so
            // they stay in the body.
            if (groupStart && m_state.destination == Destination::Body && m_unsavedDepth == 0) {
                Flush();
                m_state.destination = Destination::HeaderOrFooter;
                m_state.opensHeaderOrFooter = true;
            }
            return;
        }
        if (Skipping()) {
            return;
        }
        Act(meaning, hasParameter, parameter);
    }

    void Act(const WordMeaning& meaning, bool hasParameter, std::int32_t parameter) {
        switch (meaning.action) {
            case Action::LineEnd:
                LineEnd();
                break;
            case Action::Tab:
            case Action::CellEnd:
                Emit("\t");
                break;
            case Action::RowEnd:
                RowEnd();
                break;
            case Action::Unicode:
                Unicode(parameter);
                break;
            case Action::UnicodeSkip:
                if (m_unsavedDepth == 0) {
                    m_state.unicodeSkip = hasParameter ? std::max(parameter, std::int32_t{0}) : 1;
                }
                break;
            case Action::CodePage:
                // The decoder is not part of GroupState, so a code page set in any group holds for
                // the rest of the document. A missing parameter passes 0, which iconv does not
                // know, so CP1252 is used.
                m_decoder.SetCodePage(parameter);
                break;
            case Action::Ansi:
                m_decoder.SetCodePage(1252);
                break;
            case Action::Mac:
                m_decoder.SetCodePage(10000);
                break;
            case Action::Pc:
                m_decoder.SetCodePage(437);
                break;
            case Action::Pca:
                m_decoder.SetCodePage(850);
                break;
            case Action::Literal:
                Emit(meaning.literal);
                break;
            default:
                break;
        }
    }

    // True while the characters standing in for a \uN are passed over: this one is one.
    bool Skipping() {
        if (m_skip > 0) {
            --m_skip;
            return true;
        }
        return false;
    }

    // Pending bytes are decoded into the old target before the destination changes.
    void SetDestination(Destination destination) {
        if (m_unsavedDepth == 0) {
            Flush();
            m_state.destination = destination;
        }
    }

    void HexByte() {
        m_groupStart = false;
        int value = -1;
        if (m_at + 1 < m_rtf.size()) {
            const int high = HexValue(m_rtf[m_at]);
            const int low = HexValue(m_rtf[m_at + 1]);
            if (high >= 0 && low >= 0) {
                value = high * 16 + low;
                m_at += 2;
            }
        }
        if (value < 0 || Skipping()) {
            return;
        }
        CodePageByte(static_cast<char>(value));
    }

    void Character(char c) {
        m_groupStart = false;
        if (c == '\r' || c == '\n') {
            return;  // line ends in the stream are no text
        }
        if (Skipping()) {
            return;
        }
        if (static_cast<unsigned char>(c) >= 0x80) {
            CodePageByte(c);
        } else if (c == '\t' || static_cast<unsigned char>(c) >= 0x20) {
            Emit(std::string_view(&c, 1));
        }
    }

    void CodePageByte(char byte) {
        if (m_state.destination != Destination::Skipped) {
            // A raw byte between the two halves of a surrogate pair breaks the pair, so the held
            // high half is written as U+FFFD.
            FlushSurrogate();
            m_pendingBytes.push_back(byte);
        }
    }

    void Unicode(std::int32_t parameter) {
        m_skip = m_state.unicodeSkip;
        // Parameters are signed 16-bit values, so negative ones wrap: -3913 becomes 61623
        // (0xF0B7). Clamped values above 0xFFFF are replaced.
        const auto code = static_cast<std::uint32_t>(parameter < 0 ? parameter + 65536 : parameter);
        if (code >= 0xD800 && code <= 0xDBFF) {
            FlushSurrogate();
            m_highSurrogate = code;
            return;
        }
        std::string utf8;
        if (code >= 0xDC00 && code <= 0xDFFF && m_highSurrogate != 0) {
            AppendUtf8(utf8, 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (code - 0xDC00));
            m_highSurrogate = 0;
        } else if ((code >= 0xD800 && code <= 0xDFFF) || code > 0xFFFF || code == 0) {
            utf8 = kReplacement;
        } else {
            AppendUtf8(utf8, code);
        }
        // When a high half is still held and this character is not its low half, Emit's Flush
        // writes U+FFFD for that half before this character.
        Emit(utf8);
    }

    void LineEnd() { Emit("\n"); }

    // For example, "a\cell b\cell\row" gives "a\tb\t", and the last tab becomes the line end:
    // "a\tb\n".
    void RowEnd() {
        Flush();
        std::string* out = Target();
        if (out == nullptr) {
            return;
        }
        if (!out->empty() && out->back() == '\t') {
            out->back() = '\n';  // the last cell's end is the row's
        } else {
            out->push_back('\n');
        }
    }

    std::string* Target() {
        switch (m_state.destination) {
            case Destination::Body:
                return &m_body;
            case Destination::HeaderOrFooter:
                return &m_headerOrFooter;
            case Destination::Skipped:
                break;
        }
        return nullptr;
    }

    void Emit(std::string_view text) {
        // Flushing first keeps the order: raw bytes read before this text are decoded and written
        // ahead of it.
        Flush();
        if (std::string* out = Target()) {
            out->append(text);
        }
    }

    void FlushSurrogate() {
        if (m_highSurrogate != 0) {
            m_highSurrogate = 0;
            if (std::string* out = Target()) {
                out->append(kReplacement);  // a high surrogate without its low one
            }
        }
    }

    // Writes the code page's bytes gathered so far, and a lone high surrogate, to where the
    // group they came from writes.
    void Flush() {
        if (!m_pendingBytes.empty()) {
            if (std::string* out = Target()) {
                m_decoder.Decode(m_pendingBytes, *out);
            }
            m_pendingBytes.clear();
        }
        FlushSurrogate();
    }

    // Identical texts are kept once, so left, right and first-page headers that all read "Page\n"
    // add one copy. A header or footer with no text adds nothing.
    void FinishHeaderOrFooter() {
        Flush();
        EndLine(m_headerOrFooter);
        if (!m_headerOrFooter.empty() &&
            std::find(m_headersAndFooters.begin(), m_headersAndFooters.end(), m_headerOrFooter) ==
                m_headersAndFooters.end()) {
            m_headersAndFooters.push_back(std::move(m_headerOrFooter));
        }
        m_headerOrFooter.clear();
    }

    std::string_view m_rtf;
    std::size_t m_at = 0;
    std::vector<GroupState> m_saved;  // the states of the open groups around this one
    std::size_t m_unsavedDepth = 0;   // groups open beyond kRtfSavedDepth
    GroupState m_state;
    bool m_groupStart = false;  // nothing but \* read since the group opened
    bool m_starred = false;     // the group opened with \*
    int m_skip = 0;             // stand-in characters of a \uN still to pass over
    // The high half of a surrogate pair waiting for its low half; 0 when none is waiting.
    std::uint32_t m_highSurrogate = 0;
    std::string m_pendingBytes;  // code page bytes not yet decoded
    CodePageDecoder m_decoder;
    std::string m_body;
    std::string m_headerOrFooter;  // the one being read
    // The distinct header and footer texts, in the order they were finished.
    std::vector<std::string> m_headersAndFooters;
};

}  // namespace

bool LooksLikeRtf(std::string_view bytes) {
    // A UTF-8 byte order mark is passed over, then blanks; for example "  {\rtf1" is RTF, while an
    // empty or all-blank input is not.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    const std::size_t start = bytes.find_first_not_of(" \t\r\n");
    return start != std::string_view::npos && bytes.substr(start, 5) == "{\\rtf";
}

std::string RtfToText(std::string_view rtf) {
    if (rtf.substr(0, 3) == "\xEF\xBB\xBF") {
        rtf.remove_prefix(3);  // a UTF-8 mark, which some writers put before the document
    }
    // When the input is all blanks, find_first_not_of gives npos and the min removes everything;
    // Read then returns empty text.
    rtf.remove_prefix(std::min(rtf.find_first_not_of(" \t\r\n"), rtf.size()));
    return RtfReader(rtf).Read();
}

}  // namespace tallistro
