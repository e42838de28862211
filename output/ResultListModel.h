#pragma once
// The result list: every line the runs produced since it was last cleared, one per row.
// Rows live in compact batches (text plus offsets, see ResultRows), so millions of rows cost
// little more than their text; QStrings are made only for the rows a view asks for. Batches
// are immutable and shared, so a snapshot for an export costs a pointer per batch.
// UI thread only.
//
// Every row reads as checked: the list shows no check boxes, and the outputs take checked rows.
//
// The list's block figures (the Summary's) are counted when asked for, from the batches not
// counted yet: a run's appends cost nothing (the window's thread delivers every file, so a
// count there would slow the run), a second look counts only what came since, and a
// replaced or cleared list starts the count again.

#include <QAbstractListModel>
#include <string_view>

#include "ListSource.h"
#include "ResultRows.h"
#include "RowArena.h"
#include "SummaryCounter.h"

namespace tallistro {

class ResultListModel final : public QAbstractListModel, public ListSource {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetHeaderText(const QString& text);
    QString Header() const { return m_header; }
    void AppendRow(std::string_view text);
    void AppendRows(RowArena&& rows);                        // one insertion for the whole batch
    void AppendRows(std::vector<RowArena>&& batches);        // one insertion for all of them
    void AppendRows(std::vector<SharedRowBatch>&& batches);  // shared as they are, not copied
    void Clear();  // a snapshot taken before keeps its rows
    // Rows found by the wider rule have come or will come: see ResultRows::FieldRule.
    void MarkFoundByWideRule();
    // The whole list at once (after blocks were removed); views are reset.
    void ReplaceRows(ResultRows rows);
    // The record of the block holding the row; no lines when the row has no known source.
    BlockRecordView RecordOfRow(std::size_t row) const;

    // The figures of the blocks held now (the files' counts are not the list's: zero).
    const RunSummary& BlockSummary() const;

    // The rows as they are now, for a writer on another thread (see ResultRows).
    ResultRowsSnapshot Snapshot() const { return m_rows; }

    std::size_t Count() const { return m_rows.size(); }
    std::string_view Text(std::size_t row) const { return m_rows.Row(row); }

    // The outputs' view: one column, every row checked.
    int ColumnCount() const override { return 1; }
    std::string HeaderText(int) const override { return m_header.toStdString(); }
    std::size_t RowCount() const override { return m_rows.size(); }
    std::string_view CellText(std::size_t row, int) const override { return m_rows.Row(row); }
    bool IsChecked(std::size_t) const override { return true; }
    std::size_t MemoryBytes() const { return m_rows.CapacityBytes(); }

private:
    // Forgets the count: the next BlockSummary counts every block, by the list's field rule.
    void ForgetCount();

    ResultRows m_rows;
    // The blocks of m_rows's first m_countedBatches batches, by m_rows.FieldRule(); brought
    // up to date by BlockSummary, hence mutable (UI thread only, as is the whole model).
    mutable SummaryCounter m_blocks;
    mutable std::size_t m_countedBatches = 0;
    QString m_header;
};

}  // namespace tallistro
