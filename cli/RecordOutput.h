#pragma once
// The command's block records: --format csv|jsonl, --unique and --strict.
//
// Blocks stream as rows do: each is filtered and formatted as soon as the scan completes it,
// on the worker that read the file; a file whose output outgrows what a worker gathers is
// scanned again on delivery, straight to the output. --unique needs input order, so workers
// prepare each block's key and formatted text (PreparedBlocks) and the delivering thread,
// which sees documents in input order, keeps the first copy of each (UniqueRecordOutput).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "BlockRecordSink.h"
#include "RowArena.h"
#include "StateCodes.h"
#include "StateLineFields.h"

namespace tallistro {

enum class RecordFormat { Text, Csv, Jsonl };

struct RecordSettings {
    RecordFormat format = RecordFormat::Text;
    bool unique = false;
    bool strict = false;
    const StateCodeTable* codes = &kStateCodeTable;
};

// Thrown by a sink on a worker when what it gathered passes its limit; the file is then
// scanned again on delivery.
struct GatheredLimitReached {};

// Writes the gathered bytes and clears them; throws OutputWriteError when the output failed.
using FlushOutput = std::function<void(std::string&)>;

// Gathered output is flushed from this size on when it goes straight to the output.
inline constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

// The state line's fields, or nothing when --strict leaves the block out.
bool PassingFields(const RecordSettings& settings, const BlockRecordView& record,
                   StateLineFields& fields);

// The block in the chosen format: text is the rows each followed by LF, then an empty row;
// csv and jsonl are the whole record (withEnd) or its fields only (the ordered part of
// --unique adds the end).
void AppendBlock(const RecordSettings& settings, const BlockRecordView& record,
                 const StateLineFields& fields, bool withEnd, std::string& out);

// The block's rows and an empty row, with where the block came from.
void AppendBlockRows(const BlockRecordView& record, RowArena& rows);

// Formats each passing block as it completes. Its text goes to out (when not null), which is
// flushed past kFlushBytes when flush is given, or else may hold at most limit bytes more
// than it started with (GatheredLimitReached); its rows go to rows when that is not null.
class RecordFormattingSink final : public BlockRecordSink {
public:
    RecordFormattingSink(const RecordSettings& settings, std::string* out, std::size_t limit,
                         RowArena* rows, FlushOutput flush = {})
        : m_settings(settings),
          m_out(out),
          m_limit(out == nullptr || limit > SIZE_MAX - out->size() ? SIZE_MAX
                                                                   : out->size() + limit),
          m_rows(rows),
          m_flush(std::move(flush)) {}

protected:
    void Block(const BlockRecordView& record) override;

private:
    const RecordSettings& m_settings;
    std::string* m_out;
    std::size_t m_limit;  // out's size that may not be passed, without flush
    RowArena* m_rows;
    FlushOutput m_flush;
};

// The header line the format starts with (CSV only; empty otherwise).
std::string RecordHeader(const RecordSettings& settings);

}  // namespace tallistro
