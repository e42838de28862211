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
    // Called once on the window's thread when the watch over a started application ends:
    // with a text naming the program and its exit status when it ended with a failure within
    // its first seconds (a spreadsheet program without its user interface installed), with
    // an empty text when it is still running then or ended well. Set before each launch.
    virtual void SetLaunchWatchHandler(std::function<void(const QString& failure)> handler) {
        m_watchEnded = std::move(handler);
    }

protected:
    std::function<void(const QString&)> m_watchEnded;
};

// LibreOffice Calc found on the search path as soffice, libreoffice or localc, started as
// "soffice --calc -n FILE" (a new document from FILE), with the arguments passed as a list.
// The process is watched for kLaunchWatchMs without blocking; it is never stopped by this
// program, so the spreadsheet stays open when the window closes.
class LibreOfficeLauncher final : public SpreadsheetLauncher {
public:
    static constexpr int kLaunchWatchMs = 5000;

    bool IsAvailable() override;
    bool OpenAsNewWorkbook(const QString& path, QString& error) override;

private:
    QString FindProgram() const;
};

}  // namespace tallistro
