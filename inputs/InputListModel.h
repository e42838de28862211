#pragma once
// The input file list: one text per row, the full path of a file, in the order added.
// Duplicates are allowed; the list is never saved. Rows are indexed from 0 here.

#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace tallistro {

class InputListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetHeaderText(const QString& text);
    void Append(const QString& path);
    void Append(const std::vector<QString>& paths);  // one insertion for many rows
    int Count() const { return static_cast<int>(m_rows.size()); }
    const QString& Text(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }
    void SetText(int row, const QString& text);
    void Remove(int row);
    void Clear();

private:
    std::vector<QString> m_rows;
    QString m_header;
};

// True when some row's text equals the text exactly (case-sensitive).
bool IsAlreadyInList(const InputListModel& list, const QString& text);

}  // namespace tallistro
