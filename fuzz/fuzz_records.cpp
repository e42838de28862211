// The records of any text: fields and formats never crash, and every jsonl record reads back
// as merge reads shards, giving the same bytes when written again, so a merge never changes
// a record it passes on. The first byte chooses the window and the rule (codes, wider rule,
// table rule).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "BlockRecordSink.h"
#include "RecordFormats.h"
#include "RowScanner.h"
#include "ShardRecord.h"
#include "StateLineFields.h"
#include "UniqueBlocks.h"

namespace {

using namespace tallistro;

class RoundTrip final : public BlockRecordSink {
public:
    explicit RoundTrip(StateLineRule rule) : m_rule(rule) {}

private:
    void Block(const BlockRecordView& record) override {
        const StateLineFields fields = ParseRecordFields(record, m_rule);
        std::string csv;
        AppendCsvRecord(csv, record, fields, nullptr);
        (void)UniqueBlockKey(record.lines);
        std::string json;
        AppendJsonlRecord(json, record, fields, nullptr);
        if (json.empty() || json.back() != '\n') {
            std::abort();
        }
        json.pop_back();
        if (!ParseShardRecord(json, m_read)) {
            std::abort();  // merge would refuse a record the command wrote
        }
        BlockRecordView again;
        ViewShardRecord(m_read, again);
        std::string rewritten;
        AppendJsonlRecord(rewritten, again, FieldsOfShardRecord(m_read), nullptr);
        rewritten.pop_back();
        if (rewritten != json) {
            std::abort();  // merge would change the record
        }
    }
    StateLineRule m_rule;
    ShardRecord m_read;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const BlockWindow window{data[0] & 3, (data[0] >> 2) & 3};
    const StateLineRule rule{&CodeTableFor((data[0] & 16) != 0), (data[0] & 32) != 0,
                             (data[0] & 64) != 0};
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    RoundTrip sink(rule);
    sink.BeginDocument(text.substr(0, std::min<std::size_t>(text.size(), 12)));  // any bytes
    ScanRows(text, window, sink, rule);
    return 0;
}
