#include "BlockCounting.h"

#include "RowScanner.h"

namespace tallistro {

namespace {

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
    void EndBlock() override { m_target.Add(m_record, ParseBlockFields(m_record, m_rule)); }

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
