/*
 * Builds the standard error report text and shows it in the error box through the trap's message
 * boxes.
 */
#include "ErrorReport.h"

#include "ProductInfo.h"
#include "ShownText.h"

namespace tallistro {

QString FormatErrorReport(const QString& description, const QString& locationPrefix,
                          const QString& module, const QString& procedure, int line) {
    return ShownText(description) + QStringLiteral("\r\n") + locationPrefix + module +
           QLatin1Char('.') + procedure + QStringLiteral(" at line ") + QString::number(line) +
           QStringLiteral("\r\rPlease email screenshot of this message to ") +
           QString::fromUtf8(kSupportAddress);
}

void ErrorTrap::Report(int line, const QString& description) {
    // The trap's stored module, procedure and prefix fill the report, so one trap reports every
    // numbered step of its procedure.
    m_messages.ReportError(FormatErrorReport(description, m_prefix, m_module, m_procedure, line));
}

}  // namespace tallistro
