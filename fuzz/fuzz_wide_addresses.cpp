// The wider rule on any text: it only adds blocks to the plain rule's, each block it adds
// reads as an address of a state with the flag wide, every match's ZIP belongs to its code,
// and the vectorised search for five-digit runs agrees with a byte-by-byte one.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BlockRecordSink.h"
#include "RowScanner.h"
#include "StateLineFields.h"
#include "WideAddresses.h"
#include "ZipPrefixes.h"

namespace {

using namespace tallistro;

struct Block {
    std::vector<std::string> rows;
    StateLineFields fields;
};

class Collector final : public BlockRecordSink {
public:
    explicit Collector(StateLineRule rule) : m_rule(rule) {}
    std::map<std::uint64_t, std::vector<std::string>> rows;  // by state line number
    std::map<std::uint64_t, std::uint8_t> flags;
    std::map<std::uint64_t, std::string> states;

private:
    void Block(const BlockRecordView& record) override {
        if (rows.contains(record.line)) {
            std::abort();  // one block per line
        }
        rows[record.line].assign(record.lines.begin(), record.lines.end());
        const StateLineFields fields = ParseBlockFields(record, m_rule);
        flags[record.line] = fields.flags;
        states[record.line] = std::string(fields.state);
    }
    StateLineRule m_rule;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t FiveDigitRunByBytes(const std::string& text, std::size_t from) {
    for (std::size_t at = from; at + 5 <= text.size(); ++at) {
        bool run = (at == 0 || !IsDigit(text[at - 1])) &&
                   (at + 5 == text.size() || !IsDigit(text[at + 5]));
        for (std::size_t k = 0; k < 5 && run; ++k) {
            run = IsDigit(text[at + k]);
        }
        if (run) {
            return at;
        }
    }
    return text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte chooses the window and whether the military codes count.
    const BlockWindow window{data[0] & 3, (data[0] >> 2) & 3};
    const StateCodeTable& codes = CodeTableFor((data[0] & 16) != 0);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    Collector plain(StateLineRule{&codes, false});
    plain.BeginDocument("t");
    ScanRows(text, window, plain, StateLineRule{&codes, false});
    Collector wide(StateLineRule{&codes, true});
    wide.BeginDocument("t");
    ScanRows(text, window, wide, StateLineRule{&codes, true});
    for (const auto& [line, rows] : plain.rows) {
        const auto found = wide.rows.find(line);
        if (found == wide.rows.end() || found->second != rows) {
            std::abort();  // a plain block lost or changed
        }
    }
    for (const auto& [line, rows] : wide.rows) {
        if (!plain.rows.contains(line) &&
            ((wide.flags[line] & kFlagWide) == 0 || wide.states[line].size() != 2)) {
            std::abort();  // an added block that reads as no address
        }
    }

    for (std::size_t zip = FindFiveDigitRun(text, 0); zip < text.size();
         zip = FindFiveDigitRun(text, zip + 1)) {
        if (zip != FiveDigitRunByBytes(text, zip)) {
            std::abort();
        }
        if (const auto address = MatchWideAddressAt(text, zip, codes)) {
            if (!ZipPrefixMatchesCode(address->code, std::string_view(text).substr(zip, 5)) ||
                address->tokenStart >= zip || address->lineStart > address->tokenStart) {
                std::abort();
            }
        }
    }
    if (FindFiveDigitRun(text, 0) != FiveDigitRunByBytes(text, 0)) {
        std::abort();
    }
    return 0;
}
