#pragma once
// The command's block records: --format csv|jsonl, --unique and --strict.
//
// Workers scan each document into PlacedRows; the blocks that pass --strict are formatted
// there when the order of files does not matter to the result (no --unique), so the
// delivering thread only writes. With --unique the delivering thread, which sees documents
// in input order, decides which copy is first; in CSV and JSON lines the first copy carries
// the count and the other places, so the distinct blocks (and only they) are kept until
// the end. In text, a repeated block is simply left out and nothing is kept.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "PlacedRows.h"
#include "RecordFormats.h"
#include "RowArena.h"
#include "StateCodes.h"
#include "UniqueBlocks.h"

namespace tallistro {

enum class RecordFormat { Text, Csv, Jsonl };

struct RecordSettings {
    RecordFormat format = RecordFormat::Text;
    bool unique = false;
    bool strict = false;
    const StateCodeTable* codes = &kStateCodeTable;
};

// True when the block passes --strict (or --strict is off).
bool BlockPasses(const RecordSettings& settings, const BlockRecordView& record);

// Appends the passing blocks of one document in the chosen format (text: rows each followed
// by LF, an empty row after each block). Thread-safe; no header.
void AppendPassingBlocks(const RecordSettings& settings, std::string_view name,
                         const PlacedRows& placed, std::string& out);

// Appends the passing blocks' rows to an arena (for the aligned-text file and the workbook).
void AppendPassingRows(const RecordSettings& settings, const PlacedRows& placed, RowArena& rows);

// The ordered part: --unique over documents handed in input order.
class UniqueRecordOutput {
public:
    using Write = std::function<bool(std::string_view)>;

    explicit UniqueRecordOutput(const RecordSettings& settings) : m_settings(settings) {}

    // Text: writes each first copy at once. CSV/JSON lines: remembers first copies and
    // notes repeats. Rows of first copies also go to rows when it is not null.
    bool Add(std::string_view name, const PlacedRows& placed, const Write& write, RowArena* rows);
    // CSV/JSON lines: writes the first copies with their counts, in the order first seen.
    bool Finish(const Write& write);

    std::size_t removed() const { return m_removed; }

private:
    struct FirstCopy {
        std::string file;
        std::uint64_t line = 0;
        std::uint64_t block = 0;
        std::vector<std::string> lines;
        std::size_t stateIndex = 0;
        DuplicatePlaces duplicates;
    };

    RecordSettings m_settings;
    UniqueBlocks m_seen;
    std::vector<FirstCopy> m_firstCopies;  // CSV/JSON lines only; index = UniqueBlocks' index
    std::size_t m_removed = 0;
};

// The header line the format starts with (CSV only; empty otherwise).
std::string RecordHeader(const RecordSettings& settings);

}  // namespace tallistro
