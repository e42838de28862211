#include "BusyPointer.h"

#include <QCursor>
#include <QGuiApplication>

namespace tallistro {

BusyPointer::~BusyPointer() { Off(); }

void BusyPointer::On() {
    if (!m_on) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_on = true;
    }
}

void BusyPointer::Off() {
    if (m_on) {
        QGuiApplication::restoreOverrideCursor();
        m_on = false;
    }
}

}  // namespace tallistro
