#pragma once
// The command's block records: --format csv|jsonl, --unique and --strict.
//
// Blocks stream as rows do: each is filtered and formatted as soon as the scan completes it
// (RecordPrinter). --unique needs input order, so workers prepare each block's key and
// formatted text (PreparedBlocks) and the delivering thread, which sees documents in input
// order, keeps the first copy of each (UniqueRecordOutput, UniqueRecordPrinter).

#include <string>

#include "BlockRecordView.h"
#include "StateLineFields.h"
#include "StateLineRule.h"

namespace tallistro {

enum class RecordFormat { Text, Csv, Jsonl };

struct RecordSettings {
    RecordFormat format = RecordFormat::Text;
    bool unique = false;
    bool strict = false;
    StateLineRule rule;  // which lines are state lines, and so how their fields are read
};

// The fields the block is written with (without street and name for the text format), or
// false when --strict leaves the block out.
bool PassingFields(const RecordSettings& settings, const BlockRecordView& record,
                   StateLineFields& fields);

// False when --strict leaves the block out.
bool PassesStrict(const RecordSettings& settings, const BlockRecordView& record);

// The block in the chosen format: text is the rows each followed by LF, then an empty row;
// csv and jsonl are the whole record (withEnd) or its fields only (the ordered part of
// --unique adds the end).
void AppendBlock(const RecordSettings& settings, const BlockRecordView& record,
                 const StateLineFields& fields, bool withEnd, std::string& out);

// The header line the format starts with (CSV only; empty otherwise).
std::string RecordHeader(const RecordSettings& settings);

}  // namespace tallistro
