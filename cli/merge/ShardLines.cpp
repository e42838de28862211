/*
 * Reads a shard in 4 MiB pieces into one buffer and hands out its lines as views into that buffer.
 * Next looks for an LF in [m_start, m_end) and calls Refill only when there is none. Refill moves
 * the unfinished line to the front before reading more. A view from Next holds only until the next
 * call, since Refill moves and may grow the buffer.
 */
#include "ShardLines.h"

#include <cerrno>
#include <cstring>

#include "FileBytes.h"

namespace tallistro {

namespace {
constexpr std::size_t kReadSize = std::size_t{4} << 20;
}

ShardLines::~ShardLines() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

bool ShardLines::Open(const std::string& path, std::string& error) {
    m_path = path;
    m_file = std::fopen(path.c_str(), "rb");
    if (m_file == nullptr) {
        error = DescribeSystemError(path, errno);
        return false;
    }
    return true;
}

bool ShardLines::Refill(std::string& error) {
    // The line begun stays, moved to the front; the room grows only for a line longer than
    // a read, so the buffer is filled once and then reused.
    const std::size_t kept = m_end - m_start;
    std::memmove(m_buffer.data(), m_buffer.data() + m_start, kept);
    m_start = 0;
    m_end = kept;
    // For example, a 1 MiB unfinished line kept at the front makes the room 5 MiB, so a full read
    // still fits after it.
    if (m_buffer.size() < kept + kReadSize) {
        m_buffer.resize(kept + kReadSize);
    }
    const std::size_t got = std::fread(m_buffer.data() + kept, 1, kReadSize, m_file);
    m_end = kept + got;
    // A short read is either an error, reported with errno or else EIO, or the end of the file.
    if (got < kReadSize) {
        if (std::ferror(m_file) != 0) {
            error = DescribeSystemError(m_path, errno != 0 ? errno : EIO);
            return false;
        }
        m_atEnd = true;
    }
    return true;
}

ShardLines::Step ShardLines::Next(std::string_view& line, std::string& error) {
    for (;;) {
        const char* begin = m_buffer.data() + m_start;
        const std::size_t available = m_end - m_start;
        if (const void* lf = std::memchr(begin, '\n', available); lf != nullptr) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(lf) - begin);
            line = std::string_view(begin, length);
            // m_start moves past the LF, so the next call starts at the following line.
            m_start += length + 1;
            ++m_number;
            return Step::Line;
        }
        if (m_atEnd) {
            // At the end, leftover bytes without an LF are the cut-short line, counted so the
            // error can name its number.
            if (available == 0) {
                return Step::End;
            }
            ++m_number;
            return Step::CutShort;
        }
        if (!Refill(error)) {
            return Step::Failed;
        }
    }
}

}  // namespace tallistro
