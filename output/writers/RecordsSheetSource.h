#pragma once
// The workbook's "Records" sheet, whatever holds the records (the result list's blocks, a
// merge's records): the columns of the CSV (file, line, block, name, street, city, state, zip,
// zip4, flags, text, and count and also when the places of removed copies are known), line, block
// and count as numbers, every other cell text. The also cell lists the first few places and
// says how many more there are, so it stays within what a cell holds; every place is on the
// "Copies" sheet (CopiesListSource). A subclass gives the field cells.
//
// Cells are the record's plain texts (no CSV quoting, no apostrophe: a workbook writes them
// as text cells, which never run). The block's lines share one cell, joined by LF.

#include <string>

#include "ListSource.h"
#include "RecordCopies.h"

namespace tallistro {

// Places named in an also cell before "… and N more".
inline constexpr std::size_t kAlsoCellPlaces = 5;

class RecordsSheetSource : public ListSource {
public:
    static constexpr int kFieldColumns = 11;  // file … text

    // copies: where each record's removed copies were, or null when not known.
    explicit RecordsSheetSource(const RecordCopies* copies) : m_copies(copies) {}

    int ColumnCount() const final { return m_copies ? kFieldColumns + 2 : kFieldColumns; }
    std::string HeaderText(int column) const final;
    std::string_view CellText(std::size_t row, int column) const final;
    bool IsChecked(std::size_t) const final { return true; }
    SheetColumn SheetColumnOf(int column) const final;

protected:
    // The record's field cell, column < kFieldColumns; valid until another cell is asked for.
    virtual std::string_view FieldText(std::size_t row, int column) const = 0;

private:
    const RecordCopies* m_copies;
    mutable std::string m_cell;  // the count or also cell in hand
};

}  // namespace tallistro
