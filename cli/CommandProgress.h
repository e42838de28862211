#pragma once
// The command's progress line on stderr: files done of the total, blocks so far, MB/s (of
// text read: a PDF's text, not its file),
// elapsed time and an estimate of the rest, rewritten in place at most every 100 ms and
// cleared at the end. A message said while the line shows clears it first, so the message
// is never mixed with it; the line comes back at the next redraw.
//
// The line is drawn only when asked for (--progress) or when stderr is a terminal (the
// IsTerminal seam decides, so tests can force either way); when it is not shown, every call
// returns at once. Redraws are paced by the clock given, never by the number of files, so a
// run of small files costs no more output than one of large files. The clock is a seam too.
//
// Threads: the delivering thread only (files are done and messages said there, in order).

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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
    std::uint64_t bytes = 0;  // of text read from the files done
};

// The line's text for the figures after `elapsed`. It goes without the program's name, so it
// stays within 80 columns, where a terminal would wrap it and \r could not rewrite it.
std::string ProgressText(const ProgressFigures& figures, std::chrono::milliseconds elapsed);

class CommandProgress {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kRedrawEvery{100};

    CommandProgress(std::FILE* err, bool shown, Clock clock = std::chrono::steady_clock::now);
    CommandProgress(const CommandProgress&) = delete;
    CommandProgress& operator=(const CommandProgress&) = delete;

    bool shown() const { return m_shown; }

    void SetTotal(std::size_t files);
    // One more file done; blocks: found so far in all; bytes: the text read from it.
    void FileDone(std::uint64_t blocks, std::uint64_t bytes);
    // The reading is done and what only the end knows is being written: said at once, and
    // shown until Finish.
    void Writing(std::string_view what);
    // A message on its own line ("tallistro-extract: MESSAGE"), never mixed with the line.
    void Say(std::string_view message);
    // Clears the line for good.
    void Finish();

private:
    void Draw(const std::string& text);
    void Clear();

    std::FILE* m_err;
    bool m_shown;
    Clock m_clock;
    std::chrono::steady_clock::time_point m_start;
    std::optional<std::chrono::steady_clock::time_point> m_lastDraw;
    ProgressFigures m_figures;
    std::string m_text;             // the line last drawn
    std::size_t m_drawnLength = 0;  // characters of the line on screen; 0 when none is
    bool m_finished = false;
};

}  // namespace tallistro
