/*
 * Builds and paces the progress line. Small helpers turn counts and times into its text, and
 * CommandProgress keeps the figures under m_lock while a ticker thread redraws them. The
 * delivering thread feeds figures through Listed, SetTotal, Follow and FileDone, and RunningText
 * reads them on each Tick. Draw and Clear rewrite one line with carriage returns. Writing freezes
 * the line and Finish stops the ticker, but only while the line is shown.
 */
#include "CommandProgress.h"

#include <unistd.h>

#include <algorithm>

#include "CommandMessages.h"
#include "TextDecoder.h"

namespace tallistro {

namespace {

// 1234567 as "1,234,567".
std::string Grouped(std::uint64_t value) {
    // Commas go in from the right, so each insert leaves the positions still to visit unchanged:
    // "1234567" gets one at 4, then one at 1.
    std::string digits = std::to_string(value);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, 1, ',');
    }
    return digits;
}

// "m:ss", or "h:mm:ss" from an hour on.
std::string Duration(std::chrono::seconds time) {
    // 3725 s gives "1:02:05"; 125 s gives "2:05", with the minutes unpadded below an hour.
    const long long total = time.count();
    char text[32];
    if (total >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                      total % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
    }
    return text;
}

}  // namespace

bool IsTerminal(std::FILE* file) {
    return ::isatty(::fileno(file)) == 1;
}

bool ProgressShown(ProgressChoice choice, std::FILE* err,
                   const std::function<bool(std::FILE*)>& isTerminal) {
    switch (choice) {
        case ProgressChoice::Shown:
            return true;
        case ProgressChoice::Hidden:
            return false;
        case ProgressChoice::Auto:
            break;
    }
    // Auto leaves the switch and asks the isTerminal seam about err.
    return isTerminal(err);
}

std::string ProgressText(const ProgressFigures& figures, std::chrono::milliseconds elapsed) {
    std::string text = Grouped(figures.filesDone);
    if (figures.filesTotal) {
        text += "/" + Grouped(*figures.filesTotal);
    }
    text += " files, " + Grouped(figures.blocks) + " blocks";
    // The listing's time is left out of the rate and the estimate; the clamp keeps the reading
    // span from going negative when elapsed is less than it.
    const auto reading = std::max(elapsed - figures.listing, std::chrono::milliseconds(0));
    const double seconds = static_cast<double>(reading.count()) / 1000.0;
    // No rate is shown before any reading time has passed, which also avoids a division by zero.
    if (seconds > 0) {
        char rate[32];
        std::snprintf(rate, sizeof rate, ", %.1f MB/s",
                      static_cast<double>(figures.bytes) / 1e6 / seconds);
        text += rate;
    }
    text += ", " + Duration(std::chrono::duration_cast<std::chrono::seconds>(elapsed));
    // With 10 s of reading for 4 of 10 files, 10 × 6 / 4 = 15 s are left. The estimate shows only
    // while some, but not all, files are done.
    if (figures.filesTotal && figures.filesDone > 0 && figures.filesDone < *figures.filesTotal) {
        // The files left at the pace of those done.
        const auto left = std::chrono::milliseconds(
            static_cast<long long>(static_cast<double>(reading.count()) *
                                   static_cast<double>(*figures.filesTotal - figures.filesDone) /
                                   static_cast<double>(figures.filesDone)));
        text +=
            ", about " + Duration(std::chrono::duration_cast<std::chrono::seconds>(left)) + " left";
    }
    return text;
}

std::string ListingText(std::size_t found, std::chrono::milliseconds elapsed) {
    return "listing files: " + Grouped(found) + " found, " +
           Duration(std::chrono::duration_cast<std::chrono::seconds>(elapsed));
}

CommandProgress::CommandProgress(std::FILE* err, bool shown, Clock clock)
    : m_err(err), m_shown(shown), m_clock(std::move(clock)) {
    if (m_shown) {
        m_start = m_clock();
    }
}

CommandProgress::~CommandProgress() {
    Finish();
}

void CommandProgress::StartTicker() {
    // A hidden line never gets a thread, and a running ticker is not started twice.
    if (!m_shown || m_ticker.joinable()) {
        return;
    }
    m_ticker = std::thread([this] { RunTicker(); });
}

void CommandProgress::RunTicker() {
    std::unique_lock lock(m_lock);
    // wait_for returns true once Finish sets Finished and notifies, which ends the loop. On each
    // timeout the lock is dropped before Tick, because Tick takes m_lock itself.
    while (!m_wake.wait_for(lock, kRedrawEvery, [this] { return m_stage == Stage::Finished; })) {
        lock.unlock();
        Tick();
        lock.lock();
    }
}

void CommandProgress::Tick() {
    if (!m_shown) {
        return;
    }
    const std::lock_guard lock(m_lock);
    if (m_stage != Stage::Running) {
        return;
    }
    const auto now = m_clock();
    // Ticks from the ticker or from a test come no closer together than kRedrawEvery; the first
    // draw has no earlier one to wait for.
    if (m_lastDraw && now - *m_lastDraw < kRedrawEvery) {
        return;
    }
    m_lastDraw = now;
    Draw(RunningText(now));
}

std::string CommandProgress::RunningText(std::chrono::steady_clock::time_point now) const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_start);
    if (m_listing) {
        return ListingText(m_listed.load(std::memory_order_relaxed), elapsed);
    }
    ProgressFigures figures = m_figures;
    if (m_live.blocks != nullptr) {
        figures.blocks = std::max(figures.blocks, m_live.blocks->load(std::memory_order_relaxed));
    }
    if (m_live.bytes != nullptr) {
        figures.bytes = std::max(figures.bytes, m_live.bytes->load(std::memory_order_relaxed));
    }
    return ProgressText(figures, elapsed);
}

void CommandProgress::Listed(std::size_t files) {
    if (m_shown) {
        m_listed.store(files, std::memory_order_relaxed);
    }
}

void CommandProgress::SetTotal(std::size_t files) {
    if (!m_shown) {
        return;
    }
    const std::lock_guard lock(m_lock);
    m_figures.filesTotal = files;
    // The time so far is the listing's, which ProgressText leaves out of the rate and the
    // estimate.
    m_figures.listing = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock() - m_start);
    m_listing = false;
}

void CommandProgress::Follow(LiveFigures live) {
    if (!m_shown) {
        return;
    }
    const std::lock_guard lock(m_lock);
    m_live = live;
}

void CommandProgress::FileDone(std::uint64_t blocks, std::uint64_t bytes) {
    if (!m_shown) {
        return;
    }
    const std::lock_guard lock(m_lock);
    // The first file done also ends the listing view, so the line turns to file figures even
    // before SetTotal.
    m_listing = false;
    ++m_figures.filesDone;
    // blocks is a running total over all files and replaces the figure; bytes is this file's own
    // count and adds to it.
    m_figures.blocks = blocks;
    m_figures.bytes += bytes;
}

void CommandProgress::Writing(std::string_view what) {
    if (!m_shown) {
        return;
    }
    const std::lock_guard lock(m_lock);
    if (m_stage == Stage::Finished) {
        return;
    }
    m_stage = Stage::Writing;  // no tick redraws over it
    Draw(Grouped(m_figures.filesDone) + " files read; writing " + std::string(what) +
         "\xE2\x80\xA6");
}

void CommandProgress::Say(std::string_view message) {
    if (!m_shown) {
        // With no line on screen, the message is printed at once without taking the lock.
        PrintError(m_err, message);
        return;
    }
    const std::lock_guard lock(m_lock);
    const bool drawn = m_drawnLength != 0;
    Clear();
    PrintError(m_err, message);
    if (drawn) {
        Draw(m_text);
    }
}

void CommandProgress::Finish() {
    if (!m_shown) {
        return;
    }
    {
        const std::lock_guard lock(m_lock);
        m_stage = Stage::Finished;
        Clear();
    }
    // The ticker is notified after the lock is released, then joined. A second call finds nothing
    // drawn and no thread to join.
    m_wake.notify_one();
    if (m_ticker.joinable()) {
        m_ticker.join();
    }
}

void CommandProgress::Draw(const std::string& text) {
    m_text = text;
    std::string line = "\r" + text;
    const std::size_t length = CountCharacters(text);
    // The length comes from CountCharacters, the same measure m_drawnLength keeps, so the padding
    // matches the screen: a 30-character line after a 42-character one gets 12 spaces.
    if (length < m_drawnLength) {
        line.append(m_drawnLength - length, ' ');  // what is left of a longer line
    }
    std::fputs(line.c_str(), m_err);
    std::fflush(m_err);
    m_drawnLength = length;
}

void CommandProgress::Clear() {
    if (m_drawnLength == 0) {
        return;
    }
    // Spaces cover the drawn characters, and the return moves back to the line's start, so the
    // next output begins in column one.
    std::fprintf(m_err, "\r%*s\r", static_cast<int>(m_drawnLength), "");
    std::fflush(m_err);
    m_drawnLength = 0;
}

}  // namespace tallistro
