#include "CommandMessages.h"

#include "PrintableText.h"

namespace tallistro {

void PrintError(std::FILE* err, std::string_view message) {
    std::fprintf(err, "tallistro-extract: %s\n", PrintableText(message).c_str());
}

}  // namespace tallistro
