#pragma once
// The lines of a shard file, read in large blocks so a shard of any size streams through a
// few megabytes. Each line comes without its LF; a last line without one is reported as cut
// short, since a shard whose writer was stopped mid-record ends that way.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tallistro {

class ShardLines {
public:
    ShardLines() = default;
    ~ShardLines();
    ShardLines(const ShardLines&) = delete;
    ShardLines& operator=(const ShardLines&) = delete;

    // False, with the reason in error, when the file cannot be opened.
    bool Open(const std::string& path, std::string& error);

    enum class Step { Line, End, CutShort, Failed };
    // The next line in `line` (valid until the next call) and its 1-based number.
    Step Next(std::string_view& line, std::string& error);
    std::uint64_t number() const { return m_number; }

private:
    bool Refill(std::string& error);

    std::FILE* m_file = nullptr;
    std::string m_path;
    std::string m_buffer;     // its size is its room; [m_start, m_end) is what is read
    std::size_t m_start = 0;  // the next line's first byte in m_buffer
    std::size_t m_end = 0;
    bool m_atEnd = false;
    std::uint64_t m_number = 0;
};

}  // namespace tallistro
