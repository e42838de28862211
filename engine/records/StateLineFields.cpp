#include "StateLineFields.h"

#include <optional>

#include "ContactLines.h"
#include "TableCells.h"
#include "WideAddresses.h"
#include "ZipPrefixes.h"

namespace tallistro {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The invisible format characters a page may carry around a word: zero-width space,
// non-joiner and joiner (U+200B..U+200D), word joiner (U+2060) and the byte order mark
// (U+FEFF). They count as blanks here, so no field starts or ends with one and a ZIP is
// found past one.
constexpr std::string_view kFormatCharacters[] = {"\xE2\x80\x8B", "\xE2\x80\x8C", "\xE2\x80\x8D",
                                                  "\xE2\x81\xA0", "\xEF\xBB\xBF"};

// Length of the blank at pos: a space, a tab, a no-break space (UTF-8 C2 A0) or a format
// character; 0 if none.
std::size_t BlankAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) {
        return 0;
    }
    if (text[pos] == ' ' || text[pos] == '\t') {
        return 1;
    }
    const std::string_view rest = text.substr(pos);
    if (rest.starts_with("\xC2\xA0")) {
        return 2;
    }
    for (const std::string_view format : kFormatCharacters) {
        if (rest.starts_with(format)) {
            return format.size();
        }
    }
    return 0;
}

// Length of the blank that ends text; 0 if none. Every blank is one to three bytes, and a
// UTF-8 lead byte never appears inside another character, so looking back by each length
// finds the same blanks as BlankAt.
std::size_t BlankBefore(std::string_view text) {
    for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
        if (BlankAt(text, text.size() - length) == length) {
            return length;
        }
    }
    return 0;
}

std::string_view TrimBlanks(std::string_view text) {
    while (const std::size_t n = BlankAt(text, 0)) {
        text.remove_prefix(n);
    }
    while (const std::size_t n = BlankBefore(text)) {
        text.remove_suffix(n);
    }
    return text;
}

// True when the ';' at pos ends a character reference left in plain text ("&nbsp;",
// "&#160;"), which is part of a word, not a separator.
bool EndsCharacterReference(std::string_view text, std::size_t pos) {
    constexpr std::size_t kLongestName = 10;
    std::size_t start = pos;
    while (start > 0 && pos - start < kLongestName &&
           (IsAsciiLetter(text[start - 1]) || IsDigit(text[start - 1]) || text[start - 1] == '#')) {
        --start;
    }
    return start < pos && start > 0 && text[start - 1] == '&';
}

// Length of the separator at pos between the parts of a line before its code: a comma, a
// middle dot (U+00B7), a bullet (U+2022), a bar, a semicolon or a tab; 0 if none.
std::size_t SeparatorAt(std::string_view text, std::size_t pos) {
    const std::string_view rest = text.substr(pos);
    if (rest.empty()) {
        return 0;
    }
    switch (rest.front()) {
        case ',':
        case '|':
        case '\t':
            return 1;
        case ';':
            return EndsCharacterReference(text, pos) ? 0 : 1;
        default:
            break;
    }
    if (rest.starts_with("\xC2\xB7")) {
        return 2;
    }
    return rest.starts_with("\xE2\x80\xA2") ? 3 : 0;
}

struct Zip {
    std::string_view five;
    std::string_view four;
};

// The length of the hyphen at pos, 0 when there is none: "-", or a hyphen or dash that
// typesetting puts in its place (U+2010 to U+2014, U+2212 minus, U+FE63 small and U+FF0D
// fullwidth hyphen-minus), common in the text of PDFs.
std::size_t HyphenAt(std::string_view line, std::size_t pos) {
    if (pos < line.size() && line[pos] == '-') {
        return 1;
    }
    const std::string_view rest = line.substr(std::min(pos, line.size()), 3);
    if (rest.size() < 3) {
        return 0;
    }
    const auto byte = [&rest](std::size_t i) { return static_cast<unsigned char>(rest[i]); };
    const bool dash = byte(0) == 0xE2 && byte(1) == 0x80 && byte(2) >= 0x90 && byte(2) <= 0x94;
    const bool minus = byte(0) == 0xE2 && byte(1) == 0x88 && byte(2) == 0x92;
    const bool small = byte(0) == 0xEF && byte(1) == 0xB9 && byte(2) == 0xA3;
    const bool fullwidth = byte(0) == 0xEF && byte(1) == 0xBC && byte(2) == 0x8D;
    return dash || minus || small || fullwidth ? 3 : 0;
}

// The ZIP that follows the code ending at pos: blanks with at most one comma among them,
// five digits not followed by a digit, then optionally a hyphen and four digits likewise.
Zip ZipAfter(std::string_view line, std::size_t pos) {
    bool comma = false;
    for (;;) {
        if (const std::size_t n = BlankAt(line, pos); n != 0) {
            pos += n;
        } else if (!comma && pos < line.size() && line[pos] == ',') {
            comma = true;
            ++pos;
        } else {
            break;
        }
    }
    auto digitsAt = [&](std::size_t at, std::size_t count) {
        if (at + count > line.size()) {
            return false;
        }
        for (std::size_t k = 0; k < count; ++k) {
            if (!IsDigit(line[at + k])) {
                return false;
            }
        }
        return at + count == line.size() || !IsDigit(line[at + count]);
    };
    Zip zip;
    if (!digitsAt(pos, 5)) {
        return zip;
    }
    zip.five = line.substr(pos, 5);
    const std::size_t hyphen = HyphenAt(line, pos + 5);
    if (hyphen != 0 && digitsAt(pos + 5 + hyphen, 4)) {
        zip.four = line.substr(pos + 5 + hyphen, 4);
    }
    return zip;
}

// The city in the text before a code: the part after the last separator (one right before
// the code aside), so "Chamber of Commerce · 5534 W. Belmont Avenue · Chicago" gives
// "Chicago", without blanks or format characters at either end.
std::string_view CityIn(std::string_view before) {
    std::string_view city = TrimBlanks(before);
    for (std::size_t length = 1; length <= 3 && length <= city.size(); ++length) {
        if (SeparatorAt(city, city.size() - length) == length) {
            city = TrimBlanks(city.substr(0, city.size() - length));
            break;
        }
    }
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < city.size();) {
        const std::size_t separator = SeparatorAt(city, pos);
        pos += separator != 0 ? separator : 1;
        start = separator != 0 ? pos : start;
    }
    return TrimBlanks(city.substr(start));
}

// Words of two or more ASCII letters, the chosen code left out: at least two, and at least
// 60 % of them wholly in capitals. Real documents split clearly (near 0 or near 1).
bool MostlyCapitalWords(std::string_view line, std::size_t codeStart) {
    std::size_t words = 0;
    std::size_t capitals = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        if (!IsAsciiLetter(line[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        bool allUpper = true;
        while (i < line.size() && IsAsciiLetter(line[i])) {
            allUpper = allUpper && line[i] <= 'Z';
            ++i;
        }
        if (i - start >= 2 && start != codeStart) {
            ++words;
            capitals += allUpper ? 1 : 0;
        }
    }
    return words >= 2 && capitals * 10 >= words * 6;
}

// The ZIP a table's cell holds, blanks around it aside: a ZIP or ZIP+4 and nothing else.
Zip ZipCell(std::string_view cell) {
    const std::string_view trimmed = TrimCell(cell);
    const Zip zip = ZipAfter(trimmed, 0);
    const std::size_t length = zip.four.empty()
                                   ? zip.five.size()
                                   : static_cast<std::size_t>(zip.four.data() + 4 - trimmed.data());
    return !zip.five.empty() && length == trimmed.size() ? zip : Zip{};
}

// The first ZIP cell of `line` after the cell ending at cellEnd.
Zip ZipCellAfter(std::string_view line, std::size_t cellEnd) {
    for (std::size_t start = cellEnd + 1; start <= line.size();) {
        const std::size_t tab = std::min(line.find('\t', start), line.size());
        if (const Zip zip = ZipCell(line.substr(start, tab - start)); !zip.five.empty()) {
            return zip;
        }
        start = tab + 1;
    }
    return {};
}

// The nearest cell before `cellStart` that is not blank, read as a city is before a code.
std::string_view CityCellBefore(std::string_view line, std::size_t cellStart) {
    std::size_t end = cellStart == 0 ? 0 : cellStart - 1;  // the tab that ends the cell before
    while (end > 0) {
        const std::size_t tab = line.rfind('\t', end - 1);
        const std::size_t start = tab == std::string_view::npos ? 0 : tab + 1;
        if (const std::string_view city = CityIn(line.substr(start, end - start)); !city.empty()) {
            return city;
        }
        end = start == 0 ? 0 : start - 1;
    }
    return {};
}

}  // namespace

StateLineFields ParseCodeCellLine(std::string_view line, const StateCodeTable& codes) {
    // As on a plain state line: the last code cell with a ZIP cell after it, else the first.
    CodeCell chosen;
    Zip chosenZip;
    std::optional<CodeCell> first;
    for (CodeCell cell = FindCodeCell(line, 0, codes); cell.start != line.size();
         cell = FindCodeCell(line, cell.end + 1, codes)) {
        first = first.value_or(cell);
        if (const Zip zip = ZipCellAfter(line, cell.end); !zip.five.empty()) {
            chosen = cell;
            chosenZip = zip;
        }
        if (cell.end == line.size()) {
            break;
        }
    }
    if (chosenZip.five.empty()) {
        if (!first) {
            return {};
        }
        chosen = *first;
    }
    StateLineFields fields{
        CityCellBefore(line, chosen.start), chosen.code, chosenZip.five, chosenZip.four, 0, {}, {}};
    if (fields.zip.empty()) {
        fields.flags |= kFlagNoZip;
    } else if (!ZipPrefixMatchesCode(fields.state, fields.zip)) {
        fields.flags |= kFlagZipStateMismatch;
    }
    return fields;
}

StateLineFields ParseStateLine(std::string_view line, const StateCodeTable& codes) {
    std::size_t first = std::string_view::npos;
    std::size_t chosen = std::string_view::npos;
    Zip chosenZip;
    // Byte by byte: a state line is short, and a vectorised search for the code windows
    // measured no faster over the lines of real blocks (bench/RecordBench.cpp).
    for (std::size_t p = 0; p + 4 <= line.size(); ++p) {
        if (line[p] != ' ' || line[p + 3] != ' ' ||
            !IsStateCodePair(static_cast<unsigned char>(line[p + 1]),
                             static_cast<unsigned char>(line[p + 2]), codes)) {
            continue;
        }
        if (first == std::string_view::npos) {
            first = p;
        }
        if (const Zip zip = ZipAfter(line, p + 3); !zip.five.empty()) {
            chosen = p;
            chosenZip = zip;
        }
    }
    StateLineFields fields;
    if (chosen == std::string_view::npos) {
        chosen = first;
    }
    if (chosen == std::string_view::npos) {
        return fields;
    }
    fields.state = line.substr(chosen + 1, 2);
    fields.zip = chosenZip.five;
    fields.zip4 = chosenZip.four;
    fields.city = CityIn(line.substr(0, chosen));
    if (fields.zip.empty()) {
        fields.flags |= kFlagNoZip;
        if (MostlyCapitalWords(line, chosen + 1)) {
            fields.flags |= kFlagCapitals;
        }
    } else if (!ZipPrefixMatchesCode(fields.state, fields.zip)) {
        fields.flags |= kFlagZipStateMismatch;
    }
    return fields;
}

namespace {

// The block's fields as ParseBlockFields reads them; fromCells tells a table's row taken for a
// cell that holds only a code, whose street and name are cells of the row, not lines above.
StateLineFields BlockFields(const BlockRecordView& record, const StateLineRule& rule,
                            bool& fromCells) {
    const std::string_view line = record.lines[record.stateIndex];
    StateLineFields fields = ParseStateLine(line, *rule.codes);
    if (rule.wide && !HasMatchingZip(fields)) {
        const std::string_view following = record.stateIndex + 1 < record.lines.size()
                                               ? record.lines[record.stateIndex + 1]
                                               : std::string_view();
        // A line with no code window at all may have been taken by the wider rule for a ZIP
        // beyond the block: its token still names the state.
        const bool takenForAZipBeyond = fields.state.empty();
        if (const std::optional<WideLineFields> wide =
                ParseWideLine(line, following, *rule.codes, takenForAZipBeyond)) {
            const auto flags =
                static_cast<std::uint8_t>(kFlagWide | (wide->zip.empty() ? kFlagNoZip : 0));
            // The wider rule's city is cut at commas and tabs only; the other separators and
            // the format characters go the same way as on a plain state line.
            fields = StateLineFields{
                CityIn(wide->city), wide->code, wide->zip, wide->zip4, flags, {}, {}};
        }
    }
    fromCells = fields.state.empty();
    if (fromCells) {
        // Neither a code between spaces nor an address of the wider rule: a table's row,
        // taken for a cell that holds only a code.
        fields = ParseCodeCellLine(line, *rule.codes);
    }
    return fields;
}

}  // namespace

StateLineFields ParseBlockFields(const BlockRecordView& record, const StateLineRule& rule) {
    bool fromCells = false;
    return BlockFields(record, rule, fromCells);
}

StateLineFields ParseRecordFields(const BlockRecordView& record, const StateLineRule& rule) {
    bool fromCells = false;
    StateLineFields fields = BlockFields(record, rule, fromCells);
    ContactLines contact;
    if (!fromCells) {
        contact = FindContactLinesAbove(record, *rule.codes);
    } else if (!fields.state.empty()) {
        const std::string_view line = record.lines[record.stateIndex];
        const std::string_view anchor = fields.city.empty() ? fields.state : fields.city;
        const std::size_t tab =
            line.rfind('\t', static_cast<std::size_t>(anchor.data() - line.data()));
        contact = FindContactCellsBefore(line, tab == std::string_view::npos ? 0 : tab + 1);
    }
    fields.street = contact.street;
    fields.name = contact.name;
    return fields;
}

std::string_view FlagNameOf(std::uint8_t flag) {
    switch (flag) {
        case kFlagNoZip:
            return "no_zip";
        case kFlagZipStateMismatch:
            return "zip_state_mismatch";
        case kFlagCapitals:
            return "capitals";
        case kFlagWide:
            return "wide";
        default:
            return {};
    }
}

void AppendFlagNames(std::string& out, std::uint8_t flags, std::string_view separator,
                     std::string_view before, std::string_view after) {
    bool first = true;
    for (const std::uint8_t flag : kRecordFlags) {
        if ((flags & flag) != 0) {
            if (!first) {
                out.append(separator);
            }
            out.append(before).append(FlagNameOf(flag)).append(after);
            first = false;
        }
    }
}

std::string FlagNames(std::uint8_t flags, std::string_view separator) {
    std::string names;
    AppendFlagNames(names, flags, separator, {}, {});
    return names;
}

}  // namespace tallistro
