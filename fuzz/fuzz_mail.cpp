// Any bytes read as a mail message or a mailbox (the first byte chooses which), as the command
// reads them (ReadLikeTheCommand.h); attachments are read on as files of their names.
#include <cstdint>
#include <string>

#include "ReadLikeTheCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    tallistro::fuzz::ReadLikeTheCommand(
        data[0] % 2 == 0 ? "a.eml" : "a.mbox",
        std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
}
