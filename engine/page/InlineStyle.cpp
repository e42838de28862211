/*
 * Parses a style attribute into the four properties that change page text. Comments first become
 * spaces. The text is then cut at each semicolon, and each piece at its first colon into a trimmed
 * name and value. The value then loses a trailing !important. Each known name sends its value
 * through a keyword table, and that property's Declared holder decides whether the result replaces
 * the earlier one. A property never validly declared comes back Unset.
 */
#include "InlineStyle.h"

#include <array>
#include <optional>
#include <string>

namespace tallistro {

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool IsCssSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Lowers only `text`, so `lower` must already be lowercase, as every table entry and property name
// passed here is.
bool EqualsLower(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (LowerAscii(text[i]) != lower[i]) {
            return false;
        }
    }
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsCssSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsCssSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

template <typename T>
struct Keyword {
    std::string_view name;
    T value;
};

// A linear scan over at most 25 entries; an unknown keyword gives nullopt, which Declared::Offer
// ignores.
template <typename T, std::size_t N>
std::optional<T> Lookup(const std::array<Keyword<T>, N>& table, std::string_view value) {
    for (const auto& entry : table) {
        if (EqualsLower(value, entry.name)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// Keywords that render text alike share one value: flex and grid lay out as blocks, the inline
// variants as atomic inlines, and ruby, run-in and flow as Inline.
constexpr std::array<Keyword<Display>, 25> kDisplays{{
    {"none", Display::None},
    {"contents", Display::Contents},
    {"inline", Display::Inline},
    {"block", Display::Block},
    {"flow-root", Display::Block},
    {"flex", Display::Block},
    {"grid", Display::Block},
    {"list-item", Display::ListItem},
    {"inline-block", Display::InlineBlock},
    {"inline-flex", Display::InlineBlock},
    {"inline-grid", Display::InlineBlock},
    {"table", Display::Table},
    {"inline-table", Display::InlineTable},
    {"table-row-group", Display::TableRowGroup},
    {"table-header-group", Display::TableRowGroup},
    {"table-footer-group", Display::TableRowGroup},
    {"table-column-group", Display::TableRowGroup},
    {"table-column", Display::TableRowGroup},
    {"table-row", Display::TableRow},
    {"table-cell", Display::TableCell},
    {"table-caption", Display::TableCaption},
    {"ruby", Display::Inline},
    {"ruby-text", Display::Inline},
    {"run-in", Display::Inline},
    {"flow", Display::Inline},
}};

constexpr std::array<Keyword<Visibility>, 3> kVisibilities{{
    {"visible", Visibility::Visible},
    {"hidden", Visibility::Hidden},
    {"collapse", Visibility::Hidden},
}};

// nowrap only stops wrapping, which innerText does not show, so it maps to Normal; pre-wrap and
// break-spaces keep spaces like pre.
constexpr std::array<Keyword<WhiteSpace>, 6> kWhiteSpaces{{
    {"normal", WhiteSpace::Normal},
    {"nowrap", WhiteSpace::Normal},
    {"pre", WhiteSpace::Pre},
    {"pre-wrap", WhiteSpace::Pre},
    {"break-spaces", WhiteSpace::Pre},
    {"pre-line", WhiteSpace::PreLine},
}};

constexpr std::array<Keyword<TextTransform>, 4> kTransforms{{
    {"none", TextTransform::None},
    {"uppercase", TextTransform::Uppercase},
    {"lowercase", TextTransform::Lowercase},
    {"capitalize", TextTransform::Capitalize},
}};

// One property's value with the importance it was declared with.
template <typename T>
struct Declared {
    T value{};
    bool important = false;

    // Keeps the candidate unless it is nullopt, or the held value is !important and the candidate
    // is not. For "display:none !important; display:block" the second offer is refused, so display
    // stays None. For "display:block; display:bogus" it stays Block.
    void Offer(std::optional<T> candidate, bool candidateImportant) {
        if (candidate && (candidateImportant || !important)) {
            value = *candidate;
            important = candidateImportant;
        }
    }
};

// Splits off a trailing "!important" (spaces allowed around the "!"); false when the
// value carries some other "!" and so is invalid.
bool SplitImportant(std::string_view& value, bool& important) {
    important = false;
    const std::size_t bang = value.find('!');
    if (bang == std::string_view::npos) {
        return true;
    }
    // "block ! important" becomes "block" with important set. "block !foo" returns false, and the
    // caller drops the whole declaration.
    if (!EqualsLower(Trim(value.substr(bang + 1)), "important")) {
        return false;
    }
    important = true;
    value = Trim(value.substr(0, bang));
    return true;
}

}  // namespace

InlineStyle ParseInlineStyle(std::string_view declarations) {
    // Comments become spaces first; a style attribute is short, so a copy is cheap and
    // only made when a comment is present.
    std::string withoutComments;
    if (declarations.find("/*") != std::string_view::npos) {
        withoutComments.reserve(declarations.size());
        for (std::size_t i = 0; i < declarations.size(); ++i) {
            if (declarations[i] == '/' && i + 1 < declarations.size() &&
                declarations[i + 1] == '*') {
                const std::size_t end = declarations.find("*/", i + 2);
                withoutComments.push_back(' ');
                if (end == std::string_view::npos) {
                    break;
                }
                i = end + 1;
                continue;
            }
            withoutComments.push_back(declarations[i]);
        }
        declarations = withoutComments;
    }

    Declared<Display> display;
    Declared<Visibility> visibility;
    Declared<WhiteSpace> whiteSpace;
    Declared<TextTransform> textTransform;
    while (!declarations.empty()) {
        // A last declaration without a semicolon takes the rest of the text. An empty piece
        // between two semicolons has no colon and is skipped.
        const std::size_t semicolon = declarations.find(';');
        std::string_view declaration = declarations.substr(0, semicolon);
        declarations.remove_prefix(semicolon == std::string_view::npos ? declarations.size()
                                                                       : semicolon + 1);
        // Only the first colon splits, so any later colon stays part of the value.
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view name = Trim(declaration.substr(0, colon));
        std::string_view value = Trim(declaration.substr(colon + 1));
        bool important = false;
        if (!SplitImportant(value, important)) {
            continue;
        }
        if (EqualsLower(name, "display")) {
            display.Offer(Lookup(kDisplays, value), important);
        } else if (EqualsLower(name, "visibility")) {
            visibility.Offer(Lookup(kVisibilities, value), important);
        } else if (EqualsLower(name, "white-space")) {
            whiteSpace.Offer(Lookup(kWhiteSpaces, value), important);
        } else if (EqualsLower(name, "text-transform")) {
            textTransform.Offer(Lookup(kTransforms, value), important);
        }
    }
    return InlineStyle{display.value, visibility.value, whiteSpace.value, textTransform.value};
}

}  // namespace tallistro
