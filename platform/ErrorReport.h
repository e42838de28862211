#pragma once
// The standard error report and the trap that shows it.
//
// A command runs as numbered steps; when a step fails, the report names the failure, the
// procedure and the step's number, and the command goes on with its next step: a failure
// never aborts a whole command.

#include <QString>
#include <stdexcept>
#include <string>
#include <utility>

#include "ExternalContract.h"
#include "MessageBoxes.h"

namespace tallistro {

// A step's failure with a description for the user (what failed, and why).
class StepFailure : public std::runtime_error {
public:
    explicit StepFailure(const QString& description)
        : std::runtime_error(description.toStdString()) {}
};

// Description CR LF, location and line, CR CR, where to send the screenshot. The description
// quotes outside text (file names, reasons), so it is shown escaped (ShownText.h).
QString FormatErrorReport(const QString& description, const QString& locationPrefix,
                          const QString& module, const QString& procedure, int line);

class ErrorTrap {
public:
    // The place is one of the report places of the external contract.
    ErrorTrap(MessageBoxes& messages, const contract::ReportPlace& place)
        : ErrorTrap(messages, QString::fromUtf8(place.module), QString::fromUtf8(place.procedure),
                    QString::fromUtf8(place.prefix)) {}
    ErrorTrap(MessageBoxes& messages, QString module, QString procedure,
              QString locationPrefix = QString::fromUtf8(contract::kProjectPrefix))
        : m_messages(messages),
          m_module(std::move(module)),
          m_procedure(std::move(procedure)),
          m_prefix(std::move(locationPrefix)) {}

    // Runs one step; on failure shows the report for that line and returns false.
    template <typename Step>
    bool Run(int line, Step&& step) {
        try {
            std::forward<Step>(step)();
            return true;
        } catch (const std::exception& failure) {
            Report(line, QString::fromUtf8(failure.what()));
        } catch (...) {
            Report(line, QStringLiteral("Unexpected failure"));
        }
        return false;
    }

    void Report(int line, const QString& description);

private:
    MessageBoxes& m_messages;
    QString m_module;
    QString m_procedure;
    QString m_prefix;
};

}  // namespace tallistro
