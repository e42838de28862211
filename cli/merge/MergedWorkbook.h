#pragma once
// The records a merge keeps, gathered for --xlsx: the "Results" sheet's rows (each record's
// lines, then an empty row), the "Records" sheet's field cells (file, line, block, city,
// state, zip, zip4, flags, text) and, under --unique, the places of the copies merged into
// each (count, also and the "Copies" sheet), as the command's own workbook has them. Rows and
// cells are held back to back, as the command holds its kept rows.

#include <optional>
#include <string>
#include <vector>

#include "RecordCopies.h"
#include "RecordsSheetSource.h"
#include "RowArena.h"
#include "ShardRecord.h"
#include "WorkbookExport.h"

namespace tallistro {

class MergedWorkbook {
public:
    // A kept record, in the order of the merged output.
    void Add(const ShardRecord& record);
    // --unique, once every record is added: the other places of each kept record, in order
    // ("file:line", as the shards' also holds them).
    void AddPlaces(const std::vector<DuplicatePlaces>& places);
    // Writes the workbook, once, at the end (the rows move into it). False, with the
    // reason, when it could not be written.
    bool Write(const std::string& path, WorkbookReport& report, std::string& error);

private:
    class Records final : public RecordsSheetSource {
    public:
        Records(const RowArena& cells, const RecordCopies* copies)
            : RecordsSheetSource(copies), m_cells(cells) {}
        std::size_t RowCount() const override { return m_cells.size() / kColumns; }

    protected:
        std::string_view FieldText(std::size_t row, int column) const override {
            return m_cells.Row(row * kColumns + static_cast<std::size_t>(column));
        }

    private:
        const RowArena& m_cells;
    };
    static constexpr int kColumns = RecordsSheetSource::kFieldColumns;

    RowArena m_rows;
    RowArena m_cells;  // kColumns a record
    std::string m_scratch;
    std::optional<RecordCopies> m_copies;  // under --unique
};

}  // namespace tallistro
