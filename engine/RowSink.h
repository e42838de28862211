#pragma once
// Receiver of result rows. The scanner never knows whether rows go to the result list,
// a file writer or stdout.
//
// The scanner says where each block starts and ends: BeginBlock, the block's rows (its
// non-empty lines in text order, the state line among them), EndBlock. Every row comes
// inside a block. A plain row sink implements only AppendRow; the default EndBlock appends
// the empty row that separates blocks in every row output.

#include <cstddef>
#include <string_view>

namespace tallistro {

class RowSink {
public:
    virtual ~RowSink() = default;
    // The view is valid only during the call.
    virtual void AppendRow(std::string_view row) = 0;
    // Called before the block's first row, with the scanned text, the offset of the state
    // line's first byte in it, and how many of the block's rows come before the state line.
    // Sinks that keep where a block came from (line numbers, fields) use it; plain row sinks
    // ignore it, so the rows path pays one empty call per block.
    virtual void BeginBlock(std::string_view /*text*/, std::size_t /*stateLineStart*/,
                            std::size_t /*rowsAbove*/) {}
    // Called after the block's last row.
    virtual void EndBlock() { AppendRow(std::string_view()); }
};

}  // namespace tallistro
