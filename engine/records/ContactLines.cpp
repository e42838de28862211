#include "ContactLines.h"

#include <array>
#include <cctype>

#include "StateLineFields.h"
#include "TableCells.h"

namespace tallistro {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The blanks a line may start or end with: spaces, tabs, no-break spaces.
std::string_view Trim(std::string_view text) {
    for (;;) {
        if (text.starts_with(' ') || text.starts_with('\t')) {
            text.remove_prefix(1);
        } else if (text.starts_with("\xC2\xA0")) {
            text.remove_prefix(2);
        } else if (text.ends_with(' ') || text.ends_with('\t')) {
            text.remove_suffix(1);
        } else if (text.ends_with("\xC2\xA0")) {
            text.remove_suffix(2);
        } else {
            return text;
        }
    }
}

// The length of `word` at the start of text in any letter case, dots and blanks inside it
// ("p.o." and "p o" both match "po") skipped; 0 when it is not there or a letter goes on.
std::size_t WordAt(std::string_view text, std::string_view word) {
    std::size_t at = 0;
    for (const char expected : word) {
        while (at < text.size() && (text[at] == '.' || text[at] == ' ') && at > 0) {
            ++at;
        }
        if (at >= text.size() || Lower(text[at]) != expected) {
            return 0;
        }
        ++at;
    }
    if (at < text.size() && IsLetter(text[at])) {
        return 0;
    }
    while (at < text.size() && text[at] == '.') {
        ++at;
    }
    return at;
}

// Blanks (or "#"), then a unit's name: a number ("200", "4A"), or a single letter ("B"), so
// "Ste Genevieve" is no unit.
bool FollowedByUnit(std::string_view text, std::size_t at) {
    const std::size_t start = at;
    while (at < text.size() && (text[at] == ' ' || text[at] == '#')) {
        ++at;
    }
    if (at == start || at >= text.size()) {
        return false;
    }
    return IsDigit(text[at]) ||
           (IsLetter(text[at]) && (at + 1 == text.size() || !IsLetter(text[at + 1])));
}

// An ordinal street name at `at`: digits then "st", "nd", "rd" or "th" ("23RD STREET").
bool OrdinalAt(std::string_view text, std::size_t at) {
    const std::size_t start = at;
    while (at < text.size() && IsDigit(text[at])) {
        ++at;
    }
    if (at == start || at + 2 > text.size()) {
        return false;
    }
    const std::string suffix{Lower(text[at]), Lower(text[at + 1])};
    const bool ordinal = suffix == "st" || suffix == "nd" || suffix == "rd" || suffix == "th";
    return ordinal && (at + 2 == text.size() || !IsLetter(text[at + 2]));
}

// "12 Main Street", "1600B Elm", "4301-B Elm", "123-45 Queens Blvd", "12 1/2 Oak St",
// "900 23RD STREET": one to six digits, a letter or a hyphen and digits or a letter may
// follow, then blanks and a word (or an ordinal street name).
bool StartsWithHouseNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && IsDigit(text[at])) {
        ++at;
    }
    if (at == 0 || at > 6) {
        return false;
    }
    if (at + 1 < text.size() && text[at] == '-' && IsLetter(text[at + 1])) {
        at += 2;  // "4301-B"
    } else if (at < text.size() && text[at] == '-') {
        const std::size_t dash = at++;
        while (at < text.size() && IsDigit(text[at])) {
            ++at;
        }
        at = at == dash + 1 ? dash : at;
    } else if (at < text.size() && IsLetter(text[at]) &&
               (at + 1 == text.size() || text[at + 1] == ' ')) {
        ++at;
    }
    if (at >= text.size() || text[at] != ' ') {
        return false;
    }
    while (at < text.size() && text[at] == ' ') {
        ++at;
    }
    if (at + 3 <= text.size() && IsDigit(text[at]) && text[at + 1] == '/') {
        at += 3;  // "12 1/2 Oak St"
        while (at < text.size() && text[at] == ' ') {
            ++at;
        }
    }
    return at < text.size() && (IsLetter(text[at]) || OrdinalAt(text, at));
}

constexpr std::array<std::string_view, 4> kBoxWords = {"pobox", "postofficebox", "pob", "box"};
constexpr std::array<std::string_view, 6> kRouteWords = {"rr",  "ruralroute",     "hc", "starroute",
                                                         "rfd", "highwaycontract"};
// "Fl" is left out: "FL 33101" starts a Florida line written without a city.
constexpr std::array<std::string_view, 10> kUnitWords = {
    "suite", "ste", "unit", "apt", "apartment", "room", "rm", "floor", "bldg", "building"};

template <std::size_t N>
bool StartsWithWordAndNumber(std::string_view text, const std::array<std::string_view, N>& words) {
    for (const std::string_view word : words) {
        if (const std::size_t length = WordAt(text, word); length != 0) {
            return FollowedByUnit(text, length);
        }
    }
    return false;
}

bool IsUnitLine(std::string_view text) {
    return StartsWithWordAndNumber(text, kUnitWords) ||
           (text.starts_with('#') && text.size() > 1 &&
            (IsDigit(text[1]) || (text[1] == ' ' && FollowedByUnit(text, 1))));
}

bool IsPrimaryDeliveryLine(std::string_view text) {
    return StartsWithHouseNumber(text) || StartsWithWordAndNumber(text, kBoxWords) ||
           StartsWithWordAndNumber(text, kRouteWords);
}

// Another address's state line: a code between spaces followed by a ZIP. A code alone is
// not enough: a street line may hold " NE " or a mail stop " MS ".
bool IsStateLine(std::string_view line, const StateCodeTable& codes) {
    return !ParseStateLine(line, codes).zip.empty();
}

// What reads as an addressee: not a delivery line, a private mailbox ("PMB 179") or a
// campus box ("CPO 2398"), and not an identifier (digits in one word, "B001260-bradenton").
bool CanBeName(std::string_view text) {
    const bool oneWord = text.find(' ') == std::string_view::npos;
    const bool digits = text.find_first_of("0123456789") != std::string_view::npos;
    return !IsDeliveryLine(text) && WordAt(text, "pmb") == 0 && WordAt(text, "cpo") == 0 &&
           !(oneWord && digits);
}

// Street and name from candidate texts nearest first (lines upwards, or cells leftwards),
// up to a text that `stops` at.
template <typename Next, typename Stops>
ContactLines StreetAndName(Next next, Stops stops) {
    ContactLines found;
    for (std::string_view text = next(); !text.empty() && !stops(text); text = next()) {
        if (found.street.empty()) {
            if (IsDeliveryLine(text)) {
                found.street = Trim(text);
            }
            continue;
        }
        // A unit line right below a street line gives that street line.
        if (IsUnitLine(found.street) && IsPrimaryDeliveryLine(Trim(text))) {
            found.street = Trim(text);
            continue;
        }
        if (CanBeName(Trim(text))) {
            found.name = Trim(text);
            break;
        }
    }
    return found;
}

}  // namespace

bool IsDeliveryLine(std::string_view text) {
    text = Trim(text);
    return IsPrimaryDeliveryLine(text) || IsUnitLine(text);
}

ContactLines FindContactLinesAbove(const BlockRecordView& record, const StateCodeTable& codes) {
    std::size_t index = record.stateIndex;
    return StreetAndName(
        [&]() -> std::string_view {
            // Lines are never empty in a record, and one of blanks alone reads as no line.
            while (index > 0) {
                const std::string_view line = Trim(record.lines[--index]);
                if (!line.empty()) {
                    return line;
                }
            }
            return {};
        },
        [&](std::string_view line) { return IsStateLine(line, codes); });
}

ContactLines FindContactCellsBefore(std::string_view row, std::size_t before) {
    std::size_t end = before == 0 ? 0 : before - 1;  // the tab that ends the cell before
    return StreetAndName(
        [&]() -> std::string_view {
            while (end > 0) {
                const std::size_t tab = row.rfind('\t', end - 1);
                const std::size_t start = tab == std::string_view::npos ? 0 : tab + 1;
                const std::string_view cell = TrimCell(row.substr(start, end - start));
                end = start == 0 ? 0 : start - 1;
                if (!cell.empty()) {
                    return cell;
                }
            }
            return {};
        },
        [](std::string_view) { return false; });
}

}  // namespace tallistro
