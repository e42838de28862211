#include "ProgressBarDisplay.h"

#include <cmath>

namespace tallistro {

ProgressBarDisplay::ProgressBarDisplay(QProgressBar& bar, QObject* parent)
    : QObject(parent), m_bar(bar) {
    m_paintDue.setSingleShot(true);
    connect(&m_paintDue, &QTimer::timeout, this, &ProgressBarDisplay::Paint);
}

void ProgressBarDisplay::SetValue(double percent) {
    const int value = static_cast<int>(std::lround(percent));
    if (value != m_bar.value()) {
        HoldPainting();
        m_bar.setValue(value);
    }
}

void ProgressBarDisplay::SetText(const QString& text) {
    // The bar's format treats %p, %v and %m as placeholders; an invisible word joiner after
    // each "%" keeps a file name such as "50%values.txt" as it is.
    QString literal = text;
    literal.replace(QLatin1Char('%'), QStringLiteral("%\u2060"));
    if (literal != m_bar.format()) {
        HoldPainting();
        m_bar.setFormat(literal);
    }
}

void ProgressBarDisplay::HoldPainting() {
    if (m_paintDue.isActive()) {
        return;
    }
    m_bar.setUpdatesEnabled(false);  // no repaint at each change; Paint makes one
    const qint64 since = m_sincePaint.isValid() ? m_sincePaint.elapsed() : kPaintIntervalMs;
    m_paintDue.start(static_cast<int>(std::max<qint64>(0, kPaintIntervalMs - since)));
}

void ProgressBarDisplay::Paint() {
    m_bar.setUpdatesEnabled(true);  // schedules one repaint with the latest value and text
    m_sincePaint.restart();
}

}  // namespace tallistro
