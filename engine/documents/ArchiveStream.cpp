/*
 * Carries the archive child's walk over a pipe and replays it on the parent's side. In the child,
 * StreamArchiveRecords runs WalkArchiveRecords with a StreamWriter as the receiver. The writer
 * encodes each event as a frame in a buffer and writes the buffer out in large pieces. A failed
 * write turns Done true, so the walk stops early. On the parent's side, ArchiveStreamReader::Feed
 * collects the bytes as they arrive, cuts whole frames and replays each one through Replay as the
 * same event. Finish then gives the child's end, or kBreaksOff when the answer was damaged or cut
 * short.
 */
#include "ArchiveStream.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tallistro {

namespace {

constexpr std::size_t kHeaderBytes = 5;
// The 8-byte offset or stated size before at most kMaxBlockFrame bytes of data or name fits within
// this bound, so an entry's block frames and start frames are never refused.
constexpr std::size_t kMaxFrame = kMaxBlockFrame + 16;

enum FrameType : char {
    kRecord = 'R',
    kEntryStarts = 'E',  // 8 bytes of stated size (-1: none), then the name
    kEntryBlock = 'D',   // 8 bytes of offset, then the data
    kEntryEnds = 'Z',
    kEntryUnreadable = 'U',  // the reason
    kWalkEnd = 'X',          // 1 byte of ArchiveWalkEnd::Kind, then the reason
};

// Little-endian, low byte first: the value 0x0102 in 4 bytes becomes 02 01 00 00. A stated size of
// -1 goes out as eight 0xFF bytes.
void PutNumber(std::string& out, std::uint64_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) {
        out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
    }
}

// Inverts PutNumber by reading from the highest byte down. The caller must make sure `in` holds at
// least `bytes` characters.
std::uint64_t GetNumber(std::string_view in, int bytes) {
    std::uint64_t value = 0;
    for (int k = bytes - 1; k >= 0; --k) {
        value = (value << 8) | static_cast<unsigned char>(in[static_cast<std::size_t>(k)]);
    }
    return value;
}

// The child's side: frames gathered in a buffer and written in large pieces.
class StreamWriter : public ArchiveRecordEvents {
public:
    explicit StreamWriter(int fd) : m_fd(fd) {}

    void Record() override { Frame(kRecord, {}, {}); }
    // Every entry goes back: which are wanted is the receiver's to say (ArchiveStreamReader).
    bool WantsEntry(const std::string& /*name*/) override { return true; }
    void EntryStarts(const std::string& name, std::int64_t statedSize) override {
        std::string size;
        PutNumber(size, static_cast<std::uint64_t>(statedSize), 8);
        // The name is cut to kMaxBlockFrame bytes so this frame stays within the reader's
        // kMaxFrame.
        Frame(kEntryStarts, size, std::string_view(name).substr(0, kMaxBlockFrame));
    }
    void EntryBlock(std::uint64_t offset, std::string_view bytes) override {
        // Splits a large block into frames and moves the offset on for each piece: a 2.5 MiB block
        // at offset 0 goes out as frames at 0, 1 MiB and 2 MiB.
        while (!bytes.empty()) {
            const std::string_view piece = bytes.substr(0, kMaxBlockFrame);
            std::string at;
            PutNumber(at, offset, 8);
            Frame(kEntryBlock, at, piece);
            offset += piece.size();
            bytes.remove_prefix(piece.size());
        }
    }
    void EntryEnds() override { Frame(kEntryEnds, {}, {}); }
    void EntryUnreadable(const std::string& reason) override {
        Frame(kEntryUnreadable, {}, reason);
    }
    // Once a write has failed, the walk ends at its next question, which it counts as complete.
    // The exit status still reports the failure.
    bool Done() override { return m_failed; }

    void End(const ArchiveWalkEnd& end) {
        Frame(kWalkEnd, std::string(1, static_cast<char>(end.kind)), end.reason);
        Flush();
    }
    bool failed() const { return m_failed; }

private:
    void Frame(FrameType type, std::string_view head, std::string_view body) {
        m_buffer.push_back(type);
        PutNumber(m_buffer, head.size() + body.size(), 4);
        m_buffer.append(head).append(body);
        // Flushing at kMaxBlockFrame keeps the buffer to about one full frame beyond that size.
        if (m_buffer.size() >= kMaxBlockFrame) {
            Flush();
        }
    }
    void Flush() {
        std::size_t written = 0;
        while (!m_failed && written < m_buffer.size()) {
            const ssize_t got = ::write(m_fd, m_buffer.data() + written, m_buffer.size() - written);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // A write of zero bytes, or any error other than EINTR, marks the stream failed. The
            // buffer is still cleared, and no later Flush writes anything.
            m_failed = got <= 0;
            written += got > 0 ? static_cast<std::size_t>(got) : 0;
        }
        m_buffer.clear();
    }

    int m_fd;
    std::string m_buffer;
    bool m_failed = false;
};

}  // namespace

int StreamArchiveRecords(int inFd, int outFd) {
    // The input may be a file the parent has read from: the archive starts at its start.
    ::lseek(inFd, 0, SEEK_SET);
    StreamWriter writer(outFd);
    ArchiveRecordWalk walk;
    ArchiveWalkEnd end = OpenArchiveRecords(walk, inFd, nullptr, ArchiveFormats::kAll);
    if (end.kind == ArchiveWalkEnd::Kind::kComplete) {
        // SIZE_MAX as the end record means every record is walked.
        end = WalkArchiveRecords(walk, 0, SIZE_MAX, writer);
    }
    writer.End(end);
    return writer.failed() ? 1 : 0;
}

void ArchiveStreamReader::Feed(std::string_view bytes) {
    m_pending.append(bytes);
    std::size_t at = 0;
    while (!m_damaged && m_pending.size() - at >= kHeaderBytes) {
        // The receiver is asked between frames, as a walk in this process asks it between records
        // and blocks.
        if (m_events.Done()) {
            m_ended = true;  // the receiver has what it wanted: the rest is not replayed
            m_end = {};
            m_pending.clear();
            return;
        }
        const std::size_t length = GetNumber(std::string_view(m_pending).substr(at + 1), 4);
        // A frame that is too long is refused from its header alone, before its bytes are waited
        // for. So is any frame after the walk's end.
        if (length > kMaxFrame || m_ended) {
            m_damaged = true;  // nothing may follow the end
            break;
        }
        // A frame that is not yet whole stays in m_pending until a later Feed completes it.
        if (m_pending.size() - at < kHeaderBytes + length) {
            break;
        }
        // The payload, and the block bytes passed to EntryBlock, point into m_pending. They are
        // valid only during the event call.
        const std::string_view payload =
            std::string_view(m_pending).substr(at + kHeaderBytes, length);
        const char type = m_pending[at];
        at += kHeaderBytes + length;
        m_damaged = !Replay(type, payload);
    }
    // Consumed frames are erased once per Feed, not once per frame, to avoid moving the buffer
    // again and again.
    m_pending.erase(0, at);
}

bool ArchiveStreamReader::Replay(char type, std::string_view payload) {
    switch (type) {
        case kRecord:
            m_events.Record();
            return payload.empty();
        case kEntryStarts: {
            if (payload.size() < 8) {
                return false;
            }
            const std::string name(payload.substr(8));
            // WantsEntry is asked here because the writer sends every entry. m_skipping then drops
            // that entry's blocks, end and failure.
            m_skipping = !m_events.WantsEntry(name);
            if (!m_skipping) {
                m_events.EntryStarts(name, static_cast<std::int64_t>(GetNumber(payload, 8)));
            }
            return true;
        }
        case kEntryBlock:
            if (payload.size() < 8) {
                return false;
            }
            if (!m_skipping) {
                m_events.EntryBlock(GetNumber(payload, 8), payload.substr(8));
            }
            return true;
        case kEntryEnds:
            if (!m_skipping) {
                m_events.EntryEnds();
            }
            return payload.empty();
        case kEntryUnreadable:
            if (!m_skipping) {
                m_events.EntryUnreadable(std::string(payload));
            }
            return true;
        case kWalkEnd:
            // The kind byte must name one of the four kinds; kBreaksOffInEntry is the highest.
            if (payload.empty() ||
                static_cast<unsigned char>(payload[0]) >
                    static_cast<unsigned char>(ArchiveWalkEnd::Kind::kBreaksOffInEntry)) {
                return false;
            }
            m_end = {static_cast<ArchiveWalkEnd::Kind>(payload[0]), std::string(payload.substr(1))};
            m_ended = true;
            return true;
        default:
            return false;
    }
}

ArchiveWalkEnd ArchiveStreamReader::Finish() const {
    // A damaged answer, one with no end frame, or one whose last frame is only partly there all
    // end as kBreaksOff. When the receiver was done early, the stored end is a complete one.
    if (m_damaged || !m_ended || !m_pending.empty()) {
        return {ArchiveWalkEnd::Kind::kBreaksOff, "the archive reader's answer is cut short"};
    }
    return m_end;
}

}  // namespace tallistro
