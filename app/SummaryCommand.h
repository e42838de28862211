#pragma once
// "Summary": opens the Summary dialog over the result list and keeps it following the list.
// The block figures are the list's own (ResultListModel counts them when asked, from what it
// has not counted yet), the file figures those of the last run; whenever the list
// changes while the dialog is open, the dialog shows the new figures, at most once per
// kRefreshDelayMs, so a running extraction does not repaint it once per batch. A click on a tile
// selects that place's blocks in the list. UI thread only.

#include <QAbstractItemView>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "ResultListModel.h"
#include "RunSummary.h"
#include "SummaryDialog.h"

namespace tallistro {

class SummaryCommand final : public QObject {
    Q_OBJECT
public:
    static constexpr int kRefreshDelayMs = 250;

    struct Parts {
        ResultListModel& results;
        QAbstractItemView& resultList;
        std::function<FileCounts()> lastRunFiles;
        SummaryDialog::Parts dialog;
    };
    // window: the dialog's parent. The command itself has no parent: its owner ends it before
    // the list it watches.
    SummaryCommand(Parts parts, QWidget* window);

    // Opens the dialog, or raises it when it is open, with the figures of the list now.
    void Show();
    // The open dialog, or null.
    SummaryDialog* Dialog() const { return m_dialog; }
    // Selects the rows of the place's blocks in the result list, the first made current.
    void SelectPlace(std::size_t place);
    // Counts the figures again now, when the dialog is open.
    void Refresh();

private:
    Parts m_parts;
    QWidget* m_window;
    QPointer<SummaryDialog> m_dialog;
    QTimer m_refresh;  // single shot: a change of the list schedules one count
};

}  // namespace tallistro
