#pragma once
// The two modes that take no lines below the state line and at most one above.

#include <string_view>

#include "ExtractState.h"

namespace tallistro {

BlockList ExtractEntireLine(std::string_view text);
BlockList ExtractLineAnd1Above(std::string_view text);

}  // namespace tallistro
