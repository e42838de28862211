#pragma once
// The command's progress line on stderr: while the inputs are listed, the files found so far;
// then files done of the total, blocks so far, MB/s (of text read: a PDF's text, not its
// file), elapsed time and an estimate of the rest. It is rewritten in place at most every
// 100 ms and cleared at the end. A message said while the line shows clears it first, so the
// message is never mixed with it; the line comes back at once.
//
// The line is drawn only when asked for (--progress) or when stderr is a terminal (the
// IsTerminal seam decides, so tests can force either way); when it is not shown, no thread
// is started and every call returns at once (a message is still said). Redraws are paced by
// a ticker, never by the files: one long file (a large text, an archive, a PDF read by OCR)
// keeps its time and estimate moving, and a run of small files costs no more output than one
// of large files. The clock is a seam; Tick is what the ticker calls, so a test drives the
// redraws itself with a scripted clock instead of waiting on real time.
//
// Threads: the delivering thread lists, sets the total, marks files done, says messages,
// writes and finishes; the ticker thread (StartTicker to Finish) only redraws. Every write to
// stderr and every figure the ticker reads are guarded by m_lock, except the listing's count
// (atomic) and the live sums the workers add to (atomics they own).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace tallistro {

enum class ProgressChoice { Auto, Shown, Hidden };  // none, --progress, --no-progress

// Whether the line is drawn: as chosen, or when err is a terminal.
bool ProgressShown(ProgressChoice choice, std::FILE* err,
                   const std::function<bool(std::FILE*)>& isTerminal);
bool IsTerminal(std::FILE* file);

struct ProgressFigures {
    std::size_t filesDone = 0;
    std::optional<std::size_t> filesTotal;  // known once the inputs are listed
    std::uint64_t blocks = 0;
    std::uint64_t bytes = 0;  // of text read
    // The time the listing took before the reading began: the rate and the estimate, which
    // are of the reading, leave it out.
    std::chrono::milliseconds listing{0};
};

// The line's text for the figures after `elapsed`. It goes without the program's name, so it
// stays within 80 columns, where a terminal would wrap it and \r could not rewrite it.
std::string ProgressText(const ProgressFigures& figures, std::chrono::milliseconds elapsed);
// The line while the inputs are listed: the files found so far after `elapsed`.
std::string ListingText(std::size_t found, std::chrono::milliseconds elapsed);

// Sums that move inside one file, read by the ticker while the workers add to them; null
// where only the files done move the figure. The line shows the larger of each and the
// figure of the files done (workers read ahead of the files done).
struct LiveFigures {
    const std::atomic<std::uint64_t>* blocks = nullptr;
    const std::atomic<std::uint64_t>* bytes = nullptr;
};

class CommandProgress {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kRedrawEvery{100};

    CommandProgress(std::FILE* err, bool shown, Clock clock = std::chrono::steady_clock::now);
    CommandProgress(const CommandProgress&) = delete;
    CommandProgress& operator=(const CommandProgress&) = delete;
    ~CommandProgress();  // finishes

    bool shown() const { return m_shown; }

    // Starts the thread that calls Tick every kRedrawEvery until Finish.
    void StartTicker();
    // Redraws the line with the figures of now, unless it was drawn less than kRedrawEvery
    // ago, the writing is under way or the line is finished.
    void Tick();

    // The inputs are being listed: files found so far.
    void Listed(std::size_t files);
    // The listing is done: the reading begins.
    void SetTotal(std::size_t files);
    // Sums read at each redraw from now on, until Follow({}); they must outlive that.
    void Follow(LiveFigures live);
    // One more file done; blocks: found so far in all; bytes: the text read from it.
    void FileDone(std::uint64_t blocks, std::uint64_t bytes);
    // The reading is done and what only the end knows is being written: said at once, and
    // shown until Finish.
    void Writing(std::string_view what);
    // A message on its own line ("tallistro-extract: MESSAGE"), never mixed with the line.
    void Say(std::string_view message);
    // Stops the ticker and clears the line for good.
    void Finish();

private:
    enum class Stage { Running, Writing, Finished };

    // With m_lock held.
    std::string RunningText(std::chrono::steady_clock::time_point now) const;
    void Draw(const std::string& text);
    void Clear();
    void RunTicker();

    std::FILE* const m_err;
    const bool m_shown;
    const Clock m_clock;  // called with m_lock held, or before the ticker starts
    std::chrono::steady_clock::time_point m_start;  // set before the ticker starts
    std::atomic<std::size_t> m_listed{0};  // the delivering thread writes, the ticker reads

    std::mutex m_lock;               // every write to m_err while the line is shown
    std::condition_variable m_wake;  // tells the ticker of Finish
    Stage m_stage = Stage::Running;  // guarded by m_lock
    bool m_listing = true;           // guarded by m_lock: no total set, no file done yet
    LiveFigures m_live;              // guarded by m_lock
    ProgressFigures m_figures;       // guarded by m_lock
    std::optional<std::chrono::steady_clock::time_point> m_lastDraw;  // guarded by m_lock
    std::string m_text;             // guarded by m_lock: the line last drawn
    std::size_t m_drawnLength = 0;  // guarded by m_lock: characters on screen; 0 when none are
    std::thread m_ticker;           // the delivering thread's: started and joined there
};

}  // namespace tallistro
