#include "WorkbookExport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
    Workbook(const std::string& file, const std::string& path, const ListSource& list)
        : m_path(path), m_list(list), m_workFolder(FolderOf(file)) {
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

    // Starts a sheet with column widths and the header row.
    bool NewSheet(const std::vector<double>& widths, std::string& error) {
        const std::string name =
            m_sheets == 0 ? std::string(contract::kResultsTitle)
                          : contract::kResultsTitle + (" (" + std::to_string(m_sheets + 1) + ")");
        m_sheet = workbook_add_worksheet(m_book, name.c_str());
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
        for (int k = 0; k < m_list.ColumnCount(); ++k) {
            header.push_back(m_list.HeaderText(k));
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

    bool SheetFull() const { return m_row > kSheetDataRows; }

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
    const ListSource& m_list;
    std::string m_workFolder;
    lxw_workbook* m_book = nullptr;
    std::vector<lxw_worksheet*> m_allSheets;
    lxw_worksheet* m_sheet = nullptr;
    lxw_row_t m_row = 0;
    std::size_t m_sheets = 0;
    std::size_t m_splitCells = 0;
};

}  // namespace

bool WriteWorkbook(const ListSource& list, const std::string& path, ExportProgress* progress,
                   WorkbookReport& report, std::string& error) {
    auto stopped = [progress, &path, &error] {
        if (StopRequested(progress)) {
            error = path + ": stopped";
            return true;
        }
        return false;
    };
    // Constant-memory sheets are written row by row, so the widths come first.
    std::vector<double> widths;
    for (std::size_t longest : MeasureColumnWidths(list, true, stopped)) {
        widths.push_back(std::min(kMaxColumnWidth, static_cast<double>(longest) + 1));
    }
    if (stopped()) {
        return false;
    }

    // Written beside the target and renamed over it when complete, so a failed export
    // never damages an existing file.
    AtomicFile file(StopOf(progress));
    if (!file.Open(path, error, AtomicFile::Fill::ByName)) {
        return false;
    }
    Workbook book(file.TemporaryPath(), path, list);
    if (!book.ok()) {
        error = path + ": cannot create the workbook";
        return false;
    }
    if (!book.NewSheet(widths, error)) {
        return false;
    }
    std::vector<std::string> cells;
    const std::size_t rows = list.RowCount();
    for (std::size_t r = 0; r < rows; ++r) {
        if ((r & 0xFFF) == 0) {
            if (stopped()) {
                return false;
            }
            if (progress) {
                progress->SetPosition(static_cast<double>(r) / static_cast<double>(rows) * 100.0);
            }
        }
        if (book.SheetFull() && !book.NewSheet(widths, error)) {
            return false;
        }
        cells.clear();
        if (list.IsChecked(r)) {
            for (int k = 0; k < list.ColumnCount(); ++k) {
                const std::string_view text = list.CellText(r, k);
                cells.push_back(k == 0 ? std::string(text) : WithoutEquals(text));
            }
        }
        if (!book.WriteRow(cells, error)) {
            return false;
        }
    }
    report.sheets = book.sheets();
    report.splitCells = book.splitCells();
    // Putting the parts together takes a while and cannot be interrupted; a stop during it
    // still keeps the result from replacing anything (see AtomicFile).
    return !stopped() && book.Close(error) && file.Commit(error);
}

}  // namespace tallistro
