#include "WorkbookExport.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "AtomicFile.h"
#include "ExternalContract.h"
#include "ListSource.h"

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

// A whole number as a number column holds it; anything else stays text.
bool ReadNumber(std::string_view text, std::uint64_t& number) {
    const char* const end = text.data() + text.size();
    const auto read = std::from_chars(text.data(), end, number);
    return !text.empty() && read.ec == std::errc() && read.ptr == end;
}

// How a list's sheets look: column widths and kinds, and whether the header is frozen and
// filtered (the record sheets).
struct SheetLayout {
    std::vector<double> widths;
    std::vector<SheetColumn> columns;
    bool filtered = false;
};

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
    // column widths and the header row. A record sheet (filtered) freezes its header and
    // filters its columns over its dataRows rows.
    bool NewSheet(const ListSource& list, const std::string& name, const SheetLayout& layout,
                  std::size_t dataRows, std::string& error) {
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
        m_columns = layout.columns;
        for (std::size_t c = 0; c < layout.widths.size(); ++c) {
            const auto column = static_cast<lxw_col_t>(c);
            worksheet_set_column(m_sheet, column, column, layout.widths[c], nullptr);
        }
        if (layout.filtered && list.ColumnCount() > 0) {
            worksheet_freeze_panes(m_sheet, 1, 0);
            worksheet_autofilter(m_sheet, 0, 0, static_cast<lxw_row_t>(dataRows),
                                 static_cast<lxw_col_t>(list.ColumnCount() - 1));
        }
        std::vector<std::string> header;
        header.reserve(static_cast<std::size_t>(std::max(0, list.ColumnCount())));
        for (int k = 0; k < list.ColumnCount(); ++k) {
            header.push_back(list.HeaderText(k));
        }
        return WriteRow(header, error);
    }

    // Writes the texts as the next row (an empty list leaves the row empty). A cell of a
    // number column that reads as a whole number is a number cell; a text longer than a cell
    // holds continues in the cells after the row's last column, so no column is shifted.
    bool WriteRow(const std::vector<std::string>& cells, std::string& error) {
        auto spill = static_cast<lxw_col_t>(cells.size());
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const auto column = static_cast<lxw_col_t>(c);
            std::uint64_t number = 0;
            if (c < m_columns.size() && m_columns[c].number && ReadNumber(cells[c], number)) {
                if (!Check(worksheet_write_number(m_sheet, m_row, column,
                                                  static_cast<double>(number), nullptr),
                           error)) {
                    return false;
                }
                continue;
            }
            std::string_view rest = cells[c];
            for (lxw_col_t at = column; !rest.empty();) {
                const std::size_t bytes = PrefixBytes(rest, kCellCharacters);
                if (bytes < rest.size()) {
                    ++m_splitCells;
                }
                const std::string piece = CellString(rest.substr(0, bytes));
                if (!piece.empty() &&
                    !Check(worksheet_write_string(m_sheet, m_row, at, piece.c_str(), nullptr),
                           error)) {
                    return false;
                }
                rest.remove_prefix(bytes);
                at = spill;
                if (!rest.empty()) {
                    ++spill;
                }
            }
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
    bool Check(lxw_error status, std::string& error) const {
        if (status != LXW_NO_ERROR) {
            error = m_path + ": " + lxw_strerror(status);
            return false;
        }
        return true;
    }

    std::string m_path;
    std::string m_workFolder;
    lxw_workbook* m_book = nullptr;
    std::vector<lxw_worksheet*> m_allSheets;
    lxw_worksheet* m_sheet = nullptr;
    std::vector<SheetColumn> m_columns;  // of the sheet being written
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
                 const SheetLayout& layout, const std::function<bool(double)>& stoppedAt,
                 std::size_t sheetDataRows, std::string& error) {
    const std::size_t rows = list.RowCount();
    const auto sheetRows = [&](std::size_t from) { return std::min(rows - from, sheetDataRows); };
    if (!book.NewSheet(list, name, layout, sheetRows(0), error)) {
        return false;
    }
    std::vector<std::string> cells;
    for (std::size_t r = 0; r < rows; ++r) {
        if ((r & 0xFFF) == 0 && stoppedAt(static_cast<double>(r) /
                                          static_cast<double>(std::max<std::size_t>(rows, 1)))) {
            return false;
        }
        if (book.SheetFull() && !book.NewSheet(list, name, layout, sheetRows(r), error)) {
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

// Characters in the longest line of a cell (a block's lines share one).
std::size_t LongestLine(std::string_view text) {
    std::size_t longest = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        longest = std::max(longest, CharacterCount(text.substr(0, end)));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return longest;
}

SheetLayout LayoutOf(const ListSource& list, bool filtered, const std::function<bool()>& stopped) {
    SheetLayout layout;
    layout.filtered = filtered;
    for (int k = 0; k < list.ColumnCount(); ++k) {
        const SheetColumn column = list.SheetColumnOf(k);
        std::size_t longest = CharacterCount(list.HeaderText(k));
        for (std::size_t r = 0; r < list.RowCount() && longest < column.widest; ++r) {
            if ((r & 0xFFF) == 0 && stopped()) {
                return layout;
            }
            longest = std::max(longest, LongestLine(list.CellText(r, k)));
        }
        layout.columns.push_back(column);
        layout.widths.push_back(std::min({kMaxColumnWidth, static_cast<double>(column.widest),
                                          static_cast<double>(longest) + 1}));
    }
    return layout;
}

}  // namespace

bool WriteWorkbook(const ListSource& list, const std::string& path, ExportProgress* progress,
                   WorkbookReport& report, std::string& error, const ListSource* records,
                   const ListSource* copies, std::size_t sheetDataRows) {
    auto stopped = [progress, &path, &error] {
        if (StopRequested(progress)) {
            error = path + ": stopped";
            return true;
        }
        return false;
    };
    if (records == nullptr) {
        copies = nullptr;
    }
    // Constant-memory sheets are written row by row, so the widths come first.
    const SheetLayout layout = LayoutOf(list, false, stopped);
    const SheetLayout recordLayout = records ? LayoutOf(*records, true, stopped) : SheetLayout{};
    const SheetLayout copyLayout = copies ? LayoutOf(*copies, true, stopped) : SheetLayout{};
    if (stopped()) {
        return false;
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
    // Progress: the results, then the records and their copies, in proportion to their rows.
    const auto rowsOf = [](const ListSource* sheet) {
        return static_cast<double>(sheet ? sheet->RowCount() : 0);
    };
    const double total = rowsOf(&list) + rowsOf(records) + rowsOf(copies) + 1;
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
    if (!WriteSheets(book, list, std::string(contract::kResultsTitle), true, layout,
                     stoppedAt(0, rowsOf(&list)), sheetDataRows, error)) {
        return false;
    }
    report.sheets = book.sheets();
    if (records != nullptr &&
        !WriteSheets(book, *records, "Records", false, recordLayout,
                     stoppedAt(rowsOf(&list), rowsOf(records)), sheetDataRows, error)) {
        return false;
    }
    report.recordSheets = book.sheets() - report.sheets;
    if (copies != nullptr &&
        !WriteSheets(book, *copies, "Copies", false, copyLayout,
                     stoppedAt(rowsOf(&list) + rowsOf(records), rowsOf(copies)), sheetDataRows,
                     error)) {
        return false;
    }
    report.copySheets = book.sheets() - report.sheets - report.recordSheets;
    report.splitCells = book.splitCells();
    // Putting the parts together takes a while and cannot be interrupted; a stop during it
    // still keeps the result from replacing anything (see AtomicFile).
    return !stopped() && book.Close(error) && file.Commit(error);
}

}  // namespace tallistro
