#include "WorkbookExport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "AtomicFile.h"
#include "ColumnWidths.h"
#include "ExternalContract.h"

namespace tallistro {

namespace {

// The widest a column can be made.
constexpr double kMaxColumnWidth = 255;

std::string WithoutEquals(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(out),
                 [](char c) { return c != '='; });
    return out;
}

// NUL cannot travel in a cell's text; it becomes U+FFFD like any other unreadable byte.
std::string CellString(std::string_view text) {
    std::string out(text);
    std::size_t at = 0;
    while ((at = out.find('\0', at)) != std::string::npos) {
        out.replace(at, 1, "\xEF\xBF\xBD");
        at += 3;
    }
    return out;
}

// Byte length of the first `characters` characters of UTF-8 text.
std::size_t PrefixBytes(std::string_view text, std::size_t characters) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == characters) {
                return i;
            }
            ++seen;
        }
    }
    return text.size();
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

class Workbook {
public:
    // m_path names the file for messages; the bytes go to `file`. The library's working
    // files go beside `file`, so they share its room and permissions.
    Workbook(const std::string& file, const std::string& path, std::size_t sheetDataRows)
        : m_path(path), m_workFolder(FolderOf(file)), m_sheetDataRows(sheetDataRows) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE;
        options.tmpdir = m_workFolder.data();
        m_book = workbook_new_opt(file.c_str(), &options);
    }
    ~Workbook() {
        if (m_book) {
            lxw_workbook_free(m_book);  // only after a failure or a stop: nothing is assembled
        }
    }

    bool ok() const { return m_book != nullptr; }

    // Starts a sheet of the list (the first one named `name`, the next "name (2)"…) with
    // column widths and the header row.
    bool NewSheet(const ListSource& list, const std::string& name,
                  const std::vector<double>& widths, std::string& error) {
        m_namedSheets = name == m_sheetName ? m_namedSheets + 1 : 1;
        m_sheetName = name;
        const std::string sheetName =
            m_namedSheets == 1 ? name : name + " (" + std::to_string(m_namedSheets) + ")";
        m_sheet = workbook_add_worksheet(m_book, sheetName.c_str());
        ++m_sheets;
        m_row = 0;
        if (!m_sheet) {
            error = m_path + ": cannot add a sheet";
            return false;
        }
        if (m_sheet->optimize_tmpfile == nullptr) {
            error = m_path + ": cannot create the workbook's working file in " + m_workFolder;
            return false;
        }
        m_allSheets.push_back(m_sheet);
        for (std::size_t c = 0; c < widths.size(); ++c) {
            const auto column = static_cast<lxw_col_t>(c);
            worksheet_set_column(m_sheet, column, column, widths[c], nullptr);
        }
        std::vector<std::string> header;
        header.reserve(static_cast<std::size_t>(std::max(0, list.ColumnCount())));
        for (int k = 0; k < list.ColumnCount(); ++k) {
            header.push_back(list.HeaderText(k));
        }
        return WriteRow(header, error);
    }

    // Writes the texts as the next row (an empty list leaves the row empty).
    bool WriteRow(const std::vector<std::string>& cells, std::string& error) {
        lxw_col_t column = 0;
        for (const std::string& cell : cells) {
            std::string_view rest = cell;
            do {
                const std::size_t bytes = PrefixBytes(rest, kCellCharacters);
                if (bytes < rest.size()) {
                    ++m_splitCells;
                }
                const std::string piece = CellString(rest.substr(0, bytes));
                if (!piece.empty()) {
                    const lxw_error status =
                        worksheet_write_string(m_sheet, m_row, column, piece.c_str(), nullptr);
                    if (status != LXW_NO_ERROR) {
                        error = m_path + ": " + lxw_strerror(status);
                        return false;
                    }
                }
                ++column;
                rest.remove_prefix(bytes);
            } while (!rest.empty());
        }
        ++m_row;
        return true;
    }

    bool SheetFull() const { return m_row > m_sheetDataRows; }

    bool Close(std::string& error) {
        // The library writes row data to its working files without checking; a full disk
        // would leave a sheet cut short inside a workbook that looks complete. Write out
        // each sheet's last row and check the files before the workbook is assembled.
        for (lxw_worksheet* sheet : m_allSheets) {
            lxw_worksheet_write_single_row(sheet);
            errno = 0;
            const bool flushed = std::fflush(sheet->optimize_tmpfile) == 0;
            if (!flushed || std::ferror(sheet->optimize_tmpfile) != 0) {
                const int reason = errno;
                error = m_path + ": cannot write the workbook's working file in " + m_workFolder +
                        (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string());
                return false;
            }
        }
        const lxw_error status = workbook_close(m_book);
        m_book = nullptr;
        if (status != LXW_NO_ERROR) {
            error = m_path + ": " + lxw_strerror(status);
            return false;
        }
        return true;
    }

    std::size_t sheets() const { return m_sheets; }
    std::size_t splitCells() const { return m_splitCells; }

private:
    std::string m_path;
    std::string m_workFolder;
    lxw_workbook* m_book = nullptr;
    std::vector<lxw_worksheet*> m_allSheets;
    lxw_worksheet* m_sheet = nullptr;
    lxw_row_t m_row = 0;
    std::size_t m_sheetDataRows;
    std::size_t m_sheets = 0;
    std::string m_sheetName;        // of the sheets being written
    std::size_t m_namedSheets = 0;  // sheets of that name so far
    std::size_t m_splitCells = 0;
};

// Writes the list's rows on sheets named `name`, a new one whenever one is full. For the
// results, "=" is removed from the second column on, as the window's sheet always had it.
bool WriteSheets(Workbook& book, const ListSource& list, const std::string& name, bool removeEquals,
                 const std::vector<double>& widths, const std::function<bool(double)>& stoppedAt,
                 std::string& error) {
    if (!book.NewSheet(list, name, widths, error)) {
        return false;
    }
    std::vector<std::string> cells;
    const std::size_t rows = list.RowCount();
    for (std::size_t r = 0; r < rows; ++r) {
        if ((r & 0xFFF) == 0 && stoppedAt(static_cast<double>(r) /
                                          static_cast<double>(std::max<std::size_t>(rows, 1)))) {
            return false;
        }
        if (book.SheetFull() && !book.NewSheet(list, name, widths, error)) {
            return false;
        }
        cells.clear();
        if (list.IsChecked(r)) {
            for (int k = 0; k < list.ColumnCount(); ++k) {
                const std::string_view text = list.CellText(r, k);
                cells.push_back(k == 0 || !removeEquals ? std::string(text) : WithoutEquals(text));
            }
        }
        if (!book.WriteRow(cells, error)) {
            return false;
        }
    }
    return true;
}

std::vector<double> SheetWidths(const ListSource& list, const std::function<bool()>& stopped) {
    std::vector<double> widths;
    for (std::size_t longest : MeasureColumnWidths(list, true, stopped)) {
        widths.push_back(std::min(kMaxColumnWidth, static_cast<double>(longest) + 1));
    }
    return widths;
}

}  // namespace

bool WriteWorkbook(const ListSource& list, const std::string& path, ExportProgress* progress,
                   WorkbookReport& report, std::string& error, const ListSource* records,
                   std::size_t sheetDataRows) {
    auto stopped = [progress, &path, &error] {
        if (StopRequested(progress)) {
            error = path + ": stopped";
            return true;
        }
        return false;
    };
    // Constant-memory sheets are written row by row, so the widths come first.
    const std::vector<double> widths = SheetWidths(list, stopped);
    if (stopped()) {
        return false;
    }
    std::vector<double> recordWidths;
    if (records != nullptr) {
        recordWidths = SheetWidths(*records, stopped);
        if (stopped()) {
            return false;
        }
    }

    // Written beside the target and renamed over it when complete, so a failed export
    // never damages an existing file.
    AtomicFile file(StopOf(progress));
    if (!file.Open(path, error, AtomicFile::Fill::ByName)) {
        return false;
    }
    Workbook book(file.TemporaryPath(), path, sheetDataRows);
    if (!book.ok()) {
        error = path + ": cannot create the workbook";
        return false;
    }
    // Progress: the results, then the records, in proportion to their rows.
    const double total =
        static_cast<double>(list.RowCount() + (records ? records->RowCount() : 0)) + 1;
    const auto stoppedAt = [&](double start, double share) {
        return [&, start, share](double done) {
            if (stopped()) {
                return true;
            }
            if (progress) {
                progress->SetPosition((start + done * share) / total * 100.0);
            }
            return false;
        };
    };
    const auto resultRows = static_cast<double>(list.RowCount());
    if (!WriteSheets(book, list, std::string(contract::kResultsTitle), true, widths,
                     stoppedAt(0, resultRows), error)) {
        return false;
    }
    report.sheets = book.sheets();
    if (records != nullptr &&
        !WriteSheets(book, *records, "Records", false, recordWidths,
                     stoppedAt(resultRows, static_cast<double>(records->RowCount())), error)) {
        return false;
    }
    report.recordSheets = book.sheets() - report.sheets;
    report.splitCells = book.splitCells();
    // Putting the parts together takes a while and cannot be interrupted; a stop during it
    // still keeps the result from replacing anything (see AtomicFile).
    return !stopped() && book.Close(error) && file.Commit(error);
}

}  // namespace tallistro
