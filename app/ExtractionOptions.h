#pragma once
// The three option lists (mode, X, Y): every selection is stored at once under "Combo1",
// "Combo2" and "Combo3"; the X and Y groups show only for the mode that uses them; start-up
// restores the stored selections, and a value that cannot be selected fails its step.
// Beside them, the checkable "Also Find Addresses Written Other Ways" (the wider rule, in the
// input list's context menu), stored at once under "WiderForms" and off until checked, and
// "Read Scans by OCR" (in the same menu), stored at once under "ReadScans" and on until
// unchecked.

#include <QAction>
#include <QComboBox>
#include <QObject>
#include <QWidget>

#include "ExtractionChoices.h"
#include "MessageBoxes.h"
#include "SettingsStore.h"

namespace tallistro {

class ExtractionOptions final : public QObject, public ExtractionChoices {
    Q_OBJECT
public:
    struct Widgets {
        QComboBox& mode;
        QComboBox& linesAbove;
        QComboBox& linesBelow;
        QWidget& aboveGroup;
        QWidget& belowGroup;
    };

    // Fills X and Y with "0" to "7"; the mode list starts empty (start-up fills it).
    ExtractionOptions(Widgets widgets, SettingsStore& settings, MessageBoxes& messages,
                      QObject* parent = nullptr);

    // Start-up steps; each throws StepFailure when it cannot do its part.
    void AddMode(int index);
    void RestoreMode();
    void RestoreLinesAbove();
    void RestoreLinesBelow();

    QString ModeText() const override { return m_widgets.mode.currentText(); }
    QString LinesAboveText() const override { return m_widgets.linesAbove.currentText(); }
    QString LinesBelowText() const override { return m_widgets.linesBelow.currentText(); }
    bool FindsWiderForms() const override { return m_widerForms->isChecked(); }
    bool ReadsScans() const override { return m_readScans->isChecked(); }

    // The checkable choice of the wider rule, for the input list's context menu.
    QAction& WiderFormsAction() { return *m_widerForms; }
    // The checkable choice of OCR for scans, for the same menu.
    QAction& ReadScansAction() { return *m_readScans; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnModeSelected(int index);
    void Restore(QComboBox& list, const QString& key, const QString& defaultValue);

    Widgets m_widgets;
    SettingsStore& m_settings;
    MessageBoxes& m_messages;
    QAction* m_widerForms;  // a child of this object
    QAction* m_readScans;   // a child of this object
};

// True when the text is a whole number the run can convert (surrounding blanks allowed).
bool IsNumericEntry(const QString& text);

}  // namespace tallistro
