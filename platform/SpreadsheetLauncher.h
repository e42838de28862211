#pragma once
// The user's spreadsheet application: is there one, and open a workbook in it as a new,
// untitled document.

#include <QString>
#include <functional>

namespace tallistro {

class SpreadsheetLauncher {
public:
    virtual ~SpreadsheetLauncher() = default;
    virtual bool IsAvailable() = 0;
    // Starts the application detached; false with the reason when it could not start.
    virtual bool OpenAsNewWorkbook(const QString& path, QString& error) = 0;
    // Called on the window's thread when a started application ends with a failure within
    // its first seconds (a spreadsheet program without its user interface installed), with
    // a text naming the program and its exit status.
    virtual void SetLaunchFailureHandler(std::function<void(const QString&)> handler) {
        m_launchFailed = std::move(handler);
    }

protected:
    std::function<void(const QString&)> m_launchFailed;
};

// LibreOffice Calc found on the search path as soffice, libreoffice or localc, started as
// "soffice --calc -n FILE" (a new document from FILE), with the arguments passed as a list.
// The process is watched for kLaunchWatchMs without blocking; it is never stopped by this
// program, so the spreadsheet stays open when the window closes.
class LibreOfficeLauncher final : public SpreadsheetLauncher {
public:
    static constexpr qint64 kLaunchWatchMs = 5000;

    bool IsAvailable() override;
    bool OpenAsNewWorkbook(const QString& path, QString& error) override;

private:
    QString FindProgram() const;
};

}  // namespace tallistro
