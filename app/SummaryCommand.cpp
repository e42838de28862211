/*
 * Opens the Summary dialog on demand, refills it from the result model, and turns a click on a
 * place into a selection in the list view. Changes to the list start a single-shot timer, and its
 * timeout calls Refresh.
 */
#include "SummaryCommand.h"

#include <QItemSelection>
#include <algorithm>
#include <climits>

#include "RowsSummary.h"

namespace tallistro {

SummaryCommand::SummaryCommand(Parts parts, QWidget* window)
    : m_parts(std::move(parts)), m_window(window) {
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(kRefreshDelayMs);
    connect(&m_refresh, &QTimer::timeout, this, &SummaryCommand::Refresh);
    const auto changed = [this] {
        // The timer is not restarted while it runs. A burst of changes therefore gives one
        // refresh, at most kRefreshDelayMs after the first change rather than the last.
        if (m_dialog && !m_refresh.isActive()) {
            m_refresh.start();
        }
    };
    connect(&m_parts.results, &QAbstractItemModel::rowsInserted, this, changed);
    connect(&m_parts.results, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(&m_parts.results, &QAbstractItemModel::modelReset, this, changed);
}

void SummaryCommand::Show() {
    // The dialog deletes itself on close and the QPointer then reads null, so the next Show builds
    // a new dialog.
    if (!m_dialog) {
        m_dialog = new SummaryDialog(m_parts.dialog, m_window);
        m_dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(&m_dialog->Map(), &SummaryMap::PlaceClicked, this, &SummaryCommand::SelectPlace);
    }
    Refresh();
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void SummaryCommand::Refresh() {
    // Stopping the timer keeps a direct Refresh from being followed by a scheduled one that counts
    // the same list.
    m_refresh.stop();
    if (m_dialog) {
        RunSummary summary = m_parts.results.BlockSummary();
        summary.SetFiles(m_parts.lastRunFiles());
        m_dialog->SetSummary(summary);
    }
}

void SummaryCommand::SelectPlace(std::size_t place) {
    QItemSelection selection;
    // A view reaches INT_MAX rows at most (see ResultListModel::rowCount).
    constexpr std::size_t kViewRows = INT_MAX;
    for (const auto& [first, end] : RowsOfPlace(m_parts.results.Snapshot(), place)) {
        // Ranges are half-open, so (5, 8) selects rows 5 to 7. A range starting past the view's
        // reach ends the loop, and one crossing it is cut there.
        if (first >= kViewRows) {
            break;
        }
        selection.select(m_parts.results.index(static_cast<int>(first), 0),
                         m_parts.results.index(static_cast<int>(std::min(end, kViewRows) - 1), 0));
    }
    QItemSelectionModel* model = m_parts.resultList.selectionModel();
    model->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!selection.isEmpty()) {
        const QModelIndex first = selection.first().topLeft();
        model->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        m_parts.resultList.scrollTo(first);
    }
}

}  // namespace tallistro
