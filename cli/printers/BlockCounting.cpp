#include "BlockCounting.h"

#include "BlockRecordSink.h"
#include "RowScanner.h"

namespace tallistro {

namespace {

class CountingSink final : public BlockRecordSink {
public:
    CountingSink(const CountTarget& target, StateLineRule rule) : m_target(target), m_rule(rule) {}

protected:
    void Block(const BlockRecordView& record) override {
        m_target.Add(record, ParseBlockFields(record, m_rule));
    }

private:
    const CountTarget& m_target;
    StateLineRule m_rule;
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
