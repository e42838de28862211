// Any bytes read as a mail message or a mailbox (the first byte chooses which), as the command
// reads them: documents or a refusal with a reason, never a crash, and never more text than
// the budget of an archive allows (attachments are read on as files of their names).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FileRows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string name = data[0] % 2 == 0 ? "a.eml" : "a.mbox";
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    tallistro::LoadControl control;
    control.workers = nullptr;
    control.archive.readerInProcess = true;
    control.archive.floorBytes = std::uint64_t{64} << 20;
    control.archive.maxEntries = 1000;
    std::uint64_t textBytes = 0;
    const tallistro::FileOutcome outcome = tallistro::ReadInputBytes(
        name, std::move(bytes),
        [&](const std::string&, std::string text) { textBytes += text.size(); }, control);
    if (outcome.error.empty() && textBytes > 4 * (control.archive.floorBytes + size)) {
        std::abort();
    }
    return 0;
}
