/*
 * Carries out the result list's context commands on the result model. MakeMenu builds a fresh menu
 * for each request and enables each action from the list's state at that moment. Both removals
 * filter one snapshot through KeepBlocks and replace the model's rows only when a block was
 * dropped. The source commands read the record behind a row.
 */
#include "ResultListCommands.h"

#include <QFileInfo>
#include <memory>

#include "StateLineFields.h"
#include "UniqueBlocks.h"

namespace tallistro {

namespace {

QString Caption(const char* text) {
    return QString::fromUtf8(text);
}

}  // namespace

// The menu deletes itself on close. Save and both removals need at least one row. The source
// actions need a row whose record has lines, so row -1 disables them.
QMenu* ResultListCommands::MakeMenu(int row, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool hasRows = m_parts.results.Count() > 0;
    menu->addAction(Caption(kSaveCsvAction), [this] { SaveAsCsv(); })->setEnabled(hasRows);
    menu->addAction(Caption(kRemoveDuplicatesAction), [this] { RemoveDuplicateBlocks(); })
        ->setEnabled(hasRows);
    menu->addAction(Caption(kRemoveUnmatchedAction), [this] { RemoveBlocksWithoutMatchingZip(); })
        ->setEnabled(hasRows);
    QAction* summary = menu->addAction(Caption(kSummaryAction), [this] {
        // Calling an empty showSummary would throw, so when none is set the action does nothing.
        if (m_parts.showSummary) {
            m_parts.showSummary();
        }
    });
    summary->setShortcut(SummaryShortcut());
    menu->addSeparator();
    const bool hasSource = !SourceOf(row).isEmpty();
    menu->addAction(Caption(kOpenSourceAction), [this, row] { OpenSourceFile(row); })
        ->setEnabled(hasSource);
    menu->addAction(Caption(kCopySourceAction), [this, row] { CopySourcePath(row); })
        ->setEnabled(hasSource);
    return menu;
}

// seen.Add tells whether a block's lines are new, and which kept block they match. For blocks A,
// B, A the third is dropped, its file and line are filed under A's number, and removed ends at 1.
void ResultListCommands::RemoveDuplicateBlocks() {
    UniqueBlocks seen;
    std::size_t removed = 0;
    // Where each removed copy was, under the number of the kept block it repeats: the
    // count and also of the list's CSV and workbook, as the command's --unique gives them.
    auto copies = std::make_shared<RecordCopies>();
    ResultRows kept = m_parts.results.Snapshot().KeepBlocks(
        [&](const BlockRecordView& record) {
            const UniqueBlocks::Seen block = seen.Add(record.lines);
            if (!block.first) {
                copies->Add(block.index, record.file, record.line);
            }
            return block.first;
        },
        removed);
    // When nothing was removed the model keeps its rows untouched, and the count, 0, is still
    // reported.
    if (removed > 0) {
        copies->Group(seen.DistinctCount());
        kept.SetCopies(std::move(copies));
        m_parts.results.ReplaceRows(std::move(kept));
    }
    m_parts.messages.Inform(QString::number(removed) +
                            QStringLiteral(" duplicate block(s) removed."));
}

void ResultListCommands::RemoveBlocksWithoutMatchingZip() {
    std::size_t removed = 0;
    const ResultRows rows = m_parts.results.Snapshot();
    // The field rule comes from the same snapshot the predicate filters, so each record is parsed
    // by the rule of the rows it belongs to.
    ResultRows kept = rows.KeepBlocks(
        [rule = rows.FieldRule()](const BlockRecordView& record) {
            return HasMatchingZip(ParseBlockFields(record, rule));
        },
        removed);
    if (removed > 0) {
        m_parts.results.ReplaceRows(std::move(kept));
    }
    m_parts.messages.Inform(QString::number(removed) +
                            QStringLiteral(" block(s) without a matching ZIP code removed."));
}

// An empty string means there is no source: either the row is negative or its record holds no
// lines.
QString ResultListCommands::SourceOf(int row) const {
    if (row < 0) {
        return {};
    }
    const BlockRecordView record = m_parts.results.RecordOfRow(static_cast<std::size_t>(row));
    return record.lines.empty()
               ? QString()
               : QString::fromUtf8(record.file.data(), static_cast<qsizetype>(record.file.size()));
}

void ResultListCommands::OpenSourceFile(int row) {
    QString path = SourceOf(row);
    if (path.isEmpty()) {
        return;
    }
    // An archive's entry has no file of its own: open the archive.
    const qsizetype entry = path.indexOf(QStringLiteral("!/"));
    if (entry > 0 && !QFileInfo::exists(path)) {
        path.truncate(entry);
    }
    m_parts.desktop.OpenFile(path);
}

void ResultListCommands::CopySourcePath(int row) {
    const QString path = SourceOf(row);
    // A row without a source does nothing. The message appears only after every retry in
    // SetClipboardText has failed.
    if (!path.isEmpty() && !SetClipboardText(m_parts.clipboard, path)) {
        m_parts.messages.Inform(QStringLiteral("The clipboard is busy. Nothing was copied."));
    }
}

}  // namespace tallistro
