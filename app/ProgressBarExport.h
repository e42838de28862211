#pragma once
// Lets a writer drive the progress bar and keep the window responsive: Yield lets the event
// loop run at most every kYieldIntervalMs, so a save of millions of rows neither freezes the
// window nor spends its time repainting. The writers re-read the list after every yield.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include "ExportProgress.h"
#include "ProgressDisplay.h"

namespace tallistro {

class ProgressBarExport final : public ExportProgress {
public:
    explicit ProgressBarExport(ProgressDisplay* display) : m_display(display) { m_sinceYield.start(); }

    void SetPosition(double percent) override {
        if (m_display) {
            m_display->SetValue(percent);
        }
    }
    void SetText(const std::string& text) override {
        if (m_display) {
            m_display->SetText(QString::fromStdString(text));
        }
    }
    void Yield() override {
        if (m_sinceYield.elapsed() >= kYieldIntervalMs) {
            QCoreApplication::processEvents();
            m_sinceYield.restart();
        }
    }

private:
    static constexpr qint64 kYieldIntervalMs = 30;
    ProgressDisplay* m_display;
    QElapsedTimer m_sinceYield;
};

}  // namespace tallistro
