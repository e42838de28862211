/*
 * Converts outside text into its escaped form for display.
 */
#include "ShownText.h"

#include "PrintableText.h"

namespace tallistro {

QString ShownText(std::string_view bytes) {
    return QString::fromStdString(PrintableText(bytes));
}

QString ShownText(const QString& text) {
    // The decoded text is re-encoded as UTF-8 and escaped like raw bytes.
    return ShownText(text.toStdString());
}

}  // namespace tallistro
