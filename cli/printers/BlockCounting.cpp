#include "BlockCounting.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "RowScanner.h"

namespace tallistro {

namespace {

// The bytes from a block's first line to the end of its last, when its lines lie in that
// order in one text. Equal bytes (under the same rule, with the state line at the same
// index) make equal rows, so an equal key and equal fields.
std::optional<std::string_view> ScannedBytes(const BlockRecordView& record) {
    if (record.lines.empty()) {
        return std::nullopt;
    }
    const auto address = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
    std::uintptr_t end = address(record.lines.front().data());
    for (const std::string_view line : record.lines) {
        if (address(line.data()) < end) {
            return std::nullopt;
        }
        end = address(line.data()) + line.size();
    }
    const char* const first = record.lines.front().data();
    return std::string_view(first, end - address(first));
}

// A thread's counted blocks, by the id of their bytes, the state line's index and the rule:
// one slot per id's low bits, the newest block in a slot replacing the one before, so what
// is kept is fixed in size (kSlots of 48 bytes) and a lookup is one probe.
class RecentBlocks {
public:
    static constexpr std::size_t kSlots = 4096;

    CountedBlock Count(const BlockRecordView& record, const StateLineRule& rule,
                       const StateLineFields* fields) {
        const std::optional<std::string_view> bytes = ScannedBytes(record);
        if (!bytes) {
            return Make(record, rule, fields);
        }
        BlockId seen = UniqueKeyId(*bytes);
        seen.low ^= record.stateIndex * 0x9E3779B97F4A7C15ULL;
        seen.high ^= (reinterpret_cast<std::uintptr_t>(rule.codes) << 2) | (rule.wide ? 2u : 0u) |
                     (rule.cells ? 4u : 0u);
        Slot& slot = m_slots[seen.low & (kSlots - 1)];
        if (!(slot.seen == seen)) {
            slot.seen = seen;
            slot.block = Make(record, rule, fields);
        }
        return slot.block;
    }

private:
    struct Slot {
        BlockId seen;  // high == 0 while the slot is empty: no id of bytes matches it
        CountedBlock block;
    };

    CountedBlock Make(const BlockRecordView& record, const StateLineRule& rule,
                      const StateLineFields* fields) {
        return fields != nullptr ? CountedBlockOf(record, *fields, m_key)
                                 : CountedBlockOf(record, ParseBlockFields(record, rule), m_key);
    }

    std::unique_ptr<Slot[]> m_slots = std::make_unique<Slot[]>(kSlots);
    std::string m_key;  // reused from block to block
};

// Gathers each block's lines and counts it once complete. Not a BlockRecordSink: the
// counting needs neither line numbers nor the document's name, and numbering the lines
// would read the whole text once more.
class CountingSink final : public RowSink {
public:
    CountingSink(const CountTarget& target, StateLineRule rule) : m_target(target), m_rule(rule) {}

    void BeginBlock(std::string_view /*text*/, std::size_t /*stateLineStart*/,
                    std::size_t rowsAbove) override {
        m_record.lines.clear();
        m_record.stateIndex = rowsAbove;
    }
    void AppendRow(std::string_view row) override { m_record.lines.push_back(row); }
    void EndBlock() override { m_target.Add(m_record, m_rule, nullptr); }

private:
    const CountTarget& m_target;
    StateLineRule m_rule;
    BlockRecordView m_record;  // the block in hand; its lines' storage reused
};

// Every call to both sinks, the printer's first.
class TeeSink final : public RowSink {
public:
    TeeSink(RowSink& first, RowSink& second) : m_first(first), m_second(second) {}
    void AppendRow(std::string_view row) override {
        m_first.AppendRow(row);
        m_second.AppendRow(row);
    }
    void BeginBlock(std::string_view text, std::size_t stateLineStart,
                    std::size_t rowsAbove) override {
        m_first.BeginBlock(text, stateLineStart, rowsAbove);
        m_second.BeginBlock(text, stateLineStart, rowsAbove);
    }
    void EndBlock() override {
        m_first.EndBlock();
        m_second.EndBlock();
    }

private:
    RowSink& m_first;
    RowSink& m_second;
};

}  // namespace

CountedBlock CountScannedBlock(const BlockRecordView& record, const StateLineRule& rule,
                               const StateLineFields* fields) {
    thread_local RecentBlocks recent;
    return recent.Count(record, rule, fields);
}

void ScanCounting(std::string_view text, BlockWindow window, RowSink& sink, StateLineRule rule,
                  const bool* stop, const CountTarget& target) {
    if (!target.Counts()) {
        ScanRows(text, window, sink, rule, stop);
        return;
    }
    CountingSink counting(target, rule);
    TeeSink both(sink, counting);
    ScanRows(text, window, both, rule, stop);
}

}  // namespace tallistro
