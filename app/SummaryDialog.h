#pragma once
// The Summary dialog: the figures of the result list (SummaryText) and the map
// (SummaryMap); it copies the figures as text to the clipboard and saves the map as a PNG
// file. It shows what it is given (SetSummary); SummaryCommand keeps it up to date with the
// list. Non-modal, so the list can be worked on while it is open. UI thread only.

#include <QDialog>
#include <QImage>
#include <QPlainTextEdit>

#include "Clipboard.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "RunSummary.h"
#include "SummaryMap.h"

namespace tallistro {

inline constexpr char kSummaryTitle[] = "Summary";
inline constexpr char kCopySummaryCaption[] = "Copy Table";
inline constexpr char kSaveMapCaption[] = "Save Map As PNG\u2026";

class SummaryDialog final : public QDialog {
    Q_OBJECT
public:
    struct Parts {
        Clipboard& clipboard;
        FileDialogs& dialogs;
        MessageBoxes& messages;
    };
    SummaryDialog(Parts parts, QWidget* parent);

    void SetSummary(const RunSummary& summary);
    const RunSummary& Summary() const { return m_summary; }
    SummaryMap& Map() { return *m_map; }

    // The figures, tab-separated, to the clipboard; a busy clipboard is said.
    void CopyTable();
    // Asks for a file and writes the map there as PNG, replacing an existing file only once
    // the new one is whole.
    void SaveMap();
    // The map as it is painted, at its size in the dialog.
    QImage MapImage() const;

private:
    Parts m_parts;
    RunSummary m_summary;
    QPlainTextEdit* m_figures;
    SummaryMap* m_map;
};

}  // namespace tallistro
