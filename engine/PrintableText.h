#pragma once
// Text that is safe to show in a message: a file name may hold any byte but NUL and '/',
// so a crafted name could otherwise forge message lines or drive the terminal.
//
// Control characters (C0, DEL and the C1 range) are written as escapes: \n, \r, \t, \e and
// \xHH (\u0080..\u009F for C1 characters given as UTF-8); each byte that is not part of a
// valid UTF-8 sequence becomes \xHH; a backslash is doubled so that every escape reads back
// one way. Everything else, including valid non-ASCII letters, is kept as it is.

#include <string>
#include <string_view>

namespace tallistro {

std::string PrintableText(std::string_view bytes);

}  // namespace tallistro
