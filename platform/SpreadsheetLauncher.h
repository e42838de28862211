#pragma once
// The user's spreadsheet application: is there one, and open a workbook in it as a new,
// untitled document.

#include <QString>

namespace tallistro {

class SpreadsheetLauncher {
public:
    virtual ~SpreadsheetLauncher() = default;
    virtual bool IsAvailable() = 0;
    // Starts the application detached; false with the reason when it could not start.
    virtual bool OpenAsNewWorkbook(const QString& path, QString& error) = 0;
};

// LibreOffice Calc found on the search path as soffice, libreoffice or localc, started as
// "soffice --calc -n FILE" (a new document from FILE), with the arguments passed as a list.
class LibreOfficeLauncher final : public SpreadsheetLauncher {
public:
    bool IsAvailable() override;
    bool OpenAsNewWorkbook(const QString& path, QString& error) override;

private:
    QString FindProgram() const;
};

}  // namespace tallistro
