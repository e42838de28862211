/*
 * Shows the program's modal message boxes as plain text, converting CR and CR LF to line feeds.
 */
#include "QtMessageBoxes.h"

#include <QMessageBox>

namespace tallistro {

QString ToDisplayLineBreaks(QString text) {
    // CR LF must go first; otherwise each CR becomes its own break and "a\r\nb" shows two breaks.
    // In this order, "a\r\nb\rc" becomes "a\nb\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

namespace {

int ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
            QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, caption, ToDisplayLineBreaks(text), buttons, parent);
    box.setTextFormat(Qt::PlainText);  // outside text (paths, file contents) is never markup
    return box.exec();
}

}  // namespace

void QtMessageBoxes::Inform(const QString& text) {
    ShowBox(m_parent, QMessageBox::NoIcon, m_title, text, QMessageBox::Ok);
}

bool QtMessageBoxes::Ask(const QString& text) {
    // Any result other than Yes, including a box closed some other way, counts as No.
    return ShowBox(m_parent, QMessageBox::NoIcon, m_title, text,
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtMessageBoxes::ReportError(const QString& text) {
    ShowBox(m_parent, QMessageBox::Warning, QStringLiteral("Application Error"), text,
            QMessageBox::Ok);
}

}  // namespace tallistro
