#pragma once
// The text of a Word 97–2003 file (.doc), as antiword (the Debian package of that name)
// converts it: a child process per file (ChildOutput.h) under the limits of control.pdf, the
// converters' time and memory, killed when the load is stopped. The file goes to it as its
// standard input (an archive entry's bytes through a MemoryFile), never as a path a name
// could turn into an option, and the converter is run from its installed path, never looked
// up in $PATH, so what runs cannot be changed by the environment. It is asked for UTF-8 and
// for paragraphs unwrapped, one line each.
//
// What the file's first bytes say decides the reader: a Word binary file (an OLE compound
// file, or Word 2's own header) goes to the converter; an RTF document saved under a .doc
// name (as many programs do) is read as RTF (RtfText.h); anything else is refused.

#include <string>
#include <string_view>

#include "LoadControl.h"

namespace tallistro {

inline constexpr char kLegacyWordProgram[] = "/usr/bin/antiword";
inline constexpr char kLegacyWordToolMissing[] =
    "Word 97-2003 files (.doc) cannot be read: the converter /usr/bin/antiword is missing "
    "(install the package antiword)";

// The text of the .doc at path, or of one held in memory (an archive entry), in the engine's
// form (Utf8LinesToText). Throws ToolMissing, LoadCancelled, or LoadError naming the file
// (not a Word file, damaged, out of time).
std::string LegacyWordFileText(const std::string& path, const LoadControl& control);
std::string LegacyWordBytesText(const std::string& bytes, const LoadControl& control,
                                const std::string& label);

// For tests: runs `program` instead of antiword (a path that does not exist plays a missing
// converter); empty runs antiword again.
void UseLegacyWordProgram(std::string program);

}  // namespace tallistro
