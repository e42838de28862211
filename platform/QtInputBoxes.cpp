/*
 * Prompts for one line of text with Qt's input dialog.
 */
#include "QtInputBoxes.h"

#include <QInputDialog>

#include "QtMessageBoxes.h"

namespace tallistro {

QString QtInputBoxes::Ask(const QString& prompt, const QString& defaultText) {
    bool accepted = false;
    const QString text = QInputDialog::getText(m_parent, m_title, ToDisplayLineBreaks(prompt),
                                               QLineEdit::Normal, defaultText, &accepted);
    // The accepted flag tells a cancel from an entry. Both a cancel and an accepted empty entry
    // return empty.
    return accepted ? text : QString();
}

}  // namespace tallistro
