#pragma once
// The archive child's answer (converters/unpack): the events of its walk over the archive on
// its standard input (ArchiveRecords.h), written to its standard output as frames and
// replayed on this side as the same events, so an archive read in the child is charged,
// visited and failed exactly as one read here.
//
// A frame is a type byte, a 4-byte little-endian length and that many bytes. An entry's data
// comes in frames of at most kMaxBlockFrame bytes, so no frame's length is trusted for more
// memory than that; a longer frame, an unknown type or an answer cut short is a damaged
// answer. The answer ends with the walk's end, the last frame.

#include <cstdint>
#include <string>
#include <string_view>

#include "ArchiveRecords.h"

namespace tallistro {

inline constexpr std::size_t kMaxBlockFrame = std::size_t{1} << 20;

// The child's whole job: walks the archive read from inFd (any format libarchive knows) and
// writes its events and end to outFd. Returns the child's exit status: 0 once the end is
// written, whatever it says; 1 when the output cannot be written.
int StreamArchiveRecords(int inFd, int outFd);

// Replays an answer, fed as it arrives, as events: the receiver is asked whether it wants each
// entry, and between frames whether it is done, as a walk in this process asks it. The
// events' exceptions pass through Feed.
class ArchiveStreamReader {
public:
    explicit ArchiveStreamReader(ArchiveRecordEvents& events) : m_events(events) {}

    void Feed(std::string_view bytes);
    // The walk's end as the child said it; an answer cut short or damaged ends as kBreaksOff.
    ArchiveWalkEnd Finish() const;

private:
    // Replays one whole frame; false when it is damaged.
    bool Replay(char type, std::string_view payload);

    ArchiveRecordEvents& m_events;
    std::string m_pending;    // the start of a frame not yet whole
    bool m_skipping = false;  // within an entry the receiver does not want
    bool m_ended = false;
    bool m_damaged = false;
    ArchiveWalkEnd m_end;
};

}  // namespace tallistro
