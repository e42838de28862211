/*
 * A Qt list model over ResultRows, in which rows become QStrings only when a view asks for them.
 * Every append funnels into the shared-batch overload, which sends one insertion signal for all
 * its non-empty batches. Clear and ReplaceRows reset the views and the block count together.
 * BlockSummary counts lazily: m_countedBatches marks how many batches m_blocks already holds, so
 * each call adds only the batches appended since. ForgetCount drops back to zero whenever the rows
 * or their field rule change.
 */
#include "ResultListModel.h"

#include <climits>

namespace tallistro {

int ResultListModel::rowCount(const QModelIndex& parent) const {
    // A view addresses rows with int; beyond that the list still holds and writes them all.
    return parent.isValid() ? 0 : static_cast<int>(std::min<std::size_t>(m_rows.size(), INT_MAX));
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const std::size_t rowIndex = static_cast<std::size_t>(index.row());
    const std::string_view row = m_rows.Row(rowIndex);
    QString text = QString::fromUtf8(row.data(), static_cast<qsizetype>(row.size()));
    // The tooltip adds the source file and line only for rows whose record has lines, that is,
    // rows with a known source.
    if (role == Qt::ToolTipRole && !row.empty()) {
        const BlockRecordView record = m_rows.RecordOfRow(rowIndex);
        if (!record.lines.empty()) {
            text +=
                QStringLiteral("\n") +
                QString::fromUtf8(record.file.data(), static_cast<qsizetype>(record.file.size())) +
                QStringLiteral(", line ") + QString::number(record.line);
        }
    }
    return text;
}

BlockRecordView ResultListModel::RecordOfRow(std::size_t row) const {
    return row < m_rows.size() ? m_rows.RecordOfRow(row) : BlockRecordView{};
}

void ResultListModel::ReplaceRows(ResultRows rows) {
    beginResetModel();
    m_rows = std::move(rows);
    ForgetCount();
    endResetModel();
}

void ResultListModel::MarkFoundByWideRule() {
    m_rows.MarkFoundByWideRule();
    // Counts made under the same rule stay valid, so nothing is forgotten when the rule did not
    // change.
    if (!(m_blocks.rule() == m_rows.FieldRule())) {
        ForgetCount();  // the records held are read by the wider rule from now on
    }
}

const RunSummary& ResultListModel::BlockSummary() const {
    const std::size_t first = m_countedBatches;
    // Example: with 3 batches counted and 5 held, Add gets 2 and maps its indexes 0 and 1 to
    // batches 3 and 4.
    m_blocks.Add(
        m_rows.BatchCount() - first,
        [&](std::size_t index) -> const RowArena& { return *m_rows.Batch(first + index); },
        &WorkerPool::Shared());
    m_countedBatches = m_rows.BatchCount();
    return m_blocks.summary();
}

void ResultListModel::ForgetCount() {
    m_blocks = SummaryCounter(m_rows.FieldRule());
    m_countedBatches = 0;
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return m_header;
    }
    return {};
}

void ResultListModel::SetHeaderText(const QString& text) {
    m_header = text;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void ResultListModel::AppendRow(std::string_view text) {
    RowArena row;
    row.AppendRow(text);
    AppendRows(std::move(row));
}

void ResultListModel::AppendRows(RowArena&& rows) {
    std::vector<RowArena> batches;
    batches.push_back(std::move(rows));
    AppendRows(std::move(batches));
}

void ResultListModel::AppendRows(std::vector<RowArena>&& batches) {
    std::vector<SharedRowBatch> shared;
    shared.reserve(batches.size());
    for (RowArena& batch : batches) {
        // Empty batches are dropped before sharing, so they cost no allocation.
        if (!batch.empty()) {
            shared.push_back(std::make_shared<const RowArena>(std::move(batch)));
        }
    }
    AppendRows(std::move(shared));
}

void ResultListModel::AppendRows(std::vector<SharedRowBatch>&& batches) {
    std::size_t added = 0;
    for (const SharedRowBatch& batch : batches) {
        added += batch ? batch->size() : 0;
    }
    // With nothing to insert, no signals are sent at all.
    if (added == 0) {
        return;
    }
    const int first = rowCount();
    // Example: with INT_MAX - 1 rows held and 5 added, first and last are both INT_MAX - 1, so one
    // visible row is signalled. With INT_MAX rows held, first passes last and no insertion is
    // signalled, though the rows are still appended.
    const std::size_t last = std::min<std::size_t>(m_rows.size() + added, INT_MAX) - 1;
    const bool visible = static_cast<std::size_t>(first) <= last;  // else past what a view shows
    if (visible) {
        beginInsertRows(QModelIndex(), first, static_cast<int>(last));
    }
    for (SharedRowBatch& batch : batches) {
        m_rows.Append(std::move(batch));
    }
    if (visible) {
        endInsertRows();
    }
}

void ResultListModel::Clear() {
    if (m_rows.empty()) {
        return;
    }
    beginResetModel();
    m_rows.Clear();
    ForgetCount();
    endResetModel();
}

}  // namespace tallistro
