#pragma once
// The wider rule: addresses written in ways the plain state line misses, taken only when a
// ZIP whose prefix belongs to the state follows.
//
// A line is taken when it holds a state token (a code in capitals or title case, "NH" or
// "Nh"; a state's name in title case or capitals; or a written abbreviation ending in a
// period, "N.H.", "W. Va.", "CALIF."), not preceded by an ASCII letter or digit, then 1 to 10
// separators (a space, a tab, U+00A0, the text "&nbsp;", or one of , . ; : " ' | / ( ) -),
// then a ZIP: five digits, optionally "-" and four digits, not followed by a letter, a digit,
// "@", or a "." or "-" that goes on with a digit. The ZIP may instead start the next line (or
// the one after a single blank line) after 0 to 10 separators, when the token's line ends in
// 0 to 10 separators. The line with the token is the state line.
//
// The search is anchored on the ZIP: only runs of exactly five digits are looked at, found
// 64 bytes at a time, so a text without them costs one vectorised pass.
//
// Invariant: a match's code is one of the table's codes and ZipPrefixMatchesCode(code, zip).

#include <cstddef>
#include <optional>
#include <string_view>

#include "StateCodes.h"

namespace tallistro {

struct WideAddress {
    std::size_t lineStart = 0;  // the token's line, as an offset into the text
    std::size_t tokenStart = 0;
    std::string_view code;  // two capitals, static storage
    std::size_t zipStart = 0;
    bool zip4 = false;  // "-" and four digits follow the five
};

// The address whose ZIP's five digits start at zipStart, if that run is a ZIP the rule takes.
std::optional<WideAddress> MatchWideAddressAt(std::string_view text, std::size_t zipStart,
                                              const StateCodeTable& codes);

// The first offset at or after `from` where a run of exactly five digits starts, or
// text.size(). AVX2 when the processor has it, SSE2 otherwise on x86-64, bytes elsewhere.
std::size_t FindFiveDigitRun(std::string_view text, std::size_t from) noexcept;
// The same without AVX2, the search a processor without it takes; exposed for tests.
std::size_t FindFiveDigitRunPortable(std::string_view text, std::size_t from) noexcept;

// The lines the wider rule takes, in text order, for one text: each call gives the start of
// the next such line at or after `from`, or text.size(). Calls must come with non-decreasing
// `from`; the finder resumes where it left off, so a whole text is searched once.
class WideLineFinder {
public:
    WideLineFinder(std::string_view text, const StateCodeTable& codes)
        : m_text(text), m_codes(&codes) {}

    std::size_t NextLine(std::size_t from);

private:
    std::string_view m_text;
    const StateCodeTable* m_codes;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t m_nextZip = 0;    // where the search for the next ZIP goes on
    std::size_t m_found = kNone;  // the line last found, handed out again until passed
};

// The last address the rule takes whose token is on `line`, its ZIP on the line or starting
// `following` (the next non-empty line, or empty). Views in the result point into the line
// or the following line: city (the text before the token, its last comma- or tab-separated
// part), the code, zip and zip4. With withoutZip, a line with no such address whose token ends
// it (after 0 to 10 separators) gives that token's fields with no ZIP: a line the rule took
// for a ZIP that lies beyond `following`.
struct WideLineFields {
    std::string_view city;
    std::string_view code;
    std::string_view zip;
    std::string_view zip4;
};
std::optional<WideLineFields> ParseWideLine(std::string_view line, std::string_view following,
                                            const StateCodeTable& codes, bool withoutZip);

}  // namespace tallistro
