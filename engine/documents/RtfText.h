#pragma once
// The text of an RTF document, read from its stream of groups, control words and characters
// in one pass: paragraphs (\par), line breaks (\line), sections and pages end a line; a tab
// stays a tab; the cells of a table row are joined by tabs and the row ends its line, as the
// word-processor readers give them (OfficeText.h). Characters given as \'hh are decoded in the
// document's code page (\ansicpg, \mac, \pc, \pca; 1252 when it names none), runs of them
// together so double-byte code pages decode too; \uN is the character N, and the \ucN
// characters after it, its stand-in for older readers, are skipped.
//
// What is no body text is skipped whole: every {\* ...} destination, the font, colour, style
// and list tables, the information group, pictures, objects' data, field instructions (a
// field's result is read), footnotes and annotations, and the bytes of \binN. Headers and
// footers are read after the body, each text once, as a letter's letterhead is in a DOCX.
// No control word ever reaches the text.
//
// Built for hostile input: nothing recurses, group nesting of any depth costs no more memory
// than kRtfSavedDepth saved states, numbers are clamped, and the text is at most three times
// as long as the input (a raw byte of a code page may become three bytes of UTF-8).

#include <cstddef>
#include <string>
#include <string_view>

namespace tallistro {

// Groups deeper than this share the state of the deepest one saved (real documents nest a
// few dozen deep).
inline constexpr std::size_t kRtfSavedDepth = 1024;

// True when the bytes open as an RTF document does ("{\rtf", after blanks or a UTF-8 mark).
bool LooksLikeRtf(std::string_view bytes);

// The document's text: UTF-8 (invalid sequences of a code page replaced by U+FFFD), lines
// ending in LF. Never throws but for std::bad_alloc.
std::string RtfToText(std::string_view rtf);

}  // namespace tallistro
