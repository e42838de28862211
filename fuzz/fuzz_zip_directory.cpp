// Any bytes read as a zip's directory give records or nothing, and inflating each record
// gives its content or a refusal; never a crash, a read outside the input, or room made for
// more than the entry's data can hold (whatever size a record claims, which is why no record
// is left out here for its size).
#include <cstdint>
#include <string>

#include "ArchiveEntries.h"
#include "ZipDirectory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const tallistro::ArchiveBytes archive(tallistro::ArchiveInput{-1, &bytes});
    if (const auto records = tallistro::ReadPlainZipDirectory(archive)) {
        tallistro::ZipInflater inflater;
        std::string content;
        for (const tallistro::ZipRecord& record : *records) {
            if (record.regular) {
                inflater.Inflate(archive, record, content);
            }
        }
    }
    return 0;
}
