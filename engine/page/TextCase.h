#pragma once
// text-transform for page text: upper, lower and capitalize over UTF-8.
//
// Case pairs are mapped for Latin (ASCII, Latin-1, Latin Extended-A), basic Greek and
// basic Cyrillic, which covers the addresses and names this program reads; other
// characters pass unchanged. "ß" uppercases to "SS" and "ŉ" to "ʼN" as in a browser. Capitalize
// uppercases a letter that does not follow a word character, where letters, digits, the
// apostrophes ' and U+2019 and the underscore are word characters: "e-mail" gives
// "E-Mail" and "o'neil" gives "O'neil", as a browser shows them.

#include <string>
#include <string_view>

#include "InlineStyle.h"

namespace tallistro {

// Appends `piece` (no white space in it) to `out` transformed. `afterWordCharacter` says
// whether the text before the piece ended inside a word, and is updated to the piece's end.
void AppendTransformed(std::string& out, std::string_view piece, TextTransform transform,
                       bool& afterWordCharacter);

// Whether the piece ends with a word character, in the sense above.
bool EndsWithWordCharacter(std::string_view piece);

}  // namespace tallistro
