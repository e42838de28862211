#include "WideAddresses.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string>

#include "LineBreaks.h"
#include "ZipPrefixes.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace tallistro {

namespace {

struct NamedToken {
    std::string_view text;  // as written in title case; capitals are accepted too
    std::string_view code;
};

// The names of the 58 codes' states and territories. A space stands for one or more blanks.
constexpr NamedToken kStateNames[] = {
    {"Alabama", "AL"},
    {"Alaska", "AK"},
    {"American Samoa", "AS"},
    {"Arizona", "AZ"},
    {"Arkansas", "AR"},
    {"California", "CA"},
    {"Colorado", "CO"},
    {"Connecticut", "CT"},
    {"Delaware", "DE"},
    {"District of Columbia", "DC"},
    {"Federated States of Micronesia", "FM"},
    {"Florida", "FL"},
    {"Georgia", "GA"},
    {"Guam", "GU"},
    {"Hawaii", "HI"},
    {"Idaho", "ID"},
    {"Illinois", "IL"},
    {"Indiana", "IN"},
    {"Iowa", "IA"},
    {"Kansas", "KS"},
    {"Kentucky", "KY"},
    {"Louisiana", "LA"},
    {"Maine", "ME"},
    {"Marshall Islands", "MH"},
    {"Maryland", "MD"},
    {"Massachusetts", "MA"},
    {"Michigan", "MI"},
    {"Minnesota", "MN"},
    {"Mississippi", "MS"},
    {"Missouri", "MO"},
    {"Montana", "MT"},
    {"Nebraska", "NE"},
    {"Nevada", "NV"},
    {"New Hampshire", "NH"},
    {"New Jersey", "NJ"},
    {"New Mexico", "NM"},
    {"New York", "NY"},
    {"North Carolina", "NC"},
    {"North Dakota", "ND"},
    {"Northern Mariana Islands", "MP"},
    {"Ohio", "OH"},
    {"Oklahoma", "OK"},
    {"Oregon", "OR"},
    {"Pennsylvania", "PA"},
    {"Puerto Rico", "PR"},
    {"Rhode Island", "RI"},
    {"South Carolina", "SC"},
    {"South Dakota", "SD"},
    {"Tennessee", "TN"},
    {"Texas", "TX"},
    {"Utah", "UT"},
    {"Vermont", "VT"},
    {"Virgin Islands", "VI"},
    {"Virginia", "VA"},
    {"Washington", "WA"},
    {"West Virginia", "WV"},
    {"Wisconsin", "WI"},
    {"Wyoming", "WY"},
};
static_assert(std::size(kStateNames) == StateCodes.size(), "one name for each code");

// Written abbreviations, each ending in a period. After a period inside one, the text may
// hold one blank ("W. Va.", "N. H."). A code followed by a period ("Pa.", "Va.") needs no
// entry: the code is a token and the period a separator.
constexpr NamedToken kWrittenAbbreviations[] = {
    {"Ala.", "AL"},   {"Ariz.", "AZ"}, {"Ark.", "AR"},  {"Calif.", "CA"}, {"Cal.", "CA"},
    {"Colo.", "CO"},  {"Conn.", "CT"}, {"Del.", "DE"},  {"D.C.", "DC"},   {"Fla.", "FL"},
    {"Ill.", "IL"},   {"Ind.", "IN"},  {"Kan.", "KS"},  {"Kans.", "KS"},  {"Mass.", "MA"},
    {"Mich.", "MI"},  {"Minn.", "MN"}, {"Miss.", "MS"}, {"Mont.", "MT"},  {"Neb.", "NE"},
    {"Nebr.", "NE"},  {"Nev.", "NV"},  {"N.H.", "NH"},  {"N.J.", "NJ"},   {"N.M.", "NM"},
    {"N.Mex.", "NM"}, {"N.Y.", "NY"},  {"N.C.", "NC"},  {"N.D.", "ND"},   {"N.Dak.", "ND"},
    {"Okla.", "OK"},  {"Ore.", "OR"},  {"Oreg.", "OR"}, {"Penn.", "PA"},  {"Penna.", "PA"},
    {"P.R.", "PR"},   {"R.I.", "RI"},  {"S.C.", "SC"},  {"S.D.", "SD"},   {"S.Dak.", "SD"},
    {"Tenn.", "TN"},  {"Tex.", "TX"},  {"V.I.", "VI"},  {"Wash.", "WA"},  {"W.Va.", "WV"},
    {"Wis.", "WI"},   {"Wisc.", "WI"}, {"Wyo.", "WY"},
};

constexpr std::size_t kMostSeparators = 10;

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool IsAsciiLetterOrDigit(char c) {
    return IsUpper(c) || IsLower(c) || IsDigit(c);
}
constexpr bool IsAsciiLetter(char c) {
    return IsUpper(c) || IsLower(c);
}
constexpr char ToLower(char c) {
    return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char ToUpper(char c) {
    return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr std::string_view kNbspText = "&nbsp;";
constexpr std::string_view kNbspUtf8 = "\xC2\xA0";

// Length of the blank (space, tab, U+00A0 or "&nbsp;") that ends at `end`, or 0.
std::size_t BlankEndingAt(std::string_view text, std::size_t end) {
    if (end == 0) {
        return 0;
    }
    if (text[end - 1] == ' ' || text[end - 1] == '\t') {
        return 1;
    }
    const std::string_view before = text.substr(0, end);
    if (before.ends_with(kNbspUtf8)) {
        return kNbspUtf8.size();
    }
    if (before.ends_with(kNbspText)) {
        return kNbspText.size();
    }
    return 0;
}

std::size_t BlankStartingAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) {
        return 0;
    }
    if (text[pos] == ' ' || text[pos] == '\t') {
        return 1;
    }
    const std::string_view rest = text.substr(pos);
    if (rest.starts_with(kNbspUtf8)) {
        return kNbspUtf8.size();
    }
    if (rest.starts_with(kNbspText)) {
        return kNbspText.size();
    }
    return 0;
}

constexpr bool IsPunctuationSeparator(char c) {
    return std::string_view(",.;:\"'|/()-").find(c) != std::string_view::npos;
}

// Length of the separator that ends at `end`, or 0. A blank is looked for first, so the ";"
// of "&nbsp;" is never taken on its own.
std::size_t SeparatorEndingAt(std::string_view text, std::size_t end) {
    if (const std::size_t blank = BlankEndingAt(text, end); blank != 0) {
        return blank;
    }
    return end > 0 && IsPunctuationSeparator(text[end - 1]) ? 1 : 0;
}

bool IsLineStart(std::string_view text, std::size_t pos) {
    return pos == 0 || (pos >= 2 && text[pos - 2] == '\r' && text[pos - 1] == '\n');
}

// A token may not continue a word or a number.
bool StartsAToken(std::string_view text, std::size_t start) {
    return start == 0 || !IsAsciiLetterOrDigit(text[start - 1]);
}

// Where `name` (a space standing for one or more blanks) ends at `end` as written in title
// case or in capitals, its start; otherwise npos.
std::size_t NameStartEndingAt(std::string_view text, std::size_t end, std::string_view name) {
    for (const bool capitals : {false, true}) {
        std::size_t at = end;
        bool matched = true;
        for (std::size_t k = name.size(); k-- > 0 && matched;) {
            if (name[k] == ' ') {
                std::size_t blanks = 0;
                while (const std::size_t n = BlankEndingAt(text, at)) {
                    at -= n;
                    ++blanks;
                }
                matched = blanks > 0;
                continue;
            }
            const char wanted = capitals ? ToUpper(name[k]) : name[k];
            matched = at > 0 && text[at - 1] == wanted;
            at -= matched ? 1 : 0;
        }
        if (matched) {
            return at;
        }
    }
    return std::string_view::npos;
}

// The same for a written abbreviation: a period inside it may be followed by one blank.
std::size_t AbbreviationStartEndingAt(std::string_view text, std::size_t end,
                                      std::string_view abbreviation) {
    for (const bool capitals : {false, true}) {
        std::size_t at = end;
        bool matched = true;
        for (std::size_t k = abbreviation.size(); k-- > 0 && matched;) {
            if (abbreviation[k] == '.' && k + 1 < abbreviation.size()) {
                at -= BlankEndingAt(text, at);
            }
            const char wanted = capitals ? ToUpper(abbreviation[k]) : abbreviation[k];
            matched = at > 0 && text[at - 1] == wanted;
            at -= matched ? 1 : 0;
        }
        if (matched) {
            return at;
        }
    }
    return std::string_view::npos;
}

struct Token {
    std::size_t start = 0;
    std::string_view code;
};

// Every code's two capitals, by pair, in the code lists' own storage, so a view outlives any
// text; empty for a pair that is no code.
using StoredCodeTable = std::array<std::string_view, std::size_t{26} * 26>;
constexpr StoredCodeTable MakeStoredCodeTable() {
    StoredCodeTable table{};
    for (const auto& list : {std::span<const std::string_view>(StateCodes),
                             std::span<const std::string_view>(MilitaryCodes)}) {
        for (std::string_view code : list) {
            table[static_cast<std::size_t>(code[1] - 'A') * 26 +
                  static_cast<std::size_t>(code[2] - 'A')] = code.substr(1, 2);
        }
    }
    return table;
}
constexpr StoredCodeTable kStoredCodes = MakeStoredCodeTable();

// For two capitals only.
std::string_view StoredCode(char first, char second) {
    return kStoredCodes[static_cast<std::size_t>(first - 'A') * 26 +
                        static_cast<std::size_t>(second - 'A')];
}

// Blanks and the separators a city name never starts or ends with.
std::string_view TrimCity(std::string_view text) {
    auto edge = [](char c) { return c != '.' && c != ')' && IsPunctuationSeparator(c); };
    for (;;) {
        if (const std::size_t n = BlankStartingAt(text, 0); n != 0) {
            text.remove_prefix(n);
        } else if (!text.empty() && edge(text.front())) {
            text.remove_prefix(1);
        } else {
            break;
        }
    }
    for (;;) {
        if (const std::size_t n = BlankEndingAt(text, text.size()); n != 0) {
            text.remove_suffix(n);
        } else if (!text.empty() && edge(text.back())) {
            text.remove_suffix(1);
        } else {
            break;
        }
    }
    return text;
}

// Where the part of a line that ends at `end` begins: after the last comma, tab, control
// character (a bare CR), escaped line break left in the text ("\\n", "\\r", "\\t") or
// "<br>" before it.
std::size_t PartStart(std::string_view text, std::size_t end) {
    for (std::size_t at = end; at > 0; --at) {
        const char c = text[at - 1];
        if (c == ',' || static_cast<unsigned char>(c) < 0x20) {
            return at;
        }
        if (at >= 2 && text[at - 2] == '\\' && (c == 'n' || c == 'r' || c == 't')) {
            return at;
        }
        if (c == '>' && at >= 4) {
            const std::string_view tag = text.substr(at - 4, 4);
            if (tag == "<br>" || tag == "<BR>" || tag == "<Br>") {
                return at;
            }
        }
    }
    return 0;
}

bool HasAsciiLetter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return IsAsciiLetter(c); });
}

// The city of a wide address: the text before the token, its last comma- or tab-separated
// part ("Lebanon" of "Lebanon\tMO\t65536", "Indianapolis" of "\"Indianapolis\",\"IN\""). A
// part without a letter (a phone number, an empty cell between the city and the state) is
// passed over for the one before it.
std::string_view CityBefore(std::string_view before) {
    std::size_t end = before.size();
    while (end > 0) {
        const std::size_t start = PartStart(before, end);
        const std::string_view part = TrimCity(before.substr(start, end - start));
        if (HasAsciiLetter(part)) {
            return part;
        }
        end = start == 0 ? 0 : start - 1;
        if (start >= 2 && before[start - 2] == '\\') {
            end = start - 2;  // the escape's two characters
        } else if (start >= 4 && before[start - 1] == '>') {
            end = start - 4;  // the tag
        }
    }
    return {};
}

// A token that ends at `end`, starts a token and whose state the ZIP's prefix belongs to (any
// state when there is no ZIP to hold it to). A code is tried first, being the common case
// and the cheapest; it can never share its end with a name, whose letter before the last two
// would stop the code from starting a token. Names are tried only when their last letter
// matches, so a ZIP costs a handful of comparisons. Longer forms come first in each table's
// search only where it matters: "West Virginia" and "Virginia" are told apart by the ZIP.
std::optional<Token> TokenEndingAt(std::string_view text, std::size_t end, std::string_view zip,
                                   const StateCodeTable& codes) {
    auto accepted = [&](std::size_t start, std::string_view code) -> std::optional<Token> {
        if (start != std::string_view::npos && StartsAToken(text, start) &&
            (zip.empty() || ZipPrefixMatchesCode(code, zip))) {
            return Token{start, code};
        }
        return std::nullopt;
    };
    if (end == 0) {
        return std::nullopt;
    }
    const char last = text[end - 1];
    if (last == '.') {
        if (end < 2) {
            return std::nullopt;
        }
        const char beforePeriod = ToLower(text[end - 2]);
        for (const NamedToken& abbreviation : kWrittenAbbreviations) {
            if (ToLower(abbreviation.text[abbreviation.text.size() - 2]) != beforePeriod) {
                continue;
            }
            if (auto token = accepted(AbbreviationStartEndingAt(text, end, abbreviation.text),
                                      abbreviation.code)) {
                return token;
            }
        }
        return std::nullopt;
    }
    if (end >= 2 && IsUpper(text[end - 2]) && (IsUpper(last) || IsLower(last))) {
        const char second = ToUpper(last);
        if (IsStateCodePair(static_cast<unsigned char>(text[end - 2]),
                            static_cast<unsigned char>(second), codes)) {
            if (auto token = accepted(end - 2, StoredCode(text[end - 2], second))) {
                return token;
            }
        }
    }
    // Every name ends in three letters or more; most ZIPs follow a code or a number.
    if (end < 4 || !IsAsciiLetter(text[end - 2]) || !IsAsciiLetter(text[end - 3])) {
        return std::nullopt;
    }
    const char lastLower = ToLower(last);
    for (const NamedToken& name : kStateNames) {
        if (name.text.back() != lastLower) {
            continue;
        }
        if (auto token = accepted(NameStartEndingAt(text, end, name.text), name.code)) {
            return token;
        }
    }
    return std::nullopt;
}

// The five digits at zipStart end a ZIP (with its "-" and four digits, when they follow)
// where no letter, digit or "@" comes next, nor a "." or "-" going on with a digit: a decimal,
// a longer number or a mail name is no ZIP.
std::optional<std::size_t> ZipEnd(std::string_view text, std::size_t zipStart) {
    auto digitsAt = [&](std::size_t at, std::size_t count) {
        if (at + count > text.size()) {
            return false;
        }
        for (std::size_t k = 0; k < count; ++k) {
            if (!IsDigit(text[at + k])) {
                return false;
            }
        }
        return true;
    };
    if (!digitsAt(zipStart, 5) || (zipStart > 0 && IsDigit(text[zipStart - 1]))) {
        return std::nullopt;
    }
    std::size_t end = zipStart + 5;
    if (end < text.size() && text[end] == '-' && digitsAt(end + 1, 4) &&
        (end + 5 == text.size() || !IsDigit(text[end + 5]))) {
        end += 5;
    }
    if (end == text.size()) {
        return end;
    }
    const char next = text[end];
    const bool numberGoesOn =
        (next == '.' || next == '-') && end + 1 < text.size() && IsDigit(text[end + 1]);
    if (IsAsciiLetterOrDigit(next) || next == '@' || numberGoesOn) {
        return std::nullopt;
    }
    return end;
}

// The token that ends where up to ten separators before `end` begin (at least one, unless
// zeroSeparatorsAllowed): the nearest first. Without one, walkedTo is where the separators
// stopped, the line's start when they ran back to it.
std::optional<Token> TokenBeforeSeparators(std::string_view text, std::size_t end,
                                           bool zeroSeparatorsAllowed, std::string_view zip,
                                           const StateCodeTable& codes, std::size_t& walkedTo) {
    std::size_t at = end;
    for (std::size_t count = 0;; ++count) {
        if (count > 0 || zeroSeparatorsAllowed) {
            if (auto token = TokenEndingAt(text, at, zip, codes)) {
                return token;
            }
        }
        const std::size_t separator = count < kMostSeparators ? SeparatorEndingAt(text, at) : 0;
        if (separator == 0) {
            walkedTo = at;
            return std::nullopt;
        }
        at -= separator;
    }
}

bool IsBlankLine(std::string_view line) {
    std::size_t at = 0;
    while (const std::size_t n = BlankStartingAt(line, at)) {
        at += n;
    }
    return at == line.size();
}

// The token of a ZIP that starts its line after separators: at the end of the line before,
// or of the one before that when a single blank line comes between.
std::optional<Token> TokenOnLineAbove(std::string_view text, std::size_t zipLineStart,
                                      std::string_view zip, const StateCodeTable& codes) {
    std::size_t lineStart = zipLineStart;
    for (int blankLinesLeft = 1; lineStart != 0; --blankLinesLeft) {
        const std::size_t lineEnd = lineStart - 2;
        lineStart = static_cast<std::size_t>(FindLineStart(text.data(), text.data() + lineEnd) -
                                             text.data());
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        if (!IsBlankLine(line)) {
            std::size_t walkedTo = 0;
            return TokenBeforeSeparators(text, lineEnd, true, zip, codes, walkedTo);
        }
        if (blankLinesLeft == 0) {
            break;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<WideAddress> MatchWideAddressAt(std::string_view text, std::size_t zipStart,
                                              const StateCodeTable& codes) {
    const std::optional<std::size_t> zipEnd = ZipEnd(text, zipStart);
    if (!zipEnd) {
        return std::nullopt;
    }
    const std::string_view zip = text.substr(zipStart, 5);
    std::size_t walkedTo = zipStart;
    std::optional<Token> token = TokenBeforeSeparators(text, zipStart, false, zip, codes, walkedTo);
    if (!token && IsLineStart(text, walkedTo)) {
        token = TokenOnLineAbove(text, walkedTo, zip, codes);
    }
    if (!token) {
        return std::nullopt;
    }
    WideAddress address;
    address.lineStart = static_cast<std::size_t>(
        FindLineStart(text.data(), text.data() + token->start) - text.data());
    address.tokenStart = token->start;
    address.code = token->code;
    address.zipStart = zipStart;
    address.zip4 = *zipEnd - zipStart == 10;
    return address;
}

namespace {

// Where a run of exactly five digits starts, byte by byte from `at`.
std::size_t FindFiveDigitRunBytes(const char* data, std::size_t size, std::size_t at) noexcept {
    for (; at + 5 <= size; ++at) {
        if (IsDigit(data[at]) && IsDigit(data[at + 1]) && IsDigit(data[at + 2]) &&
            IsDigit(data[at + 3]) && IsDigit(data[at + 4]) && (at == 0 || !IsDigit(data[at - 1])) &&
            (at + 5 == size || !IsDigit(data[at + 5]))) {
            return at;
        }
    }
    return size;
}

#if defined(__SSE2__)
// 64 bytes give a mask of digits; a start needs its five bits set, the bit before clear
// (checked by hand at bit 0) and the bit after clear, so only starts 0..58 are decided
// within one load and the next load begins at 59.
constexpr std::size_t kDigitStride = 59;

// The first run start among the 64 bytes at `at` whose digit mask is `digits`, or npos.
inline std::size_t FirstRunStart(const char* data, std::size_t at, std::uint64_t digits) {
    std::uint64_t starts = digits & digits >> 1 & digits >> 2 & digits >> 3 & digits >> 4 &
                           ~(digits >> 5) & ~(digits << 1);
    starts &= (std::uint64_t{1} << kDigitStride) - 1;
    while (starts != 0) {
        const std::size_t found = at + static_cast<std::size_t>(std::countr_zero(starts));
        if (found == 0 || !IsDigit(data[found - 1])) {
            return found;
        }
        starts &= starts - 1;
    }
    return std::string_view::npos;
}

std::size_t FindFiveDigitRunSse2(const char* data, std::size_t size, std::size_t at) noexcept {
    const __m128i belowZero = _mm_set1_epi8('0' - 1);
    const __m128i aboveNine = _mm_set1_epi8('9' + 1);
    for (; at + 64 <= size; at += kDigitStride) {
        std::uint64_t digits = 0;
        for (std::size_t part = 0; part < 4; ++part) {
            const __m128i bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 16 * part));
            const __m128i isDigit =
                _mm_and_si128(_mm_cmpgt_epi8(bytes, belowZero), _mm_cmplt_epi8(bytes, aboveNine));
            digits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(isDigit))}
                      << (16 * part);
        }
        if (const std::size_t found = FirstRunStart(data, at, digits);
            found != std::string_view::npos) {
            return found;
        }
    }
    return FindFiveDigitRunBytes(data, size, at);
}

__attribute__((target("avx2"))) std::size_t FindFiveDigitRunAvx2(const char* data, std::size_t size,
                                                                 std::size_t at) noexcept {
    const __m256i belowZero = _mm256_set1_epi8('0' - 1);
    const __m256i aboveNine = _mm256_set1_epi8('9' + 1);
    for (; at + 64 <= size; at += kDigitStride) {
        std::uint64_t digits = 0;
        for (std::size_t part = 0; part < 2; ++part) {
            const __m256i bytes =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + 32 * part));
            const __m256i isDigit = _mm256_and_si256(_mm256_cmpgt_epi8(bytes, belowZero),
                                                     _mm256_cmpgt_epi8(aboveNine, bytes));
            digits |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(isDigit))}
                      << (32 * part);
        }
        if (const std::size_t found = FirstRunStart(data, at, digits);
            found != std::string_view::npos) {
            return found;
        }
    }
    return FindFiveDigitRunBytes(data, size, at);
}

using DigitRunSearch = std::size_t (*)(const char*, std::size_t, std::size_t) noexcept;

DigitRunSearch ChooseDigitRunSearch() noexcept {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? &FindFiveDigitRunAvx2 : &FindFiveDigitRunSse2;
}
#endif

}  // namespace

std::size_t FindFiveDigitRun(std::string_view text, std::size_t from) noexcept {
#if defined(__SSE2__)
    static const DigitRunSearch search = ChooseDigitRunSearch();
    return search(text.data(), text.size(), from);
#else
    return FindFiveDigitRunBytes(text.data(), text.size(), from);
#endif
}

std::size_t FindFiveDigitRunPortable(std::string_view text, std::size_t from) noexcept {
#if defined(__SSE2__)
    return FindFiveDigitRunSse2(text.data(), text.size(), from);
#else
    return FindFiveDigitRunBytes(text.data(), text.size(), from);
#endif
}

std::size_t WideLineFinder::NextLine(std::size_t from) {
    if (m_found != kNone && m_found >= from) {
        return m_found;
    }
    std::size_t zip = std::max(m_nextZip, from);
    while ((zip = FindFiveDigitRun(m_text, zip)) < m_text.size()) {
        const std::optional<WideAddress> address = MatchWideAddressAt(m_text, zip, *m_codes);
        zip += 5;
        m_nextZip = zip;
        if (address && address->lineStart >= from) {
            m_found = address->lineStart;
            return m_found;
        }
    }
    m_nextZip = m_text.size();
    m_found = m_text.size();
    return m_found;
}

std::optional<WideLineFields> ParseWideLine(std::string_view line, std::string_view following,
                                            const StateCodeTable& codes, bool withoutZip) {
    // One text as the scanner sees it, so both forms are read by the same code; the views
    // handed back are mapped into the caller's two lines.
    thread_local std::string joined;
    joined.assign(line);
    if (!following.empty()) {
        joined.append("\r\n").append(following);
    }
    const std::string_view text = joined;
    std::optional<WideAddress> last;
    for (std::size_t zip = FindFiveDigitRun(text, 0); zip < text.size();
         zip = FindFiveDigitRun(text, zip + 5)) {
        if (auto address = MatchWideAddressAt(text, zip, codes);
            address && address->tokenStart < line.size()) {
            last = address;
        }
    }
    WideLineFields fields;
    if (!last) {
        // A line the rule took for a ZIP outside the block: its token ends the line.
        std::size_t walkedTo = 0;
        const std::optional<Token> token =
            withoutZip ? TokenBeforeSeparators(line, line.size(), true, {}, codes, walkedTo)
                       : std::nullopt;
        if (!token) {
            return std::nullopt;
        }
        fields.code = token->code;
        fields.city = CityBefore(line.substr(0, token->start));
        return fields;
    }
    auto place = [&](std::size_t at, std::size_t length) {
        return at < line.size() ? line.substr(at, length)
                                : following.substr(at - line.size() - 2, length);
    };
    fields.code = last->code;
    fields.zip = place(last->zipStart, 5);
    if (last->zip4) {
        fields.zip4 = place(last->zipStart + 6, 4);
    }
    fields.city = CityBefore(line.substr(0, last->tokenStart));
    return fields;
}

}  // namespace tallistro
