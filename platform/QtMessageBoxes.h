#pragma once

#include <QPointer>
#include <QWidget>

#include "MessageBoxes.h"

namespace tallistro {

class QtMessageBoxes final : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent) : m_parent(parent) {}

    void SetApplicationTitle(const QString& title) override { m_title = title; }
    void SetParent(QWidget* parent) { m_parent = parent; }

    void Inform(const QString& text) override;
    bool Ask(const QString& text) override;
    void ReportError(const QString& text) override;

private:
    QPointer<QWidget> m_parent;
    QString m_title;
};

// CR LF and lone CR become the line feeds a Qt label breaks on.
QString ToDisplayLineBreaks(QString text);

}  // namespace tallistro
