#pragma once
// The window's progress bar as long work drives it. A run reports every file, thousands a
// second, and QProgressBar repaints at once on a change of its value; so the bar takes every
// value and text at once (what it reports, and its valueChanged, are always the latest) but is
// painted at most once per kPaintIntervalMs, on a turn of the event loop, with the latest
// state. UI thread only.

#include <QElapsedTimer>
#include <QObject>
#include <QProgressBar>
#include <QTimer>

#include "ProgressDisplay.h"

namespace tallistro {

class ProgressBarDisplay final : public QObject, public ProgressDisplay {
    Q_OBJECT
public:
    static constexpr int kPaintIntervalMs = 50;

    explicit ProgressBarDisplay(QProgressBar& bar, QObject* parent = nullptr);

    void SetValue(double percent) override;
    void SetText(const QString& text) override;

private:
    // Stops the bar painting until the next paint is due.
    void HoldPainting();
    void Paint();

    QProgressBar& m_bar;
    QTimer m_paintDue;
    QElapsedTimer m_sincePaint;
};

}  // namespace tallistro
