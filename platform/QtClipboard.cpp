#include <QClipboard>
#include <QGuiApplication>

#include "Clipboard.h"

namespace tallistro {

bool QtClipboard::Clear() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    clipboard->clear();
    return true;
}

bool QtClipboard::SetText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        return false;
    }
    clipboard->setText(text);
    // Where the platform tells, the program must now own the clipboard with this text.
    return clipboard->text() == text;
}

}  // namespace tallistro
