#include "CommandProgress.h"

#include <unistd.h>

#include "CommandMessages.h"
#include "TextDecoder.h"

namespace tallistro {

namespace {

// 1234567 as "1,234,567".
std::string Grouped(std::uint64_t value) {
    std::string digits = std::to_string(value);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, 1, ',');
    }
    return digits;
}

// "m:ss", or "h:mm:ss" from an hour on.
std::string Duration(std::chrono::seconds time) {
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
    return isTerminal(err);
}

std::string ProgressText(const ProgressFigures& figures, std::chrono::milliseconds elapsed) {
    std::string text = Grouped(figures.filesDone);
    if (figures.filesTotal) {
        text += "/" + Grouped(*figures.filesTotal);
    }
    text += " files, " + Grouped(figures.blocks) + " blocks";
    const double seconds = static_cast<double>(elapsed.count()) / 1000.0;
    if (seconds > 0) {
        char rate[32];
        std::snprintf(rate, sizeof rate, ", %.1f MB/s",
                      static_cast<double>(figures.bytes) / 1e6 / seconds);
        text += rate;
    }
    text += ", " + Duration(std::chrono::duration_cast<std::chrono::seconds>(elapsed));
    if (figures.filesTotal && figures.filesDone > 0 && figures.filesDone < *figures.filesTotal) {
        // The files left at the pace of those done.
        const auto left = std::chrono::milliseconds(
            static_cast<long long>(static_cast<double>(elapsed.count()) *
                                   static_cast<double>(*figures.filesTotal - figures.filesDone) /
                                   static_cast<double>(figures.filesDone)));
        text +=
            ", about " + Duration(std::chrono::duration_cast<std::chrono::seconds>(left)) + " left";
    }
    return text;
}

CommandProgress::CommandProgress(std::FILE* err, bool shown, Clock clock)
    : m_err(err), m_shown(shown), m_clock(std::move(clock)) {
    if (m_shown) {
        m_start = m_clock();
    }
}

void CommandProgress::SetTotal(std::size_t files) {
    m_figures.filesTotal = files;
}

void CommandProgress::FileDone(std::uint64_t blocks, std::uint64_t bytes) {
    if (!m_shown) {
        return;
    }
    ++m_figures.filesDone;
    m_figures.blocks = blocks;
    m_figures.bytes += bytes;
    const auto now = m_clock();
    if (m_lastDraw && now - *m_lastDraw < kRedrawEvery) {
        return;
    }
    m_lastDraw = now;
    Draw(ProgressText(m_figures,
                      std::chrono::duration_cast<std::chrono::milliseconds>(now - m_start)));
}

void CommandProgress::Writing(std::string_view what) {
    if (!m_shown) {
        return;
    }
    m_lastDraw = m_clock();
    m_finished = false;
    Draw(Grouped(m_figures.filesDone) + " files read; writing " + std::string(what) +
         "\xE2\x80\xA6");
    m_finished = true;  // no file redraws over it
}

void CommandProgress::Say(std::string_view message) {
    const bool drawn = m_drawnLength != 0;
    Clear();
    PrintError(m_err, message);
    if (drawn) {
        const bool finished = m_finished;
        m_finished = false;
        Draw(m_text);
        m_finished = finished;
    }
}

void CommandProgress::Finish() {
    Clear();
    m_finished = true;
}

void CommandProgress::Draw(const std::string& text) {
    if (m_finished) {
        return;
    }
    m_text = text;
    std::string line = "\r" + text;
    const std::size_t length = CountCharacters(text);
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
    std::fprintf(m_err, "\r%*s\r", static_cast<int>(m_drawnLength), "");
    std::fflush(m_err);
    m_drawnLength = 0;
}

}  // namespace tallistro
