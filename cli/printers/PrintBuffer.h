#pragma once
// The bytes a printer makes of one document, as the scan makes them, held one of two ways:
//
// - Gathered, on a worker, for delivery later. A few lines in can give gigabytes out with a
//   wide window, so gathering stops at a limit: past it the bytes are let go of and the
//   buffer says so (Overflowed), and the printer keeps the document instead, to be scanned
//   again on delivery straight to the output. Memory stays bounded by the input.
// - Written, on the delivering thread, to the output (or to nowhere, when nothing is
//   printed) whenever they pass kFlushBytes, and the rest by Flush.
//
// Either way the buffer stops taking bytes once they are not wanted (the limit passed, the
// output failed): Stopped tells a sink to skip its work, and StopFlag is for the scanner,
// which then ends before its next block.

#include <cstddef>
#include <string>
#include <string_view>

#include "PrintOutput.h"

namespace tallistro {

// Bytes written to the output are flushed from this size on.
inline constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

// A document's gathered output may take as much room as its text, and at least this much.
inline constexpr std::size_t kMinimumGatheredBytes = std::size_t{1} << 20;

// Records repeat the file name and escape their text, so they may take four times as much.
inline constexpr std::size_t kRecordBytesPerTextByte = 4;

class PrintBuffer {
public:
    // Gathers bytes until they pass `limit`, then lets them go (Overflowed).
    static PrintBuffer Gathering(std::size_t limit) { return PrintBuffer(nullptr, false, limit); }
    // Writes to output, or lets the bytes go when output is null.
    static PrintBuffer Writing(PrintOutput* output) { return PrintBuffer(output, true, 0); }

    // Where the next bytes are appended; call Grew after each append.
    std::string& bytes() { return m_bytes; }
    void Grew() {
        if (m_writing ? m_bytes.size() >= kFlushBytes : m_bytes.size() > m_limit) {
            Overflow();
        }
    }
    bool Stopped() const { return m_stopped; }
    const bool* StopFlag() const { return &m_stopped; }
    // Gathering: the limit was passed, and nothing gathered is kept.
    bool Overflowed() const { return !m_writing && m_stopped; }

    // Writing: writes what is left. False when the output failed at any point.
    bool Flush();

private:
    PrintBuffer(PrintOutput* output, bool writing, std::size_t limit)
        : m_output(output), m_writing(writing), m_limit(limit) {}
    // Writes the bytes (writing) or lets them go for good (gathering).
    void Overflow();

    PrintOutput* m_output;
    bool m_writing;
    std::size_t m_limit;
    bool m_stopped = false;
    std::string m_bytes;
};

}  // namespace tallistro
