/*
 * Keeps the input paths in a vector and exposes them as a flat, single-column Qt list model. Each
 * change is wrapped in the matching begin/end notification or followed by the matching signal, so
 * attached views stay in step.
 */
#include "InputListModel.h"

#include <algorithm>

namespace tallistro {

int InputListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: any valid parent has no children.
    return parent.isValid() ? 0 : Count();
}

QVariant InputListModel::data(const QModelIndex& index, int role) const {
    // An invalid index or any other role gives an empty value; the tooltip shows the same full
    // path as the row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    return Text(index.row());
}

QVariant InputListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return m_header;
    }
    return {};
}

void InputListModel::SetHeaderText(const QString& text) {
    m_header = text;
    emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void InputListModel::Append(const QString& path) {
    // One row is inserted at the end, so first and last are both Count() before the push.
    beginInsertRows(QModelIndex(), Count(), Count());
    m_rows.push_back(path);
    endInsertRows();
}

void InputListModel::Append(const std::vector<QString>& paths) {
    if (paths.empty()) {
        return;
    }
    // For example, with 3 rows, appending 2 announces rows 3 to 4. The early return above avoids
    // announcing an empty range whose last row would come before its first.
    beginInsertRows(QModelIndex(), Count(), Count() + static_cast<int>(paths.size()) - 1);
    m_rows.insert(m_rows.end(), paths.begin(), paths.end());
    endInsertRows();
}

void InputListModel::SetText(int row, const QString& text) {
    // at() throws on a row out of range, before any signal is sent.
    m_rows.at(static_cast<std::size_t>(row)) = text;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

void InputListModel::Remove(int row) {
    if (row < 0 || row >= Count()) {
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

void InputListModel::Clear() {
    if (m_rows.empty()) {
        return;
    }
    // A reset replaces per-row removal; an empty list returns early, so no needless reset is
    // announced.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

bool IsAlreadyInList(const InputListModel& list, const QString& text) {
    for (int row = 0; row < list.Count(); ++row) {
        if (list.Text(row) == text) {
            return true;
        }
    }
    return false;
}

}  // namespace tallistro
