/*
 * Qt dialogs implementing FileDialogs. The stored parent is guarded so that it reads as null once
 * the widget is destroyed, and the dialogs then open without a parent.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include "FileDialogs.h"

namespace tallistro {

class QtFileDialogs final : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget* parent) : m_parent(parent) {}
    QStringList OpenFiles(const QString& title, const QString& filter) override;
    QString SaveFile(const QString& title, const QString& filter) override;
    QString ChooseFolder(const QString& title, const QString& startFolder) override;

private:
    // A QPointer, so a window deleted before a dialog call leaves a null parent rather than a
    // dangling one.
    QPointer<QWidget> m_parent;
};

}  // namespace tallistro
