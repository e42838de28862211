#pragma once
// One record of a shard's output, as `tallistro-extract --format jsonl` writes it, read back
// for `merge`.
//
// The reader takes exactly what the writer gives, in its order and without blanks: the keys
// file, line, block, name, street, city, state, zip, zip4 (a string or null), flags (known
// names only),
// lines, and, from a run with --unique, count and also. Anything else is not a record: a
// shard is never guessed at, so a merge either reads every line as written or says which one
// it could not. Strings come back as UTF-8 (the writer escapes all but printable ASCII), so
// writing a record again gives the bytes the shard's run would have written.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BlockRecordView.h"
#include "StateLineFields.h"

namespace tallistro {

struct ShardRecord {
    std::string file;
    std::uint64_t line = 0;
    std::uint64_t block = 0;
    std::string name;
    std::string street;
    std::string city;
    std::string state;
    std::string zip;   // empty for null
    std::string zip4;  // empty for null
    std::uint8_t flags = 0;
    std::vector<std::string> lines;
    // From a run with --unique: how many copies, this one included, and the other places.
    bool hasDuplicates = false;
    std::uint64_t count = 1;
    std::vector<std::string> also;
};

// Reads one line (without its LF) into record, reusing its storage. False when the line is
// not a record.
bool ParseShardRecord(std::string_view text, ShardRecord& record);

// The record as the writers take it (views into it, valid while it is unchanged): its block
// into view (reusing view's storage) and its fields.
void ViewShardRecord(const ShardRecord& record, BlockRecordView& view);
StateLineFields FieldsOfShardRecord(const ShardRecord& record);

}  // namespace tallistro
