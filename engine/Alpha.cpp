/*
 * Both modes call ExtractAround with nothing below and zero or one line above.
 */
#include "Alpha.h"

namespace tallistro {

BlockList ExtractEntireLine(std::string_view text) { return ExtractAround(text, 0, 0); }
BlockList ExtractLineAnd1Above(std::string_view text) { return ExtractAround(text, 1, 0); }

}  // namespace tallistro
