/*
 * Writes a list as a column-aligned text file. It measures column widths over all rows, headers
 * included, then opens an AtomicFile tied to the progress's stop and writes the header and then
 * each checked row. Output is buffered and written in chunks of about 1 MiB, and the file replaces
 * the target only at Commit. All progress goes through Bar, which ignores calls when no progress
 * is given. Every failure or stop returns the bar to position 0 with the idle text.
 */
#include "AlignedTextExport.h"

#include <algorithm>
#include <vector>

#include "AtomicFile.h"
#include "ColumnWidths.h"

namespace tallistro {

namespace {

constexpr std::size_t kFlushBytes = 1 << 20;
constexpr char kIdleText[] = "Progress Bar";

// Pads by characters, not bytes: "Zürich" is 7 bytes but 6 characters, so at width 8 it gets 2
// spaces. A cell at or over the width gets no padding but still gets its tab.
void AppendPadded(std::string& line, std::string_view text, std::size_t width) {
    line.append(text);
    const std::size_t length = CharacterCount(text);
    if (length < width) {
        line.append(width - length, ' ');
    }
    line.push_back('\t');
}

// Progress calls that do nothing without a bar.
class Bar {
public:
    explicit Bar(ExportProgress* progress) : m_progress(progress) {}
    void Set(double position, const std::string& text) {
        if (m_progress) {
            m_progress->SetPosition(position);
            m_progress->SetText(text);
        }
    }
    void Position(double position) {
        if (m_progress) {
            m_progress->SetPosition(position);
        }
    }
    void Text(const std::string& text) {
        if (m_progress) {
            m_progress->SetText(text);
        }
    }
    bool Stopped() const { return StopRequested(m_progress); }
    void Idle() {
        Position(0);
        Text(kIdleText);
    }

private:
    ExportProgress* m_progress;
};

}  // namespace

// Only '/' counts as a separator, so a path written with backslashes comes back whole.
std::string GetFileName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool SaveAlignedText(const ListSource& list, const std::string& path, ExportProgress* progress,
                     std::string& error) {
    Bar bar(progress);
    // Sets the error and idles the bar when a stop is seen. It is asked after measuring, every
    // 4096 rows and before the commit.
    auto stopped = [&] {
        if (!bar.Stopped()) {
            return false;
        }
        error = path + ": stopped";
        bar.Idle();
        return true;
    };
    const std::string writing = "Writing file: " + GetFileName(path);
    bar.Set(1, writing);

    // Measuring may end early on a stop and leave the widths incomplete, so the stop is checked
    // before the widths are used.
    const std::vector<std::size_t> widths =
        MeasureColumnWidths(list, true, [&bar] { return bar.Stopped(); });
    if (stopped()) {
        return false;
    }
    bar.Set(10, writing);

    AtomicFile file(StopOf(progress));
    if (!file.Open(path, error)) {
        bar.Idle();
        return false;
    }
    std::string buffer;
    // The reserve has headroom above the flush threshold, so the row that crosses it usually fits
    // without reallocating.
    buffer.reserve(kFlushBytes + 4096);
    const int columns = static_cast<int>(widths.size());
    for (int k = 0; k < columns; ++k) {
        AppendPadded(buffer, list.HeaderText(k), widths[static_cast<std::size_t>(k)]);
    }
    buffer.append("\r\n");
    bar.Set(20, writing);

    const std::size_t rows = list.RowCount();
    for (std::size_t r = 0; r < rows; ++r) {
        // The stop is checked every 4096 rows, from row 0, before the checked test, so unchecked
        // rows also count toward it.
        if ((r & 0xFFF) == 0 && stopped()) {
            return false;
        }
        if (!list.IsChecked(r)) {
            continue;
        }
        for (int k = 0; k < columns && k < list.ColumnCount(); ++k) {
            AppendPadded(buffer, list.CellText(r, k), widths[static_cast<std::size_t>(k)]);
        }
        const std::size_t number = r + 1;
        // With 10000 rows the lead is 5, so row 5000 sets the bar to 50.05. The bar moves only on
        // checked rows.
        const std::size_t lead = rows / 2000;  // whole rows: the bar runs a little ahead
        bar.Position(static_cast<double>(number + lead) / static_cast<double>(rows) * 100.0);
        // The count text changes only when the 1000th, 2000th, … row is itself checked.
        if (number % 1000 == 0) {
            bar.Text(writing + " (" + std::to_string(number) + ")");
        }
        buffer.append("\r\n");
        if (buffer.size() >= kFlushBytes) {
            if (!file.Write(buffer, error)) {
                bar.Idle();
                return false;
            }
            buffer.clear();
        }
    }
    // Writes whatever is left in the buffer, which may be only the header or nothing.
    if (!file.Write(buffer, error)) {
        bar.Idle();
        return false;
    }
    // The file is complete only once it has replaced the target; "Done." comes after that.
    if (stopped() || !file.Commit(error)) {
        bar.Idle();
        return false;
    }
    bar.Position(100);
    bar.Text("Done.");
    bar.Idle();
    return true;
}

}  // namespace tallistro
