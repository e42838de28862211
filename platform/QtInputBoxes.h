/*
 * Qt input box implementing InputBoxes. The parent and title can be changed after construction.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include "InputBoxes.h"

namespace tallistro {

class QtInputBoxes final : public InputBoxes {
public:
    explicit QtInputBoxes(QWidget* parent) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }
    // Not part of InputBoxes, so the owner must set it directly; until then the caption is empty.
    void SetApplicationTitle(const QString& title) { m_title = title; }
    QString Ask(const QString& prompt, const QString& defaultText) override;

private:
    QPointer<QWidget> m_parent;
    QString m_title;
};

}  // namespace tallistro
