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
    const std::string_view row = m_rows.Row(static_cast<std::size_t>(index.row()));
    return QString::fromUtf8(row.data(), static_cast<qsizetype>(row.size()));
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
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.AppendRow(text);
    endInsertRows();
}

void ResultListModel::AppendRows(RowArena&& rows) {
    if (rows.empty()) {
        return;
    }
    const int first = rowCount();
    const std::size_t last = std::min<std::size_t>(m_rows.size() + rows.size(), INT_MAX) - 1;
    if (static_cast<std::size_t>(first) > last) {
        m_rows.Append(std::move(rows));  // past what a view can show; kept for the outputs
        return;
    }
    beginInsertRows(QModelIndex(), first, static_cast<int>(last));
    m_rows.Append(std::move(rows));
    endInsertRows();
}

void ResultListModel::Clear() {
    if (m_rows.empty()) {
        return;
    }
    beginResetModel();
    m_rows.Clear();
    endResetModel();
}

}  // namespace tallistro
