#pragma once
// Receiver of result rows. The scanner never knows whether rows go to the result list,
// a file writer or stdout.

#include <cstddef>
#include <string_view>

namespace tallistro {

class RowSink {
public:
    virtual ~RowSink() = default;
    // The view is valid only during the call.
    virtual void AppendRow(std::string_view row) = 0;
    // Called once per block, just before the block's state line is appended, with the
    // scanned text and the offset of the state line's first byte in it. Sinks that keep
    // where a block came from (line numbers, fields) use it; plain row sinks ignore it, so
    // the rows path pays one empty call per block.
    virtual void MarkStateLine(std::string_view /*text*/, std::size_t /*lineStart*/) {}
};

}  // namespace tallistro
